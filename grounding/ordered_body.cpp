// The body ordering: construction (flags, occurrences, size-sorted placement with tail
// literals), the move of the delta role, binders and the global variables of aggregates.
#include "grounding/ordered_body.h"

#include <cstdint>

#include "driver/options.h"
#include "driver/program.h"
#include "grounding/selectivity.h"
#include "model/aggregate.h"
#include "model/complex_term.h"

namespace {

using PN = PREDICATE_NAMES;

}  // namespace

// Counts one occurrence of a variable, growing the table for numbers beyond numberVars.
struct OrderedBody::IncreaseOcc {
  std::vector<unsigned>& occurrences;
  void operator()(const TERM& v) const {
    unsigned n = v.getIndex();
    if (n >= occurrences.size()) occurrences.resize(n + 1, 0);
    ++occurrences[n];
  }
};

const ATOM* OrderedBody::auxiliaryAtom(const ATOM& atom) {
  const AGGREGATEATOM* aggregate = atom.getAggregate();
  if (!aggregate) return nullptr;
  const AGGREGATEFUNCTION* function = aggregate->getFunction();
  if (!function || function->conjunction.empty()) return nullptr;
  return &function->conjunction[0].getAtom();
}

// A new object holds a null body, so rebuild cannot take its shortcut for an unchanged body and
// goes through the full ordering.
OrderedBody::OrderedBody(const BODY& body, const unsigned* atomCountsI, const bool* solved,
                         const bool* complete, bool noRecursion, unsigned iteration,
                         const INTERPRET* delta) {
  rebuild(body, atomCountsI, solved, complete, noRecursion, iteration, delta);
}

