// Aggregate functions: the symbolic set, the ground element set and the value bounds of
// #count, #sum, #max, #min and #times, with the interning table of ground element sets.
#pragma once

#include <cstddef>
#include <deque>
#include <memory>
#include <ostream>
#include <unordered_map>
#include <utility>
#include <vector>

#include "model/conjunction.h"
#include "model/gatom.h"
#include "model/literal.h"
#include "model/term.h"

// The ground elements of an aggregate: value term and contributing ground atom, in the order
// they were appended.
class AGGREGATESET {
 public:
  using ELEMENT = std::pair<TERM, GATOM>;

  void add(const TERM& value, const GATOM& atom) {
    elements.emplace_back(value, atom);
    ++count;
  }
  void clear() {
    elements.clear();
    count = 0;
  }
  bool empty() const { return count == 0; }

  // Equal counts and pairwise equal elements (value term and ground atom), in order.
  friend bool operator==(const AGGREGATESET& a, const AGGREGATESET& b);

  std::vector<ELEMENT> elements;
  unsigned count = 0;
};

// The sum of the ground atoms' hashes (ATOM_hasher).
struct AGGREGATESET_hasher {
  std::size_t operator()(const AGGREGATESET& set) const;
};

// The elements as "<value:atom>" joined by ",".
std::ostream& operator<<(std::ostream& out, const AGGREGATESET& set);

// What the grammar reads as an aggregate set: the kind code, the aggregated terms, the set's
// conjunction and, when already known, a ground element set.
struct AGGREGATEPRED {
  int type = 0;
  std::vector<TERM> terms;
  TCONJUNCTION<TLITERAL<ATOM> > conjunction;
  std::unique_ptr<AGGREGATESET> set;
};

class AGGREGATEFUNCTION {
 public:
  // Kind codes; 0 and 1 have no function class.
  enum KIND : unsigned { ANY = 0, AVG = 1, COUNT = 2, MAX = 3, MIN = 4, SUM = 5, TIMES = 6 };
  // "#any", "#avg", "#count", "#max", "#min", "#sum", "#times"; "" for any other code.
  static const char* kindName(unsigned type);

  // Variables and conjunction copied, the kind code as type, bounds 0, set index 0, and a
  // copy of the ground set (a new empty one when there is none). newAggregateFunction()
  // of this gives the kind's object with the kind's initial bounds.
  explicit AGGREGATEFUNCTION(const AGGREGATEPRED& pred);
  // Deep copy (the owned set included).
  AGGREGATEFUNCTION(const AGGREGATEFUNCTION& other);
  // As the copy, but the conjunction is only the first literal of the source's, instantiated
  // under the substitution, positive. The variables are copied as they are.
  AGGREGATEFUNCTION(const AGGREGATEFUNCTION& other, const TERM* subst);
  AGGREGATEFUNCTION& operator=(const AGGREGATEFUNCTION&) = delete;

  // Bound protocol (grounder): initBounds; per element notifyTrueTerm or (after appending it
  // to the set) notifyUndefinedTerm; finishBounds once. The engine uses the updateBounds
  // pair, the getters and the setters. Base versions do nothing or return 0.
  virtual void initBounds() {}
  virtual ~AGGREGATEFUNCTION();
  // An element reported undefined.
  virtual void updateBounds(const TERM&) {}
  // An element that became true (or false).
  virtual void updateBounds(const TERM&, bool) {}
  virtual void notifyTrueTerm(const TERM& value);
  virtual void notifyUndefinedTerm(const TERM& value);
  virtual void finishBounds() {}
  // #max and #min without any element have no value at all.
  virtual bool isUndefinedOnEmptySet() const { return false; }
  // #max and #min without a true element: the set may still end empty.
  virtual bool mayEndEmpty() const { return false; }
  virtual int getMaxUndef() const { return 0; }
  virtual int getMaxTrue() const { return 0; }
  virtual int getMinUndef() const { return 0; }
  virtual int getMinTrue() const { return 0; }
  virtual void setMaxUndef(int) {}
  virtual void setMaxTrue(int) {}
  virtual void setMinUndef(int) {}
  virtual void setMinTrue(int) {}
  // Appends the candidate values of an assignment aggregate, start being the function's min.
  // Base (#count, #times): every integer from start to max, ascending.
  virtual void computeAssignmentValues(std::deque<int>& out, int start) const;

  // Returns when the term is an integer; otherwise the run ends with status 1.
  void verifyIsInt(const TERM& term) const;
  // A new object of the class given by type (copy, or instantiating copy); null for the
  // codes without a class.
  AGGREGATEFUNCTION* newAggregateFunction() const;
  AGGREGATEFUNCTION* newAggregateFunction(const TERM* subst) const;

  // The ground element set: the own one, else the interned one at setIndex; null when
  // neither exists.
  const AGGREGATESET* getSet() const;
  // Appends an undefined element to the own set, creating it when there is none.
  void addElement(const TERM& value, const GATOM& atom);
  // Empties the own set (a function without one gets a new empty set).
  void clearSet();

  std::vector<TERM> variables;
  TCONJUNCTION<TLITERAL<ATOM> > conjunction;
  unsigned setIndex = 0;
  AGGREGATESET* set = nullptr;
  int min = 0;
  int max = 0;
  unsigned type = 0;

  using SET_TABLE = std::unordered_map<AGGREGATESET, unsigned, AGGREGATESET_hasher>;
  static SET_TABLE h2iAggregateSetTable;
  static std::vector<const AGGREGATESET*> i2hAggregateSetTable;
  // Interns a set: its index, a new set getting the next one.
  static unsigned internSet(AGGREGATESET&& set);
};

