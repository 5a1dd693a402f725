// Solving a ground program held in memory: the two runs of an optimisation, and the code
// after grounding that builds the generator over the ground containers and reports.
#include "engine/answer_sets.h"

#include <memory>

#include "driver/program.h"
#include "engine/callbacks.h"
#include "frontends/frontends.h"
#include "frontends/plan_security.h"
#include "frontends/sql_print.h"
#include "model/aggregate.h"

// Solves the ground program in the global containers and reports the outcome through the front
// end's callbacks. computeAnswerSets prepares the costs, bounds and flags, builds one generator
// over the containers, and then asks it for deterministic consequences or calls runToOptimum. The
// latter stops after one run if the bound is already final or no best model was kept. Otherwise it
// makes the bound final and either hands the stored best model to the callback, when one model is
// wanted, or assigns the starting cost and runs again.
void runToOptimum(MODEL_GENERATOR& generator, const COST& initialCost) {
  generator.run();
  if (generator.boundFinal || !generator.bestModel) return;
  generator.boundFinal = true;
  if (generator.modelsWanted == 1) {
    if (generator.modelCallback)
      generator.modelCallback(&generator, generator.interpretation, generator.bestModel.get());
    return;
  }
  *generator.initialCost = initialCost;
  generator.run();
}

MODEL_GENERATOR::FLAGS groundProgramFlags(bool nonGroundHcf, std::size_t nonGroundRules,
                                          bool noModelCheck) {
  bool hcf;
  // A ground program more than three times the size of the non-ground one reuses the earlier
  // result, which spares building a graph over it. With 10 non-ground rules, 30 ground rules are
  // still analysed and 31 are not.
  if (GroundIDB.size() > 3 * nonGroundRules) {
    hcf = nonGroundHcf;
  } else {
    static const GCONSTRAINTS none;
    hcf = DEPGRAPH<GATOM>(GroundIDB, none, 0).isHCF();
  }
  // The model-check bit is inverted: it is set unless the option turns checks off.
  return (hcf ? MODEL_GENERATOR::FLAG_HCF : 0) |
         (noModelCheck ? 0 : MODEL_GENERATOR::FLAG_MODEL_CHECKS) |
         (OptionComputeGUS ? MODEL_GENERATOR::FLAG_GUS : 0);
}

namespace {

bool planningFrontend() { return OptionFrontend == 6 || OptionFrontend == 7; }

// SQL3 answers come from the grounder's interpretation: its search reports nothing.
MODEL_GENERATOR::ModelCallback frontendCallback() {
  // The null for front end 5 is why runToOptimum tests the callback before calling it.
  switch (OptionFrontend) {
    case 1: return BraveCallback;
    case 2: return CautiousCallback;
    case 3:
    case 4: return DiagCallback;
    case 5: return nullptr;
    case 6:
    case 7: return PlanCallback;
    default: return DatalogCallback;
  }
}

// Per level the weights of the weak constraints that grounding found violated everywhere.
COST violatedCost(unsigned levels) {
  COST cost(levels, 0);
  for (const GWEAKCONSTRAINT& w : ViolatedWConstraints) {
    int l = w.getLevel().getInt();
    // Levels count from 1 and sums from 0; a level outside 1..levels is skipped, which keeps the
    // index in range.
    if (l >= 1 && static_cast<unsigned>(l) <= levels)
      cost.sums[l - 1] += static_cast<COST::Sum>(w.getWeight().getInt());
  }
  return cost;
}

// Levels beyond the list, or marked CostBoundNone, keep NO_BOUND, and surplus entries are ignored.
// A list holding just 5 with two levels gives 5000 and NO_BOUND.
COST boundCost(const MainOptions& options, unsigned levels) {
  COST bound(levels, COST::NO_BOUND);
  for (unsigned l = 0; l < levels && l < options.costBoundList.size(); ++l)
    if (options.costBoundList[l] != CostBoundNone) bound.sums[l] = options.costBoundList[l] * 1000;
  return bound;
}

}  // namespace

void computeAnswerSets(const MainOptions& options, bool nonGroundHcf, std::size_t nonGroundRules) {
  if (OptionFrontend == 5) SQLCallback(&I);
  // Classifies the ground atoms and forbids "$abs" before the generator takes the program.
  if (planningFrontend()) PlanCallbackAfterGrounding();
  unsigned levels = MaxWeakConstraintLevel;
  // Both are declared before the generator, which receives their addresses, so they outlive it.
  COST initial = violatedCost(levels), bound = boundCost(options, levels);
  bool hasAggregates = AGGREGATEATOM::aggregateFunctionsCount != 0;
  MODEL_GENERATOR generator(
      GroundIDB, GroundConstraints, GroundWConstraints, Query, &EDB, &I, options.modelsWanted,
      &bound, groundProgramFlags(nonGroundHcf, nonGroundRules, options.noModelCheck),
      frontendCallback(), planningFrontend() ? PlanCallbackCheck : nullptr, hasAggregates, &initial, !GroundWConstraints.empty(),
      !WConstraints.empty(), OptionTraceComputationWC, OptionCostBound, levels,
      AGGREGATEATOM::aggregateFunctionsCount, HeuristicSequence, HeuristicCombinationSequence);
  // Either option replaces the search for models by detcons; its argument is true only when
  // wellFounded is set.
  if (options.deterministicOnly || options.wellFounded)
    generator.detcons(options.wellFounded);
  else
    runToOptimum(generator, initial);
  if (OptionStatsLevel > 0) PrintFinalStatistics(&generator);
}
