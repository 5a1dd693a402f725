// Heuristic counter records and candidate items: construction, copies that own their cost
// vectors, and the field-by-field arithmetic the combinations use.
#include "engine/heuristic_counters.h"

#include <algorithm>

#include "engine/wrapping.h"

// Order is priority: an index is consulted only when those before it tie. Changing the order
// therefore changes which literal wins, not just how fast it is found.
const std::vector<unsigned> DefaultHeuristicSequence = {0, 2, 4, 15, 37, 7, 8, 9, 10, 11};

std::vector<unsigned> heuristicSequenceOrDefault(const std::vector<unsigned>& given) {
  // The result is a separate vector. GreaterEqualHeuristic stores only a reference to its
  // sequence, so the caller must keep this vector alive as long as the comparator.
  return given.empty() ? DefaultHeuristicSequence : given;
}

void copyCost(COST& to, const COST& from) {
  // Storage is replaced when the level counts differ, or when levels exist but the target has no
  // array. With zero levels on both sides the copy below handles an empty range.
  if (to.levelCount != from.levelCount || (from.levelCount != 0 && !to.sums)) {
    to = from;
    return;
  }
  std::copy(from.sums.get(), from.sums.get() + from.levelCount, to.sums.get());
}

namespace {

// A null source stays null, which keeps the absence of weak-constraint levels visible in the copy.
std::unique_ptr<COST> copyOf(const std::unique_ptr<COST>& cost) {
  return cost ? std::make_unique<COST>(*cost) : nullptr;
}

// Keeps the target's own vector when both have one.
void assignCost(std::unique_ptr<COST>& target, const std::unique_ptr<COST>& source) {
  // The target must end up null exactly when the source is, because the cost criteria treat a null
  // vector as a tie.
  if (!source)
    target.reset();
  else if (target)
    copyCost(*target, *source);
  else
    target = std::make_unique<COST>(*source);
}

template <class Op>
void combineLevels(COST* target, const COST* other, Op op) {
  // If either side has no vector, the target stays as it is. Otherwise the shorter vector sets the
  // limit: with 3 target levels and 2 others, the third sum is left unchanged.
  if (!target || !other) return;
  for (unsigned level = 0; level < target->levelCount && level < other->levelCount; ++level)
    target->sums[level] = op(target->sums[level], other->sums[level]);
}

template <class Op>
void applyToLevels(COST* target, COST::Sum k, Op op) {
  if (!target) return;
  for (unsigned level = 0; level < target->levelCount; ++level)
    target->sums[level] = op(target->sums[level], k);
}

template <class Op>
void fieldwise(HeuristicCounters& target, const HeuristicCounters& other, Op op) {
  // Fields drives the arithmetic, reset and assignment. A new counter missing from that table
  // would be silently skipped by them. Reading both operands before writing also makes adding a
  // record to itself work.
  for (auto field : HeuristicCounters::Fields) target.*field = op(target.*field, other.*field);
}

template <class Op>
void scalar(HeuristicCounters& target, int k, Op op) {
  for (auto field : HeuristicCounters::Fields) target.*field = op(target.*field, k);
}

COST::Sum addSums(COST::Sum x, COST::Sum y) { return x + y; }
COST::Sum multiplySums(COST::Sum x, COST::Sum y) { return x * y; }

// An int as a 64-bit sum, wrapping as the sums do.
COST::Sum asSum(int k) { return static_cast<COST::Sum>(static_cast<std::int64_t>(k)); }

}  // namespace

// With no levels both pointers stay null and the record holds only its counters, which their
// member initialisers set to 0.
HeuristicCounters::HeuristicCounters(unsigned levels) {
  if (levels > 0) {
    cost = std::make_unique<COST>(levels, 0);
    eliminatedCost = std::make_unique<COST>(levels, 0);
  }
}

void HeuristicCounters::reset() {
  for (auto field : Fields) this->*field = 0;
  // The sums are cleared in place, so a record reused for many lookaheads keeps its arrays and its
  // level count.
  for (COST* c : {cost.get(), eliminatedCost.get()})
    if (c)
      for (unsigned level = 0; level < c->levelCount; ++level) c->sums[level] = 0;
}

