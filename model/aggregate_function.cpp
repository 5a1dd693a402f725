// Aggregate functions: copies, the kind factory, the bound rules of every kind, candidate
// values of assignment aggregates, printing, and the interning table of ground element sets.
#include "model/aggregate_function.h"

#include <algorithm>
#include <climits>
#include <iostream>
#include <unordered_set>

#include "driver/exit.h"

// Keeps, for an aggregate whose elements are partly true and partly undefined, an interval
// min..max for the values it can still take. Elements are reported through notifyTrueTerm and
// notifyUndefinedTerm, and the two-argument updateBounds adjusts the interval when an undefined
// one is settled; #times can also derive it afresh in finishBounds. Bounds that leave the int
// range are clamped. Copies are made by type number, and kinds with extra state rebuild it from
// the source. Ground element sets are interned, so getSet answers from the owned set or, without
// one, from the shared table.
AGGREGATEFUNCTION::SET_TABLE AGGREGATEFUNCTION::h2iAggregateSetTable;
std::vector<const AGGREGATESET*> AGGREGATEFUNCTION::i2hAggregateSetTable;

namespace {

// Bounds are ints; anything beyond the range is held at its end.
int clampInt(long long v) {
  if (v > INT_MAX) return INT_MAX;
  if (v < INT_MIN) return INT_MIN;
  return static_cast<int>(v);
}

bool inIntRange(long long v) { return v >= INT_MIN && v <= INT_MAX; }

bool isEmptySet(const AGGREGATESET* set) { return !set || set->empty(); }

}  // namespace

// ---- element sets

bool operator==(const AGGREGATESET& a, const AGGREGATESET& b) {
  // Elements are compared position by position, so the same elements in another order make a
  // different set.
  if (a.count != b.count || a.elements.size() != b.elements.size()) return false;
  for (std::size_t i = 0; i < a.elements.size(); ++i) {
    if (!(a.elements[i].first == b.elements[i].first)) return false;
    if (!(a.elements[i].second == b.elements[i].second)) return false;
  }
  return true;
}

std::size_t AGGREGATESET_hasher::operator()(const AGGREGATESET& set) const {
  unsigned h = 0;
  ATOM_hasher atomHash;
  for (const AGGREGATESET::ELEMENT& element : set.elements) {
    unsigned index = element.second.getIndex();
    // An index inside the atom table hashes the atom behind it; any other index stands for itself.
    // The values do not enter the hash, so sets that differ only there collide and are told apart
    // by operator==.
    if (index < GATOM::i2hTable.size())
      h += static_cast<unsigned>(atomHash(element.second.getTheRealOne()));
    else
      h += index;
  }
  return h;
}

std::ostream& operator<<(std::ostream& out, const AGGREGATESET& set) {
  bool first = true;
  for (const AGGREGATESET::ELEMENT& element : set.elements) {
    if (!first) out << ',';
    first = false;
    out << '<' << element.first << ':' << element.second << '>';
  }
  return out;
}

unsigned AGGREGATEFUNCTION::internSet(AGGREGATESET&& set) {
  // The next free index is the vector's size, so map values and vector positions must grow
  // together. The vector points at the map's keys, which keep their address on a rehash. For a set
  // already known, the old index is returned and nothing is added.
  unsigned next = static_cast<unsigned>(i2hAggregateSetTable.size());
  auto [it, inserted] = h2iAggregateSetTable.try_emplace(std::move(set), next);
  if (inserted) i2hAggregateSetTable.push_back(&it->first);
  return it->second;
}

// ---- the base class

const char* AGGREGATEFUNCTION::kindName(unsigned type) {
  // Indexed by the type number, so the order has to match the kind constants.
  static const char* const names[] = {"#any", "#avg", "#count", "#max", "#min", "#sum", "#times"};
  return type < sizeof(names) / sizeof(names[0]) ? names[type] : "";
}

AGGREGATEFUNCTION::AGGREGATEFUNCTION(const AGGREGATEPRED& pred)
    : variables(pred.terms),
      conjunction(pred.conjunction),
      set(pred.set ? new AGGREGATESET(*pred.set) : new AGGREGATESET()),
      type(static_cast<unsigned>(pred.type)) {}

