// Heuristic counters: what one lookahead's propagation did, the candidate branching literal
// that carries them, and the comparator that orders candidates by a sequence of criteria.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "model/cost.h"
#include "model/gatom.h"

// The effect of one lookahead. The two cost vectors (64-bit sums per weak-constraint level)
// exist exactly when there are weak-constraint levels.
class HeuristicCounters {
 public:
  explicit HeuristicCounters(unsigned levels);
  HeuristicCounters(const HeuristicCounters& other);
  HeuristicCounters& operator=(const HeuristicCounters& other);
  HeuristicCounters(HeuristicCounters&&) noexcept = default;
  HeuristicCounters& operator=(HeuristicCounters&&) noexcept = default;
  ~HeuristicCounters() = default;

  // Sets the twelve counters to 0 and the cost vectors' sums to 0.
  void reset();

  // Counter by counter; each cost vector of the left operand level by level with the right
  // operand's. Signed 32-bit counters wrap; so do the unsigned 64-bit sums. The compound
  // forms work in the left operand's storage and allocate nothing.
  HeuristicCounters& operator+=(const HeuristicCounters& other);
  HeuristicCounters& operator*=(const HeuristicCounters& other);
  HeuristicCounters operator+(const HeuristicCounters& other) const;
  HeuristicCounters operator*(const HeuristicCounters& other) const;
  // Every counter and every level plus (times) k.
  HeuristicCounters& operator+=(int k);
  HeuristicCounters& operator*=(int k);
  HeuristicCounters operator+(int k) const;
  HeuristicCounters operator*(int k) const;

  std::int32_t mbtEliminated = 0;
  std::int32_t mbt2Eliminated = 0;
  std::int32_t mbt3Eliminated = 0;
  std::int32_t mbtIntroduced = 0;
  std::int32_t mbt2Introduced = 0;
  std::int32_t mbt3Introduced = 0;
  std::int32_t satisfiedRules = 0;
  std::int32_t satisfiedConstrainingRules = 0;
  std::int32_t mbtCompleteBodies = 0;
  std::int32_t derivedAtoms = 0;
  std::int32_t supportedNonHcfRules = 0;
  std::int32_t trueNonHcfAtoms = 0;
  // The interpretation's cost after the lookahead, and the weights of the weak constraints
  // it satisfied; null without weak-constraint levels.
  std::unique_ptr<COST> cost;
  std::unique_ptr<COST> eliminatedCost;

  // The twelve counters, in member order.
  static constexpr std::int32_t HeuristicCounters::* Fields[12] = {
      &HeuristicCounters::mbtEliminated,  &HeuristicCounters::mbt2Eliminated,
      &HeuristicCounters::mbt3Eliminated, &HeuristicCounters::mbtIntroduced,
      &HeuristicCounters::mbt2Introduced, &HeuristicCounters::mbt3Introduced,
      &HeuristicCounters::satisfiedRules, &HeuristicCounters::satisfiedConstrainingRules,
      &HeuristicCounters::mbtCompleteBodies, &HeuristicCounters::derivedAtoms,
      &HeuristicCounters::supportedNonHcfRules, &HeuristicCounters::trueNonHcfAtoms};
};

// A candidate branching literal with the counters of its lookahead and, when it was looked
// ahead too, of its complement's. Copies copy the complement record.
struct HeuristicItem {
  HeuristicItem(GATOM atom, bool negative, const HeuristicCounters& counters,
                const HeuristicCounters* complement);
  HeuristicItem(const HeuristicItem& other);
  HeuristicItem& operator=(const HeuristicItem& other);
  HeuristicItem(HeuristicItem&&) noexcept = default;
  HeuristicItem& operator=(HeuristicItem&&) noexcept = default;
  ~HeuristicItem() = default;

  GATOM atom;
  bool negative;
  HeuristicCounters counters;
  std::unique_ptr<HeuristicCounters> complement;
};

