// The second half of the run: the rewriting passes, the checks and the choice of grounder,
// grounding, the checks and listings after grounding and the end of the process.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <ostream>
#include <vector>

#include "driver/options.h"
#include "model/atom.h"
#include "model/depgraph.h"
#include "model/literal.h"
#include "model/rule.h"

class GroundingOutputBuilder;

// A replacement for the numeric output, set only by the engine test runner: the grounder
// builds into builder (the propositional grounder is not used), and before the run ends
// solve gets the options, whether the non-ground program is head-cycle-free and its number
// of rules. Null in ostrel, whose run ends with the numeric output.
struct GroundProgramConsumer {
  GroundingOutputBuilder* builder;
  void (*solve)(const MainOptions& options, bool nonGroundHcf, std::size_t nonGroundRules);
};
extern const GroundProgramConsumer* RunGroundProgramConsumer;

// Runs every step from basic rewriting to the end of the process. queryConstraints is
// the number of constraints made from the query, the last ones of Constraints.
[[noreturn]] void runAfterReading(MainOptions& locals, unsigned queryConstraints);

// Sets numberVars to one above the largest variable number of the rules, constraints, weak
// constraints and the query (heads and aggregate sets included), or 0 without variables.
void computeNumberVars();

// Marks the last count constraints of Constraints as made from the query.
void markQueryConstraints(unsigned count);

// Gives every hidden generated predicate, except aggregates and "#query", the next free
// name pred0, pred1, ... in predicate-index order; counter (0 at the start of the run)
// advances with every name tried.
void renameGeneratedPredicates(unsigned& counter);

// The magic-sets rewriting of IDB for Query, unless a reason refuses it (reported only
// when magic sets were asked for explicitly). True when the rewriting ran.
bool Magic(bool aggregatesUsed);

// The program in the magic-sets listing form, variables written with the prefix "X".
void printMagicProgram(std::ostream& out);

// The finite-domain check of the grounding graph. When it refuses the program, the run
// ends (status 1) unless savedRules holds the rules from before the magic-sets rewriting,
// magic sets were not asked for explicitly and those rules pass: then they replace IDB and
// the graph over them is returned. Otherwise returns graph.
std::unique_ptr<DEPGRAPH<ATOM> > checkFinitenessWithFallback(
    std::unique_ptr<DEPGRAPH<ATOM> > graph,
    std::optional<std::vector<TRULE<ATOM, TLITERAL<ATOM> > > >& savedRules);

// The listings of the ground program and of I selected by the mask.
void printListingsAfterGrounding(unsigned listingMask, std::ostream& out);

// Whether the weak constraints of ViolatedWConstraints exceed the per-level bounds of
// costBoundList (from level 1; CostBoundNone for no bound) for levels
// 1..MaxWeakConstraintLevel, compared from the highest level down.
bool costBoundExceeded(const std::vector<std::uint64_t>& costBoundList);

// The four dependency graphs of the "--depgraph" listing.
void printDependencyGraphs(std::ostream& out);
// Writes that listing to standard output and ends the process with status 0 at once (no
// open-query line, no waiting).
[[noreturn]] void endWithDependencyGraphs();
