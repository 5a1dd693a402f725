// Solving a ground program held in memory: the two runs of an optimisation, and the code
// after grounding that builds the generator over the ground containers and reports.
#pragma once

#include <cstddef>

#include "driver/options.h"
#include "engine/generate.h"

// run(); when the first run ends with a bound that is not final, the optimum is known:
// with one answer set wanted it is reported, otherwise a second run from initialCost
// reports every answer set of optimal cost.
void runToOptimum(MODEL_GENERATOR& generator, const COST& initialCost);

// The FLAGS word of the generator: head-cycle-free, stability checks unless "-OM-",
// greatest-unfounded-set propagation. Head-cycle-freeness is that of the non-ground graph
// when the ground program has more than three times as many rules, else the ground one's.
MODEL_GENERATOR::FLAGS groundProgramFlags(bool nonGroundHcf, std::size_t nonGroundRules,
                                          bool noModelCheck);

// What the driver would do after grounding: a generator over GroundIDB, GroundConstraints
// and GroundWConstraints with the front-end's callbacks, then "-det", "-wf" or the search.
// Not called by the driver, whose run ends with the ground output.
void computeAnswerSets(const MainOptions& options, bool nonGroundHcf, std::size_t nonGroundRules);
