// Greedy subsumption between rules as the magic-sets rewriter uses it: to filter the rules
// it generates and to thin the program it builds.
#pragma once

#include <cstddef>
#include <vector>

#include "model/atom.h"
#include "model/literal.h"
#include "model/rule.h"

// Whether r subsumes q: one substitution of r's variables maps every head atom of r to a
// head atom of q and every body literal of r to a body literal of q of the same sign. The
// matcher commits greedily, so it may miss a subsumption but never claims a false one.
bool magicSubsumes(const TRULE<ATOM, TLITERAL<ATOM> >& r, const TRULE<ATOM, TLITERAL<ATOM> >& q);

// Compares r with rules[first, last) both ways: erases (order kept) every rule there that r
// subsumes, and is true as soon as one of them subsumes r.
bool magicSubsumption(const TRULE<ATOM, TLITERAL<ATOM> >& r,
                      std::vector<TRULE<ATOM, TLITERAL<ATOM> > >& rules, std::size_t first,
                      std::size_t last);
bool magicSubsumption(const TRULE<ATOM, TLITERAL<ATOM> >& r,
                      std::vector<TRULE<ATOM, TLITERAL<ATOM> > >& rules);

// Removes from position start on every rule another rule of the vector subsumes (the last
// rule moves into the freed place); rules before start are neither compared nor removed.
void magicSubsumptionChecking(std::vector<TRULE<ATOM, TLITERAL<ATOM> > >& rules,
                              std::size_t start);
