// The comparator of candidate branching literals: the nine ways of combining a literal's
// own value with its complement's, the criteria by index on records and on items, and the
// comparison along the index sequence.
#include <algorithm>
#include <cstdio>

#include "driver/exit.h"
#include "engine/heuristic_counters.h"
#include "engine/wrapping.h"

namespace {

using W = std::int32_t;

// A positive result means the lookahead eliminated more than it introduced: 5 eliminated and 2
// introduced give 3. The wrapping helper replaces a plain subtraction because signed overflow is
// undefined in C++.
W dMBT(const HeuristicCounters& c) { return wrappingSubtract(c.mbtEliminated, c.mbtIntroduced); }
W dMBT2(const HeuristicCounters& c) { return wrappingSubtract(c.mbt2Eliminated, c.mbt2Introduced); }
W dMBT3(const HeuristicCounters& c) { return wrappingSubtract(c.mbt3Eliminated, c.mbt3Introduced); }

// Supported non-head-cycle-free rules per true such atom, in thousandths, in unsigned
// 32-bit arithmetic.
W support(const HeuristicCounters& c) {
  // Adding 1 keeps the divisor above 0 when there are no true atoms. Multiplying by 1000 before
  // the truncating division keeps the fraction: 1 rule with 2 atoms gives 1000 / 3 = 333, and 3
  // rules with 1 atom give 3000 / 2 = 1500.
  std::uint32_t divisor = static_cast<std::uint32_t>(c.trueNonHcfAtoms) + 1u;
  std::uint32_t product = static_cast<std::uint32_t>(c.supportedNonHcfRules) * 1000u;
  // Only a count of -1 true atoms could make the divisor 0.
  return static_cast<W>(divisor == 0 ? product : product / divisor);
}

// w1·d1 + w2·d2 + w3·d3.
struct Weights {
  W w1, w2, w3;
};
// With the weights {1, -24, -4} and the differences 30, 1, 1 the sum is 30 - 24 - 4 = 2, so a
// single unit of d2 cancels 24 units of d1.
W weighted(Weights w, W d1, W d2, W d3) {
  return wrappingAdd(wrappingAdd(wrappingMultiply(w.w1, d1), wrappingMultiply(w.w2, d2)),
                     wrappingMultiply(w.w3, d3));
}

// The weights of indices 29 to 34 on one record; items use their absolute values.
bool weightsOf(unsigned index, Weights& weights) {
  // An unlisted index returns false and leaves weights untouched. The callers ignore the result
  // because validIndex has already limited what reaches them to the five indices listed here.
  switch (index) {
    case 29: weights = {1, -24, -4}; return true;
    case 30: weights = {1, -8, -2}; return true;
    case 31: weights = {1, -3, -1}; return true;
    case 33: weights = {4, -5, -2}; return true;
    case 34: weights = {9, -7, -3}; return true;
    default: return false;
  }
}

// This set must stay in step with the switches of both compareByIndex forms. An index admitted
// here without a case there would fall into their default branch with zero weights and tie on
// every pair.
bool validIndex(unsigned base) {
  return base <= 16 || base == 21 || (base >= 29 && base <= 31) || base == 33 || base == 34 ||
         base == 37;
}

// The criterion behind an index: index modulo 1000, negated once per 1000. An index
// without a criterion ends the process.
unsigned baseIndex(unsigned index, bool& negate) {
  // Index 1007 gives base 7 negated, while 2007 gives base 7 unchanged because two negations
  // cancel. Index 1032 is rejected since 32 has no criterion, and the message shows the full 1032.
  unsigned base = index % 1000;
  if (!validIndex(base)) {
    std::fflush(stdout);
    std::fprintf(stderr, "%u: Invalid heuristic comparison index.\n", index);
    SafeExit(1);
  }
  negate = (index / 1000) % 2 == 1;
  return base;
}

W difference(W a, W b) { return wrappingSubtract(a, b); }

// Compares two cost vectors from the highest level down: 1 when a's is lower.
int lowerCostWins(const COST* a, const COST* b) {
  // A missing or empty vector counts as a tie, so the comparison moves on to the next criterion
  // instead of favouring either side.
  if (!a || !b || a->levelCount == 0 || b->levelCount == 0) return 0;
  if (*b > *a) return 1;
  if (*a > *b) return -1;
  return 0;
}

// The item criteria need both records, so a candidate whose complement was not looked ahead must
// not be compared as an item. The null check comes before the dereference.
const HeuristicCounters& complementOf(const HeuristicItem& item) {
  if (!item.complement) InternalError("heuristic item without complement counters");
  return *item.complement;
}

}  // namespace

