// Elimination of the equality literals of a body: the terms of X = Y are unified and the
// substitution is applied to the whole statement.
#pragma once

#include "model/atom.h"
#include "model/conjunction.h"
#include "model/disjunction.h"
#include "model/literal.h"

// Removes the positive equality literals of body after applying their unifications to
// head (null for a constraint) and body; false when an equality can never hold.
bool bindTermOfBuiltinEquality(TDISJUNCTION<ATOM>* head, TCONJUNCTION<TLITERAL<ATOM> >& body);