void OrderedBody::rebuild(const BODY& body, const unsigned* atomCountsI, const bool* solved,
                          const bool* complete, bool noRecursion, unsigned iteration,
                          const INTERPRET* delta) {
  // The arrays may move between iterations; what matters is what they hold.
  const bool sameBody = this->body == &body && this->noRecursion == noRecursion;
  // The new arrays are stored before the comparison because sameConfiguration calls sizeOf and
  // isSolved, which read them through the members, while considerOf is still that of the last
  // build.
  this->atomCountsI = atomCountsI;
  this->solved = solved;
  this->complete = complete;
  this->delta = delta;
  // sameBody has to be tested first: sameConfiguration reads through the stored body pointer,
  // which is only known to be usable when it is the body just passed in.
  if (sameBody && sameConfiguration(iteration)) {
    // Everything comes out as before; only the statistics are marked stale again.
    current = 0;
    for (unsigned i = 0; i < literalCount; ++i) markStatisticsStale(body[i]);
    return;
  }
  // Stays false until rememberConfiguration at the end, so a build that stops early is never taken
  // over by the next call.
  built = false;
  this->body = &body;
  this->noRecursion = noRecursion;
  this->atomCountsI = atomCountsI;
  this->solved = solved;
  this->complete = complete;
  this->delta = delta;
  deltaLiteral = -1;
  lastRecursive = -1;
  maxVariable = 0;
  current = 0;
  deltaSize = 0;
  tailCount = 0;
  noGroundFlag = false;
  exhausted = false;
  aggregateStatus = 0;
  builtinStatus = 0;
  binders.clear();
  literalCount = static_cast<unsigned>(body.size());
  numPositive = static_cast<unsigned>(body.positiveCount());
  order.resize(literalCount);
  positionOf.resize(literalCount);
  // order and positionOf are inverse permutations. They start as the identity, and place changes
  // both together.
  for (unsigned i = 0; i < literalCount; ++i) place(i, i);
  recursive.assign(literalCount, false);
  considerOf.assign(literalCount, CONSIDER_I);
  for (std::set<unsigned>& globals : globalVariables) globals.clear();
  globalVariables.resize(literalCount);
  occurrences.assign(numberVars, 0);

  // Flags, the delta literal, occurrences and stale statistics.
  for (unsigned i = 0; i < literalCount; ++i) {
    const LITERAL& literal = body[i];
    PN::TYPE type = literal.getType();
    unsigned p = literal.getIndex();
    if (type == PN::typeBuiltin) builtinStatus = 1;
    // An aggregate is evaluated over I alone, from predicates of earlier components: as the
    // delta literal it would repeat every instance of the earlier iterations.
    if (!noRecursion && !literal.isNegative() && type != PN::typeEDB &&
        type != PN::typeBuiltin && type != PN::typeAggregate && !isSolved(p)) {
      recursive[i] = true;
      lastRecursive = static_cast<int>(i);
      if (OptionGroundingSemiNaive && deltaLiteral == -1) {
        deltaLiteral = static_cast<int>(i);
        considerOf[i] = iteration != 0 ? CONSIDER_DELTA : CONSIDER_BOTH;
      } else {
        considerOf[i] = CONSIDER_BOTH;
      }
    }
    countOccurrences(literal);
    markStatisticsStale(literal);
  }
  // Searches downwards for the highest number in use. Without variables maxVariable stays 0, and
  // computeBinders still makes one entry.
  for (unsigned v = static_cast<unsigned>(occurrences.size()); v-- > 0;)
    if (occurrences[v] != 0) {
      maxVariable = v;
      break;
    }

  // Positive literals: the sorted region grows from the front, the tail from the back.
  bool reorder = OptionGroundingReorder != 0;
  unsigned tail = 0;
  for (unsigned i = 0; i < numPositive; ++i) {
    const LITERAL& literal = body[i];
    PN::TYPE type = literal.getType();
    unsigned size = sizeOf(i);
    // The literals before i fill positions 0 to sorted - 1 and the last tail places of the
    // positive part. With four positive literals, i = 2 and tail = 1, positions 0 and 3 are taken;
    // a sorted literal opens position 1, a tail literal goes to 2.
    unsigned sorted = i - tail;
    // isIsolated is true for an atom without arguments, so getParams is tested as well to keep
    // such atoms out of the tail.
    bool isTail = literal.getParams() && isIsolated(literal);
    if (size == 0) {
      noGroundFlag = true;
      // An empty literal ends the build unless it is the delta literal and a later recursive
      // literal can still take the role: Reorder then lets this one read I, where it may have
      // atoms.
      if (!(considerOf[i] == CONSIDER_DELTA && deltaLiteral != lastRecursive)) {
        // No configuration can match this literal. Keep the maps a valid permutation.
        exhausted = true;
        for (unsigned k = 0; k < literalCount; ++k) place(k, k);
        tailCount = 0;
        return;
      }
      if (!reorder) {
        place(i, i);
      } else if (isTail) {
        place(i, numPositive - 1 - tail);
        ++tail;
      } else {
        for (unsigned p = sorted; p > 0; --p) place(order[p - 1], p);
        place(i, 0);
      }
    } else if (reorder && type != PN::typeBuiltin && type != PN::typeAggregate && isTail) {
      // The tail fills backwards, so its literals end up in reverse written order: isolated
      // literals 1 and 3 of four go to positions 3 and 2.
      place(i, numPositive - 1 - tail);
      ++tail;
    } else if (reorder) {
      // Stable insertion: in front of every larger literal, behind the others.
      unsigned p = sorted;
      // The strict comparison keeps equal sizes in written order. Sizes 5, 2, 5 give the order 1,
      // 0, 2: literal 1 passes literal 0, and literal 2 stops behind it.
      while (p > 0 && sizeOf(order[p - 1]) > size) {
        place(order[p - 1], p);
        --p;
      }
      place(i, p);
    } else {
      place(i, i);
    }
    if (static_cast<int>(i) == deltaLiteral) deltaSize = size;
  }
  tailCount = tail;
  for (unsigned i = numPositive; i < literalCount; ++i) place(i, i);

  computeGlobalVarsInAggregates();
  statisticsUsed = false;
  if (!noGroundFlag && OptionGroundingReorder > 1) AdvancedReordering();
  // Binders are positions, so they are computed after the last change to the order.
  computeBinders();
  rememberConfiguration(iteration);
}

void OrderedBody::markStatisticsStale(const LITERAL& literal) {
  PN::TYPE type = literal.getType();
  if (!literal.isNegative() && literal.getParams() && type != PN::typeEDB &&
      type != PN::typeBuiltin && type != PN::typeAggregate && !isSolved(literal.getIndex()) &&
      dictionary)
    dictionary->clear(literal.getIndex());
}

void OrderedBody::rememberConfiguration(unsigned iteration) {
  // An order that the statistics or an aggregate took part in is not taken over.
  built = !exhausted && aggregateStatus == 0 && builtinStatus != 2 && !statisticsUsed &&
          !OptionStatsGrounding;
  if (!built) return;
  // The iteration number only chooses between CONSIDER_DELTA and CONSIDER_BOTH, so it is enough to
  // keep whether it was 0.
  builtFirstIteration = iteration == 0;
  builtReorder = OptionGroundingReorder;
  builtSemiNaive = OptionGroundingSemiNaive;
  builtNumberVars = numberVars;
  builtSizes.resize(literalCount);
  builtSolved.resize(literalCount);
  for (unsigned i = 0; i < literalCount; ++i) {
    // Taken under the considerOf of this build. sameConfiguration measures under the same values,
    // since Reorder clears built before it changes them.
    builtSizes[i] = sizeOf(i);
    builtSolved[i] = isSolved((*body)[i].getIndex());
  }
}

