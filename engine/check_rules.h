// Small helpers of the stability checker shared by its files: truth as the checker reads it
// and uniform access to the rules of a rule vector or a component program.
#pragma once

#include "engine/generate.h"
#include "model/ginterpret.h"

// True or must-be-true.
inline bool isTrueAtom(const GINTERPRET& I, unsigned atom) {
  return isTrueOrMustBeTrue(I.values[atom]);
}

inline const GRULE& ruleOf(const GRULE& r) { return r; }
inline const GRULE& ruleOf(const GRULE* r) { return *r; }