// This list names each counter itself instead of going through Fields, so a new counter must be
// added here as well.
HeuristicCounters::HeuristicCounters(const HeuristicCounters& other)
    : mbtEliminated(other.mbtEliminated),
      mbt2Eliminated(other.mbt2Eliminated),
      mbt3Eliminated(other.mbt3Eliminated),
      mbtIntroduced(other.mbtIntroduced),
      mbt2Introduced(other.mbt2Introduced),
      mbt3Introduced(other.mbt3Introduced),
      satisfiedRules(other.satisfiedRules),
      satisfiedConstrainingRules(other.satisfiedConstrainingRules),
      mbtCompleteBodies(other.mbtCompleteBodies),
      derivedAtoms(other.derivedAtoms),
      supportedNonHcfRules(other.supportedNonHcfRules),
      trueNonHcfAtoms(other.trueNonHcfAtoms),
      cost(copyOf(other.cost)),
      eliminatedCost(copyOf(other.eliminatedCost)) {}

HeuristicCounters& HeuristicCounters::operator=(const HeuristicCounters& other) {
  // Without this test copyCost would call std::copy with a destination that starts inside the
  // source range, which std::copy does not permit.
  if (this == &other) return *this;
  for (auto field : Fields) this->*field = other.*field;
  // Assignment reuses existing vectors where the level counts agree, which is what lets the
  // comparator's scratch records settle into running without allocations.
  assignCost(cost, other.cost);
  assignCost(eliminatedCost, other.eliminatedCost);
  return *this;
}

HeuristicCounters& HeuristicCounters::operator+=(const HeuristicCounters& other) {
  fieldwise(*this, other, wrappingAdd);
  combineLevels(cost.get(), other.cost.get(), addSums);
  combineLevels(eliminatedCost.get(), other.eliminatedCost.get(), addSums);
  return *this;
}

// The product is taken level by level without cross terms: sums 2, 3 times 4, 5 give 8, 15.
HeuristicCounters& HeuristicCounters::operator*=(const HeuristicCounters& other) {
  fieldwise(*this, other, wrappingMultiply);
  combineLevels(cost.get(), other.cost.get(), multiplySums);
  combineLevels(eliminatedCost.get(), other.eliminatedCost.get(), multiplySums);
  return *this;
}

HeuristicCounters& HeuristicCounters::operator+=(int k) {
  scalar(*this, k, wrappingAdd);
  // asSum widens k with its sign before converting to unsigned, so adding -1 lowers a sum by 1
  // modulo 2^64 instead of adding about 2^32.
  applyToLevels(cost.get(), asSum(k), addSums);
  applyToLevels(eliminatedCost.get(), asSum(k), addSums);
  return *this;
}

HeuristicCounters& HeuristicCounters::operator*=(int k) {
  scalar(*this, k, wrappingMultiply);
  applyToLevels(cost.get(), asSum(k), multiplySums);
  applyToLevels(eliminatedCost.get(), asSum(k), multiplySums);
  return *this;
}

// The copy of the left operand fixes the shape of the result, so it has cost vectors only if the
// left operand does. Code that runs often should prefer the compound form, which makes no copy.
HeuristicCounters HeuristicCounters::operator+(const HeuristicCounters& other) const {
  HeuristicCounters result(*this);
  result += other;
  return result;
}

HeuristicCounters HeuristicCounters::operator*(const HeuristicCounters& other) const {
  HeuristicCounters result(*this);
  result *= other;
  return result;
}

HeuristicCounters HeuristicCounters::operator+(int k) const {
  HeuristicCounters result(*this);
  result += k;
  return result;
}

HeuristicCounters HeuristicCounters::operator*(int k) const {
  HeuristicCounters result(*this);
  result *= k;
  return result;
}

// The complement is copied from the pointer, so the caller keeps ownership and may reuse its
// record afterwards. Null is accepted, but such an item cannot go through the item criteria.
HeuristicItem::HeuristicItem(GATOM atom, bool negative, const HeuristicCounters& counters,
                             const HeuristicCounters* complement)
    : atom(atom),
      negative(negative),
      counters(counters),
      complement(complement ? std::make_unique<HeuristicCounters>(*complement) : nullptr) {}

// It is written out because unique_ptr cannot be copied. Each item gets a complement record of its
// own, so changing one item leaves the other as it was.
HeuristicItem::HeuristicItem(const HeuristicItem& other)
    : atom(other.atom),
      negative(other.negative),
      counters(other.counters),
      complement(other.complement ? std::make_unique<HeuristicCounters>(*other.complement)
                                  : nullptr) {}

HeuristicItem& HeuristicItem::operator=(const HeuristicItem& other) {
  if (this == &other) return *this;
  atom = other.atom;
  negative = other.negative;
  counters = other.counters;
  // An existing complement is assigned into rather than replaced, so its cost arrays can be
  // reused. A new record is allocated only when this item had none.
  if (!other.complement)
    complement.reset();
  else if (complement)
    *complement = *other.complement;
  else
    complement = std::make_unique<HeuristicCounters>(*other.complement);
  return *this;
}