bool OrderedBody::sameConfiguration(unsigned iteration) const {
  if (!built || builtFirstIteration != (iteration == 0) ||
      builtReorder != OptionGroundingReorder || builtSemiNaive != OptionGroundingSemiNaive ||
      builtNumberVars != numberVars || OptionStatsGrounding || literalCount != body->size())
    return false;
  for (unsigned i = 0; i < literalCount; ++i)
    if (isSolved((*body)[i].getIndex()) != builtSolved[i] || sizeOf(i) != builtSizes[i])
      return false;
  return true;
}

// Has to run over the whole body, negative literals included, before isIsolated is asked, because
// a later literal can raise a variable's count from 1 to 2. It also grows the table to cover the
// variable numbers that isIsolated looks up.
void OrderedBody::countOccurrences(const LITERAL& literal) {
  IncreaseOcc count{occurrences};
  if (literal.getType() == PN::typeAggregate) {
    aggregateStatus = 1;
    const AGGREGATEATOM* aggregate = literal.getAggregate();
    if (!aggregate) return;
    const TERM& lower = aggregate->lowerGuard.first;
    const TERM& upper = aggregate->upperGuard.first;
    if (lower.isVar()) count(lower);
    // An assignment X = #count{...} holds X in both guards; it counts once.
    if (upper.isVar() && (upper != lower) != 0) count(upper);
    const ATOM* aux = auxiliaryAtom(literal);
    if (aux && aux->getParams()) forEachVariable(*aux->getParams(), count);
  } else if (literal.getParams()) {
    forEachVariable(*literal.getParams(), count);
  }
}

// The result depends on considerOf, so it changes when the delta role moves. With 10 atoms in I,
// and 2 positive and 1 undefined in delta, it is 10 for I, 3 for delta and 13 for both.
unsigned OrderedBody::sizeOf(unsigned writtenIndex) const {
  const LITERAL& literal = (*body)[writtenIndex];
  unsigned p = literal.getIndex();
  unsigned inI = atomCountsI ? atomCountsI[p] : 0;
  switch (literal.getType()) {
    case PN::typeEDB: return inI;
    case PN::typeBuiltin: return 1;
    // The largest value puts aggregates behind the ordinary literals when the sorted region is
    // filled.
    case PN::typeAggregate: return UINT32_MAX;
    default: break;
  }
  unsigned inDelta = 0;
  if (delta) {
    // The vectors of delta may be shorter than the predicate number; such a predicate counts as
    // having no atoms there.
    if (p < delta->positive.size()) inDelta += static_cast<unsigned>(delta->positive[p].size());
    if (p < delta->undefined.size()) inDelta += static_cast<unsigned>(delta->undefined[p].size());
  }
  switch (considerOf[writtenIndex]) {
    case CONSIDER_DELTA: return inDelta;
    case CONSIDER_BOTH: return inI + inDelta;
    default: return inI;
  }
}

namespace {

// The isolated scan inside a function term: its arguments in order, constants skipped; a
// nested function term replaces the rest of the scan.
bool complexIsolated(const COMPLEX_TERM& term, const std::vector<unsigned>& occurrences) {
  for (const TERM& arg : term.getArgs()) {
    if (arg.isVar()) {
      if (occurrences[arg.getIndex()] > 1) return false;
    } else if (arg.isComplex()) {
      return complexIsolated(arg.getComplex(), occurrences);
    }
  }
  return true;
}

}  // namespace

bool OrderedBody::isIsolated(const LITERAL& literal) const {
  const TERMS* args = literal.getParams();
  if (!args) return true;
  for (const TERM& arg : *args) {
    if (arg.isVar()) {
      if (occurrences[arg.getIndex()] > 1) return false;
    } else if (arg.isComplex()) {
      // The first function term decides alone.
      return complexIsolated(arg.getComplex(), occurrences);
    } else {
      // A constant among the direct arguments makes the literal not isolated, so p(X,a) stays in
      // the sorted region even when X occurs once.
      return false;
    }
  }
  return true;
}

// Collects the guard variables and those variables of the auxiliary atom that are not aggregated
// over. For X = #count{Y : aux(Y,Z)} the set is X and Z. It goes by written index, so the current
// order has no influence.
void OrderedBody::computeGlobalVarsInAggregates() {
  for (unsigned i = 0; i < literalCount; ++i) {
    const LITERAL& literal = (*body)[i];
    if (literal.getType() != PN::typeAggregate) continue;
    const AGGREGATEATOM* aggregate = literal.getAggregate();
    if (!aggregate) continue;
    std::set<unsigned>& globals = globalVariables[i];
    const TERM& lower = aggregate->lowerGuard.first;
    const TERM& upper = aggregate->upperGuard.first;
    if (lower.isVar()) globals.insert(lower.getIndex());
    if (upper.isVar() && !aggregate->assignment) globals.insert(upper.getIndex());
    const ATOM* aux = auxiliaryAtom(literal);
    if (!aux || !aux->getParams()) continue;
    const std::vector<TERM>& aggregated = aggregate->getFunction()->variables;
    forEachVariable(*aux->getParams(), [&](const TERM& v) {
      for (const TERM& local : aggregated)
        if (local == v) return;
      globals.insert(v.getIndex());
    });
  }
}

