// The standardisation of a body's aggregate literals: the checks on aggregated variables,
// the literals that bind each set's global variables, and the order among aggregates.
#pragma once

#include <utility>
#include <vector>

#include "model/atom.h"
#include "model/conjunction.h"
#include "model/literal.h"
#include "model/scc.h"
#include "model/term.h"

// Rewrites the set of every aggregate literal of the body into a single literal (an
// auxiliary atom, through buildAuxRule, when the set needs one), checking the aggregated
// variables first. Errors are reported and counted. LocalVariables leaves as it came.
void standardizeBody(TCONJUNCTION<TLITERAL<ATOM> >& body);

// The argument terms of the literal that the conjunction's binding literals (positive
// ordinary atoms and built-ins that need nothing bound) do not bind; for a built-in that
// computes an output only its input arguments. A function term or list is listed whole.
std::vector<TERM> unboundTermsInConjunction(const TLITERAL<ATOM>& literal,
                                            const TCONJUNCTION<TLITERAL<ATOM> >& conjunction);

// Finds in the body what binds term for the aggregate at aggregateIndex: a positive atom
// holding it (added to saved), a built-in computing it (added to saved after what binds its
// inputs), or an aggregate assigning it (recorded as a dependency). False when nothing does.
bool addLitsToSaveAuxBody(const TERM& term, const TCONJUNCTION<TLITERAL<ATOM> >& body,
                          TCONJUNCTION<TLITERAL<ATOM> >& saved, unsigned aggregateIndex,
                          ADJACENCY_LIST& dependencies, unsigned& dependencyCount);

// Builds the auxiliary rules of the aggregates that wait for assigning aggregates, each
// after the ones it waits for; false when a cycle leaves some of them waiting.
bool solveAggrDep(ADJACENCY_LIST& dependencies, unsigned& dependencyCount,
                  TCONJUNCTION<TLITERAL<ATOM> >& body,
                  std::vector<std::pair<TCONJUNCTION<TLITERAL<ATOM> >, bool> >& extendedSets,
                  std::vector<TCONJUNCTION<TLITERAL<ATOM> > >& bindingLiterals);
