// Built-in predicates: the registry, the comparisons, the integer operations, #int and #rand.
// The list built-ins live in builtin_list.cpp.
#include "model/builtin.h"

#include <climits>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "model/builtin_integers.h"
#include "model/builtin_values.h"

std::unordered_map<unsigned, BUILTIN_TYPE*> BUILTIN_TYPE::index_builtin_map;

void BUILTIN_TYPE::clearIndexBuiltinMap() {
  for (auto& entry : index_builtin_map) delete entry.second;
  index_builtin_map.clear();
}

namespace {

using namespace builtin_integers;

// ---- Comparisons -------------------------------------------------------------------------

int sign(WIDE v) { return v < 0 ? -1 : (v > 0 ? 1 : 0); }

// The order of the comparison built-ins: by kind (strings, integers, the unbound marker,
// compound terms), then strings by text, integers by value, compound terms by interning index.
int compareValues(const TERM& a, const TERM& b) {
  if (a.getKind() != b.getKind()) return a.getKind() < b.getKind() ? -1 : 1;
  switch (a.getKind()) {
    case TERM::KIND::STRING:
      return a.getIndex() == b.getIndex() ? 0 : sign(std::strcmp(a.getText(), b.getText()));
    case TERM::KIND::INTEGER:
      return sign(static_cast<WIDE>(a.getInt()) - b.getInt());
    case TERM::KIND::NULLCONST:
      return 0;
    default:
      return a.getIndex() == b.getIndex() ? 0 : (a.getIndex() < b.getIndex() ? -1 : 1);
  }
}

template <class HOLDS>
bool evaluateComparison(const ATOM& atom, const TERM* substitution, HOLDS holds) {
  const TERMS* args = builtinArguments(atom, 2);
  if (!args) return false;
  TERM a, b;
  if (!builtinArgumentValue((*args)[0], substitution, a) ||
      !builtinArgumentValue((*args)[1], substitution, b))
    return false;
  return holds(compareValues(a, b));
}

// All arguments but the last are inputs and must be integers. The operation's bounds hold in
// both modes, so a literal holds for the same values whichever of its arguments the body
// bound first: a bound last argument is tested against the exact result, an unbound one is
// bound to it when the int range allows.
template <class OP>
bool evaluateArithmetic(const ATOM& atom, TERM* substitution) {
  constexpr unsigned n = OP::arity;
  const TERMS* args = builtinArguments(atom, n);
  if (!args) return false;
  WIDE in[n - 1];
  for (unsigned i = 0; i + 1 < n; ++i) {
    const TERM& value = builtinPlainValue((*args)[i], substitution);
    if (!value.isInt()) return false;
    in[i] = value.getInt();
  }
  const TERM& output = (*args)[n - 1];
  const TERM& outputValue = builtinPlainValue(output, substitution);
  if (!outputValue.isInt() && !(outputValue.isNull() && output.isVar())) return false;
  WIDE result;
  if (!OP::apply(in, result) || !OP::allowed(in, result)) return false;
  if (outputValue.isInt()) return result == outputValue.getInt();
  if (!fitsInt(result)) return false;
  substitution[output.getIndex()] = TERM(static_cast<int>(result), 0);
  return true;
}

// ---- #int and #rand ----------------------------------------------------------------------

// Reads (L, U, X): L and U integers, X an integer or an unbound variable.
bool readRange(const ATOM& atom, const TERM* substitution, int& lower, int& upper,
               const TERM*& output, const TERM*& outputValue) {
  const TERMS* args = builtinArguments(atom, 3);
  if (!args) return false;
  const TERM& l = builtinPlainValue((*args)[0], substitution);
  const TERM& u = builtinPlainValue((*args)[1], substitution);
  output = &(*args)[2];
  outputValue = &builtinPlainValue(*output, substitution);
  if (!l.isInt() || !u.isInt()) return false;
  if (!outputValue->isInt() && !(outputValue->isNull() && output->isVar())) return false;
  lower = l.getInt();
  upper = u.getInt();
  return true;
}

}  // namespace

