// Aggregates in the model generator: the occurrence structures of aggregate functions, the
// bounds kept while element atoms change, and the derivations from aggregate atoms.
#include <algorithm>
#include <climits>

#include "driver/exit.h"
#include "engine/generate.h"

namespace {

// The guards of a ground aggregate atom as integers.
struct GUARDS {
  long long L, U;     // the raw guard values
  long long lo, hi;   // inclusive forms
  bool lowerInclusive, upperInclusive;
};

GUARDS guardsOf(const GATOM& a) {
  const AGGREGATEATOM& aggregate = *a.getTheRealOne().getAggregate();
  GUARDS g;
  const TERM& l = aggregate.lowerGuard.first;
  const TERM& u = aggregate.upperGuard.first;
  if (!l.isInt() || !u.isInt()) InternalError("a ground aggregate atom with a guard that is no integer");
  g.L = l.getInt();
  g.U = u.getInt();
  g.lowerInclusive = aggregate.lowerGuard.second;
  g.upperInclusive = aggregate.upperGuard.second;
  g.lo = g.lowerInclusive ? g.L : g.L + 1;
  g.hi = g.upperInclusive ? g.U : g.U - 1;
  return g;
}

bool violated(const GUARDS& g, const AGGREGATEFUNCTION& F) {
  return g.hi < g.lo || F.max < g.lo || g.hi < F.min;
}

bool satisfied(const GUARDS& g, const AGGREGATEFUNCTION& F) {
  bool lowerOk = g.L < F.min || (g.lowerInclusive && g.L == F.min);
  bool upperOk = F.max < g.U || (g.upperInclusive && g.U == F.max);
  return lowerOk && upperOk;
}

// The element values of a #sum move its bounds by their size: a value v >= 0 that becomes
// true raises the lower bound, one that becomes false lowers the upper bound. A negative
// value already lies in the lower bound and not in the upper one, so the roles swap: true
// lowers the upper bound, false raises the lower bound.
void updateSumBounds(AGGREGATEFUNCTION& F, int v, bool becameTrue) {
  if (v >= 0) {
    F.updateBounds(TERM(v, 0), becameTrue);
  } else if (v == INT_MIN) {
    F.updateBounds(TERM(INT_MAX, 0), !becameTrue);
    F.updateBounds(TERM(1, 0), !becameTrue);
  } else {
    F.updateBounds(TERM(-v, 0), !becameTrue);
  }
}

bool anyTrue(const std::vector<std::pair<int, GATOM> >& elements, const GINTERPRET& I) {
  for (const auto& e : elements)
    if (isTrueValue(I.values[e.second.getIndex()])) return true;
  return false;
}

// Must-be-true counts: such an element is true in every answer set below this point.
bool anyTrueOrMustBeTrue(const std::vector<std::pair<int, GATOM> >& elements,
                         const GINTERPRET& I) {
  for (const auto& e : elements)
    if (isTrueOrMustBeTrue(I.values[e.second.getIndex()])) return true;
  return false;
}

bool allFalse(const std::vector<std::pair<int, GATOM> >& elements, const GINTERPRET& I) {
  for (const auto& e : elements)
    if (I.values[e.second.getIndex()] != FALSE) return false;
  return true;
}

}  // namespace

// ---- Occurrence structures.

void MODEL_GENERATOR::updateAggregatesLinearStructures(const GATOM& a, const GINTERPRET&) {
  if (aggregateFunctionOf.size() < GATOMSET::SIZE)
    aggregateFunctionOf.resize(GATOMSET::SIZE, NO_FUNCTION);
  unsigned& of = aggregateFunctionOf[a.getIndex()];
  if (of != NO_FUNCTION) return;
  const AGGREGATEATOM* aggregate = a.getTheRealOne().getAggregate();
  if (!aggregate || !aggregate->getFunction()) return;
  // Propagation keeps the function's bounds: the generator is its one writer while it runs.
  AGGREGATEFUNCTION* F = const_cast<AGGREGATEFUNCTION*>(aggregate->getFunction());
  auto [known, added] =
      aggregateFunctionNumbers.try_emplace(F, static_cast<unsigned>(aggregateFunctions.size()));
  unsigned f = known->second;
  if (added) {
    aggregateFunctions.push_back(F);
    aggregateElements.emplace_back();
    std::vector<std::pair<int, GATOM> >& elements = aggregateElements.back();
    if (const AGGREGATESET* set = F->getSet()) {
      elements.reserve(set->elements.size());
      // #count counts elements of any value; the others have integer values.
      for (const AGGREGATESET::ELEMENT& e : set->elements)
        elements.emplace_back(e.first.isInt() ? e.first.getInt() : 0, e.second);
    }
    // The walks and early stops below rely on ascending values.
    std::stable_sort(elements.begin(), elements.end(),
                     [](const auto& x, const auto& y) { return x.first < y.first; });
    // One occurrence per element, repeated ones included: the bounds count every element
    // (an atom listed twice with the same value moves them twice).
    for (const auto& [value, atom] : elements)
      aggregateOccurrences[atom.getIndex()].emplace_back(f, value);
  }
  of = f;
  if (aggregateAtomsOfFunction.size() <= f) aggregateAtomsOfFunction.resize(f + 1);
  aggregateAtomsOfFunction[f].push_back(a);
}

