// The bounds on the number of actions per time step, as rules and constraints over the
// declared actions.
#pragma once

// At least minActions and, when maxActions is not 0, at most maxActions distinct actions at
// every action step, counted over a projection of all actions to one arity.
void constrainNumberOfActions();
// At most one action at every action step, by constraints on pairs of action atoms.
void processNoConc();
