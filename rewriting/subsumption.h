// Subsumption checking: a greedy matcher that finds rules another rule makes redundant, and
// the pass that removes them.
#pragma once

#include <utility>
#include <vector>

#include "model/atom.h"
#include "model/disjunction.h"
#include "model/literal.h"
#include "model/rule.h"

// Pairs (variable of the subsuming rule, term of the other rule) in insertion order.
using SUBSUMPTION_SUBSTITUTION = std::vector<std::pair<TERM, TERM> >;

// Removes, from position start on, every rule another rule of the vector subsumes (the last
// rule moves into the freed place). Always true.
bool SubsumptionCheckingRewriting(std::vector<TRULE<ATOM, TLITERAL<ATOM> > >& rules,
                                  unsigned start);

// Compares r (not itself in the range) with the rules in [first, last) both ways: erases,
// keeping the order, every rule there that r subsumes, and is true as soon as one of them
// subsumes r. The second form compares with the whole vector.
bool subsumption(const TRULE<ATOM, TLITERAL<ATOM> >& r,
                 std::vector<TRULE<ATOM, TLITERAL<ATOM> > >& rules,
                 std::vector<TRULE<ATOM, TLITERAL<ATOM> > >::iterator first,
                 std::vector<TRULE<ATOM, TLITERAL<ATOM> > >::iterator last);
bool subsumption(const TRULE<ATOM, TLITERAL<ATOM> >& r,
                 std::vector<TRULE<ATOM, TLITERAL<ATOM> > >& rules);

// Whether one substitution of r's variables maps every head atom of r to a head atom of q
// and every body literal of r to a body literal of q of the same sign. Greedy: it may miss
// a subsumption but never claims a false one.
bool subsumes(const TRULE<ATOM, TLITERAL<ATOM> >& r, const TRULE<ATOM, TLITERAL<ATOM> >& q);

// The head atom of headR with the fewest candidates in headQ under the substitution: sets
// bestR to it and bestQ to its chosen candidate (the last one that matches) and returns the
// count, or 0 when some atom of headR has no candidate.
unsigned calculateMinCandidates(const TDISJUNCTION<ATOM>& headR, const TDISJUNCTION<ATOM>& headQ,
                                TDISJUNCTION<ATOM>::const_iterator& bestR,
                                TDISJUNCTION<ATOM>::const_iterator& bestQ,
                                const SUBSUMPTION_SUBSTITUTION& substitution);

// The number of ways (0, 1 or 2; the second by exchanging the first two arguments of ==,
// !=, + and *) in which a maps onto b under the substitution; the substitution is extended
// with the first way found.
unsigned Match(const TLITERAL<ATOM>& a, const TLITERAL<ATOM>& b,
               SUBSUMPTION_SUBSTITUTION& substitution);