bool EQUALITY_BUILTIN::evaluate(const TLITERAL<ATOM>& literal, TERM* substitution) const {
  return evaluateComparison(literal, substitution, [](int c) { return c == 0; });
}
bool INEQUALITY_BUILTIN::evaluate(const TLITERAL<ATOM>& literal, TERM* substitution) const {
  return evaluateComparison(literal, substitution, [](int c) { return c != 0; });
}
bool LESS_BUILTIN::evaluate(const TLITERAL<ATOM>& literal, TERM* substitution) const {
  return evaluateComparison(literal, substitution, [](int c) { return c < 0; });
}
bool GREATER_BUILTIN::evaluate(const TLITERAL<ATOM>& literal, TERM* substitution) const {
  return evaluateComparison(literal, substitution, [](int c) { return c > 0; });
}
bool LESS_OR_EQ_BUILTIN::evaluate(const TLITERAL<ATOM>& literal, TERM* substitution) const {
  return evaluateComparison(literal, substitution, [](int c) { return c <= 0; });
}
bool GREATER_OR_EQ_BUILTIN::evaluate(const TLITERAL<ATOM>& literal, TERM* substitution) const {
  return evaluateComparison(literal, substitution, [](int c) { return c >= 0; });
}

bool PREC_BUILTIN::evaluate(const TLITERAL<ATOM>& literal, TERM* substitution) const {
  return evaluateArithmetic<PREC_OP>(literal, substitution);
}
bool SUCC_BUILTIN::evaluate(const TLITERAL<ATOM>& literal, TERM* substitution) const {
  return evaluateArithmetic<SUCC_OP>(literal, substitution);
}
bool MOD_BUILTIN::evaluate(const TLITERAL<ATOM>& literal, TERM* substitution) const {
  return evaluateArithmetic<MOD_OP>(literal, substitution);
}
bool ABSDIFF_BUILTIN::evaluate(const TLITERAL<ATOM>& literal, TERM* substitution) const {
  return evaluateArithmetic<ABSDIFF_OP>(literal, substitution);
}
bool ADD_BUILTIN::evaluate(const TLITERAL<ATOM>& literal, TERM* substitution) const {
  return evaluateArithmetic<ADD_OP>(literal, substitution);
}
bool MULT_BUILTIN::evaluate(const TLITERAL<ATOM>& literal, TERM* substitution) const {
  return evaluateArithmetic<MULT_OP>(literal, substitution);
}
bool SUBT_BUILTIN::evaluate(const TLITERAL<ATOM>& literal, TERM* substitution) const {
  return evaluateArithmetic<SUBT_OP>(literal, substitution);
}
bool DIV_BUILTIN::evaluate(const TLITERAL<ATOM>& literal, TERM* substitution) const {
  return evaluateArithmetic<DIV_OP>(literal, substitution);
}

bool INT_BUILTIN::evaluate(const TLITERAL<ATOM>& literal, TERM* substitution,
                           ENUMERATION_STATE& state) const {
  int lower, upper;
  const TERM *output, *outputValue;
  if (!readRange(literal, substitution, lower, upper, output, outputValue)) return false;
  if (lower > upper) return false;
  if (outputValue->isInt()) {
    // A test succeeds at most once per cell.
    if (state.status != ENUMERATION_STATE::NOT_STARTED) return false;
    state.status = ENUMERATION_STATE::EXHAUSTED;
    int x = outputValue->getInt();
    return lower <= x && x <= upper;
  }
  if (state.status == ENUMERATION_STATE::NOT_STARTED) {
    state.status = ENUMERATION_STATE::NEXT_VALUE;
    state.next = lower;
  }
  if (state.status == ENUMERATION_STATE::EXHAUSTED || state.next > upper) {
    state.status = ENUMERATION_STATE::EXHAUSTED;
    return false;
  }
  int value = state.next;
  substitution[output->getIndex()] = TERM(value, 0);
  // Stepping past upper could overflow at INT_MAX; the last value exhausts the state instead.
  if (value == upper)
    state.status = ENUMERATION_STATE::EXHAUSTED;
  else
    state.next = value + 1;
  return true;
}

bool RAND_BUILTIN::evaluate(const TLITERAL<ATOM>& literal, TERM* substitution,
                            ENUMERATION_STATE&) const {
  int lower, upper;
  const TERM *output, *outputValue;
  if (!readRange(literal, substitution, lower, upper, output, outputValue)) return false;
  if (lower > upper) return false;
  if (outputValue->isInt()) {
    int x = outputValue->getInt();
    return lower <= x && x <= upper;
  }
  WIDE size = static_cast<WIDE>(upper) - lower + 1;
  WIDE value = lower + static_cast<WIDE>(std::rand()) % size;
  substitution[output->getIndex()] = TERM(static_cast<int>(value), 0);
  return true;
}
