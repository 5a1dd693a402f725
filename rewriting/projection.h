// Projection rewriting: positive body literals lose the variables nothing else in their rule
// needs, through hidden auxiliary predicates defined by appended rules.
#pragma once

#include <vector>

#include "model/atom.h"
#include "model/constraint.h"
#include "model/literal.h"
#include "model/rule.h"

// Projects out of each rule, in index order, the variables nothing else needs, through
// auxiliary rules appended to rules.
void ProjectionRewriting(std::vector<TRULE<ATOM, TLITERAL<ATOM> > >& rules);
// The same for each constraint; the auxiliary rules go to rules.
void ProjectionRewriting(std::vector<TCONSTRAINT<TLITERAL<ATOM> > >& constraints,
                         std::vector<TRULE<ATOM, TLITERAL<ATOM> > >& rules);
