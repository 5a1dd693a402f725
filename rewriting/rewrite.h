// The rewriting passes the driver runs between parsing and grounding: basic rewriting,
// projection rewriting, subsumption checking and (through rewrite-magic.h) magic sets.
#pragma once

#include <vector>

#include "model/atom.h"
#include "model/constraint.h"
#include "model/literal.h"
#include "model/rule.h"
#include "rewriting/rewrite-magic.h"

// Simplifies the program in place and reports whether built-in literals, aggregate
// literals and negative literals remain (the three flags are set false on entry).
// With OptionBasicRewrite: body literals of predicates without any definition are dropped
// (a positive one deletes its rule or constraint when OptionRewriteDeleteRules is set),
// bodiless rules become facts, head atoms the own body negates are dropped unless
// wellFounded, and rules left without a head become constraints appended to constraints.
// Removing a rule or constraint moves the last one into its place.
void BasicRewriting(std::vector<TRULE<ATOM, TLITERAL<ATOM> > >& rules,
                    std::vector<TCONSTRAINT<TLITERAL<ATOM> > >& constraints,
                    std::vector<TWEAKCONSTRAINT<TLITERAL<ATOM> > >& weakConstraints,
                    bool& builtinsUsed, bool& aggregatesUsed, bool& negationUsed,
                    bool wellFounded);

// Projects out of each rule, in index order, the variables nothing else needs, through
// auxiliary rules appended to rules.
void ProjectionRewriting(std::vector<TRULE<ATOM, TLITERAL<ATOM> > >& rules);
// The same for each constraint; the auxiliary rules go to rules.
void ProjectionRewriting(std::vector<TCONSTRAINT<TLITERAL<ATOM> > >& constraints,
                         std::vector<TRULE<ATOM, TLITERAL<ATOM> > >& rules);

// Removes, from position start on, every rule another rule of the vector subsumes (the last
// rule moves into the freed place). Always true.
bool SubsumptionCheckingRewriting(std::vector<TRULE<ATOM, TLITERAL<ATOM> > >& rules,
                                  unsigned start);
