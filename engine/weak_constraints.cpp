// Weak constraints in the model generator: costs of violations against the working bound,
// and the inference that keeps one satisfied when violating it would break the bound.
#include <algorithm>

#include "engine/generate.h"

namespace {

COST::Sum weightOf(const GWEAKCONSTRAINT& w) {
  return static_cast<COST::Sum>(w.getWeight().getInt());
}

// A weak constraint's level as the costs have it (from 1), 0 when they lack it.
unsigned costLevel(int level, unsigned levels) {
  return level >= 1 && static_cast<unsigned>(level) <= levels ? static_cast<unsigned>(level) : 0;
}

unsigned levelOf(const GWEAKCONSTRAINT& w, const COST& cost) {
  return costLevel(w.getLevel().getInt(), cost.levelCount);
}

COST::Sum sumAt(const COST& cost, unsigned k) { return k < cost.levelCount ? cost.sums[k] : 0; }

// Only such a weak constraint can give an inference.
bool isCandidate(const GWEAKCONSTRAINT& w) {
  return w.satisfied == 0 && w.undefinedPos + w.undefinedNeg == 1;
}

// Three-way comparison of cost, with extra added at level (from 1; 0 adds nothing), against
// bound, from the highest level down; the sum saturates instead of wrapping.
int compareWithAdded(const COST& cost, unsigned level, COST::Sum extra, const COST& bound) {
  for (unsigned k = std::max(cost.levelCount, bound.levelCount); k-- > 0;) {
    COST::Sum mine = sumAt(cost, k);
    if (k + 1 == level) mine = mine > COST::NO_BOUND - extra ? COST::NO_BOUND : mine + extra;
    COST::Sum theirs = sumAt(bound, k);
    if (mine != theirs) return mine > theirs ? 1 : -1;
  }
  return 0;
}

}  // namespace

bool MODEL_GENERATOR::breaksBound(const COST& cost) const {
  if (!currentBound) return false;
  int c = compareWithAdded(cost, 0, 0, *currentBound);
  return c > 0 || (c == 0 && !boundFinal);
}

bool MODEL_GENERATOR::possibleInferenceFromWeakConstraint(const GWEAKCONSTRAINT& w,
                                                          const COST& cost) const {
  if (wellFoundedOnly || !currentBound || w.undefinedPos + w.undefinedNeg != 1) return false;
  // Compared in place: the cost with w's weight added at w's level.
  int c = compareWithAdded(cost, levelOf(w, cost), weightOf(w), *currentBound);
  return boundFinal ? c > 0 : c >= 0;
}

void MODEL_GENERATOR::buildWeakCandidates() {
  weakCandidates.reset(weakConstraints.size());
  weakCosts.clear();
  weakMaxWeights.clear();
  weakCosts.reserve(weakConstraints.size());
  for (std::size_t i = 0; i < weakConstraints.size(); ++i) {
    const GWEAKCONSTRAINT& w = weakConstraints[i];
    weakCosts.push_back(WeakCost{weightOf(w), w.getLevel().getInt()});
    if (isCandidate(w)) weakCandidates.insert(i, [](std::uint32_t&) {});
  }
}

void MODEL_GENERATOR::moveWeakCandidate(const GWEAKCONSTRAINT& w) {
  std::size_t i = static_cast<std::size_t>(&w - weakConstraints.data());
  bool candidate = isCandidate(w);
  if (candidate == weakCandidates.contains(i)) return;
  auto record = [this](std::uint32_t& word) { counterTrail.push(level, &word); };
  if (candidate)
    weakCandidates.insert(i, record);
  else
    weakCandidates.erase(i, record);
}

// Adding a weight at level l leaves the levels above l as they are, so the comparison is
// decided there when cost and bound differ above l; otherwise it grows with the weight, and
// the least weight that reaches the bound at l (beyond it when the levels below do not
// accept) decides every candidate of level l.
bool MODEL_GENERATOR::computeInferenceThresholds(const COST& cost) {
  const COST& bound = *currentBound;
  if (weakMaxWeights.size() != cost.levelCount + 1) {
    weakMaxWeights.assign(cost.levelCount + 1, 0);
    for (const WeakCost& c : weakCosts) {
      COST::Sum& m = weakMaxWeights[costLevel(c.level, cost.levelCount)];
      m = std::max(m, c.weight);
    }
  }
  unsigned levels = std::max(cost.levelCount, bound.levelCount);
  // The highest level where cost and bound differ, and the highest one below it.
  unsigned top = levels, second = levels;
  for (unsigned k = levels; k-- > 0;) {
    if (sumAt(cost, k) == sumAt(bound, k)) continue;
    if (top != levels) {
      second = k;
      break;
    }
    top = k;
  }
  auto accepts = [&](unsigned k) {
    int c = k == levels ? 0 : sumAt(cost, k) > sumAt(bound, k) ? 1 : -1;
    return boundFinal ? c > 0 : c >= 0;
  };
  inferenceThresholds.resize(cost.levelCount + 1);
  inferenceThresholds[0] = InferenceThreshold{0, !accepts(top)};
  for (unsigned k = 0; k < cost.levelCount; ++k) {
    InferenceThreshold& t = inferenceThresholds[k + 1];
    if (top != levels && k < top) {
      t = InferenceThreshold{0, !accepts(top)};
      continue;
    }
    bool below = accepts(k == top ? second : top);
    COST::Sum mine = cost.sums[k], theirs = sumAt(bound, k);
    if (mine > theirs)
      t = InferenceThreshold{0, false};
    else if (theirs == COST::NO_BOUND)  // the sum saturates there: equal at best
      t = InferenceThreshold{theirs - mine, !below};
    else
      t = InferenceThreshold{theirs - mine + (below ? 0 : 1), false};
  }
  for (unsigned l = 0; l <= cost.levelCount; ++l)
    if (!inferenceThresholds[l].never && inferenceThresholds[l].weight <= weakMaxWeights[l])
      return true;
  return false;
}

bool MODEL_GENERATOR::PropagateWeakConstraintTrueLiteral(GWEAKCONSTRAINT& w, GINTERPRET& I) {
  updateWeakCandidate(w);
  if (possibleInferenceFromWeakConstraint(w, I.cost)) {
    Propagate_DeriveFromConstraint(w, I);
    return true;
  }
  if (w.undefinedPos != 0 || w.undefinedNeg != 0) return true;
  // Violated: its weight adds to the cost of its level.
  if (unsigned l = levelOf(w, I.cost)) {
    if (I.recording) I.costUndoTrail.emplace_back(l, I.cost.sums[l - 1]);
    I.cost.sums[l - 1] += weightOf(w);
  }
  if (breaksBound(I.cost)) return false;
  costChanged = true;
  return true;
}

// Only the candidates can infer, walked in the order of weakConstraints. A derivation only
// queues its event, so the counters, the candidates and the cost stay as they are meanwhile.
bool MODEL_GENERATOR::inferenceFromWeakConstraints(GINTERPRET& I) {
  if (wellFoundedOnly || !currentBound) return true;
  if (!computeInferenceThresholds(I.cost)) return true;
  unsigned levels = I.cost.levelCount;
  weakCandidates.forEach([&](std::size_t i) {
    const WeakCost& c = weakCosts[i];
    const InferenceThreshold& t = inferenceThresholds[costLevel(c.level, levels)];
    if (!t.never && c.weight >= t.weight) Propagate_DeriveFromConstraint(weakConstraints[i], I);
  });
  return true;
}
