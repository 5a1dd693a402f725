// The wall-clock timers of the driver's phases, living for the whole run.
#pragma once

#include "model/timer.h"

// 0 parsing, 1 basic rewriting, 2 projection rewriting, 3 subsumption checking,
// 4 grounding, 5 dependency graph for grounding, 6 post-processing, 7 constraints,
// 8 per-rule grounding, 9 everything before model generation.
extern TIMER timer[10];
