// The steps of aggregate, weak-constraint and unfounded-set reasoning that propagation and
// initialisation call. Until that reasoning is in place they change nothing and report no
// conflict, so propagation draws only the rule, constraint and support inferences.
#include "engine/generate.h"

bool MODEL_GENERATOR::PropagateInAggregate(const GATOM&, GINTERPRET&, bool) { return true; }

void MODEL_GENERATOR::PropagateFalseAggregate(const GATOM&, GINTERPRET&) {}

void MODEL_GENERATOR::PropagateMustBeTrueAggregate(const GATOM&, GINTERPRET&) {}

void MODEL_GENERATOR::updateAggregatesLinearStructures(const GATOM&, const GINTERPRET&) {}

bool MODEL_GENERATOR::PropagateWeakConstraintTrueLiteral(GWEAKCONSTRAINT&, GINTERPRET&) {
  return true;
}

bool MODEL_GENERATOR::inferenceFromWeakConstraints(GINTERPRET&) { return true; }

bool MODEL_GENERATOR::computeGUS(unsigned, GINTERPRET&) { return true; }
