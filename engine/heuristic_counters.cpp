// HeuristicCounters: construction, deep copies and reset of the record of one
// propagation's effects.
#include "engine/heuristic_counters.h"

HeuristicCounters::HeuristicCounters(unsigned levels) {
  if (levels > 0) {
    cost = std::make_unique<COST>(levels, 0);
    eliminatedCost = std::make_unique<COST>(levels, 0);
  }
}

HeuristicCounters::HeuristicCounters(const HeuristicCounters& other) { *this = other; }

namespace {
// Keeps target's own vector when both have one, copies when only the source has one.
void assignCost(std::unique_ptr<COST>& target, const std::unique_ptr<COST>& source) {
  if (!source) {
    target.reset();
  } else if (target) {
    *target = *source;
  } else {
    target = std::make_unique<COST>(*source);
  }
}
}  // namespace

HeuristicCounters& HeuristicCounters::operator=(const HeuristicCounters& other) {
  if (this == &other) return *this;
  mbtEliminated = other.mbtEliminated;
  mbt2Eliminated = other.mbt2Eliminated;
  mbt3Eliminated = other.mbt3Eliminated;
  mbtIntroduced = other.mbtIntroduced;
  mbt2Introduced = other.mbt2Introduced;
  mbt3Introduced = other.mbt3Introduced;
  satisfiedRules = other.satisfiedRules;
  satisfiedConstrainingRules = other.satisfiedConstrainingRules;
  mbtCompleteBodies = other.mbtCompleteBodies;
  derivedAtoms = other.derivedAtoms;
  supportedNonHcfRules = other.supportedNonHcfRules;
  trueNonHcfAtoms = other.trueNonHcfAtoms;
  assignCost(cost, other.cost);
  assignCost(eliminatedCost, other.eliminatedCost);
  return *this;
}

void HeuristicCounters::reset() {
  mbtEliminated = mbt2Eliminated = mbt3Eliminated = 0;
  mbtIntroduced = mbt2Introduced = mbt3Introduced = 0;
  satisfiedRules = satisfiedConstrainingRules = mbtCompleteBodies = 0;
  derivedAtoms = supportedNonHcfRules = trueNonHcfAtoms = 0;
  for (COST* c : {cost.get(), eliminatedCost.get()})
    if (c)
      for (unsigned l = 0; l < c->levelCount; ++l) c->sums[l] = 0;
}