// A source whose set is interned has a null set; the copy keeps it null and finds the elements
// through setIndex.
AGGREGATEFUNCTION::AGGREGATEFUNCTION(const AGGREGATEFUNCTION& other)
    : variables(other.variables),
      conjunction(other.conjunction),
      setIndex(other.setIndex),
      set(other.set ? new AGGREGATESET(*other.set) : nullptr),
      min(other.min),
      max(other.max),
      type(other.type) {}

AGGREGATEFUNCTION::AGGREGATEFUNCTION(const AGGREGATEFUNCTION& other, const TERM* subst)
    : variables(other.variables),
      setIndex(other.setIndex),
      set(other.set ? new AGGREGATESET(*other.set) : nullptr),
      min(other.min),
      max(other.max),
      type(other.type) {
  // Only the atom of the first literal is instantiated and carried over; the variables are copied
  // as they are.
  if (!other.conjunction.empty())
    conjunction.add(TLITERAL<ATOM>(ATOM(other.conjunction[0].getAtom(), subst), false));
}

AGGREGATEFUNCTION::~AGGREGATEFUNCTION() { delete set; }

// A true element counts for both ends: the first call handles it as settled, the second as one
// more possible element. For #count, 0..0 becomes 1..1.
void AGGREGATEFUNCTION::notifyTrueTerm(const TERM& value) {
  updateBounds(value, true);
  updateBounds(value);
}

void AGGREGATEFUNCTION::notifyUndefinedTerm(const TERM& value) { updateBounds(value); }

void AGGREGATEFUNCTION::computeAssignmentValues(std::deque<int>& out, int start) const {
  // The counter is a long long so that the loop also ends when max is INT_MAX. Start 2 with max 4
  // gives 2, 3, 4; a start above max gives nothing.
  for (long long v = start; v <= max; ++v) out.push_back(static_cast<int>(v));
}

// Ends the program on a non-integer, so callers can use getInt right after it.
void AGGREGATEFUNCTION::verifyIsInt(const TERM& term) const {
  if (term.isInt()) return;
  std::cerr << "Error: free variables inside the " << kindName(type)
            << " aggregate must only be instantiated with integer values." << std::endl;
  SafeExit(1);
}

AGGREGATEFUNCTION* AGGREGATEFUNCTION::newAggregateFunction() const {
  // The class follows from the type number, not from the source's dynamic class. Kinds without a
  // case give null, which callers have to handle.
  switch (type) {
    case COUNT: return new COUNTFUNCTION(*this);
    case MAX: return new MAXFUNCTION(*this);
    case MIN: return new MINFUNCTION(*this);
    case SUM: return new SUMFUNCTION(*this);
    case TIMES: return new TIMESFUNCTION(*this);
    default: return nullptr;
  }
}

AGGREGATEFUNCTION* AGGREGATEFUNCTION::newAggregateFunction(const TERM* subst) const {
  switch (type) {
    case COUNT: return new COUNTFUNCTION(*this, subst);
    case MAX: return new MAXFUNCTION(*this, subst);
    case MIN: return new MINFUNCTION(*this, subst);
    case SUM: return new SUMFUNCTION(*this, subst);
    case TIMES: return new TIMESFUNCTION(*this, subst);
    default: return nullptr;
  }
}

const AGGREGATESET* AGGREGATEFUNCTION::getSet() const {
  // The owned set wins over setIndex, so a set made after interning hides the interned one.
  if (set) return set;
  if (setIndex < i2hAggregateSetTable.size()) return i2hAggregateSetTable[setIndex];
  return nullptr;
}

void AGGREGATEFUNCTION::addElement(const TERM& value, const GATOM& atom) {
  if (!set) set = new AGGREGATESET();
  set->add(value, atom);
}

void AGGREGATEFUNCTION::clearSet() {
  if (set)
    set->clear();
  else
    set = new AGGREGATESET();
}

std::ostream& operator<<(std::ostream& out, const AGGREGATEFUNCTION& function) {
  out << AGGREGATEFUNCTION::kindName(function.type) << '{';
  const AGGREGATESET* set = function.getSet();
  // A ground set is printed when it has elements, otherwise the symbolic variables and the first
  // atom.
  if (!isEmptySet(set)) {
    out << *set;
  } else {
    out << function.variables << " : ";
    if (!function.conjunction.empty()) out << function.conjunction[0].getAtom();
  }
  return out << '}';
}