int GreaterEqualHeuristic::CombineHeuristics(unsigned kind, int o, int c) const {
  W sum = wrappingAdd(o, c);
  W low = std::min(o, c);
  switch (kind) {
    case 0: return sum;
    case 1: return wrappingMultiply(o, c);
    case 2: {
      // Kind 2 puts the product far above the sum: 3 and 2 give 6144 + 5 = 6149. The sign cases
      // below matter because a product of two negatives would otherwise look like a gain.
      W spread = wrappingMultiply(1024, wrappingMultiply(o, c));
      if (o >= 0 && c >= 0) return wrappingAdd(sum, spread);
      if (sum < 0) return sum;
      // With one negative value and a sum of at least 0, the product is negative and subtracting
      // it raises the score: -1 and 3 give 2 + 3072 = 3074. With -5 and 3 the line above has
      // already returned -2.
      return wrappingSubtract(sum, spread);
    }
    case 3: return wrappingMultiply(wrappingAdd(o, 1), wrappingAdd(c, 1));
    // The own value counts double, so this kind depends on the order of its operands: 3 and 5 give
    // 11, while 5 and 3 give 13.
    case 4: return wrappingAdd(wrappingMultiply(2, o), c);
    case 5: return low;
    case 6: return std::max(o, c);
    // Here the worse value is simply the numeric minimum: 3 and 5 give 3 + 16 = 19. The record
    // form and combinedCounter instead take the value of whichever record loses under the index
    // sequence.
    case 7: return wrappingAdd(low, wrappingMultiply(2, sum));
    case 8: return wrappingAdd(wrappingMultiply(3, sum), low);
    default: return 0;
  }
}

// The difference is taken inside each record before combining. Under kind 1, records with 5 - 2
// and 4 - 1 give 3 * 3 = 9, whereas combining the records first would give 5 * 4 - 2 * 1 = 18.
// Criterion 12 uses that second order, so the two are not interchangeable.
int GreaterEqualHeuristic::combinedMBTDifference(unsigned kind, const HeuristicItem& item) const {
  return CombineHeuristics(kind, dMBT(item.counters), dMBT(complementOf(item)));
}

int GreaterEqualHeuristic::combinedMBT2Difference(unsigned kind, const HeuristicItem& item) const {
  return CombineHeuristics(kind, dMBT2(item.counters), dMBT2(complementOf(item)));
}

int GreaterEqualHeuristic::combinedMBT3Difference(unsigned kind, const HeuristicItem& item) const {
  return CombineHeuristics(kind, dMBT3(item.counters), dMBT3(complementOf(item)));
}

// Each ratio is truncated to thousandths before combining, so 1500 and 2000 give 3500 under kind 0
// but 3000000 under kind 1.
int GreaterEqualHeuristic::combinedDegreeOfSupport(unsigned kind,
                                                   const HeuristicItem& item) const {
  return CombineHeuristics(kind, support(item.counters), support(complementOf(item)));
}

HeuristicCounters GreaterEqualHeuristic::CombineHeuristics(unsigned kind,
                                                           const HeuristicItem& item) const {
  HeuristicCounters result(0);
  CombineHeuristics(kind, item, result);
  return result;
}

// Every kind first assigns a whole record to result, so leftovers from an earlier comparison have
// no influence. The item's own records are only read, and scaling happens in result and operand.
void GreaterEqualHeuristic::CombineHeuristics(unsigned kind, const HeuristicItem& item,
                                              HeuristicCounters& result) const {
  const HeuristicCounters& own = item.counters;
  const HeuristicCounters& other = complementOf(item);
  // own·factor + other·factor + worse, operand by operand from the left.
  auto weightedWithWorse = [&](int factor) {
    result = own;
    result *= factor;
    // The scratch record is a mutable member written from const methods, so one comparator must
    // not run item comparisons in two threads at once.
    operand = other;
    operand *= factor;
    result += operand;
    result += worseOf(item);
  };
  switch (kind) {
    case 0:
      result = own;
      result += other;
      return;
    case 1:
      result = own;
      result *= other;
      return;
    case 2:
      // (own·other)·1024 + own + other
      result = own;
      // The sign cases of the integer form do not exist here: -1 and 3 give -3072 + 2 = -3070. The
      // product must be scaled before the sums are added, or they would be multiplied by 1024 as
      // well.
      result *= other;
      result *= 1024;
      result += own;
      result += other;
      return;
    case 3:
      // (own + 1)·(other + 1)
      result = own;
      // Adding 1 on both sides keeps a zero from wiping out the other value: 0 and 2 give 1 * 3 =
      // 3. The cost levels are shifted and multiplied in the same way.
      result += 1;
      operand = other;
      operand += 1;
      result *= operand;
      return;
    case 4:
      result = own;
      result *= 2;
      result += other;
      return;
    case 5: result = worseOf(item); return;
    case 6: result = betterOf(item); return;
    case 7: weightedWithWorse(2); return;
    case 8: weightedWithWorse(3); return;
    default:
      // All zero, with the own record's cost levels.
      result = own;
      result.reset();
      return;
  }
}