void MODEL_GENERATOR::registerAggregates(const TCONJUNCTION<GLITERAL>& body, const GINTERPRET& I) {
  for (const GLITERAL& l : body)
    if (isAggregateAtom(l.getAtom())) updateAggregatesLinearStructures(l.getAtom(), I);
}

// ---- Bounds.

void MODEL_GENERATOR::findMaxUndefTrueInAggregateSet(unsigned f, const GINTERPRET& I) {
  MAXFUNCTION& F = static_cast<MAXFUNCTION&>(*aggregateFunctions[f]);
  F.maxUndef = INT_MIN;
  bool undefinedMet = false, trueMet = false;
  const auto& elements = aggregateElements[f];
  for (auto it = elements.rbegin(); it != elements.rend() && !(undefinedMet && trueMet); ++it) {
    TruthValue v = I.values[it->second.getIndex()];
    if (v == UNDEFINED && !undefinedMet) {
      F.maxUndef = it->first;
      undefinedMet = true;
    } else if (isTrueOrMustBeTrue(v) && !trueMet) {
      F.maxTrue = std::max(F.maxTrue, it->first);
      trueMet = true;
    }
  }
}

void MODEL_GENERATOR::findMinUndefTrueInAggregateSet(unsigned f, const GINTERPRET& I) {
  MINFUNCTION& F = static_cast<MINFUNCTION&>(*aggregateFunctions[f]);
  F.minUndef = INT_MAX;
  bool undefinedMet = false, trueMet = false;
  for (const auto& [value, atom] : aggregateElements[f]) {
    if (undefinedMet && trueMet) break;
    TruthValue v = I.values[atom.getIndex()];
    if (v == UNDEFINED && !undefinedMet) {
      F.minUndef = value;
      undefinedMet = true;
    } else if (isTrueOrMustBeTrue(v) && !trueMet) {
      F.minTrue = std::min(F.minTrue, value);
      trueMet = true;
    }
  }
}

void MODEL_GENERATOR::findTimesBounds(unsigned f, const GINTERPRET& I) {
  TIMESFUNCTION& F = static_cast<TIMESFUNCTION&>(*aggregateFunctions[f]);
  long long lo = F.trueProduct;
  for (const auto& [value, atom] : aggregateElements[f])
    if (isTrueOrMustBeTrue(I.values[atom.getIndex()]))
      lo = std::clamp<long long>(lo * value, INT_MIN, INT_MAX);
  long long hi = lo;
  for (const auto& [value, atom] : aggregateElements[f])
    if (I.values[atom.getIndex()] == UNDEFINED) TIMESFUNCTION::widenByUndefined(lo, hi, value);
  F.min = static_cast<int>(lo);
  F.max = static_cast<int>(hi);
}

void MODEL_GENERATOR::updateAggregate(const std::pair<unsigned, int>& occurrence,
                                      const GINTERPRET& I) {
  const AGGREGATEFUNCTION& F = *aggregateFunctions[occurrence.first];
  if (F.type == AGGREGATEFUNCTION::MAX && occurrence.second == F.getMaxUndef())
    findMaxUndefTrueInAggregateSet(occurrence.first, I);
  else if (F.type == AGGREGATEFUNCTION::MIN && occurrence.second == F.getMinUndef())
    findMinUndefTrueInAggregateSet(occurrence.first, I);
}