// ---- #count

void COUNTFUNCTION::initBounds() { min = max = 0; }

// An undefined element may still become true, so it raises only the upper end.
void COUNTFUNCTION::updateBounds(const TERM&) { max = clampInt(static_cast<long long>(max) + 1); }

// Three undefined elements give 0..3; one turning true makes it 1..3, another turning false 1..2.
void COUNTFUNCTION::updateBounds(const TERM&, bool becameTrue) {
  if (becameTrue)
    min = clampInt(static_cast<long long>(min) + 1);
  else
    max = clampInt(static_cast<long long>(max) - 1);
}

// ---- #sum

SUMFUNCTION::SUMFUNCTION(const AGGREGATEFUNCTION& other) : AGGREGATEFUNCTION(other) {
  fromSource(other);
}

SUMFUNCTION::SUMFUNCTION(const AGGREGATEFUNCTION& other, const TERM* subst)
    : AGGREGATEFUNCTION(other, subst) {
  fromSource(other);
}

void SUMFUNCTION::fromSource(const AGGREGATEFUNCTION& other) {
  negativeUndefinedTotal = 0;
  negativeTotal = 0;
  // Another class has only the int bounds to offer. From a #sum the exact totals are taken as long
  // as they still clamp to its min and max.
  if (const SUMFUNCTION* sum = dynamic_cast<const SUMFUNCTION*>(&other)) {
    minTotal = sum->exactMin();
    maxTotal = clampInt(sum->maxTotal) == sum->max ? sum->maxTotal : sum->max;
  } else {
    minTotal = min;
    maxTotal = max;
  }
}

// Totals are kept unclamped beside the int fields. One that no longer clamps to its field is
// stale, because the field was set directly, and the field wins: a total of 10 beside a min of 5
// becomes 5.
void SUMFUNCTION::sync() {
  if (clampInt(minTotal) != min) minTotal = min;
  if (clampInt(maxTotal) != max) maxTotal = max;
  if (clampInt(negativeTotal) != negativeUndefinedTotal) negativeTotal = negativeUndefinedTotal;
}

// Applies the rule of sync without writing, for use in const methods.
long long SUMFUNCTION::exactMin() const { return clampInt(minTotal) == min ? minTotal : min; }

long long SUMFUNCTION::exactNegative() const {
  return clampInt(negativeTotal) == negativeUndefinedTotal ? negativeTotal : negativeUndefinedTotal;
}

void SUMFUNCTION::addToMin(long long v) {
  // Adding to the unclamped total keeps later steps exact: 10 past INT_MAX and then -20 ends at
  // INT_MAX - 10, where adding to the clamped bound would end 10 lower.
  minTotal += v;
  min = clampInt(minTotal);
}

void SUMFUNCTION::addToMax(long long v) {
  maxTotal += v;
  max = clampInt(maxTotal);
}

void SUMFUNCTION::initBounds() {
  min = max = 0;
  negativeUndefinedTotal = 0;
  minTotal = maxTotal = negativeTotal = 0;
}

void SUMFUNCTION::updateBounds(const TERM& value) {
  verifyIsInt(value);
  sync();
  addToMax(value.getInt());
}

// An undefined 5 gives 0..5; turning true it makes 5..5, turning false 0..0.
void SUMFUNCTION::updateBounds(const TERM& value, bool becameTrue) {
  verifyIsInt(value);
  sync();
  if (becameTrue)
    addToMin(value.getInt());
  else
    addToMax(-static_cast<long long>(value.getInt()));
}

void SUMFUNCTION::notifyTrueTerm(const TERM& value) {
  verifyIsInt(value);
  sync();
  // A true value is certain: it moves both bounds, a negative one lowers the highest
  // reachable sum as well.
  long long v = value.getInt();
  // From 0..4, a true -3 gives -3..1.
  addToMin(v);
  addToMax(v);
}