// The choice uses the record form of compare, which never combines records, so an item comparison
// that gets here cannot recurse. The returned reference points into the item and lives only as
// long as it does.
const HeuristicCounters& GreaterEqualHeuristic::worseOf(const HeuristicItem& item) const {
  const HeuristicCounters& other = complementOf(item);
  return compare(other, item.counters) < 0 ? other : item.counters;
}

// This makes the same comparison as worseOf and splits it at the same point, so the two methods
// together always return the own and the complement record once each.
const HeuristicCounters& GreaterEqualHeuristic::betterOf(const HeuristicItem& item) const {
  const HeuristicCounters& other = complementOf(item);
  return compare(other, item.counters) >= 0 ? other : item.counters;
}

int GreaterEqualHeuristic::combinedCounter(unsigned kind, const HeuristicItem& item,
                                           std::int32_t HeuristicCounters::* member) const {
  // The kinds must give the same value as this member would have in the record form of
  // CombineHeuristics, so a change to one belongs in both. Only kinds 5 to 8 pay for a full record
  // comparison.
  W o = item.counters.*member;
  W c = complementOf(item).*member;
  auto weightedWithWorse = [&](W factor) {
    // The added value comes from the losing record, not from the smaller number. With 3 and 5 and
    // factor 2 the result is 19 if the own record loses, but 21 if the complement does.
    return wrappingAdd(wrappingAdd(wrappingMultiply(o, factor), wrappingMultiply(c, factor)),
                       worseOf(item).*member);
  };
  switch (kind) {
    case 0: return wrappingAdd(o, c);
    case 1: return wrappingMultiply(o, c);
    case 2: return wrappingAdd(wrappingAdd(wrappingMultiply(wrappingMultiply(o, c), 1024), o), c);
    case 3: return wrappingMultiply(wrappingAdd(o, 1), wrappingAdd(c, 1));
    case 4: return wrappingAdd(wrappingMultiply(o, 2), c);
    case 5: return worseOf(item).*member;
    case 6: return betterOf(item).*member;
    case 7: return weightedWithWorse(2);
    case 8: return weightedWithWorse(3);
    default: return 0;
  }
}

int GreaterEqualHeuristic::compareHeuristicCost(const HeuristicCounters& a,
                                                const HeuristicCounters& b) const {
  return lowerCostWins(a.cost.get(), b.cost.get());
}

int GreaterEqualHeuristic::compareEliminatedWCCost(const HeuristicCounters& a,
                                                   const HeuristicCounters& b) const {
  // Negation turns the lower-wins result round: when a has the lower eliminated cost, 1 becomes
  // -1. A tie stays 0.
  return -lowerCostWins(a.eliminatedCost.get(), b.eliminatedCost.get());
}

int GreaterEqualHeuristic::compareHardWired(const HeuristicCounters& a,
                                            const HeuristicCounters& b) const {
  // The steps run in order of priority and the first non-zero one decides, so later entries matter
  // only while the earlier ones tie. The order matches DefaultHeuristicSequence without its index
  // 37.
  const W steps[] = {
      difference(dMBT(a), dMBT(b)),
      difference(dMBT2(a), dMBT2(b)),
      difference(dMBT3(a), dMBT3(b)),
      difference(a.satisfiedConstrainingRules, b.satisfiedConstrainingRules),
      compareHeuristicCost(a, b),
      compareEliminatedWCCost(a, b),
      difference(a.mbtEliminated, b.mbtEliminated),
      difference(a.mbt2Eliminated, b.mbt2Eliminated),
      difference(a.mbt3Eliminated, b.mbt3Eliminated),
  };
  for (W step : steps)
    if (step != 0) return step;
  // A complete tie counts for the first operand.
  return 1;
}

