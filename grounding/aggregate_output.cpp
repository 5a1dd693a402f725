// Aggregate literals in the numeric ground program: count and sum literals as threshold
// atoms defined by "10" and "11" lines, min and max literals as atoms defined by rules.
#include <climits>
#include <cstdio>
#include <string>

#include "driver/exit.h"
#include "grounding/printer_output_builder.h"
#include "model/aggregate.h"
#include "model/aggregate_function.h"

namespace {

// Thresholds are worked out in 64 bits; one beyond the int range cannot be told apart
// from the nearest int one by any sum of int weights the solver adds up.
int clampToInt(long long v) {
  if (v > INT_MAX) return INT_MAX;
  if (v < INT_MIN) return INT_MIN;
  return static_cast<int>(v);
}

}  // namespace

void PrinterOutputBuilder::markKind(unsigned id, unsigned char bit) {
  if (atomKinds.size() <= id) atomKinds.resize(id + 1, 0);
  atomKinds[id] |= bit;
}

void PrinterOutputBuilder::addAggregateRecord(unsigned id, unsigned kind, long long threshold,
                                              const AGGREGATESET* set) {
  ZorvAggregate record{id, 0, static_cast<int>(kind), clampToInt(threshold), INT_MAX,
                       aggregateElements.size()};
  aggregateAtomsExist = true;
  markKind(id, 2);
  if (set) {
    for (const AGGREGATESET::ELEMENT& element : set->elements) {
      unsigned elementId = atomId(element.second.getTheRealOne());
      markKind(elementId, 1);
      int weight = 1;
      if (kind == AGGREGATEFUNCTION::SUM) {
        if (!element.first.isInt()) InternalError("sum element without integer value");
        weight = element.first.getInt();
      }
      aggregateElements.emplace_back(static_cast<int>(elementId), weight);
      ++record.n;
    }
  }
  aggregateRecords.push_back(record);
}

void PrinterOutputBuilder::addExtremeRules(unsigned id, bool isMax, int lowerGuard,
                                           int upperGuard, bool anyTrue, int trueExtreme,
                                           const AGGREGATESET* set) {
  // The true extreme: the largest true value of a #max (INT_MIN when none is true), the
  // smallest of a #min (INT_MAX when none is true). The set holds only undecided elements.
  if (anyTrue && (isMax ? trueExtreme > upperGuard : trueExtreme < lowerGuard))
    return;  // a true element already lies beyond the guards: the atom never holds
  int self = static_cast<int>(id);
  int failure = static_cast<int>(insertAtom(getFullNameAggregate(id) + "F").second);
  if (set) {
    for (const AGGREGATESET::ELEMENT& element : set->elements) {
      int w = element.first.getInt();
      if (isMax ? w > upperGuard : w < lowerGuard) {
        int e = static_cast<int>(atomId(element.second.getTheRealOne()));
        addRuleRecord(&failure, 1, &e, 1);
      }
    }
    for (const AGGREGATESET::ELEMENT& element : set->elements) {
      int w = element.first.getInt();
      if (lowerGuard <= w && w <= upperGuard) {
        int body[2] = {static_cast<int>(atomId(element.second.getTheRealOne())), -failure};
        addRuleRecord(&self, 1, body, 2);
      }
    }
  }
  if (anyTrue && lowerGuard <= trueExtreme && trueExtreme <= upperGuard) {
    int body = -failure;
    addRuleRecord(&self, 1, &body, 1);
  }
}

