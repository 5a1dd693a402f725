// Aggregate atoms: the payload of an atom whose predicate is an aggregate, holding the
// function and two guards; instantiation, the satisfied/violated tests, interning, printing.
#pragma once

#include <deque>
#include <ostream>
#include <unordered_map>
#include <utility>
#include <vector>

#include "model/aggregate_function.h"
#include "model/term.h"

class AGGREGATEATOM {
 public:
  // A guard term (an integer or a variable) and whether it is inclusive.
  using GUARD = std::pair<TERM, bool>;

  // No function; the guards of a missing lower and upper guard (0 and 2147483647, inclusive).
  AGGREGATEATOM();
  // Takes ownership of the function.
  AGGREGATEATOM(AGGREGATEFUNCTION* function, const GUARD& lower, const GUARD& upper,
                bool assignment);
  // Deep copy; an owned function is cloned by its kind (newAggregateFunction()).
  AGGREGATEATOM(const AGGREGATEATOM& other);
  // The instance under a substitution: bound guard variables take their integers and every
  // guard becomes inclusive; the function is the instantiating clone.
  AGGREGATEATOM(const AGGREGATEATOM& other, const TERM* subst);
  AGGREGATEATOM& operator=(const AGGREGATEATOM&) = delete;
  ~AGGREGATEATOM();

  // The function: the own one, else the interned one at functionIndex; null when neither.
  // An interned function is shared by every atom with the same kind and element set, so its
  // bounds are the first such atom's: read bounds through getMin() and getMax().
  AGGREGATEFUNCTION* getFunction();
  const AGGREGATEFUNCTION* getFunction() const;
  // This atom's own bounds: the owned function's, or the ones it had when it was interned.
  int getMin() const;
  int getMax() const;

  // Whether the element set may still end empty where that decides the literal: a #min or
  // #max without a true element. An empty set makes such a literal fail, positive or
  // negated, so it is never certain.
  bool mayEndEmpty() const;
  // Certainly true: (L < min, or lower inclusive and L = min) and (max < U, or upper
  // inclusive and U = max), and the set cannot end empty (mayEndEmpty). L and U are integer
  // guards or the integers the substitution binds variable guards to; a guard without an
  // integer value is never satisfied.
  bool isSatisfied(const TERM* subst) const;
  // The same for a ground aggregate atom (both guards integers).
  bool isSatisfied() const;
  // Certainly false: with lo = L (+1 when exclusive), hi = U (-1 when exclusive): hi < lo,
  // max < lo or hi < min. A guard without an integer value counts as violated.
  bool isViolated(const TERM* subst) const;

  // Interns the owned set and then the owned function; afterwards the atom refers to its
  // function by functionIndex and the function to its set by setIndex.
  void moveToHashes();

  // A variable as the term, an integer as its value, anything else nothing.
  static void printGuard(const GUARD& guard, std::ostream& out);

  AGGREGATEFUNCTION* function = nullptr;
  unsigned functionIndex = 0;
  GUARD lowerGuard;
  GUARD upperGuard;
  bool assignment = false;
  std::deque<int> assignmentValues;

  // Interned functions: the key owns a clone; equal when type and setIndex are.
  struct FUNCTION_KEY {
    AGGREGATEFUNCTION* function;
    explicit FUNCTION_KEY(AGGREGATEFUNCTION* f) : function(f) {}
    FUNCTION_KEY(FUNCTION_KEY&& other) noexcept : function(other.function) {
      other.function = nullptr;
    }
    FUNCTION_KEY(const FUNCTION_KEY&) = delete;
    FUNCTION_KEY& operator=(const FUNCTION_KEY&) = delete;
    ~FUNCTION_KEY() { delete function; }
    friend bool operator==(const FUNCTION_KEY& a, const FUNCTION_KEY& b) {
      return a.function->type == b.function->type && a.function->setIndex == b.function->setIndex;
    }
  };
  struct FUNCTION_KEY_hasher {
    std::size_t operator()(const FUNCTION_KEY& key) const { return key.function->setIndex; }
  };
  using FUNCTION_TABLE = std::unordered_map<FUNCTION_KEY, unsigned, FUNCTION_KEY_hasher>;
  static FUNCTION_TABLE h2iAggregateFunctionTable;
  static std::vector<AGGREGATEFUNCTION*> i2hAggregateFunctionTable;
  static unsigned aggregateFunctionsCount;

 private:
  int ownMin = 0;
  int ownMax = 0;
  bool ownMayEndEmpty = false;
};

// The aggregate part of the atom order: guards, assignment flag, symbolic set, ground
// element set, then this atom's min; negative, zero or positive.
int compareAggregateAtoms(const AGGREGATEATOM& a, const AGGREGATEATOM& b);

// Lower guard, " <= " or " < ", the function, " <= " or " < ", upper guard.
std::ostream& operator<<(std::ostream& out, const AGGREGATEATOM& aggregate);