void SUMFUNCTION::notifyUndefinedTerm(const TERM& value) {
  verifyIsInt(value);
  sync();
  long long v = value.getInt();
  // A negative value can only pull the sum down, so it moves min and leaves max. Its size is also
  // added up, so that min plus that total gives back the sum of the true values: a true 4 with
  // undefined -3 and 5 has bounds 1..9 and negative total 3, and 1 + 3 is 4.
  if (v < 0) {
    addToMin(v);
    negativeTotal -= v;
    negativeUndefinedTotal = clampInt(negativeTotal);
  } else {
    addToMax(v);
  }
}

void SUMFUNCTION::computeAssignmentValues(std::deque<int>& out, int start) const {
  const AGGREGATESET* elements = getSet();
  if (isEmptySet(elements)) {
    out.push_back(start);
    return;
  }
  // The grounder passes min, which may be held at the end of the int range; the exact
  // total stands for it then.
  long long base = (start == min ? exactMin() : start) + exactNegative();
  // Different subsets can have the same sum; each is output once, in the order first reached. Sums
  // outside the int range are dropped.
  std::unordered_set<long long> seen;
  auto emit = [&](long long v) {
    if (seen.insert(v).second && inIntRange(v)) out.push_back(static_cast<int>(v));
  };
  std::vector<long long> values;
  values.reserve(elements->elements.size());
  for (const AGGREGATESET::ELEMENT& element : elements->elements) {
    verifyIsInt(element.first);
    values.push_back(element.first.getInt());
  }
  // The sum of the empty subset is put first. Base 4 with values -3 and 5 gives 4, 6, 1, 9.
  emit(base);
  // Depth first over the subsets: push the current element and move on; at the end output
  // the running sum, pop the top and continue after it.
  const std::size_t n = values.size();
  // Holds the positions of the chosen elements in ascending order. Every subset is visited, so the
  // time doubles with each element.
  std::vector<std::size_t> stack;
  long long sum = base;
  std::size_t pos = 0;
  for (;;) {
    if (pos < n) {
      stack.push_back(pos);
      sum += values[pos];
      if (++pos == n) emit(sum);
      continue;
    }
    if (stack.empty()) break;
    std::size_t top = stack.back();
    stack.pop_back();
    sum -= values[top];
    pos = top + 1;
    // Only after popping the last element is the remaining subset complete; after an earlier one
    // the walk first goes on through the elements behind it.
    if (pos == n) emit(sum);
  }
}

// ---- #max and #min candidates

namespace {

void extremeCandidates(const AGGREGATEFUNCTION& function, std::deque<int>& out, int start) {
  const AGGREGATESET* elements = function.getSet();
  bool empty = isEmptySet(elements);
  std::unordered_set<int> seen;
  // INT_MIN is the starting bound of both kinds and means no value yet, so it is a candidate only
  // when there are no elements at all.
  if (start != INT_MIN || empty) {
    out.push_back(start);
    seen.insert(start);
  }
  if (empty) return;
  for (const AGGREGATESET::ELEMENT& element : elements->elements) {
    function.verifyIsInt(element.first);
    int v = element.first.getInt();
    // Repeated values are output once: start 5 with elements 3, 7, 3 gives 5, 3, 7.
    if (seen.insert(v).second) out.push_back(v);
  }
}

}  // namespace

// ---- #max

MAXFUNCTION::MAXFUNCTION(const AGGREGATEFUNCTION& other) : AGGREGATEFUNCTION(other) {
  fromSource(other);
}

MAXFUNCTION::MAXFUNCTION(const AGGREGATEFUNCTION& other, const TERM* subst)
    : AGGREGATEFUNCTION(other, subst) {
  fromSource(other);
}

void MAXFUNCTION::fromSource(const AGGREGATEFUNCTION& other) {
  // The base copy carries only min and max. A source of another class lacks the parts they are
  // computed from, so the bounds start over as well.
  if (const MAXFUNCTION* source = dynamic_cast<const MAXFUNCTION*>(&other)) {
    maxUndef = source->maxUndef;
    maxTrue = source->maxTrue;
    anyTrue = source->anyTrue;
  } else {
    initBounds();
  }
}

void MAXFUNCTION::initBounds() {
  // INT_MIN stands for no value and loses against any other in std::max. anyTrue tells a true
  // INT_MIN from no true element.
  min = max = maxUndef = maxTrue = INT_MIN;
  anyTrue = false;
}