// Walks the positions in order and keeps the first one for each variable. If q(Y) is at position 0
// and p(X,Y) at 1, Y gets 0 and X gets 1. An aggregate binds nothing but its assignment variable.
void OrderedBody::computeBinders() {
  binders.assign(maxVariable + 1, -1);
  for (unsigned p = 0; p < literalCount; ++p) {
    const LITERAL& literal = literalAt(p);
    auto bind = [&](const TERM& v) {
      unsigned n = v.getIndex();
      if (n <= maxVariable && binders[n] == -1) binders[n] = static_cast<int>(p);
    };
    if (literal.getType() == PN::typeAggregate) {
      const AGGREGATEATOM* aggregate = literal.getAggregate();
      if (aggregate && aggregate->assignment && aggregate->lowerGuard.first.isVar())
        bind(aggregate->lowerGuard.first);
    } else if (literal.getParams()) {
      forEachVariable(*literal.getParams(), bind);
    }
  }
}

bool OrderedBody::atEnd() const {
  // Without a recursive literal both indices are -1, so the end is reached at once.
  return exhausted || deltaLiteral == lastRecursive || !OptionGroundingSemiNaive;
}

void OrderedBody::swapPositions(unsigned p, unsigned q) {
  unsigned a = order[p], b = order[q];
  place(a, q);
  place(b, p);
}

void OrderedBody::moveToFront(unsigned p) {
  unsigned moved = order[p];
  for (; p > 0; --p) place(order[p - 1], p);
  place(moved, 0);
}

void OrderedBody::sinkTowardsFront(unsigned p, unsigned s) {
  while (p > 0 && sizeOf(order[p - 1]) > s) {
    swapPositions(p - 1, p);
    --p;
  }
}

void OrderedBody::Reorder() {
  // The order and considerOf no longer match the recorded configuration, so the next rebuild must
  // start afresh.
  built = false;
  if (deltaLiteral < 0) {
    // Without a delta literal there is no further configuration.
    noGroundFlag = exhausted = true;
    return;
  }
  bool reorder = OptionGroundingReorder != 0;

  // The old delta literal reads I only from now on.
  unsigned old = static_cast<unsigned>(deltaLiteral);
  considerOf[old] = CONSIDER_I;
  noGroundFlag = false;
  unsigned size = sizeOf(old);
  if (size == 0) {
    noGroundFlag = exhausted = true;
    return;
  }
  if (reorder && inSortedRegion(positionOf[old])) {
    unsigned p = positionOf[old];
    if (size < deltaSize) {
      sinkTowardsFront(p, size);
    } else if (size > deltaSize) {
      // Restores the order by size after the literal has grown. With 3 atoms in delta and 40 in I,
      // it passes a neighbour of size 10 and stops before one of 50, without entering the tail.
      while (p + 1 < numPositive - tailCount && sizeOf(order[p + 1]) < size) {
        swapPositions(p, p + 1);
        ++p;
      }
    }
  }

  // The next recursive literal in written order takes the role.
  unsigned next = old + 1;
  while (next < literalCount && !recursive[next]) ++next;
  if (next >= literalCount) {
    noGroundFlag = exhausted = true;
    return;
  }
  deltaLiteral = static_cast<int>(next);
  considerOf[next] = CONSIDER_DELTA;
  unsigned nextSize = sizeOf(next);
  if (nextSize == 0) {
    noGroundFlag = true;
    // No configuration is left to search, so current, deltaSize and the binders keep their
    // previous values.
    if (deltaLiteral == lastRecursive) return;
    if (reorder && inSortedRegion(positionOf[next])) moveToFront(positionOf[next]);
  } else if (reorder && inSortedRegion(positionOf[next])) {
    // The literal read both interpretations until now and reads delta alone from here on, so its
    // size cannot have grown and it only ever moves forward.
    sinkTowardsFront(positionOf[next], nextSize);
  }

  current = 0;
  deltaSize = nextSize;
  if (!noGroundFlag && OptionGroundingReorder > 1) AdvancedReordering();
  for (std::set<unsigned>& globals : globalVariables) globals.clear();
  computeGlobalVarsInAggregates();
  computeBinders();
}
