// Aggregate atoms built from the grammar's sets, and the auxiliary rules that turn an
// aggregate's symbolic set into the single atom the grounder reads.
#include "driver/aggregate_rules.h"

#include <algorithm>
#include <set>
#include <string>

#include "driver/exit.h"
#include "driver/parse_state.h"
#include "driver/parser_terms.h"
#include "driver/rule_construction.h"
#include "model/complex_term.h"
#include "model/disjunction.h"
#include "model/rule.h"

namespace {

using LITERAL = TLITERAL<ATOM>;
using BODY = TCONJUNCTION<LITERAL>;

// A term counts as occurring when arg is that term itself or a complex term that includes it, so X
// is found in f(X,1) as well as in a plain X.
bool occursIn(const TERM& arg, const TERM& x) {
  return arg == x || (arg.isComplex() && arg.getComplex().includesTerm(x));
}

bool contains(const std::vector<TERM>& terms, const TERM& t) {
  return std::find(terms.begin(), terms.end(), t) != terms.end();
}

// Declared ahead because the two functions call each other: a literal may be an aggregate, and an
// aggregate's set is made of literals.
void appendLiteralTokens(const LITERAL& literal, std::string& name, LOCAL_VARIABLES& renumbering);

void appendGuardTokens(const AGGREGATEATOM::GUARD& guard, std::string& name,
                       LOCAL_VARIABLES& renumbering) {
  identToToken(guard.first, name, renumbering);
  // The letter keeps an inclusive and an exclusive guard on the same term from giving the same
  // name.
  name += guard.second ? 'i' : 'x';
}

// An aggregate literal of an auxiliary body is spelled out with its guards, aggregated
// terms and set: its predicate index alone names only the function, and two rules that
// differ in the aggregate they contain must not share one auxiliary predicate.
void appendAggregateTokens(const AGGREGATEATOM& aggregate, std::string& name,
                           LOCAL_VARIABLES& renumbering) {
  name += '{';
  appendGuardTokens(aggregate.lowerGuard, name, renumbering);
  appendGuardTokens(aggregate.upperGuard, name, renumbering);
  name += ':';
  if (const AGGREGATEFUNCTION* function = aggregate.getFunction()) {
    for (const TERM& t : function->variables) identToToken(t, name, renumbering);
    for (const LITERAL& literal : function->conjunction)
      appendLiteralTokens(literal, name, renumbering);
  }
  name += '}';
}

// Appends '!' for a negative literal, then '~' and the predicate index, then the arguments or the
// aggregate's text. A negative literal of predicate 7 starts with "!~7". The same renumbering
// table goes through every nested call, so a variable is treated alike wherever it occurs in the
// rule.
void appendLiteralTokens(const LITERAL& literal, std::string& name, LOCAL_VARIABLES& renumbering) {
  if (literal.isNegative()) name += '!';
  name += '~';
  name += std::to_string(literal.getIndex());
  if (literal.isAggregate()) {
    if (const AGGREGATEATOM* aggregate = literal.getAggregate())
      appendAggregateTokens(*aggregate, name, renumbering);
  } else if (const TERMS* params = literal.getParams()) {
    for (const TERM& t : *params) identToToken(t, name, renumbering);
  }
}

}  // namespace

ATOM* newAggregate(std::pair<TERM, bool>* lower, std::pair<TERM, bool>* upper, AGGREGATEPRED* set) {
  // The range is checked before the type is cast to unsigned and used to look up the name.
  if (set->type < static_cast<int>(AGGREGATEFUNCTION::ANY) ||
      set->type > static_cast<int>(AGGREGATEFUNCTION::TIMES))
    InternalError("unknown aggregate function");
  const char* name = AGGREGATEFUNCTION::kindName(static_cast<unsigned>(set->type));
  ATOM* result;
  if (set->type == static_cast<int>(AGGREGATEFUNCTION::ANY) ||
      set->type == static_cast<int>(AGGREGATEFUNCTION::AVG)) {
    std::string message = std::string("Unsupported aggregate predicate ") + name;
    yyerror(message.c_str());
    ++parser_errors;
    // The caller still gets an atom, so reading can go on after the error is counted.
    result = new ATOM(name, nullptr, PREDICATE_NAMES::typeUndef);
  } else {
    AGGREGATEFUNCTION* function = AGGREGATEFUNCTION(*set).newAggregateFunction();
    function->initBounds();
    // Equal guards are not enough: two guards of 3 compare equal but are no variable, so they
    // remain a plain comparison.
    bool assignment = lower->first.isVar() && upper->first.isVar() &&
                      lower->first == upper->first && lower->second == upper->second;
    AGGREGATEATOM aggregate(function, *lower, *upper, assignment);
    result = new ATOM(name, nullptr, PREDICATE_NAMES::typeAggregate);
    result->setAggregate(&aggregate);
  }
  // Both branches end here, so all three arguments must come from new and are gone once the call
  // returns, also after an unsupported function.
  delete lower;
  delete upper;
  delete set;
  return result;
}