bool MODEL_GENERATOR::PropagateInAggregate(const GATOM& a, GINTERPRET& I, bool becameTrue) {
  if (wellFoundedOnly || aggregateFunctions.empty() || a.getIndex() >= aggregateOccurrences.size())
    return true;
  for (const std::pair<unsigned, int>& occurrence : aggregateOccurrences[a.getIndex()]) {
    unsigned f = occurrence.first;
    AGGREGATEFUNCTION& F = *aggregateFunctions[f];
    intTrail.push(level, &F.min);
    intTrail.push(level, &F.max);
    if (F.type == AGGREGATEFUNCTION::MAX) {
      MAXFUNCTION& m = static_cast<MAXFUNCTION&>(F);
      intTrail.push(level, &m.maxUndef);
      intTrail.push(level, &m.maxTrue);
    } else if (F.type == AGGREGATEFUNCTION::MIN) {
      MINFUNCTION& m = static_cast<MINFUNCTION&>(F);
      intTrail.push(level, &m.minUndef);
      intTrail.push(level, &m.minTrue);
    }
    updateAggregate(occurrence, I);
    // The running bounds of a product cannot follow an open zero (or a negative value)
    // leaving: they are taken from the elements again.
    if (F.type == AGGREGATEFUNCTION::TIMES)
      findTimesBounds(f, I);
    else if (F.type == AGGREGATEFUNCTION::SUM)
      updateSumBounds(F, occurrence.second, becameTrue);
    else
      F.updateBounds(TERM(occurrence.second, 0), becameTrue);

    // A #min or #max holds only over a non-empty set, as grounding decides it: it fails
    // once every element is false, and holds by its bounds only with a true element.
    const bool extreme = F.type == AGGREGATEFUNCTION::MIN || F.type == AGGREGATEFUNCTION::MAX;
    const bool emptied = extreme && !becameTrue && allFalse(aggregateElements[f], I);
    int someTrue = -1;  // computed when first needed
    for (const GATOM& A : aggregateAtomsOfFunction[f]) {
      GUARDS g = guardsOf(A);
      TruthValue v = I.values[A.getIndex()];
      bool holds = false;
      if (!emptied && !violated(g, F) && satisfied(g, F)) {
        if (extreme && someTrue < 0) someTrue = anyTrueOrMustBeTrue(aggregateElements[f], I);
        holds = !extreme || someTrue == 1;
      }
      if (emptied || violated(g, F)) {
        if (v == MUST_BE_TRUE || isTrueValue(v)) return false;
        if (v == UNDEFINED) Propagate_Derive_False(A, I);
        PropagateFalseAggregate(A, I);
      } else if (holds) {
        if (v == FALSE) return false;
        if (v == UNDEFINED) Propagate_Derive_TrueFromUndefined(A, I);
        else if (v == MUST_BE_TRUE) Propagate_Derive_TrueFromMustBeTrue(A, I);
      } else if (v == MUST_BE_TRUE) {
        PropagateMustBeTrueAggregate(A, I);
      } else if (v == FALSE) {
        PropagateFalseAggregate(A, I);
      }
    }
  }
  return true;
}

// ---- Derivations from aggregate atoms.

void MODEL_GENERATOR::Propagate_DeriveMustBeTrueFromAggregate(const GATOM& a, GINTERPRET& I) {
  if (functionOf(a) == NO_FUNCTION) return;
  for (const auto& [value, atom] : aggregateElements[functionOf(a)])
    if (I.values[atom.getIndex()] == UNDEFINED) Propagate_Derive_MustBeTrue(atom, I);
}

void MODEL_GENERATOR::Propagate_DeriveFalseFromAggregate(const GATOM& a, GINTERPRET& I) {
  if (functionOf(a) == NO_FUNCTION) return;
  for (const auto& [value, atom] : aggregateElements[functionOf(a)])
    if (I.values[atom.getIndex()] == UNDEFINED) Propagate_Derive_False(atom, I);
}

bool MODEL_GENERATOR::onlyOneUndefAndNoTrueAtomsLessThanLowerGuard(const GATOM& a,
                                                                   const GINTERPRET& I) const {
  if (functionOf(a) == NO_FUNCTION) return false;
  long long L = guardsOf(a).L;
  unsigned undefined = 0;
  for (const auto& [value, atom] : aggregateElements[functionOf(a)]) {
    if (value >= L) break;
    TruthValue v = I.values[atom.getIndex()];
    if (isTrueOrMustBeTrue(v)) return false;
    if (v == UNDEFINED) ++undefined;
  }
  return undefined == 1;
}

namespace {

bool hasNegative(const std::vector<std::pair<int, GATOM> >& elements) {
  return !elements.empty() && elements.front().first < 0;
}

// The walk of #sum and #times: the undefined elements from the largest value down to 0 (a
// negative value moves the bounds the other way and is left alone); an element becomes false
// when makeFalse holds for its value, otherwise the walk ends when ends holds, otherwise the
// element becomes must-be-true.
template <class MAKE_FALSE, class ENDS>
void walkDown(MODEL_GENERATOR& g, const std::vector<std::pair<int, GATOM> >& elements,
              GINTERPRET& I, MAKE_FALSE makeFalse, ENDS ends) {
  for (auto it = elements.rbegin(); it != elements.rend() && it->first >= 0; ++it) {
    if (I.values[it->second.getIndex()] != UNDEFINED) continue;
    long long v = it->first;
    if (makeFalse(v))
      g.Propagate_Derive_False(it->second, I);
    else if (ends(v))
      break;
    else
      g.Propagate_Derive_MustBeTrue(it->second, I);
  }
}
}  // namespace