void MAXFUNCTION::recompute() {
  // The maximum is at least the largest true value and can rise to the largest undefined one: true
  // 4 and undefined 7 give 4..7.
  min = maxTrue;
  max = std::max(maxTrue, maxUndef);
}

void MAXFUNCTION::updateBounds(const TERM& value) {
  verifyIsInt(value);
  maxUndef = std::max(maxUndef, value.getInt());
  recompute();
}

void MAXFUNCTION::updateBounds(const TERM& value, bool becameTrue) {
  // An element turning false changes nothing: maxUndef does not record which other elements reach
  // it, so max stays a valid, perhaps loose, upper bound.
  if (becameTrue) {
    verifyIsInt(value);
    maxTrue = std::max(maxTrue, value.getInt());
    anyTrue = true;
  }
  recompute();
}

bool MAXFUNCTION::isUndefinedOnEmptySet() const { return isEmptySet(getSet()) && !anyTrue; }

void MAXFUNCTION::computeAssignmentValues(std::deque<int>& out, int start) const {
  extremeCandidates(*this, out, start);
}

// ---- #min

MINFUNCTION::MINFUNCTION(const AGGREGATEFUNCTION& other) : AGGREGATEFUNCTION(other) {
  fromSource(other);
}

MINFUNCTION::MINFUNCTION(const AGGREGATEFUNCTION& other, const TERM* subst)
    : AGGREGATEFUNCTION(other, subst) {
  fromSource(other);
}

void MINFUNCTION::fromSource(const AGGREGATEFUNCTION& other) {
  if (const MINFUNCTION* source = dynamic_cast<const MINFUNCTION*>(&other)) {
    minUndef = source->minUndef;
    minTrue = source->minTrue;
    anyTrue = source->anyTrue;
  } else {
    initBounds();
  }
}

void MINFUNCTION::initBounds() {
  // Here INT_MIN in minUndef means none counted and INT_MAX in minTrue means none true. max stays
  // INT_MIN only until the first recompute.
  min = max = minUndef = INT_MIN;
  minTrue = INT_MAX;
  anyTrue = false;
}

void MINFUNCTION::recompute() {
  // True 4 and undefined 2 give 2..4; with no true value max is INT_MAX. While minUndef is INT_MIN
  // so is min, which is why a true value also has to pass through the one-argument updateBounds.
  min = std::min(minUndef, minTrue);
  max = minTrue;
}

void MINFUNCTION::updateBounds(const TERM& value) {
  verifyIsInt(value);
  int v = value.getInt();
  // The first value has to replace the INT_MIN mark explicitly, as no value is smaller.
  if (minUndef == INT_MIN || v < minUndef) minUndef = v;
  recompute();
}

void MINFUNCTION::updateBounds(const TERM& value, bool becameTrue) {
  if (becameTrue) {
    verifyIsInt(value);
    int v = value.getInt();
    minTrue = minTrue == INT_MAX ? v : std::min(minTrue, v);
    anyTrue = true;
  }
  recompute();
}

bool MINFUNCTION::isUndefinedOnEmptySet() const { return isEmptySet(getSet()) && !anyTrue; }

void MINFUNCTION::computeAssignmentValues(std::deque<int>& out, int start) const {
  extremeCandidates(*this, out, start);
}

// ---- #times

TIMESFUNCTION::TIMESFUNCTION(const AGGREGATEFUNCTION& other) : AGGREGATEFUNCTION(other) {
  fromSource(other);
}

TIMESFUNCTION::TIMESFUNCTION(const AGGREGATEFUNCTION& other, const TERM* subst)
    : AGGREGATEFUNCTION(other, subst) {
  fromSource(other);
}

void TIMESFUNCTION::fromSource(const AGGREGATEFUNCTION& other) {
  if (const TIMESFUNCTION* source = dynamic_cast<const TIMESFUNCTION*>(&other))
    trueProduct = source->trueProduct;
  else
    initBounds();
}

void TIMESFUNCTION::initBounds() {
  // The product of no elements is 1. finishBounds does not build on this interval; it starts again
  // from trueProduct.
  min = 0;
  max = 1;
  trueProduct = 1;
}

