// Built-in predicates: the class tree of comparisons, integer operations, #int, #rand and the
// list operations, their flags and evaluation over a substitution, and the registry by predicate.
#pragma once

#include <unordered_map>

#include "model/atom.h"
#include "model/literal.h"
#include "model/term.h"

// The enumeration state of #int, carried by the matching cell of its literal: not started when
// the cell is made, then the next value to give, then exhausted.
struct ENUMERATION_STATE {
  enum STATUS : unsigned char { NOT_STARTED, NEXT_VALUE, EXHAUSTED };
  STATUS status = NOT_STARTED;
  int next = 0;
};

class BUILTIN_TYPE {
 public:
  // The built-in's identifier (0 "==" ... 28 "#flatten").
  virtual int getId() const = 0;
  // The name used in messages and listings and as the predicate name.
  virtual const char* getName() const { return ""; }
  // How many leading arguments must be bound; the rest are output positions.
  virtual int getNeedToBeBound() const = 0;
  virtual bool isArithmetic() const { return false; }
  // Whether evaluation can bind an argument.
  virtual bool canProduceOutput() const { return false; }
  // Whether the output can exceed every input (a risk for finite grounding).
  virtual bool couldGrowUnlimited() const { return false; }
  // Whether evaluation gives at most one binding.
  virtual bool isFunctional() const = 0;
  virtual ~BUILTIN_TYPE() = default;

  // Deletes every registered object and empties the map.
  static void clearIndexBuiltinMap();

  // Predicate index to its built-in object; the map owns the objects.
  static std::unordered_map<unsigned, BUILTIN_TYPE*> index_builtin_map;
};

// Built-ins whose evaluation is a test or a single binding.
//
// evaluate: true when the literal's atom holds under the substitution; an unbound output
// variable is then bound to the result. False leaves the substitution unchanged. The negation
// flag of the literal is not read. Unsuitable values (a non-integer where an integer is
// needed, a non-list where a list is needed, an input left unbound, ...) make it false.
class FUNCTIONAL_BUILTIN : public BUILTIN_TYPE {
 public:
  bool isFunctional() const final { return true; }
  virtual bool evaluate(const TLITERAL<ATOM>& literal, TERM* substitution) const = 0;
};

// Built-ins that can give several bindings over successive calls on the same cell.
class NON_FUNCTIONAL_BUILTIN : public BUILTIN_TYPE {
 public:
  int getNeedToBeBound() const override { return 0; }
  bool isFunctional() const final { return false; }
  virtual bool evaluate(const TLITERAL<ATOM>& literal, TERM* substitution,
                        ENUMERATION_STATE& state) const = 0;
};

// Comparisons: strings (by text) before integers (by value) before function terms and lists
// (by interning index).
class EQUALITY_BUILTIN final : public FUNCTIONAL_BUILTIN {
 public:
  int getId() const override { return 0; }
  const char* getName() const override { return "=="; }
  int getNeedToBeBound() const override { return 2; }
  bool evaluate(const TLITERAL<ATOM>& literal, TERM* substitution) const override;
};

class INEQUALITY_BUILTIN final : public FUNCTIONAL_BUILTIN {
 public:
  int getId() const override { return 1; }
  const char* getName() const override { return "!="; }
  int getNeedToBeBound() const override { return 2; }
  bool evaluate(const TLITERAL<ATOM>& literal, TERM* substitution) const override;
};

class LESS_BUILTIN final : public FUNCTIONAL_BUILTIN {
 public:
  int getId() const override { return 2; }
  const char* getName() const override { return "<"; }
  int getNeedToBeBound() const override { return 2; }
  bool evaluate(const TLITERAL<ATOM>& literal, TERM* substitution) const override;
};

class GREATER_BUILTIN final : public FUNCTIONAL_BUILTIN {
 public:
  int getId() const override { return 3; }
  const char* getName() const override { return ">"; }
  int getNeedToBeBound() const override { return 2; }
  bool evaluate(const TLITERAL<ATOM>& literal, TERM* substitution) const override;
};

class LESS_OR_EQ_BUILTIN final : public FUNCTIONAL_BUILTIN {
 public:
  int getId() const override { return 4; }
  const char* getName() const override { return "<="; }
  int getNeedToBeBound() const override { return 2; }
  bool evaluate(const TLITERAL<ATOM>& literal, TERM* substitution) const override;
};

