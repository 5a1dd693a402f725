// CollectingOutputBuilder: ground statements interned as ground atoms and appended to the
// in-memory ground containers.
#include "grounding/collecting_builder.h"

#include <algorithm>

#include <string>

#include "driver/program.h"
#include "model/aggregate.h"
#include "model/aggregate_function.h"
#include "model/predicates.h"

// Grounding calls feed one pending statement at a time: the add calls intern into head and body,
// and the matching stop call appends the pair to a global container. The statement numbers are
// ignored, so statements cannot be interleaved, and each must begin with its start call, which
// empties both buffers. Once grounding ends, simplifyByFacts rebuilds the containers against I.
void CollectingOutputBuilder::add2Head(unsigned, const ATOM& atom) {
  GATOM a(atom);
  if (std::find(head.begin(), head.end(), a) == head.end()) head.add(a);
}

void CollectingOutputBuilder::add2Body(unsigned, bool negative, const TLITERAL<ATOM>& literal) {
  TLITERAL<GATOM> l(GATOM(literal.getAtom()), negative);
  if (body.find(l) == body.end()) body.add(l);
  const ATOM& atom = literal.getAtom();
  if (!negative || atom.getType() != PREDICATE_NAMES::typeAggregate) return;
  const AGGREGATEATOM& aggregate = *atom.getAggregate();
  unsigned kind = aggregate.getFunction()->type;
  if ((kind == AGGREGATEFUNCTION::MIN || kind == AGGREGATEFUNCTION::MAX) && aggregate.mayEndEmpty()) {
    TLITERAL<GATOM> some(nonEmptyAtom(l.getAtom()), false);
    if (body.find(some) == body.end()) body.add(some);
  }
}

// Keyed by the interned index, so statements sharing an aggregate share one atom and its rules are
// added once. For index 7 and a set of two elements, #nonempty_7 gets two rules, each with one
// element's second part as its only body literal. Without a set it gets no rule.
GATOM CollectingOutputBuilder::nonEmptyAtom(const GATOM& aggregate) {
  auto found = nonEmpty.find(aggregate.getIndex());
  if (found != nonEmpty.end()) return found->second;
  std::string name = "#nonempty_" + std::to_string(aggregate.getIndex()) + "/0";
  GATOM some(ATOM(name.c_str(), nullptr, PREDICATE_NAMES::typeIDB));
  nonEmpty.emplace(aggregate.getIndex(), some);
  const AGGREGATESET* set = aggregate.getTheRealOne().getAggregate()->getFunction()->getSet();
  if (set)
    for (const AGGREGATESET::ELEMENT& element : set->elements) {
      TDISJUNCTION<GATOM> h;
      h.add(some);
      TCONJUNCTION<TLITERAL<GATOM> > b;
      b.add(TLITERAL<GATOM>(element.second, false));
      // Goes in while the enclosing statement is still open; that one waits in head and body until
      // its stop call.
      GroundIDB.emplace_back(&h, &b);
    }
  return some;
}

void CollectingOutputBuilder::stopRule(unsigned) {
  if (head.empty() && body.empty()) return;
  // A rule without head atoms but with a body is stored as a constraint.
  if (head.empty()) {
    GroundConstraints.emplace_back(body);
    return;
  }
  GroundIDB.emplace_back(&head, body.empty() ? nullptr : &body);
}

bool CollectingOutputBuilder::stopConstraint(unsigned) {
  GroundConstraints.emplace_back(body);
  return !body.empty();
}

void CollectingOutputBuilder::stopWeakConstraint(unsigned, const TERM& weight,
                                                 const TERM& level) {
  if (weight.isInt() && weight.getInt() == 0) return;
  GroundWConstraints.emplace_back(body, weight, level);
}

namespace {

bool isFact(const GATOM& atom) { return I.positive.contains(atom.getTheRealOne()); }

// The body without its true positive literals; false when a negative literal is false.
bool keptBody(const TCONJUNCTION<TLITERAL<GATOM> >& body,
              TCONJUNCTION<TLITERAL<GATOM> >& kept) {
  for (const TLITERAL<GATOM>& literal : body) {
    // The sign plays no part in this test. With a and b facts and c not, "a, not c" keeps "not c",
    // while "a, not b" is false.
    if (!isFact(literal)) {
      kept.add(literal);
      continue;
    }
    // kept may be partly filled here, so callers drop it on false.
    if (literal.isNegative()) return false;
  }
  return true;
}

}  // namespace

void CollectingOutputBuilder::simplifyByFacts() {
  std::vector<TRULE<GATOM, TLITERAL<GATOM> > > rules;
  for (auto& rule : GroundIDB) {
    const TDISJUNCTION<GATOM>& head = *rule.getHead();
    if (std::any_of(head.begin(), head.end(), isFact)) continue;
    TCONJUNCTION<TLITERAL<GATOM> > body;
    if (rule.getBody() && !keptBody(*rule.getBody(), body)) continue;
    rules.emplace_back(&head, body.empty() ? nullptr : &body);
  }
  GroundIDB.swap(rules);
  std::vector<TCONSTRAINT<TLITERAL<GATOM> > > constraints;
  for (const auto& constraint : GroundConstraints) {
    TCONJUNCTION<TLITERAL<GATOM> > body;
    // A constraint whose literals are all true stays, with an empty body, since it is violated.
    if (keptBody(constraint, body)) constraints.emplace_back(body);
  }
  GroundConstraints.swap(constraints);
  std::vector<TWEAKCONSTRAINT<TLITERAL<GATOM> > > weak;
  for (const auto& w : GroundWConstraints) {
    TCONJUNCTION<TLITERAL<GATOM> > body;
    if (!keptBody(w, body)) continue;
    (body.empty() ? ViolatedWConstraints : weak).emplace_back(body, w.getWeight(), w.getLevel());
  }
  // Entries moved to ViolatedWConstraints leave this container with the swap, so a second pass
  // would not add them again.
  GroundWConstraints.swap(weak);
}
