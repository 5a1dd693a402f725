// Empties the planning front-end's records, tables and reader state, for the planning tests
// and the planning fuzz target, which read many descriptions in one process.
#pragma once

#include "driver/options.h"
#include "frontends/plan_records.h"

inline void emptyPlanningState() {
  fluents = PREDICATE_NAMES();
  actions = PREDICATE_NAMES();
  krules.clear();
  declarations.clear();
  delete Goal;
  Goal = nullptr;
  maxPlanLength = maxPlanLengthParsed = -1;
  minActions = maxActions = maxActionArity = 0;
  costsUsed = costLevelsUsed = execCyclic = false;
  declType = 0;
  init = timeAllowed = false;
}
