// The translation of choice rules into "#choice_", "#choice-out_" and "#choice-in_" rules
// and the constraint that counts the chosen elements.
#include "driver/choice_rules.h"

#include <climits>
#include <memory>
#include <set>
#include <string>

#include "driver/aggregate_rules.h"
#include "driver/parser_terms.h"
#include "driver/rule_construction.h"
#include "driver/standardize.h"
#include "model/aggregate_function.h"
#include "model/complex_term.h"
#include "model/disjunction.h"
#include "model/rule.h"

namespace {

using LITERAL = TLITERAL<ATOM>;
using BODY = TCONJUNCTION<LITERAL>;
using RULE = TRULE<ATOM, LITERAL>;
using CHOICE = TCHOICE<ATOM, LITERAL>;

void collectVariables(const TERM& term, std::set<TERM>& vars) {
  if (term.isVar())
    vars.insert(term);
  else if (term.isComplex())
    term.getComplex().getComplexVars(vars);
}

bool isGround(const TERM& term) {
  return !term.isVar() && (!term.isComplex() || term.getComplex().isGround());
}

// Stores head :- body (no body when it is empty or null) and puts the variable table of the
// choice rule back, which storing clears.
void storeRule(const TDISJUNCTION<ATOM>& head, const BODY* body, const LOCAL_VARIABLES& numbering) {
  RULE rule(&head, body != nullptr && !body->empty() ? body : nullptr);
  newRule(rule);
  LocalVariables = numbering;
}

ATOM generatedAtom(const std::string& name, const std::vector<TERM>& args) {
  return ATOM(name.c_str(), args.empty() ? nullptr : &args, PREDICATE_NAMES::typeIDB);
}

// The term naming an element: p/1(args) for an atom with arguments, the constant a/0 for
// one without.
TERM elementTerm(const ATOM& atom) {
  const TERMS* args = atom.getParams();
  if (args == nullptr || args->empty()) return TERM(atom.getName());
  bool ground = true;
  for (const TERM& arg : *args)
    if (!isGround(arg)) ground = false;
  std::unique_ptr<TERM> term(newFTERM(atom.getName(), std::vector<TERM>(args->begin(), args->end()), ground));
  return *term;
}

bool isDefaultGuards(const CHOICE& choice) {
  const CHOICE::GUARD& lower = choice.getLowerGuard();
  const CHOICE::GUARD& upper = choice.getUpperGuard();
  return lower.first.isInt() && lower.first.getInt() == 0 && lower.second && upper.first.isInt() &&
         upper.first.getInt() == INT_MAX && upper.second;
}

}  // namespace

std::vector<TERM>* computeBodyVariablesInChoiceRule(const CHOICE& choice, const BODY& body) {
  std::set<TERM> vars;
  for (const LITERAL& literal : body) {
    if (literal.isAggregate()) {
      // An aggregate literal passes values on only through its guards.
      if (const AGGREGATEATOM* aggregate = literal.getAggregate()) {
        collectVariables(aggregate->lowerGuard.first, vars);
        collectVariables(aggregate->upperGuard.first, vars);
      }
    } else if (const TERMS* params = literal.getParams()) {
      for (const TERM& arg : *params) collectVariables(arg, vars);
    }
  }
  std::vector<TERM> shared;
  for (const TERM& v : vars)
    if (choice.getVariables().count(v)) shared.push_back(v);
  if (shared.empty()) return nullptr;
  return new std::vector<TERM>(std::move(shared));
}

void newChoiceRule(const CHOICE& choice, const BODY& body) {
  static unsigned aux = 0;
  const std::string n = std::to_string(aux);
  const LOCAL_VARIABLES numbering = LocalVariables;

  // The grounder reads only the first literal of an aggregate's set, so the aggregates of
  // the body get their auxiliary atoms as in any rule body.
  BODY standardized = body;
  standardizeBody(standardized);

  std::unique_ptr<std::vector<TERM> > shared;
  bool sharedComputed = false;
  BODY choiceBody;
  if (standardized.size() <= 1) {
    choiceBody = standardized;
  } else {
    shared.reset(computeBodyVariablesInChoiceRule(choice, standardized));
    sharedComputed = true;
    ATOM atom = generatedAtom("#choice_" + n, shared ? *shared : std::vector<TERM>());
    TDISJUNCTION<ATOM> head;
    head.add(atom);
    storeRule(head, &standardized, numbering);
    choiceBody.add(LITERAL(std::move(atom), false));
  }

  const std::vector<ATOM>& atoms = choice.getAtoms();
  const std::vector<BODY>& conditions = choice.getConditions();
  // The body of element i: the choice body followed by the condition, whose aggregates are
  // standardised in that context.
  std::vector<BODY> elementBodies;
  elementBodies.reserve(atoms.size());
  for (std::size_t i = 0; i < atoms.size(); ++i) {
    BODY elementBody = choiceBody;
    for (const LITERAL& literal : conditions[i]) elementBody.add(literal);
    if (!conditions[i].empty()) standardizeBody(elementBody);
    elementBodies.push_back(elementBody);

    const ATOM& atom = atoms[i];
    TDISJUNCTION<ATOM> head;
    head.add(atom);
    std::string outName = std::string("#choice-out_") + atom.getName();
    const TERMS* args = atom.getParams();
    head.add(generatedAtom(outName, args ? std::vector<TERM>(args->begin(), args->end()) : std::vector<TERM>()));
    storeRule(head, &elementBody, numbering);
  }

  if (!isDefaultGuards(choice)) {
    if (!sharedComputed) shared.reset(computeBodyVariablesInChoiceRule(choice, standardized));
    const std::vector<TERM> vars = shared ? *shared : std::vector<TERM>();
    const std::string inName = "#choice-in_" + n;

    for (std::size_t i = 0; i < atoms.size(); ++i) {
      std::vector<TERM> args = vars;
      args.push_back(elementTerm(atoms[i]));
      TDISJUNCTION<ATOM> head;
      head.add(generatedAtom(inName, args));
      BODY inBody = elementBodies[i];
      inBody.add(LITERAL(atoms[i], false));
      storeRule(head, &inBody, numbering);
    }

    // A fresh variable, without a name, for the counted element.
    TERM z(TERM::KIND::VARIABLE, LocalVariables.getCount());
    LocalVariables.fresh();
    AGGREGATEPRED* set = new AGGREGATEPRED();
    set->type = AGGREGATEFUNCTION::COUNT;
    set->terms.push_back(z);
    std::vector<TERM> args = vars;
    args.push_back(z);
    set->conjunction.add(LITERAL(generatedAtom(inName, args), false));
    std::unique_ptr<ATOM> count(newAggregate(new CHOICE::GUARD(choice.getLowerGuard()),
                                             new CHOICE::GUARD(choice.getUpperGuard()), set));
    BODY constraint = choiceBody;
    constraint.add(LITERAL(*count, !choice.isInequality()));
    newConstraint(constraint);
  }

  ++aux;
  LocalVariables.clear();
}
