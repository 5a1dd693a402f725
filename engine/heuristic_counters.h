// HeuristicCounters: what one propagation did, counted for the choice of the branching
// literal: must-be-true atoms introduced and eliminated, satisfied rules, derived atoms, costs.
#pragma once

#include <memory>

#include "model/cost.h"

class HeuristicCounters {
 public:
  // Every counter 0; with levels > 0 both cost vectors have levels zero sums, else none.
  explicit HeuristicCounters(unsigned levels);
  HeuristicCounters(const HeuristicCounters& other);
  HeuristicCounters& operator=(const HeuristicCounters& other);
  ~HeuristicCounters() = default;

  // Sets the twelve counters to 0 and the cost vectors' sums to 0.
  void reset();

  int mbtEliminated = 0;
  int mbt2Eliminated = 0;
  int mbt3Eliminated = 0;
  int mbtIntroduced = 0;
  int mbt2Introduced = 0;
  int mbt3Introduced = 0;
  int satisfiedRules = 0;
  int satisfiedConstrainingRules = 0;
  int mbtCompleteBodies = 0;
  int derivedAtoms = 0;
  int supportedNonHcfRules = 0;
  int trueNonHcfAtoms = 0;
  // The cost after the propagation, and the weights of the weak constraints it satisfied,
  // per level (64-bit sums); both null without weak-constraint levels.
  std::unique_ptr<COST> cost;
  std::unique_ptr<COST> eliminatedCost;
};
