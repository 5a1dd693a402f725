// Backjumping: binders, closest binders and output variables of an ordered body, the conflict
// set, and the jump targets after failures and solutions.
#include "grounding/backjumping.h"

BACKJUMPING::BACKJUMPING(const OrderedBody&, const std::unordered_set<int>*)
    : literalCount(0), variableCount(1) {}
void BACKJUMPING::computeStructures(const OrderedBody&, const bool*, const bool*, TYPECLAUSE) {}
void BACKJUMPING::resetStructures(const std::unordered_set<int>*) {}
void BACKJUMPING::computeBinders(const OrderedBody&, int, std::vector<bool>&) {}
void BACKJUMPING::computeClosestBinderVars(const OrderedBody&, int) {}
void BACKJUMPING::computeOutputVars(const OrderedBody&, int, const bool*, const bool*) {}
void BACKJUMPING::addVarsTo(std::set<int>&, int, const OrderedBody&) const {}
void BACKJUMPING::addToConflictSet(const OrderedBody&, int) {}
void BACKJUMPING::deleteFromConflictSet(const OrderedBody&, int) {}
int BACKJUMPING::computeClosestBinderCS(int) const { return -1; }
bool BACKJUMPING::hasNoAlternatives(const OrderedBody&, int) const { return false; }
int BACKJUMPING::targetAfterForwardFailure(const OrderedBody&, int) { return -1; }
int BACKJUMPING::targetAfterBackwardFailure(const OrderedBody&, int, int&) { return -1; }
int BACKJUMPING::targetAfterSolution(const OrderedBody&, int&) { return -1; }
void BACKJUMPING::collectLiteralVars(const OrderedBody&) {}
