// Tests of the heuristic counters and their comparator: the combination kinds, the criteria
// by index on records and items, the cost criteria, the padding of the combination
// sequence and the refusal of unknown indices.
#include <gtest/gtest.h>

#include <climits>
#include <vector>

#include "engine/heuristic_counters.h"

namespace {

// A record without cost levels and the given counters (in member order, the rest 0).
HeuristicCounters record(std::vector<std::int32_t> values) {
  HeuristicCounters counters(0);
  for (std::size_t i = 0; i < values.size(); ++i) counters.*HeuristicCounters::Fields[i] = values[i];
  return counters;
}

// A record with cost levels (level 1 first) and no counters.
HeuristicCounters costed(std::vector<COST::Sum> cost, std::vector<COST::Sum> eliminated) {
  HeuristicCounters counters(static_cast<unsigned>(cost.size()));
  for (std::size_t level = 0; level < cost.size(); ++level) {
    counters.cost->sums[level] = cost[level];
    counters.eliminatedCost->sums[level] = eliminated[level];
  }
  return counters;
}

HeuristicItem item(const HeuristicCounters& own, const HeuristicCounters& complement) {
  return HeuristicItem(GATOM(0u), false, own, &complement);
}

const std::vector<unsigned> NoSequence;

TEST(HeuristicCombination, Kinds) {
  GreaterEqualHeuristic h(NoSequence, NoSequence);
  struct Case {
    unsigned kind;
    int own, complement, expected;
  } cases[] = {
      {0, 2, -1, 1},       {1, 2, -1, -2},    {2, 2, -1, 2049}, {2, -3, 1, -2},
      {2, 2, 3, 6149},     {3, 2, -1, 0},     {4, 2, -1, 3},    {5, 2, -1, -1},
      {6, 2, -1, 2},       {7, 2, -1, 1},     {8, 2, -1, 2},    {9, 2, -1, 0},
      {1, INT_MAX, 2, -2},  // signed 32-bit arithmetic wraps
  };
  for (const Case& c : cases)
    EXPECT_EQ(h.CombineHeuristics(c.kind, c.own, c.complement), c.expected)
        << "kind " << c.kind << " o " << c.own << " c " << c.complement;
}

TEST(HeuristicComparison, OneRecordCriteria) {
  GreaterEqualHeuristic h(NoSequence, NoSequence);
  // Members: mbtEliminated, mbt2Eliminated, mbt3Eliminated, mbtIntroduced, mbt2Introduced,
  // mbt3Introduced, satisfiedRules, satisfiedConstrainingRules, mbtCompleteBodies,
  // derivedAtoms, supportedNonHcfRules, trueNonHcfAtoms.
  struct Case {
    const char* what;
    unsigned index;
    HeuristicCounters a, b;
    int expected;
  } cases[] = {
      {"d1 difference", 0, record({4, 0, 0, 1}), record({1}), 2},
      {"exactly one without eliminated", 1, record({0, 0, 0, 0}), record({5, 0, 0, 1}), 0},
      {"both without eliminated", 1, record({0, 0, 0, 1}), record({0, 0, 0, 3}), 2},
      {"reversed", 1000, record({4, 0, 0, 1}), record({1}), -2},
      {"reversed twice", 2000, record({4, 0, 0, 1}), record({1}), 2},
      {"smaller weighted sum wins", 14, record({0, 1}), record({1, 1}), 1},
      {"second difference weighs negatively", 29, record({0, 1}), record({}), -24},
      {"support of three rules, no atoms", 37, record({0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 3, 0}),
       record({}), 3000},
      {"support of three rules, two atoms", 37, record({0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 3, 2}),
       record({}), 1000},
      {"any eliminated", 13, record({7}), record({}), 1},
      {"open constraining rules", 16, record({0, 0, 0, 0, 0, 0, 0, 5, 1}),
       record({0, 0, 0, 0, 0, 0, 0, 3}), 1},
      {"derived atoms", 21, record({0, 0, 0, 0, 0, 0, 0, 0, 0, 2}), record({}), 2},
      {"no cost levels: cost", 7, record({9}), record({}), 0},
      {"no cost levels: eliminated cost", 8, record({9}), record({}), 0},
  };
  for (const Case& c : cases) EXPECT_EQ(h.compareByIndex(c.index, c.a, c.b), c.expected) << c.what;
}

TEST(HeuristicComparison, TwoItemCriteria) {
  GreaterEqualHeuristic h(NoSequence, NoSequence);
  // P: own record with one eliminated must-be-true atom of each count, three supported
  // rules and two open constraining rules; complement with one of each second count.
  HeuristicCounters own = record({1, 1, 0, 0, 0, 0, 0, 2, 0, 0, 3});
  HeuristicCounters complement = record({0, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0});
  HeuristicCounters zero = record({});
  HeuristicItem p = item(own, complement), q = item(zero, zero);
  struct Case {
    const char* what;
    unsigned index, kind;
    int expected;
  } cases[] = {
      {"d1 summed", 0, 0, 1},
      {"exactly one combined record without eliminated", 1, 0, 0},
      {"d2 summed", 2, 0, 2},
      {"d2 multiplied", 2, 1, 1},
      {"larger weighted sum wins", 14, 0, 1 + 2 * 2},
      {"all weights positive", 29, 0, 1 + 24 * 2},
      {"reversed", 1029, 0, -(1 + 24 * 2)},
      {"open constraining rules combined", 16, 4, 2 * 2},
      {"support combined", 37, 0, 3000},
      {"combined eliminated", 9, 3, 2 * 1 - 1},
  };
  for (const Case& c : cases)
    EXPECT_EQ(h.compareByIndex(c.index, c.kind, p, q), c.expected) << c.what;
  // The one-record criteria of 14 and 29 point the other way.
  EXPECT_EQ(h.compareByIndex(14, own, zero), -(1 + 2));
  EXPECT_EQ(h.compareByIndex(29, own, zero), 1 - 24);

  // An item without complement counters cannot take part: a state that must not occur.
  HeuristicItem lone(GATOM(0u), false, own, nullptr);
  EXPECT_EXIT(h.compareByIndex(0, 0, lone, q), ::testing::ExitedWithCode(99),
              "heuristic item without complement counters");
}

TEST(HeuristicComparison, CostsDecideFromTheHighestLevel) {
  GreaterEqualHeuristic h(NoSequence, NoSequence);
  // Level 2 decides whatever level 1 holds; sums beyond 32 bits compare in full.
  HeuristicCounters cheap = costed({9000, 1000}, {0, 0});
  HeuristicCounters dear = costed({0, 0x100000000ull}, {0, 0});
  EXPECT_EQ(h.compareHeuristicCost(cheap, dear), 1);
  EXPECT_EQ(h.compareHeuristicCost(dear, cheap), -1);
  EXPECT_EQ(h.compareByIndex(12, cheap, dear), 1);  // first four steps tie, cost decides
  EXPECT_EQ(h.compareByIndex(12, dear, cheap), -1);

  HeuristicCounters more = costed({0, 0}, {0, 0x100000000ull});
  HeuristicCounters less = costed({0, 0}, {5, 1});
  EXPECT_EQ(h.compareEliminatedWCCost(more, less), 1);
  EXPECT_EQ(h.compareByIndex(8, less, more), -1);
  EXPECT_EQ(h.compareHeuristicCost(more, record({})), 0);  // one side without levels

  EXPECT_EQ(h.compareHardWired(dear, dear), 1);  // a complete tie counts for the first
  EXPECT_EQ(h.compareHardWired(record({}), record({})), 1);
}

TEST(HeuristicComparison, UnknownIndicesEndTheRun) {
  GreaterEqualHeuristic h(NoSequence, NoSequence);
  HeuristicCounters a = record({}), b = record({});
  HeuristicItem p = item(a, b);
  for (unsigned index : {17u, 1017u, 35u, 999u}) {
    std::string message = std::to_string(index) + ": Invalid heuristic comparison index.";
    EXPECT_EXIT(h.compareByIndex(index, a, b), ::testing::ExitedWithCode(1), message);
    EXPECT_EXIT(h.compareByIndex(index, 0, p, p), ::testing::ExitedWithCode(1), message);
  }
}

TEST(HeuristicComparison, RecordCombinations) {
  // Only satisfied rules are compared, so records differing elsewhere tie.
  const std::vector<unsigned> sequence = {6};
  GreaterEqualHeuristic h(sequence, NoSequence);
  HeuristicCounters own = record({1, 0, 0, 0, 0, 0, 4});
  HeuristicCounters tiedComplement = record({2, 0, 0, 0, 0, 0, 4});
  HeuristicItem tied = item(own, tiedComplement);
  EXPECT_EQ(h.CombineHeuristics(5, tied).mbtEliminated, 1);  // tie: the own record
  EXPECT_EQ(h.CombineHeuristics(6, tied).mbtEliminated, 2);  // tie: the complement

  HeuristicCounters better = record({3, 0, 0, 0, 0, 0, 9});
  HeuristicItem split = item(own, better);
  EXPECT_EQ(h.CombineHeuristics(5, split).satisfiedRules, 4);
  EXPECT_EQ(h.CombineHeuristics(6, split).satisfiedRules, 9);
  // Field by field: (O×K)×1024 + O + K, 2·O + 2·K + worse, (O + 1)·(K + 1).
  EXPECT_EQ(h.CombineHeuristics(2, split).satisfiedRules, 36 * 1024 + 13);
  EXPECT_EQ(h.CombineHeuristics(7, split).satisfiedRules, 2 * 4 + 2 * 9 + 4);
  EXPECT_EQ(h.CombineHeuristics(3, split).mbtEliminated, 2 * 4);
  EXPECT_EQ(h.CombineHeuristics(9, split).satisfiedRules, 0);

  // Cost vectors combine level by level in 64 bits.
  HeuristicCounters c1 = costed({0x80000000ull, 1}, {0, 0});
  HeuristicCounters c2 = costed({0x80000000ull, 2}, {0, 0});
  HeuristicCounters sum = c1 + c2;
  EXPECT_EQ(sum.cost->sums[0], 0x100000000ull);
  EXPECT_EQ((c1 * 3).cost->sums[1], 3u);
}

TEST(HeuristicComparison, CombinationsIntoAReusedRecord) {
  // Index 7 (lower cost wins) makes the complement, whose cost is higher, the worse record.
  const std::vector<unsigned> sequence = {7};
  GreaterEqualHeuristic h(sequence, NoSequence);
  HeuristicCounters own = costed({1, 2}, {3, 4}), complement = costed({5, 6}, {7, 8});
  own.satisfiedRules = 4;
  complement.satisfiedRules = 9;
  HeuristicItem p = item(own, complement);
  // Whatever the reused record held before must not show in the next combination.
  HeuristicCounters result = costed({77, 77}, {77, 77});
  result.mbtEliminated = 77;
  struct Case {
    unsigned kind;
    std::int32_t satisfiedRules;
    COST::Sum costLevel1, eliminatedLevel2;
  } cases[] = {
      {2, 36 * 1024 + 13, 5 * 1024 + 6, 32 * 1024 + 12},  // (O×K)×1024 + O + K
      {9, 0, 0, 0},                                        // all zero, levels kept
      {3, 5 * 10, 2 * 6, 5 * 9},                           // (O + 1)·(K + 1)
      {8, 12 + 27 + 9, 3 + 15 + 5, 12 + 24 + 8},           // 3·O + 3·K + worse
      {5, 9, 5, 8},                                        // the worse record
      {7, 8 + 18 + 9, 2 + 10 + 5, 8 + 16 + 8},             // 2·O + 2·K + worse
      {0, 13, 6, 12},
  };
  for (const Case& c : cases) {
    h.CombineHeuristics(c.kind, p, result);
    EXPECT_EQ(result.satisfiedRules, c.satisfiedRules) << "kind " << c.kind;
    EXPECT_EQ(result.mbtEliminated, c.kind == 3 ? 1 : 0) << "kind " << c.kind;  // (0+1)·(0+1)
    ASSERT_NE(result.cost, nullptr);
    ASSERT_EQ(result.cost->levelCount, 2u);
    EXPECT_EQ(result.cost->sums[0], c.costLevel1) << "kind " << c.kind;
    EXPECT_EQ(result.eliminatedCost->sums[1], c.eliminatedLevel2) << "kind " << c.kind;
  }
  // The record operands are left as they were.
  EXPECT_EQ(own.cost->sums[0], 1u);
  EXPECT_EQ(complement.eliminatedCost->sums[1], 8u);

  // Item criteria on combined costs, from one comparator kept over many comparisons: kind 1
  // multiplies, so the cheap own record of q makes its product the lower one.
  HeuristicCounters cheap = costed({0, 1}, {0, 0});
  HeuristicItem q = item(cheap, complement);
  for (int round = 0; round < 2; ++round) {
    EXPECT_EQ(h.compareByIndex(7, 1, p, q), -1);
    EXPECT_EQ(h.compareByIndex(7, 1, q, p), 1);
    EXPECT_EQ(h.compareByIndex(7, 0, p, p), 0);
  }
}

TEST(HeuristicComparison, OneCounterAloneAsInTheCombinedRecord) {
  // Ties under the sequence and a worse complement, with counters that wrap.
  const std::vector<unsigned> sequence = {9, 6};
  GreaterEqualHeuristic h(sequence, NoSequence);
  HeuristicCounters a = record({3, -2, INT_MAX, 0, 5, INT_MIN, 7, 1, -1, 2, 4, 6});
  HeuristicCounters b = record({1, 4, 2, -3, INT_MAX, 1, 7, 0, 9, -5, 8, 1});
  HeuristicCounters tie = record({3, 0, 0, 0, 0, 0, 7});
  const HeuristicItem items[] = {item(a, b), item(b, a), item(a, tie), item(tie, a)};
  for (const HeuristicItem& x : items)
    for (unsigned kind = 0; kind <= 9; ++kind) {
      HeuristicCounters combined = h.CombineHeuristics(kind, x);
      for (auto member : HeuristicCounters::Fields)
        EXPECT_EQ(h.combinedCounter(kind, x, member), combined.*member) << "kind " << kind;
    }
}

TEST(HeuristicComparison, ItemsUnderSequencesPadTheCombinations) {
  // P: own 3 satisfied rules, complement 0; Q: 1 and 1. Summed (kind 0) P is better, as
  // products (kind 1) Q is.
  HeuristicCounters p3 = record({0, 0, 0, 0, 0, 0, 3}), zero = record({});
  HeuristicCounters one = record({0, 0, 0, 0, 0, 0, 1});
  HeuristicItem p = item(p3, zero), q = item(one, one);
  const std::vector<unsigned> indices = {9, 6};
  struct Case {
    std::vector<unsigned> kinds;
    int expected;
  } cases[] = {
      {{}, 1},       // both positions padded with kind 0
      {{1}, 1},      // index 9 ties under kind 1, index 6 gets the padding kind 0
      {{0, 1}, -1},  // index 6 under kind 1
  };
  for (const Case& c : cases) {
    GreaterEqualHeuristic h(indices, c.kinds);
    EXPECT_EQ(h.compare(p, q), c.expected) << c.kinds.size();
  }
  GreaterEqualHeuristic none(NoSequence, NoSequence);
  EXPECT_EQ(none.compare(p, q), 0);  // an empty sequence ties
  EXPECT_EQ(heuristicSequenceOrDefault({}),
            (std::vector<unsigned>{0, 2, 4, 15, 37, 7, 8, 9, 10, 11}));
  EXPECT_EQ(heuristicSequenceOrDefault({6}), std::vector<unsigned>{6});
}

TEST(HeuristicItems, CopiesOwnTheirRecords) {
  HeuristicCounters own = costed({1, 2}, {3, 4}), complement = costed({5, 6}, {7, 8});
  HeuristicItem original = item(own, complement);
  HeuristicItem copy(original);
  copy.complement->cost->sums[0] = 99;
  copy.counters.cost->sums[0] = 98;
  EXPECT_EQ(original.complement->cost->sums[0], 5u);
  EXPECT_EQ(original.counters.cost->sums[0], 1u);

  // Assignment frees vectors the source lacks and copies those it has.
  HeuristicCounters plain = record({7});
  HeuristicCounters target = costed({1}, {1});
  target = plain;
  EXPECT_EQ(target.cost, nullptr);
  EXPECT_EQ(target.mbtEliminated, 7);
  plain = own;
  ASSERT_NE(plain.eliminatedCost, nullptr);
  EXPECT_EQ(plain.eliminatedCost->sums[1], 4u);
  HeuristicItem withoutComplement(GATOM(3u), true, plain, nullptr);
  copy = withoutComplement;
  EXPECT_EQ(copy.complement, nullptr);
  EXPECT_TRUE(copy.negative);
}

}  // namespace
