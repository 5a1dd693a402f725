// The safety check of rules and bodies: every variable gets its value from a literal that
// can produce values. isSafe itself is a member of TRULE and TCONJUNCTION.
#pragma once

#include <utility>

#include "model/conjunction.h"
#include "model/literal.h"
#include "model/term.h"

// Whether some literal of the conjunction binds the variable x.
bool Saves(const TCONJUNCTION<TLITERAL<ATOM> >& literals, const TERM& x);
// Whether a variable weight and a variable level (weight, level) are bound by the body.
bool safeWeights(const std::pair<TERM, TERM>& weights, const TCONJUNCTION<TLITERAL<ATOM> >& body);