void PrinterOutputBuilder::addAggregateLiteral(bool negative, const TLITERAL<ATOM>& literal) {
  // Equal aggregates have equal printed text, hence one shared atom. The literal's own
  // function and set are read as they are: nothing here needs them interned.
  const ATOM& atom = literal.getAtom();
  const AGGREGATEATOM* aggregate = atom.getAggregate();
  if (!aggregate) return;
  const AGGREGATEFUNCTION* function = aggregate->getFunction();
  if (!function) return;
  unsigned kind = function->type;
  bool countOrSum = kind == AGGREGATEFUNCTION::COUNT || kind == AGGREGATEFUNCTION::SUM;
  bool extreme = kind == AGGREGATEFUNCTION::MAX || kind == AGGREGATEFUNCTION::MIN;
  if (!countOrSum && !extreme) {
    // The format has no line for a product: adding nothing would let the rule hold
    // whatever the product turns out to be, so such a program is refused.
    std::fflush(stdout);
    std::fprintf(stderr,
                 "Aggregate %s over atoms that are not decided by grounding is not supported.\n",
                 AGGREGATEFUNCTION::kindName(kind));
    SafeExit(1);
  }
  if (!aggregate->lowerGuard.first.isInt() || !aggregate->upperGuard.first.isInt())
    InternalError("ground aggregate literal without integer guards");
  int lg = aggregate->lowerGuard.first.getInt();
  int ug = aggregate->upperGuard.first.getInt();
  const AGGREGATESET* set = function->getSet();
  // The printed form shows only the undecided elements; the bounds tell apart literals
  // whose true elements differ, which need atoms and thresholds of their own.
  std::string name = getName(atom) + "@" + std::to_string(aggregate->getMin()) + ":" +
                     std::to_string(aggregate->getMax());

  // Adds the atom for the literal's sign: itself when positive, negated when negative.
  auto add = [this, negative](unsigned id) {
    int v = static_cast<int>(id);
    bodyLiterals.add(negative ? -v : v);
  };

  if (extreme) {
    auto [isNew, x] = insertAtom(name);
    add(x);
    if (isNew) {
      bool isMax = kind == AGGREGATEFUNCTION::MAX;
      addExtremeRules(x, isMax, lg, ug, !aggregate->mayEndEmpty(),
                      isMax ? aggregate->getMin() : aggregate->getMax(), set);
    }
    // An empty set makes the literal fail, negated too: without a true element the negated
    // literal also needs one of the elements, which the atom "...E" stands for.
    if (negative && aggregate->mayEndEmpty()) {
      auto [newSome, some] = insertAtom(getFullNameAggregate(x) + "E");
      int head = static_cast<int>(some);
      if (newSome && set)
        for (const AGGREGATESET::ELEMENT& element : set->elements) {
          int e = static_cast<int>(atomId(element.second.getTheRealOne()));
          addRuleRecord(&head, 1, &e, 1);
        }
      bodyLiterals.add(head);
    }
    return;
  }

  long long min = aggregate->getMin(), max = aggregate->getMax();
  long long lower = static_cast<long long>(lg) - min;
  long long upper = static_cast<long long>(ug) - min;
  bool upperBounded = max > ug;

  // No lower guard to check (a count or sum that cannot go negative): X stands for "the
  // value exceeds the upper guard".
  if (lg == 0 && min >= 0) {
    if (!upperBounded) {
      // The literal is certain. Positive: nothing to add. Negated: X, which nothing
      // defines, keeps the body from ever holding.
      if (negative) bodyLiterals.add(static_cast<int>(insertAtom(name).second));
      return;
    }
    auto [isNew, x] = insertAtom(name);
    bodyLiterals.add(negative ? static_cast<int>(x) : -static_cast<int>(x));
    if (isNew) addAggregateRecord(x, kind, upper + 1, set);
    return;
  }

  // X stands for "the lower guard is reached".
  if (!upperBounded) {
    auto [isNew, x] = insertAtom(name);
    add(x);
    if (isNew) addAggregateRecord(x, kind, lower, set);
    return;
  }

  // Both guards matter: X_1 for "the lower guard is reached", X_1_2 for "the upper guard
  // is exceeded".
  if (!negative) {
    auto [newLow, x1] = insertAtom(name + "_1");
    auto [newHigh, x2] = insertAtom(name + "_1_2");
    if (newLow) addAggregateRecord(x1, kind, lower, set);
    if (newHigh) addAggregateRecord(x2, kind, upper + 1, set);
    bodyLiterals.add(static_cast<int>(x1));
    bodyLiterals.add(-static_cast<int>(x2));
    return;
  }
  auto [isNew, x] = insertAtom(name);
  bodyLiterals.add(-static_cast<int>(x));
  if (!isNew) return;
  unsigned x1 = insertAtom(name + "_1").second;
  unsigned x2 = insertAtom(name + "_1_2").second;
  addAggregateRecord(x1, kind, lower, set);
  addAggregateRecord(x2, kind, upper + 1, set);
  int head = static_cast<int>(x);
  int body[2] = {static_cast<int>(x1), -static_cast<int>(x2)};
  addRuleRecord(&head, 1, body, 2);
}