bool checkForAddition(const TERM& var, const std::vector<TERM>& chosen,
                      const AGGREGATEATOM& aggregate, const BODY& ruleBody) {
  // Rejecting a variable already chosen keeps each global to one argument position. Aggregated
  // variables are refused next because buildAuxRule appends them itself.
  if (contains(chosen, var)) return false;
  const AGGREGATEFUNCTION* function = aggregate.getFunction();
  if (function != nullptr && contains(function->variables, var)) return false;
  // Only the positive part of the body is searched, so a variable seen solely in negative literals
  // is not global.
  for (auto it = ruleBody.posBegin(); it != ruleBody.posEnd(); ++it) {
    if (it->isAggregate()) {
      const AGGREGATEATOM* other = it->getAggregate();
      // Of an aggregate in the body only the assigned guard variable counts; variables that occur
      // just inside its set do not make var global.
      if (other != nullptr && other->assignment && other->lowerGuard.first == var) return true;
    } else if (const TERMS* params = it->getParams()) {
      for (const TERM& arg : *params)
        if (occursIn(arg, var)) return true;
    }
  }
  return false;
}

// For #sum over W,Y with the set sel(X,Y), edge(X,Y,W) and node(X) in the rule body, X is the one
// global, so the arguments become X,W,Y and the name ends in "|3".
void buildAuxRule(LITERAL& aggregate, const BODY& ruleBody, const BODY& auxBody) {
  AGGREGATEATOM* payload = aggregate.getAggregate();
  AGGREGATEFUNCTION* function = payload ? payload->getFunction() : nullptr;
  if (function == nullptr) InternalError("auxiliary rule for a literal without aggregate");

  // Globals first, in order of first occurrence in the set, then the aggregated terms.
  std::vector<TERM> args;
  for (const LITERAL& literal : function->conjunction) {
    const TERMS* params = literal.getParams();
    if (params == nullptr) continue;
    for (const TERM& param : *params) {
      if (param.isVar()) {
        if (checkForAddition(param, args, *payload, ruleBody)) args.push_back(param);
      } else if (param.isComplex()) {
        // Variables of one complex term come out in the set's sorted order, not as written, which
        // still gives the same argument order on each run.
        std::set<TERM> vars;
        param.getComplex().getComplexVars(vars);
        for (const TERM& v : vars)
          if (checkForAddition(v, args, *payload, ruleBody)) args.push_back(v);
      }
    }
  }
  // The aggregated terms stay last and unfiltered, behind however many globals were found.
  args.insert(args.end(), function->variables.begin(), function->variables.end());

  std::string name = "aux#";
  // One table serves both arguments and body, so the name also records which body variables are
  // passed to the head.
  LOCAL_VARIABLES renumbering;
  for (const TERM& t : args) identToToken(t, name, renumbering);
  for (const LITERAL& literal : auxBody) appendLiteralTokens(literal, name, renumbering);
  name += '|';
  name += std::to_string(args.size());

  // The lookup has to precede the construction of auxAtom, which uses the same name; asked later,
  // it could find a predicate that has no rule yet.
  bool known = ATOM::Predicates.find(name).second;
  ATOM auxAtom(name.c_str(), &args, PREDICATE_NAMES::typeIDB);
  if (!known) {
    TDISJUNCTION<ATOM> head;
    head.add(auxAtom);
    TRULE<ATOM, LITERAL> rule(&head, &auxBody);
    // Storing clears the variable table; the statement being read still needs it.
    LOCAL_VARIABLES saved = LocalVariables;
    newRule(rule);
    LocalVariables = saved;
  }

  // The set is replaced last: the loop over it is done, and auxBody, which may be this very
  // conjunction, has been used for the name and the rule. The function's variables are left as
  // they were, and they match the tail of the new atom's arguments.
  function->conjunction = BODY();
  function->conjunction.add(LITERAL(std::move(auxAtom), false));
}