void MODEL_GENERATOR::PropagateMustBeTrueAggregate(const GATOM& A, GINTERPRET& I) {
  if (wellFoundedOnly || isTrueValue(I.values[A.getIndex()])) return;
  unsigned f = functionOf(A);
  if (f == NO_FUNCTION) return;
  const AGGREGATEFUNCTION& F = *aggregateFunctions[f];
  const auto& elements = aggregateElements[f];
  const GUARDS g = guardsOf(A);
  const long long min = F.min, max = F.max;
  switch (F.type) {
    case AGGREGATEFUNCTION::COUNT:
      if (min == g.U)
        Propagate_DeriveFalseFromAggregate(A, I);
      else if (max == g.L)
        Propagate_DeriveMustBeTrueFromAggregate(A, I);
      break;
    case AGGREGATEFUNCTION::MAX: {
      // The elements in [L, U] that can still give the maximum.
      unsigned candidates = 0;
      for (const auto& [value, atom] : elements)
        if (value >= g.L && value <= g.U && I.values[atom.getIndex()] != FALSE) ++candidates;
      for (auto it = elements.rbegin(); it != elements.rend(); ++it) {
        if (I.values[it->second.getIndex()] != UNDEFINED) continue;
        if (it->first > g.U) {
          Propagate_Derive_False(it->second, I);
        } else if (it->first >= g.L && candidates == 1) {
          Propagate_Derive_MustBeTrue(it->second, I);
          break;
        }
      }
      break;
    }
    case AGGREGATEFUNCTION::SUM:
      walkDown(*this, elements, I, [&](long long v) { return min + v > g.U; },
               [&](long long v) { return max - v >= g.L; });
      break;
    case AGGREGATEFUNCTION::TIMES:
      if (hasNegative(elements)) break;
      walkDown(*this, elements, I, [&](long long v) { return min * v > g.U; },
               [&](long long v) { return v <= 0 || max / v >= g.L; });
      break;
    default:
      break;
  }
}

void MODEL_GENERATOR::PropagateFalseAggregate(const GATOM& A, GINTERPRET& I) {
  if (wellFoundedOnly) return;
  unsigned f = functionOf(A);
  if (f == NO_FUNCTION) return;
  const AGGREGATEFUNCTION& F = *aggregateFunctions[f];
  const auto& elements = aggregateElements[f];
  const GUARDS g = guardsOf(A);
  const long long min = F.min, max = F.max;
  auto falsifyInGuards = [&]() {
    for (const auto& [value, atom] : elements) {
      if (value > g.U) break;
      if (value >= g.L && I.values[atom.getIndex()] == UNDEFINED) Propagate_Derive_False(atom, I);
    }
  };
  switch (F.type) {
    case AGGREGATEFUNCTION::COUNT:
      if (min >= g.L && max - 1 == g.U)
        Propagate_DeriveMustBeTrueFromAggregate(A, I);
      else if (max <= g.U && min == g.L - 1)
        Propagate_DeriveFalseFromAggregate(A, I);
      break;
    case AGGREGATEFUNCTION::MAX: {
      if (!anyTrue(elements, I)) break;
      if (min >= g.L) {
        // Something above U has to become true: decided when exactly one can.
        const GATOM* above = nullptr;
        unsigned undefinedAbove = 0;
        bool trueAbove = false;
        for (auto it = elements.rbegin(); it != elements.rend() && it->first > g.U; ++it) {
          TruthValue v = I.values[it->second.getIndex()];
          if (isTrueOrMustBeTrue(v)) {
            trueAbove = true;
            break;
          }
          if (v == UNDEFINED) {
            ++undefinedAbove;
            above = &it->second;
          }
        }
        if (trueAbove) break;
        if (undefinedAbove == 1) {
          Propagate_Derive_MustBeTrue(*above, I);
          break;
        }
      }
      if (max <= g.U) falsifyInGuards();
      break;
    }
    case AGGREGATEFUNCTION::MIN:
      if (satisfied(g, F) || violated(g, F) || !anyTrue(elements, I)) break;
      if (min < g.L) {
        if (max <= g.U && onlyOneUndefAndNoTrueAtomsLessThanLowerGuard(A, I)) {
          for (const auto& [value, atom] : elements)
            if (I.values[atom.getIndex()] == UNDEFINED) {
              Propagate_Derive_MustBeTrue(atom, I);
              break;
            }
        }
      } else {
        falsifyInGuards();
      }
      break;
    case AGGREGATEFUNCTION::SUM:
      walkDown(*this, elements, I, [&](long long v) { return max <= g.U && min + v >= g.L; },
               [&](long long v) { return min < g.L || max - v > g.U; });
      break;
    case AGGREGATEFUNCTION::TIMES:
      if (hasNegative(elements)) break;
      walkDown(*this, elements, I, [&](long long v) { return max <= g.U && min * v >= g.L; },
               [&](long long v) { return v < 1 || min < g.L || max / v > g.U; });
      break;
    default:
      break;
  }
}