class GREATER_OR_EQ_BUILTIN final : public FUNCTIONAL_BUILTIN {
 public:
  int getId() const override { return 5; }
  const char* getName() const override { return ">="; }
  int getNeedToBeBound() const override { return 2; }
  bool evaluate(const TLITERAL<ATOM>& literal, TERM* substitution) const override;
};

// Integer operations: the last argument is the result, computed when it is unbound and
// tested otherwise.
class ARITHMETIC_BUILTIN : public FUNCTIONAL_BUILTIN {
 public:
  bool isArithmetic() const override { return true; }
  bool canProduceOutput() const override { return true; }
};

class PREC_BUILTIN final : public ARITHMETIC_BUILTIN {
 public:
  int getId() const override { return 7; }
  const char* getName() const override { return "#prec"; }
  int getNeedToBeBound() const override { return 1; }
  bool evaluate(const TLITERAL<ATOM>& literal, TERM* substitution) const override;
};

class SUCC_BUILTIN final : public ARITHMETIC_BUILTIN {
 public:
  int getId() const override { return 8; }
  const char* getName() const override { return "#succ"; }
  int getNeedToBeBound() const override { return 1; }
  bool couldGrowUnlimited() const override { return true; }
  bool evaluate(const TLITERAL<ATOM>& literal, TERM* substitution) const override;
};

class MOD_BUILTIN final : public ARITHMETIC_BUILTIN {
 public:
  int getId() const override { return 9; }
  const char* getName() const override { return "#mod"; }
  int getNeedToBeBound() const override { return 2; }
  bool evaluate(const TLITERAL<ATOM>& literal, TERM* substitution) const override;
};

class ABSDIFF_BUILTIN final : public ARITHMETIC_BUILTIN {
 public:
  int getId() const override { return 10; }
  const char* getName() const override { return "#absdiff"; }
  int getNeedToBeBound() const override { return 2; }
  bool evaluate(const TLITERAL<ATOM>& literal, TERM* substitution) const override;
};

class ADD_BUILTIN final : public ARITHMETIC_BUILTIN {
 public:
  int getId() const override { return 12; }
  const char* getName() const override { return "+"; }
  int getNeedToBeBound() const override { return 2; }
  bool couldGrowUnlimited() const override { return true; }
  bool evaluate(const TLITERAL<ATOM>& literal, TERM* substitution) const override;
};

class MULT_BUILTIN final : public ARITHMETIC_BUILTIN {
 public:
  int getId() const override { return 13; }
  const char* getName() const override { return "*"; }
  int getNeedToBeBound() const override { return 2; }
  bool couldGrowUnlimited() const override { return true; }
  bool evaluate(const TLITERAL<ATOM>& literal, TERM* substitution) const override;
};

class SUBT_BUILTIN final : public ARITHMETIC_BUILTIN {
 public:
  int getId() const override { return 14; }
  const char* getName() const override { return "-"; }
  int getNeedToBeBound() const override { return 2; }
  bool evaluate(const TLITERAL<ATOM>& literal, TERM* substitution) const override;
};

class DIV_BUILTIN final : public ARITHMETIC_BUILTIN {
 public:
  int getId() const override { return 15; }
  const char* getName() const override { return "/"; }
  int getNeedToBeBound() const override { return 2; }
  bool evaluate(const TLITERAL<ATOM>& literal, TERM* substitution) const override;
};

// List operations: list arguments must be ground lists; the last argument, when the built-in
// has an output, receives or is compared with the result.
class LIST_TERM_BUILTIN : public FUNCTIONAL_BUILTIN {
 public:
  bool canProduceOutput() const override { return true; }
};

class LAST_BUILTIN final : public LIST_TERM_BUILTIN {
 public:
  int getId() const override { return 16; }
  const char* getName() const override { return "#last"; }
  int getNeedToBeBound() const override { return 1; }
  bool evaluate(const TLITERAL<ATOM>& literal, TERM* substitution) const override;
};

class MEMBER_BUILTIN final : public LIST_TERM_BUILTIN {
 public:
  int getId() const override { return 17; }
  const char* getName() const override { return "#member"; }
  int getNeedToBeBound() const override { return 2; }
  bool canProduceOutput() const override { return false; }
  bool evaluate(const TLITERAL<ATOM>& literal, TERM* substitution) const override;
};

class LENGTH_BUILTIN final : public LIST_TERM_BUILTIN {
 public:
  int getId() const override { return 18; }
  const char* getName() const override { return "#length"; }
  int getNeedToBeBound() const override { return 1; }
  bool evaluate(const TLITERAL<ATOM>& literal, TERM* substitution) const override;
};

