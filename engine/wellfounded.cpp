// The well-founded start of a run: atoms that no rule can derive become false, unit rules,
// constraints and weak constraints fire, and propagation runs to its fixpoint.
#include "engine/generate.h"

bool MODEL_GENERATOR::ComputeWellFounded(GINTERPRET& I) {
  // The founding sources are built afresh for this program on the first computation.
  gusReady = false;
  if (!boundFinal && costBound) {
    currentBound = std::make_unique<COST>(*costBound);
    if (costBoundGiven) boundFinal = true;
  }
  for (unsigned i = 0; i < potentiallySupportingRulesCounters.size(); ++i) {
    GATOM a(i);
    if (potentiallySupportingRulesCounters[i] != 0 || isAggregateAtom(a)) continue;
    if (I.values[i] != UNDEFINED) continue;
    // An element of an aggregate needs its event too: the aggregate's bounds follow it.
    bool occurs = !posBodyRules[i].empty() || !negBodyRules[i].empty() ||
                  !posConstraints[i].empty() || !negConstraints[i].empty() ||
                  !posWeakConstraints[i].empty() || !negWeakConstraints[i].empty() ||
                  !aggregateOccurrences[i].empty();
    if (occurs)
      Propagate_Derive_False(a, I);
    else
      I.assign(i, FALSE);
  }
  for (GRULE& r : rules)
    if (r.satisfied == 0 && openCount(r) <= 1 && !Propagate_DeriveFromRule(r, I)) return false;
  if (!wellFoundedOnly) {
    for (GCONSTRAINT& c : constraints)
      if (c.satisfied == 0 && c.undefinedPos + c.undefinedNeg <= 1 &&
          !Propagate_DeriveFromConstraint(c, I))
        return false;
    for (GWEAKCONSTRAINT& w : weakConstraints)
      if (w.satisfied == 0 && possibleInferenceFromWeakConstraint(w, I.cost))
        Propagate_DeriveFromConstraint(w, I);
  }
  return Propagate(I);
}
