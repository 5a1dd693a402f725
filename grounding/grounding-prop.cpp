// The propositional grounder: evaluation of ground bodies against the input facts and the
// hand-over of every statement to the global builder.
#include "grounding/grounding-prop.h"

#include "driver/program.h"
#include "model/conjunction.h"
#include "model/predicates.h"
#include "model/term.h"

TemplateBuilder<PrinterOutputBuilder> genericOutput;
unsigned handler = 0;

namespace {

using BODY = TCONJUNCTION<TLITERAL<ATOM> >;
using GROUND_BODY = TCONJUNCTION<TLITERAL<GATOM> >;

// Literals of facts-only predicates are decided by edb; every other one goes to the
// builder and becomes a ground literal (appended to groundBody when one is given). False as
// soon as a literal is false.
bool transformConjunction(const BODY& body, const VATOMSET& edb, GROUND_BODY* groundBody) {
  for (const TLITERAL<ATOM>& literal : body) {
    if (literal.getType() == PREDICATE_NAMES::typeEDB) {
      if (edb.contains(literal.getAtom()) == literal.isNegative()) return false;
      continue;
    }
    genericOutput.add2Body(handler, literal.isNegative(), literal);
    GATOM ground(literal.getAtom());
    if (groundBody) groundBody->add(TLITERAL<GATOM>(ground, literal.isNegative()));
  }
  return true;
}

}  // namespace

bool GroundPropositionalInput(
    const std::vector<TRULE<ATOM, TLITERAL<ATOM> > >& rules,
    const std::vector<TCONSTRAINT<TLITERAL<ATOM> > >& constraints,
    const std::vector<TWEAKCONSTRAINT<TLITERAL<ATOM> > >& weakConstraints, const VATOMSET& edb,
    std::vector<TRULE<GATOM, TLITERAL<GATOM> > >&,
    std::vector<TCONSTRAINT<TLITERAL<GATOM> > >&,
    std::vector<TWEAKCONSTRAINT<TLITERAL<GATOM> > >& groundWeakConstraints,
    std::vector<TWEAKCONSTRAINT<TLITERAL<GATOM> > >& violatedWeakConstraints, bool) {
  genericOutput.startBuilding();

  // Head atoms get their ids before the body is looked at, so the atoms of a dropped rule
  // still appear in the names table.
  for (const TRULE<ATOM, TLITERAL<ATOM> >& rule : rules) {
    handler = genericOutput.startRule();
    if (rule.hasHead())
      for (const ATOM& atom : *rule.getHead()) genericOutput.add2Head(handler, atom);
    if (rule.hasBody() && !transformConjunction(*rule.getBody(), edb, nullptr)) {
      genericOutput.deleteHead(handler);
      genericOutput.deleteBody(handler);
    }
    genericOutput.stopRule(handler);
  }

  for (const TCONSTRAINT<TLITERAL<ATOM> >& constraint : constraints) {
    handler = genericOutput.startConstraint();
    if (!transformConjunction(constraint.getBody(), edb, nullptr)) {
      genericOutput.deleteBody(handler);
      continue;
    }
    genericOutput.stopConstraint(handler);
    if (constraint.empty()) {
      genericOutput.stopBuilding(true);
      return false;
    }
  }

  static const TERM zeroWeight(0, 0);
  for (const TWEAKCONSTRAINT<TLITERAL<ATOM> >& weak : weakConstraints) {
    handler = genericOutput.startWeakConstraint();
    GROUND_BODY groundBody;
    if (!transformConjunction(weak.getBody(), edb, &groundBody)) {
      genericOutput.stopWeakConstraint(handler, zeroWeight, weak.getLevel());
    } else {
      genericOutput.stopWeakConstraint(handler, weak.getWeight(), weak.getLevel());
      // A body the facts make true entirely: violated in every answer set.
      auto& target = groundBody.empty() ? violatedWeakConstraints : groundWeakConstraints;
      target.emplace_back(groundBody, weak.getWeight(), weak.getLevel());
    }
    if (weak.getLevel().isInt()) {
      unsigned level = static_cast<unsigned>(weak.getLevel().getInt());
      if (level > MaxWeakConstraintLevel) MaxWeakConstraintLevel = level;
    }
  }

  genericOutput.stopBuilding(false);
  return true;
}