class APPEND_BUILTIN final : public LIST_TERM_BUILTIN {
 public:
  int getId() const override { return 19; }
  const char* getName() const override { return "#append"; }
  int getNeedToBeBound() const override { return 2; }
  bool couldGrowUnlimited() const override { return true; }
  bool evaluate(const TLITERAL<ATOM>& literal, TERM* substitution) const override;
};

class INSNTH_BUILTIN final : public LIST_TERM_BUILTIN {
 public:
  int getId() const override { return 20; }
  const char* getName() const override { return "#insnth"; }
  int getNeedToBeBound() const override { return 3; }
  bool couldGrowUnlimited() const override { return true; }
  bool evaluate(const TLITERAL<ATOM>& literal, TERM* substitution) const override;
};

class GETNTH_BUILTIN final : public LIST_TERM_BUILTIN {
 public:
  int getId() const override { return 21; }
  const char* getName() const override { return "#getnth"; }
  int getNeedToBeBound() const override { return 2; }
  bool evaluate(const TLITERAL<ATOM>& literal, TERM* substitution) const override;
};

class DELNTH_BUILTIN final : public LIST_TERM_BUILTIN {
 public:
  int getId() const override { return 22; }
  const char* getName() const override { return "#delnth"; }
  int getNeedToBeBound() const override { return 2; }
  bool evaluate(const TLITERAL<ATOM>& literal, TERM* substitution) const override;
};

class INSLAST_BUILTIN final : public LIST_TERM_BUILTIN {
 public:
  int getId() const override { return 23; }
  const char* getName() const override { return "#insLast"; }
  int getNeedToBeBound() const override { return 2; }
  bool couldGrowUnlimited() const override { return true; }
  bool evaluate(const TLITERAL<ATOM>& literal, TERM* substitution) const override;
};

class REVERSE_BUILTIN final : public LIST_TERM_BUILTIN {
 public:
  int getId() const override { return 24; }
  const char* getName() const override { return "#reverse"; }
  int getNeedToBeBound() const override { return 1; }
  bool evaluate(const TLITERAL<ATOM>& literal, TERM* substitution) const override;
};

class SUBLIST_BUILTIN final : public LIST_TERM_BUILTIN {
 public:
  int getId() const override { return 25; }
  const char* getName() const override { return "#subList"; }
  int getNeedToBeBound() const override { return 2; }
  bool canProduceOutput() const override { return false; }
  bool evaluate(const TLITERAL<ATOM>& literal, TERM* substitution) const override;
};

class HEAD_BUILTIN final : public LIST_TERM_BUILTIN {
 public:
  int getId() const override { return 26; }
  const char* getName() const override { return "#head"; }
  int getNeedToBeBound() const override { return 1; }
  bool evaluate(const TLITERAL<ATOM>& literal, TERM* substitution) const override;
};

class TAIL_BUILTIN final : public LIST_TERM_BUILTIN {
 public:
  int getId() const override { return 27; }
  const char* getName() const override { return "#tail"; }
  int getNeedToBeBound() const override { return 1; }
  bool evaluate(const TLITERAL<ATOM>& literal, TERM* substitution) const override;
};

class FLATTEN_BUILTIN final : public LIST_TERM_BUILTIN {
 public:
  int getId() const override { return 28; }
  const char* getName() const override { return "#flatten"; }
  int getNeedToBeBound() const override { return 1; }
  bool evaluate(const TLITERAL<ATOM>& literal, TERM* substitution) const override;
};

// #int(L, U, X): each cell yields L, L+1, ..., U once, then false; a bound X is tested once.
class INT_BUILTIN final : public NON_FUNCTIONAL_BUILTIN {
 public:
  int getId() const override { return 6; }
  const char* getName() const override { return "#int"; }
  int getNeedToBeBound() const override { return 2; }
  bool canProduceOutput() const override { return true; }
  bool evaluate(const TLITERAL<ATOM>& literal, TERM* substitution,
                ENUMERATION_STATE& state) const override;
};

// #rand(L, U, X): a random X in [L, U] on every call; a bound X is tested. The state is unused.
class RAND_BUILTIN final : public NON_FUNCTIONAL_BUILTIN {
 public:
  int getId() const override { return 11; }
  const char* getName() const override { return "#rand"; }
  int getNeedToBeBound() const override { return 2; }
  bool canProduceOutput() const override { return true; }
  bool evaluate(const TLITERAL<ATOM>& literal, TERM* substitution,
                ENUMERATION_STATE& state) const override;
};
