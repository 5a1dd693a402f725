// Weak constraints in the model generator: costs of violations against the working bound,
// and the inference that keeps one satisfied when violating it would break the bound.
#include <algorithm>

#include "engine/generate.h"

namespace {

COST::Sum weightOf(const GWEAKCONSTRAINT& w) {
  return static_cast<COST::Sum>(w.getWeight().getInt());
}

// w's level when the costs have it, otherwise 0.
unsigned levelOf(const GWEAKCONSTRAINT& w, const COST& cost) {
  int l = w.getLevel().getInt();
  return l >= 1 && static_cast<unsigned>(l) <= cost.levelCount ? static_cast<unsigned>(l) : 0;
}

// Three-way comparison of cost, with extra added at level (from 1; 0 adds nothing), against
// bound, from the highest level down; the sum saturates instead of wrapping.
int compareWithAdded(const COST& cost, unsigned level, COST::Sum extra, const COST& bound) {
  for (unsigned k = std::max(cost.levelCount, bound.levelCount); k-- > 0;) {
    COST::Sum mine = k < cost.levelCount ? cost.sums[k] : 0;
    if (k + 1 == level) mine = mine > COST::NO_BOUND - extra ? COST::NO_BOUND : mine + extra;
    COST::Sum theirs = k < bound.levelCount ? bound.sums[k] : 0;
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

bool MODEL_GENERATOR::PropagateWeakConstraintTrueLiteral(GWEAKCONSTRAINT& w, GINTERPRET& I) {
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

bool MODEL_GENERATOR::inferenceFromWeakConstraints(GINTERPRET& I) {
  for (GWEAKCONSTRAINT& w : weakConstraints)
    if (w.satisfied == 0 && possibleInferenceFromWeakConstraint(w, I.cost))
      Propagate_DeriveFromConstraint(w, I);
  return true;
}