bool GreaterEqualHeuristic::exactlyOneHCHasNoMBTEliminated(unsigned kind, const HeuristicItem& p,
                                                           const HeuristicItem& q) const {
  // Zero is tested after combining. Under kind 1 an own count of 3 with a complement count of 0
  // gives 0 and so counts as nothing eliminated.
  return (combinedCounter(kind, p, &HeuristicCounters::mbtEliminated) == 0) !=
         (combinedCounter(kind, q, &HeuristicCounters::mbtEliminated) == 0);
}

int GreaterEqualHeuristic::compareByIndex(unsigned index, const HeuristicCounters& a,
                                          const HeuristicCounters& b) const {
  bool negate = false;
  unsigned base = baseIndex(index, negate);
  // Criteria 1, 3 and 5 tie when just one side eliminated something, leaving the decision to the
  // next index. The three share this test on mbtEliminated even where they compare the second or
  // third difference.
  bool exactlyOneZero = (a.mbtEliminated == 0) != (b.mbtEliminated == 0);
  Weights weights{};
  W result = 0;
  switch (base) {
    case 0: result = difference(dMBT(a), dMBT(b)); break;
    case 1: result = exactlyOneZero ? 0 : difference(dMBT(a), dMBT(b)); break;
    case 2: result = difference(dMBT2(a), dMBT2(b)); break;
    case 3: result = exactlyOneZero ? 0 : difference(dMBT2(a), dMBT2(b)); break;
    case 4: result = difference(dMBT3(a), dMBT3(b)); break;
    case 5: result = exactlyOneZero ? 0 : difference(dMBT3(a), dMBT3(b)); break;
    case 6: result = difference(a.satisfiedRules, b.satisfiedRules); break;
    case 7: result = compareHeuristicCost(a, b); break;
    case 8: result = compareEliminatedWCCost(a, b); break;
    case 9: result = difference(a.mbtEliminated, b.mbtEliminated); break;
    case 10: result = difference(a.mbt2Eliminated, b.mbt2Eliminated); break;
    case 11: result = difference(a.mbt3Eliminated, b.mbt3Eliminated); break;
    case 12: result = compareHardWired(a, b); break;
    // Only whether something was eliminated counts, not how much: 1 against 9 ties, and 1 against
    // 0 gives 1.
    case 13: result = (a.mbtEliminated != 0) - (b.mbtEliminated != 0); break;
    case 14: {
      // The smaller weighted sum wins.
      Weights w{1, 2, 1};
      result = difference(weighted(w, dMBT(b), dMBT2(b), dMBT3(b)),
                          weighted(w, dMBT(a), dMBT2(a), dMBT3(a)));
      break;
    }
    case 15:
      result = difference(a.satisfiedConstrainingRules, b.satisfiedConstrainingRules);
      break;
    case 16:
      // Complete bodies are deducted from the satisfied rules on each side: 5 - 2 = 3 against 4 -
      // 0 = 4 gives -1.
      result = difference(wrappingSubtract(a.satisfiedConstrainingRules, a.mbtCompleteBodies),
                          wrappingSubtract(b.satisfiedConstrainingRules, b.mbtCompleteBodies));
      break;
    case 21: result = difference(a.derivedAtoms, b.derivedAtoms); break;
    case 37: result = difference(support(a), support(b)); break;
    default:
      // Only 29, 30, 31, 33 and 34 arrive here, since validIndex rejects whatever else has no case
      // above.
      weightsOf(base, weights);
      result = difference(weighted(weights, dMBT(a), dMBT2(a), dMBT3(a)),
                          weighted(weights, dMBT(b), dMBT2(b), dMBT3(b)));
      break;
  }
  return negate ? wrappingNegate(result) : result;
}