// The comparison indices used when none are given.
extern const std::vector<unsigned> DefaultHeuristicSequence;
// The combination kind of every index beyond the end of the combination sequence: the sum
// of the own and the complement value.
inline constexpr unsigned PaddingCombinationKind = 0;

// Copies the levels of from into to, keeping to's storage when the level counts agree, so
// that copies made at every branch or lookahead allocate nothing.
void copyCost(COST& to, const COST& from);

// The sequence of comparison indices a generator works with: the given one, or the default
// one when none was given.
std::vector<unsigned> heuristicSequenceOrDefault(const std::vector<unsigned>& given);

// Orders candidates: every comparison is three-way, positive when the first operand is the
// better candidate. Holds references to the index and combination sequences, and the
// records the item criteria combine into, so that a comparator kept for many comparisons
// allocates only on its first ones.
class GreaterEqualHeuristic {
 public:
  GreaterEqualHeuristic(const std::vector<unsigned>& heuristicSequence,
                        const std::vector<unsigned>& combinationSequence)
      : heuristicSequence(heuristicSequence), combinationSequence(combinationSequence) {}

  // The combination of an own and a complement value (0 for kinds above 8).
  int CombineHeuristics(unsigned kind, int own, int complement) const;
  int combinedMBTDifference(unsigned kind, const HeuristicItem& item) const;
  int combinedMBT2Difference(unsigned kind, const HeuristicItem& item) const;
  int combinedMBT3Difference(unsigned kind, const HeuristicItem& item) const;
  int combinedDegreeOfSupport(unsigned kind, const HeuristicItem& item) const;
  // The combination of an item's own and complement record into one (an all-zero record
  // for kinds above 8). The second form writes it into result, which must be neither of
  // the item's records, reusing result's cost vectors.
  HeuristicCounters CombineHeuristics(unsigned kind, const HeuristicItem& item) const;
  void CombineHeuristics(unsigned kind, const HeuristicItem& item,
                         HeuristicCounters& result) const;
  // One counter of that combination, computed alone.
  int combinedCounter(unsigned kind, const HeuristicItem& item,
                      std::int32_t HeuristicCounters::* member) const;

  // One criterion on two records, and on two items each combined with its complement. An
  // index outside the criteria ends the process with status 1.
  int compareByIndex(unsigned index, const HeuristicCounters& a, const HeuristicCounters& b) const;
  int compareByIndex(unsigned index, unsigned kind, const HeuristicItem& p,
                     const HeuristicItem& q) const;

  int compareHardWired(const HeuristicCounters& a, const HeuristicCounters& b) const;
  // The lower cost wins; 0 when a record has no cost levels.
  int compareHeuristicCost(const HeuristicCounters& a, const HeuristicCounters& b) const;
  // The higher eliminated cost wins; 0 when a record has no cost levels.
  int compareEliminatedWCCost(const HeuristicCounters& a, const HeuristicCounters& b) const;
  bool exactlyOneHCHasNoMBTEliminated(unsigned kind, const HeuristicItem& p,
                                      const HeuristicItem& q) const;

  // The first non-zero criterion of the index sequence; 0 when all tie. The item form pairs
  // the i-th index with the i-th combination kind.
  int compare(const HeuristicCounters& a, const HeuristicCounters& b) const;
  int compare(const HeuristicItem& p, const HeuristicItem& q) const;
  // The combination kind paired with the index at a position of the index sequence.
  unsigned combinationKind(std::size_t position) const;

 private:
  // The worse and the better of an item's own and complement record under the index
  // sequence; on a tie the own record is the worse, the complement the better.
  const HeuristicCounters& worseOf(const HeuristicItem& item) const;
  const HeuristicCounters& betterOf(const HeuristicItem& item) const;

  const std::vector<unsigned>& heuristicSequence;
  const std::vector<unsigned>& combinationSequence;
  // The two items' combined records of an item criterion, and the second operand that
  // some combination kinds build before adding it.
  mutable HeuristicCounters combinedP{0};
  mutable HeuristicCounters combinedQ{0};
  mutable HeuristicCounters operand{0};
};