// "#count": min = true elements, max = true plus undefined.
class COUNTFUNCTION : public AGGREGATEFUNCTION {
 public:
  explicit COUNTFUNCTION(const AGGREGATEFUNCTION& other) : AGGREGATEFUNCTION(other) {}
  COUNTFUNCTION(const AGGREGATEFUNCTION& other, const TERM* subst)
      : AGGREGATEFUNCTION(other, subst) {}
  void initBounds() override;
  void updateBounds(const TERM& value) override;
  void updateBounds(const TERM& value, bool becameTrue) override;
};

// "#sum": min = true values plus negative undefined values, max = true values plus
// non-negative undefined values. Arithmetic runs on exact 64-bit totals; the int bounds
// saturate.
class SUMFUNCTION : public AGGREGATEFUNCTION {
 public:
  // Copies start with negativeUndefinedTotal 0.
  explicit SUMFUNCTION(const AGGREGATEFUNCTION& other);
  SUMFUNCTION(const AGGREGATEFUNCTION& other, const TERM* subst);
  void initBounds() override;
  void updateBounds(const TERM& value) override;
  void updateBounds(const TERM& value, bool becameTrue) override;
  void notifyTrueTerm(const TERM& value) override;
  void notifyUndefinedTerm(const TERM& value) override;
  // start + negativeUndefinedTotal (the true values' sum when start is min), then that plus
  // every distinct subset sum of the set, depth first; values outside the int range are
  // not candidates.
  void computeAssignmentValues(std::deque<int>& out, int start) const override;

  // The sum of the magnitudes of the negative values reported undefined.
  int negativeUndefinedTotal = 0;

 private:
  void fromSource(const AGGREGATEFUNCTION& other);
  // Takes the int fields as the exact values where someone wrote them directly.
  void sync();
  long long exactMin() const;
  long long exactNegative() const;
  void addToMin(long long v);
  void addToMax(long long v);

  long long minTotal = 0;
  long long maxTotal = 0;
  long long negativeTotal = 0;
};

// "#max": min = largest true value, max = largest value reported.
class MAXFUNCTION : public AGGREGATEFUNCTION {
 public:
  explicit MAXFUNCTION(const AGGREGATEFUNCTION& other);
  MAXFUNCTION(const AGGREGATEFUNCTION& other, const TERM* subst);
  void initBounds() override;
  void updateBounds(const TERM& value) override;
  void updateBounds(const TERM& value, bool becameTrue) override;
  bool isUndefinedOnEmptySet() const override;
  bool mayEndEmpty() const override { return !anyTrue; }
  int getMaxUndef() const override { return maxUndef; }
  int getMaxTrue() const override { return maxTrue; }
  void setMaxUndef(int v) override { maxUndef = v; }
  void setMaxTrue(int v) override { maxTrue = v; }
  // start unless it is INT_MIN (and the set is not empty), then the set's distinct values.
  void computeAssignmentValues(std::deque<int>& out, int start) const override;

  int maxUndef = 0;
  int maxTrue = 0;
  // Whether a true element was reported: its value may be INT_MIN, the bound of none.
  bool anyTrue = false;

 private:
  void fromSource(const AGGREGATEFUNCTION& other);
  void recompute();
};

// "#min": max = smallest true value, min = smallest value reported.
class MINFUNCTION : public AGGREGATEFUNCTION {
 public:
  explicit MINFUNCTION(const AGGREGATEFUNCTION& other);
  MINFUNCTION(const AGGREGATEFUNCTION& other, const TERM* subst);
  void initBounds() override;
  void updateBounds(const TERM& value) override;
  void updateBounds(const TERM& value, bool becameTrue) override;
  bool isUndefinedOnEmptySet() const override;
  bool mayEndEmpty() const override { return !anyTrue; }
  int getMinUndef() const override { return minUndef; }
  int getMinTrue() const override { return minTrue; }
  void setMinUndef(int v) override { minUndef = v; }
  void setMinTrue(int v) override { minTrue = v; }
  // As for #max.
  void computeAssignmentValues(std::deque<int>& out, int start) const override;

  int minUndef = 0;
  int minTrue = 0;
  // Whether a true element was reported: its value may be INT_MAX, the bound of none.
  bool anyTrue = false;

 private:
  void fromSource(const AGGREGATEFUNCTION& other);
  void recompute();
};

// "#times": trueProduct = product of the true values; finishBounds fixes min and max as the
// smallest and largest product the undefined elements can still give.
class TIMESFUNCTION : public AGGREGATEFUNCTION {
 public:
  explicit TIMESFUNCTION(const AGGREGATEFUNCTION& other);
  TIMESFUNCTION(const AGGREGATEFUNCTION& other, const TERM* subst);
  void initBounds() override;
  void updateBounds(const TERM& value) override;
  void updateBounds(const TERM& value, bool becameTrue) override;
  void finishBounds() override;
  // Widens [lo, hi], the smallest and largest products some subset of the elements met so
  // far can give, by one more undefined element of value v (each end held in the int range).
  static void widenByUndefined(long long& lo, long long& hi, long long v);

  int trueProduct = 1;

 private:
  void fromSource(const AGGREGATEFUNCTION& other);
};

// Kind name, "{", the elements when the set has some, else the variables, " : " and the
// first set literal's atom, "}".
std::ostream& operator<<(std::ostream& out, const AGGREGATEFUNCTION& function);