int GreaterEqualHeuristic::compareByIndex(unsigned index, unsigned kind, const HeuristicItem& p,
                                          const HeuristicItem& q) const {
  bool negate = false;
  unsigned base = baseIndex(index, negate);
  auto d1 = [&](const HeuristicItem& x) { return combinedMBTDifference(kind, x); };
  auto d2 = [&](const HeuristicItem& x) { return combinedMBT2Difference(kind, x); };
  auto d3 = [&](const HeuristicItem& x) { return combinedMBT3Difference(kind, x); };
  auto sum = [&](Weights w, const HeuristicItem& x) { return weighted(w, d1(x), d2(x), d3(x)); };
  // The criteria on the combined records.
  auto onCombined = [&](auto criterion) {
    // The cost vectors cannot be combined through combinedCounter, so these criteria build full
    // records. Two are needed because both are read at once, and the next such criterion
    // overwrites them.
    CombineHeuristics(kind, p, combinedP);
    CombineHeuristics(kind, q, combinedQ);
    return criterion(combinedP, combinedQ);
  };
  auto field = [&](std::int32_t HeuristicCounters::* member) {
    // Computing the single counter directly avoids building two records for criteria that look at
    // one member.
    return difference(combinedCounter(kind, p, member), combinedCounter(kind, q, member));
  };
  auto openConstraining = [&](const HeuristicItem& x) {
    const HeuristicCounters& k = complementOf(x);
    // The subtraction is done within each record before combining, so for kinds 5 to 8 the minimum
    // or maximum applies to the differences themselves.
    return CombineHeuristics(
        kind, wrappingSubtract(x.counters.satisfiedConstrainingRules, x.counters.mbtCompleteBodies),
        wrappingSubtract(k.satisfiedConstrainingRules, k.mbtCompleteBodies));
  };

  Weights weights{};
  W result = 0;
  switch (base) {
    case 0: result = difference(d1(p), d1(q)); break;
    case 1:
      result = exactlyOneHCHasNoMBTEliminated(kind, p, q) ? 0 : difference(d1(p), d1(q));
      break;
    case 2: result = difference(d2(p), d2(q)); break;
    case 3:
      result = exactlyOneHCHasNoMBTEliminated(kind, p, q) ? 0 : difference(d2(p), d2(q));
      break;
    case 4: result = difference(d3(p), d3(q)); break;
    case 5:
      result = exactlyOneHCHasNoMBTEliminated(kind, p, q) ? 0 : difference(d3(p), d3(q));
      break;
    case 6: result = field(&HeuristicCounters::satisfiedRules); break;
    case 7:
      result = onCombined([this](const HeuristicCounters& cp, const HeuristicCounters& cq) {
        return compareHeuristicCost(cp, cq);
      });
      break;
    case 8:
      result = onCombined([this](const HeuristicCounters& cp, const HeuristicCounters& cq) {
        return compareEliminatedWCCost(cp, cq);
      });
      break;
    case 9: result = field(&HeuristicCounters::mbtEliminated); break;
    case 10: result = field(&HeuristicCounters::mbt2Eliminated); break;
    case 11: result = field(&HeuristicCounters::mbt3Eliminated); break;
    case 12:
      result = onCombined([this](const HeuristicCounters& cp, const HeuristicCounters& cq) {
        return compareHardWired(cp, cq);
      });
      break;
    case 13: {
      auto eliminated = [&](const HeuristicItem& x) {
        return combinedCounter(kind, x, &HeuristicCounters::mbtEliminated) != 0;
      };
      result = eliminated(p) - eliminated(q);
      break;
    }
    case 14: result = difference(sum({1, 2, 1}, p), sum({1, 2, 1}, q)); break;
    case 15: result = field(&HeuristicCounters::satisfiedConstrainingRules); break;
    case 16: result = difference(openConstraining(p), openConstraining(q)); break;
    case 21: result = field(&HeuristicCounters::derivedAtoms); break;
    case 37:
      result = difference(combinedDegreeOfSupport(kind, p), combinedDegreeOfSupport(kind, q));
      break;
    default: {
      // Indices 29 to 34 weigh all three differences positively here.
      weightsOf(base, weights);
      // Index 29 turns {1, -24, -4} into {1, 24, 4}, so combined differences of 2, 1, 1 give 2 +
      // 24 + 4 = 30.
      Weights positive{weights.w1, -weights.w2, -weights.w3};
      result = difference(sum(positive, p), sum(positive, q));
      break;
    }
  }
  return negate ? wrappingNegate(result) : result;
}

int GreaterEqualHeuristic::compare(const HeuristicCounters& a, const HeuristicCounters& b) const {
  // Criteria are evaluated lazily, so an invalid index ends the process only once the ones before
  // it have tied. The result is not normalised to -1 or 1, so only its sign carries meaning.
  for (unsigned index : heuristicSequence) {
    int result = compareByIndex(index, a, b);
    if (result != 0) return result;
  }
  return 0;
}

int GreaterEqualHeuristic::compare(const HeuristicItem& p, const HeuristicItem& q) const {
  // The position is needed, not just the index, because it also selects the combination kind.
  for (std::size_t i = 0; i < heuristicSequence.size(); ++i) {
    int result = compareByIndex(heuristicSequence[i], combinationKind(i), p, q);
    if (result != 0) return result;
  }
  return 0;
}

unsigned GreaterEqualHeuristic::combinationKind(std::size_t position) const {
  // With three indices and the kinds {5}, the positions get 5, 0 and 0. Surplus kinds are never
  // read.
  return position < combinationSequence.size() ? combinationSequence[position]
                                               : PaddingCombinationKind;
}
