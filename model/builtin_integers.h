// The integer core of the comparison and integer built-ins: each operation's result and
// bounds on plain 64-bit values, shared by the built-ins and by callers holding the values.
#pragma once

#include <climits>

#include "model/term.h"

namespace builtin_integers {

// Integer results are computed in 64 bits, so that no int operation can overflow or trap;
// a result outside the int range makes the literal false.
using WIDE = long long;

inline bool fitsInt(WIDE v) { return v >= INT_MIN && v <= INT_MAX; }

inline bool maxIntegerSet() { return MaxInteger != -1; }

// Each operation: its arity, the exact result of its inputs (false only for a zero divisor),
// and whether the result lies within the bounds of the operation.
struct PREC_OP {
  static constexpr unsigned arity = 2;
  static bool apply(const WIDE* in, WIDE& r) {
    r = in[0] - 1;
    return true;
  }
  static bool allowed(const WIDE* in, WIDE) { return in[0] >= 1; }
};
struct SUCC_OP {
  static constexpr unsigned arity = 2;
  static bool apply(const WIDE* in, WIDE& r) {
    r = in[0] + 1;
    return true;
  }
  static bool allowed(const WIDE* in, WIDE) { return !maxIntegerSet() || in[0] < MaxInteger; }
};
struct ADD_OP {
  static constexpr unsigned arity = 3;
  static bool apply(const WIDE* in, WIDE& r) {
    r = in[0] + in[1];
    return true;
  }
  static bool allowed(const WIDE*, WIDE r) { return !maxIntegerSet() || r <= MaxInteger; }
};
struct SUBT_OP {
  static constexpr unsigned arity = 3;
  static bool apply(const WIDE* in, WIDE& r) {
    r = in[0] - in[1];
    return true;
  }
  static bool allowed(const WIDE*, WIDE) { return true; }
};
struct MULT_OP {
  static constexpr unsigned arity = 3;
  static bool apply(const WIDE* in, WIDE& r) {
    r = in[0] * in[1];
    return true;
  }
  // Products above 999999999 are refused whatever the integer bound.
  static bool allowed(const WIDE*, WIDE r) {
    return r <= 999999999 && (!maxIntegerSet() || r <= MaxInteger);
  }
};
struct DIV_OP {
  static constexpr unsigned arity = 3;
  static bool apply(const WIDE* in, WIDE& r) {
    if (in[1] == 0) return false;
    r = in[0] / in[1];
    return true;
  }
  static bool allowed(const WIDE*, WIDE) { return true; }
};
struct MOD_OP {
  static constexpr unsigned arity = 3;
  static bool apply(const WIDE* in, WIDE& r) {
    if (in[1] == 0) return false;
    r = in[0] % in[1];
    return true;
  }
  static bool allowed(const WIDE*, WIDE) { return true; }
};
struct ABSDIFF_OP {
  static constexpr unsigned arity = 3;
  static bool apply(const WIDE* in, WIDE& r) {
    r = in[0] - in[1];
    if (r < 0) r = -r;
    return true;
  }
  static bool allowed(const WIDE*, WIDE) { return true; }
};

template <class OP>
bool operation(const WIDE* in, WIDE& result) {
  return OP::apply(in, result) && OP::allowed(in, result);
}

}  // namespace builtin_integers

// The number of arguments of built-in id when it is a comparison (2, both read) or an
// integer operation (2 or 3, the last the result); otherwise 0.
inline unsigned integerBuiltinArity(int id) {
  using namespace builtin_integers;
  switch (id) {
    case 0: case 1: case 2: case 3: case 4: case 5: return 2;
    case 7: return PREC_OP::arity;
    case 8: return SUCC_OP::arity;
    case 9: return MOD_OP::arity;
    case 10: return ABSDIFF_OP::arity;
    case 12: return ADD_OP::arity;
    case 13: return MULT_OP::arity;
    case 14: return SUBT_OP::arity;
    case 15: return DIV_OP::arity;
    default: return 0;
  }
}

inline bool isIntegerComparison(int id) { return id >= 0 && id <= 5; }

// For a comparison whether it holds for in[0] and in[1]; for an operation whether it accepts
// the inputs, with result its value (which must still fit an int to be bound, as evaluate
// requires). The integer values of the arguments, as the built-ins read them.
inline bool evaluateIntegerBuiltin(int id, const long long* in, long long& result) {
  using namespace builtin_integers;
  switch (id) {
    case 0: return in[0] == in[1];
    case 1: return in[0] != in[1];
    case 2: return in[0] < in[1];
    case 3: return in[0] > in[1];
    case 4: return in[0] <= in[1];
    case 5: return in[0] >= in[1];
    case 7: return operation<PREC_OP>(in, result);
    case 8: return operation<SUCC_OP>(in, result);
    case 9: return operation<MOD_OP>(in, result);
    case 10: return operation<ABSDIFF_OP>(in, result);
    case 12: return operation<ADD_OP>(in, result);
    case 13: return operation<MULT_OP>(in, result);
    case 14: return operation<SUBT_OP>(in, result);
    case 15: return operation<DIV_OP>(in, result);
    default: return false;
  }
}
