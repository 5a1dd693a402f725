// Folding of integer operations and the auxiliary built-in literals of the others, and the
// construction of built-in atoms with the registry of their objects.
#include "driver/arithmetic.h"

#include <climits>
#include <cstdlib>
#include <string>

#include "driver/parser_terms.h"

std::vector<TLITERAL<ATOM> > auxLiteralsForExpressions;

namespace {

// The value of a op b by the operation's identifier, computed in 64 bits; false when it is
// not folded: a zero divisor, a result an int cannot hold, an operation that is not one of
// the six arithmetic ones.
bool fold(int id, int a, int b, int& result) {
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
  if (r < INT_MIN || r > INT_MAX) return false;
  result = static_cast<int>(r);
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
  static_cast<void>(it);
  if (!inserted) delete builtin;
  return atom;
}

TERM* createAuxLiteralForExpression(const TERM* left, BUILTIN_TYPE* operation, const TERM* right) {
  int value;
  if (left->isInt() && right->isInt() &&
      fold(operation->getId(), left->getInt(), right->getInt(), value)) {
    delete operation;
    return new TERM(value, 0);
  }
  // Left to the grounder, where the built-in fails for a zero divisor or an overflow.
  std::string name = "EcAzzOnE_" + std::to_string(auxLiteralsForExpressions.size());
  TERM* result = newTERM(name.c_str());
  std::vector<TERM> params{*left, *right, *result};
  ATOM* atom = newBuiltinATOM(operation, &params);
  auxLiteralsForExpressions.emplace_back(std::move(*atom), false);
  delete atom;
  return result;
}
