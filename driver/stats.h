// The "-stats" and "-stats++" block: optimisation settings, sizes of the input and of the
// ground program, estimates of a full instantiation, and the structural size.
#pragma once

#include <cstdint>
#include <ostream>
#include <vector>

#include "model/constraint.h"
#include "model/literal.h"
#include "model/rule.h"

// Sums over the predicates of the type: u to the power of the arity (1 for arity 0).
// All tallies are 64-bit and saturate instead of wrapping.
std::uint64_t tallyGroundAtoms(int type, std::uint64_t u);
// Sums over the rules: u to the power of the number of distinct variables that stand
// directly as arguments of head atoms and of non-aggregate body literals.
std::uint64_t tallyGroundRules(const std::vector<TRULE<ATOM, TLITERAL<ATOM> > >& rules,
                               std::uint64_t u);
// The same over the constraints' body literals; an empty body counts 1.
std::uint64_t tallyGroundConstraints(const std::vector<TCONSTRAINT<TLITERAL<ATOM> > >& constraints,
                                     std::uint64_t u);
// Head atoms plus body literals of the ground rules, literals of the ground constraints and
// weak constraints, and the elements of the ground sets of aggregate literals.
std::uint64_t tallyStructuralSize(
    const std::vector<TRULE<GATOM, TLITERAL<GATOM> > >& groundRules,
    const std::vector<TCONSTRAINT<TLITERAL<GATOM> > >& groundConstraints,
    const std::vector<TWEAKCONSTRAINT<TLITERAL<GATOM> > >& groundWeakConstraints);

// Writes the block for OptionStatsLevel (1 or 2).
void printStatistics(std::ostream& out);
