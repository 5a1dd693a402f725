// Built-in atoms, arithmetic inside terms, and the placeholders for aggregates, aggregate
// standardisation and choice rules until those builders exist.
#include "driver/grammar_seams.h"

#include <climits>
#include <cstdlib>
#include <string>

#include "driver/parse_state.h"
#include "driver/parser_terms.h"

std::vector<TLITERAL<ATOM> > auxLiteralsForExpressions;

namespace {

void reportError(const char* msg) {
  yyerror(msg);
  ++parser_errors;
}

// The value of a op b by the operation's identifier, in wider arithmetic; false when it
// cannot be folded (a zero divisor, an operation that is not arithmetic).
bool fold(int id, int a, int b, long long& result) {
  long long x = a, y = b, r;
  switch (id) {
    case 9:  // #mod: remainder with the sign of a
      if (y == 0) return false;
      r = x % y;
      break;
    case 10: r = x > y ? x - y : y - x; break;  // #absdiff
    case 12: r = x + y; break;
    case 13: r = x * y; break;
    case 14: r = x - y; break;
    case 15:  // quotient truncated toward zero
      if (y == 0) return false;
      r = x / y;
      break;
    default: return false;
  }
  result = r;
  return true;
}

}  // namespace

ATOM* newBuiltinATOM(BUILTIN_TYPE* builtin, const std::vector<TERM>* params) {
  // The registry owns its objects; they are released when the process ends (the map
  // itself holds plain pointers). Clearing an already emptied registry does nothing.
  static const bool releasedAtExit =
      std::atexit([] { BUILTIN_TYPE::clearIndexBuiltinMap(); }) == 0;
  static_cast<void>(releasedAtExit);
  ATOM* atom = new ATOM(builtin->getName(), params, PREDICATE_NAMES::typeBuiltin);
  auto [it, inserted] = BUILTIN_TYPE::index_builtin_map.emplace(atom->getIndex(), builtin);
  if (!inserted) delete builtin;
  return atom;
}

TERM* createAuxLiteralForExpression(const TERM* left, BUILTIN_TYPE* operation, const TERM* right) {
  long long value;
  if (left->isInt() && right->isInt() &&
      fold(operation->getId(), left->getInt(), right->getInt(), value)) {
    delete operation;
    // An integer term holds an int: a result beyond it is refused, never wrapped.
    if (value < INT_MIN || value > INT_MAX) {
      reportError("integer arithmetic result out of range");
      value = 0;
    }
    return new TERM(static_cast<int>(value), 0);
  }
  std::string name = "EcAzzOnE_" + std::to_string(auxLiteralsForExpressions.size());
  TERM* result = newTERM(name.c_str());
  std::vector<TERM> params{*left, *right, *result};
  ATOM* atom = newBuiltinATOM(operation, &params);
  auxLiteralsForExpressions.emplace_back(std::move(*atom), false);
  delete atom;
  return result;
}

ATOM* newAggregateFromGrammar(std::pair<TERM, bool>* lower, std::pair<TERM, bool>* upper,
                              AggregateSetSyntax* set) {
  static const char* const names[] = {"#any", "#avg", "#count", "#max", "#min", "#sum", "#times"};
  const char* name = set->function >= 0 && set->function <= 6 ? names[set->function] : "#any";
  reportError("aggregates are not supported in this build");
  delete lower;
  delete upper;
  delete set;
  return new ATOM(name, nullptr, PREDICATE_NAMES::typeUndef);
}

void standardizeBody(TCONJUNCTION<TLITERAL<ATOM> >&) {}

void newChoiceRule(const TCHOICE<ATOM, TLITERAL<ATOM> >&, const TCONJUNCTION<TLITERAL<ATOM> >&) {
  reportError("choice rules are not supported in this build");
}