// An element reported undefined: the products now also include each old one times v, so
// the bounds widen as in finishBounds (an open zero brings 0 in, a negative v flips).
void TIMESFUNCTION::updateBounds(const TERM& value) {
  verifyIsInt(value);
  long long lo = min, hi = max;
  // From 0..1, an undefined -3 gives -3..1. The results are already clamped, so the casts below
  // lose nothing.
  widenByUndefined(lo, hi, value.getInt());
  min = static_cast<int>(lo);
  max = static_cast<int>(hi);
}

namespace {

long long floorDivide(long long a, long long b) {
  // Integer division cuts toward zero, so an inexact quotient of operands with different signs is
  // one too high: -7 / 2 gives -3, the floor is -4.
  long long q = a / b;
  return (a % b != 0 && (a < 0) != (b < 0)) ? q - 1 : q;
}

long long ceilDivide(long long a, long long b) { return -floorDivide(-a, b); }

}  // namespace

// An element counted undefined became true or false; v is its value. Every product left
// lay within the old bounds [lo, hi] (the set only shrinks). The products with the element
// are those without it times v, so true keeps [lo, hi] mapped through v, false keeps what
// times v lands in [lo, hi]. A bound at INT_MIN from below or INT_MAX from above may stand
// for a product beyond it and says nothing; a zero that turns false tells nothing either,
// as the other elements may still give 0.
void TIMESFUNCTION::updateBounds(const TERM& value, bool becameTrue) {
  verifyIsInt(value);
  // Two int values multiplied in long long cannot overflow.
  const long long v = value.getInt(), lo = min, hi = max;
  const bool openBelow = lo <= INT_MIN, openAbove = hi >= INT_MAX;
  long long newLo = lo, newHi = hi;
  if (becameTrue) {
    trueProduct = clampInt(static_cast<long long>(trueProduct) * v);
    if (v == 0) {
      newLo = newHi = 0;
    } else if (v > 0) {
      // From 2..12, a true 3 gives 6..12. No test for open ends is needed: a negative lo or
      // positive hi times v moves outward, so the old bound stays.
      newLo = std::max(lo, lo * v);
      newHi = std::min(hi, hi * v);
    } else {
      // A negative factor swaps the ends, so each new bound comes from the opposite old one and
      // depends on that one not being open. From -12..3, a true -2 gives -6..3.
      if (!openAbove) newLo = std::max(lo, hi * v);
      if (!openBelow) newHi = std::min(hi, lo * v);
    }
  } else if (v > 0) {
    // Rounding goes inward, since the remaining product is an integer: from -7..7, a false 2
    // leaves -3..3.
    if (!openBelow) newLo = std::max(lo, ceilDivide(lo, v));
    if (!openAbove) newHi = std::min(hi, floorDivide(hi, v));
  } else if (v < 0) {
    // From -7..10, a false -2 leaves -5..3: 10 / -2 bounds it below and -7 / -2, rounded down,
    // above.
    if (!openAbove) newLo = std::max(lo, ceilDivide(hi, v));
    if (!openBelow) newHi = std::min(hi, floorDivide(lo, v));
  }
  // A true factor can push a bound out of the int range, such as a large negative hi times 3.
  min = clampInt(newLo);
  max = clampInt(newHi);
}

// The product is trueProduct times the values of some subset of the undefined elements.
// Multiplying by a fixed value is monotone, so the smallest and largest products over a
// longer prefix come from the smallest and largest over the shorter one.
void TIMESFUNCTION::widenByUndefined(long long& lo, long long& hi, long long v) {
  // Both ends are needed, as a negative v turns the smallest product into the largest. Clamping
  // here keeps the next multiplication within long long.
  long long a = clampInt(lo * v), b = clampInt(hi * v);
  lo = std::min({lo, a, b});
  hi = std::max({hi, a, b});
}

void TIMESFUNCTION::finishBounds() {
  // Without undefined elements both bounds are the true product. With true product 2 and undefined
  // -3 and 4, the interval goes from 2..2 to -6..2 and then -24..8.
  long long lo = trueProduct, hi = trueProduct;
  if (const AGGREGATESET* elements = getSet()) {
    for (const AGGREGATESET::ELEMENT& element : elements->elements) {
      verifyIsInt(element.first);
      widenByUndefined(lo, hi, element.first.getInt());
    }
  }
  min = static_cast<int>(lo);
  max = static_cast<int>(hi);
}
