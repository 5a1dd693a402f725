// The driver's steps between the end of input and the rewriting passes: objects and strict
// rules, the front-end hand-over, strong-negation constraints, the query, the object
// rewriting and the report of the ignored import and export directives.
#include "driver/after_parsing.h"

#include <cstdio>
#include <iostream>
#include <set>
#include <string>
#include <vector>

#include "driver/exit.h"
#include "driver/odbc.h"
#include "driver/options.h"
#include "driver/program.h"
#include "driver/program_flags.h"
#include "driver/rule_construction.h"
#include "frontends/frontends.h"
#include "model/aggregate.h"
#include "model/aggregate_function.h"
#include "model/complex_term.h"

namespace {

// The arguments X0, ..., X(count-1).
std::vector<TERM> variables(unsigned count) {
  std::vector<TERM> args;
  args.reserve(count);
  for (unsigned i = 0; i < count; ++i) args.emplace_back(TERM::KIND::VARIABLE, i);
  return args;
}

void collectVariables(const TERM& t, std::set<TERM>& vars) {
  if (t.isVar())
    vars.insert(t);
  else if (t.isComplex())
    t.getComplex().getComplexVars(vars);
}

void collectArgumentVariables(const ATOM& atom, std::set<TERM>& vars) {
  if (const TERMS* args = atom.getParams())
    for (const TERM& arg : *args) collectVariables(arg, vars);
}

// Collects the variables of a query literal that the query passes on: those of its
// arguments, and of an aggregate literal only those of its guards (the variables of the
// set are its own unless the rest of the query has them too).
void collectQueryVariables(const TLITERAL<ATOM>& literal, std::set<TERM>& vars) {
  if (!literal.isAggregate()) {
    collectArgumentVariables(literal, vars);
  } else if (const AGGREGATEATOM* aggregate = literal.getAggregate()) {
    collectVariables(aggregate->lowerGuard.first, vars);
    collectVariables(aggregate->upperGuard.first, vars);
  }
}

// Whether the literal holds one of the variables the query passes on, also inside an
// aggregate's set.
bool hasPassedVariable(const TLITERAL<ATOM>& literal, const std::set<TERM>& passed) {
  std::set<TERM> vars;
  collectQueryVariables(literal, vars);
  if (const AGGREGATEATOM* aggregate = literal.isAggregate() ? literal.getAggregate() : nullptr)
    if (const AGGREGATEFUNCTION* function = aggregate->getFunction())
      for (const TLITERAL<ATOM>& member : function->conjunction)
        collectArgumentVariables(member, vars);
  for (const TERM& v : vars)
    if (passed.count(v)) return true;
  return false;
}

}  // namespace

void checkObjectsAndStrictRules() {
  ObjectsExist = ObjectIDs.size() > 1;
  if (StrictRulesExist && !ObjectsExist) {
    std::fputs("Error: Strict rules used without objects.\n", stderr);
    SafeExit(1);
  }
}

bool addStrongNegationConstraints() {
  bool consistent = true;
  for (unsigned negative : NegativeAtoms) {
    unsigned arity = ATOM::Predicates.getArity(negative);
    const char* negativeName = ATOM::Predicates.getName(negative);
    std::string positiveName = negativeName[0] == '-' ? negativeName + 1 : negativeName;
    auto [positive, exists] = ATOM::Predicates.find(positiveName.c_str());
    if (exists && ATOM::Predicates.getArity(positive) != arity) {
      std::cerr << ATOM::Predicates.getName(positive) << " and " << negativeName
                << " seen with different arities (" << ATOM::Predicates.getArity(positive)
                << " and " << arity << ", respectively)." << std::endl;
      consistent = false;
      continue;
    }
    std::vector<TERM> args = variables(arity);
    const std::vector<TERM>* params = arity > 0 ? &args : nullptr;
    if (arity > 0) IsConstraintsGround = false;
    if (exists && ATOM::Predicates.getType(negative) != PREDICATE_NAMES::typeUndef &&
        ATOM::Predicates.getType(positive) != PREDICATE_NAMES::typeUndef) {
      TCONJUNCTION<TLITERAL<ATOM> > body;
      body.add(TLITERAL<ATOM>(ATOM(positive, params), false));
      body.add(TLITERAL<ATOM>(ATOM(negative, params), false));
      Constraints.emplace_back(body, true);
    }
  }
  return consistent;
}

unsigned translateQuery() {
  if (Query == nullptr) {
    if (OptionFrontend == 1 || OptionFrontend == 2) {
      std::fputs("No query supplied. Cannot continue.\n", stderr);
      SafeExit(1);
    }
    return 0;
  }

  // The query is ground when it passes no variable on; an aggregate's set may still have
  // variables of its own, which then keep the constraints made from it from being ground.
  std::set<TERM> passed;
  for (const TLITERAL<ATOM>& literal : *Query) collectQueryVariables(literal, passed);
  bool ground = passed.empty();
  if (!ground) IsQueryGround = false;
  auto store = [](const TCONJUNCTION<TLITERAL<ATOM> >& body) {
    unsigned unused = 0;
    for (const TLITERAL<ATOM>& literal : body)
      if (getAtomMaxVar(literal, unused)) IsConstraintsGround = false;
    Constraints.emplace_back(body, true);
  };

  unsigned queryConstraints = 0;
  if (OptionFrontend == 1) {
    // Brave reasoning: each ground literal must hold, so its complement is forbidden.
    for (const TLITERAL<ATOM>& literal : *Query) {
      if (hasPassedVariable(literal, passed)) continue;
      TCONJUNCTION<TLITERAL<ATOM> > body;
      body.add(TLITERAL<ATOM>(literal.getAtom(), !literal.isNegative()));
      store(body);
      ++queryConstraints;
    }
  } else if (ground) {
    store(*Query);
    queryConstraints = 1;
  }

  if (!ground) {
    std::vector<TERM> args(passed.begin(), passed.end());
    TDISJUNCTION<ATOM> head;
    head.add(ATOM("#query", &args, PREDICATE_NAMES::typeQuery));
    IDB.emplace_back(&head, Query);
  }
  return queryConstraints;
}

void reportOdbcDirectives() {
  if (ODBC_Imports.empty() && ODBC_Exports.empty()) return;
  std::fputs("This build of Ostrel does not support ODBC.\n", stderr);
  if (!ODBC_Imports.empty()) std::fputs("Ignoring #import statements.\n", stderr);
  if (!ODBC_Exports.empty()) std::fputs("Ignoring #export statements.\n", stderr);
  if (!OptionSilent) std::fputs("\n", stderr);
}

unsigned afterParsing() {
  checkObjectsAndStrictRules();

  // Front-end and object programs never go to the propositional grounder.
  if ((OptionFrontend >= 3 && OptionFrontend <= 7) || ObjectsExist) {
    IsIDBGround = false;
    IsConstraintsGround = false;
    IsWConstraintsGround = false;
  }

  if (OptionFrontend == 3 || OptionFrontend == 4)
    CreateDiagnosis(IDB, Constraints, WConstraints, diagH, diagO);
  else if (OptionFrontend == 6 || OptionFrontend == 7)
    CallbackAfterParsing = PlanCallbackAfterParsing;
  if (CallbackAfterParsing != nullptr) CallbackAfterParsing();

  if (!addStrongNegationConstraints()) SafeExit(1);
  unsigned queryConstraints = translateQuery();
  if (ObjectsExist) InheritanceRewriting(ObjectIDs);
  reportOdbcDirectives();
  return queryConstraints;
}
