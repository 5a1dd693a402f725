// The stability checker's entry: IsStable in its model-check modes, the whole-program,
// per-component and reduced-program checks.
#include "engine/check.h"

#include <algorithm>
#include <memory>

#include "driver/exit.h"
#include "driver/options.h"
#include "engine/check_timing.h"

namespace {

const GCONSTRAINTS noConstraints;

// The given graph, or one built over the rules into local when none was given.
const GDEPGRAPH& graphOf(const GDEPGRAPH* graph, const GRULES& rules,
                         std::unique_ptr<GDEPGRAPH>& local) {
  if (graph) return *graph;
  local = std::make_unique<GDEPGRAPH>(rules, noConstraints, 0);
  return *local;
}

bool perComponentCheck(const GDEPGRAPH& graph, const GINTERPRET& I,
                       const GATOMSET& chosenTrue) {
  for (unsigned c = 0; c < graph.getComponentCount(); ++c)
    if (!IsComponentStable(&graph, I, chosenTrue, c, MCM_SAT)) return false;
  return true;
}

// Each component of the reduced program's graph has no unfounded set among its members,
// and every atom left by the fixpoint occurs in a reduced rule.
bool reducedComponentsCheck(const GDEPGRAPH& reducedGraph, const GINTERPRET& I,
                            const GATOMSET& chosenTrue, unsigned left) {
  unsigned covered = 0;
  for (unsigned j = 0; j < reducedGraph.getComponentCount(); ++j) {
    const std::vector<unsigned>& members = reducedGraph.getComponentMembers(j);
    GATOMSET X;
    for (unsigned atom : members) X.membership[atom] = 1;
    unsigned k = static_cast<unsigned>(members.size());
    covered += k;
    const GPROGRAM& program = reducedGraph.getComponentProgram(j);
    if (!reducedGraph.isHCF(j)) {
      if (!ExecuteInnerMCAlgorithm(program, I, chosenTrue, X, k, MCM_SAT)) return false;
    } else {
      foundedAtomFixpoint(program, I, X, k);
      if (k > 0) return false;
    }
  }
  return left <= covered;
}

bool reducedProgramCheck(const GINTERPRET& I, const GRULES& rules, const GATOMSET& chosenTrue) {
  GATOMSET X;
  unsigned left = candidateSetOfAll(I, X);
  foundedAtomFixpoint(rules, I, X, left);
  GRULES reduced;
  GCONSTRAINTS unused;
  for (const GRULE& r : rules) {
    RULE_FACTORY factory(&reduced, &unused);
    addTransformedRule(r, I, X, factory, false);
  }
  if (reduced.empty()) return left == 0;
  GDEPGRAPH reducedGraph(reduced, noConstraints, 0);
  if (reducedGraph.isHCF()) return false;
  return reducedComponentsCheck(reducedGraph, I, chosenTrue, left);
}

}  // namespace

bool IsUnfoundedFree_Monolithic(const GDEPGRAPH* graph, const GRULES& rules,
                                const GINTERPRET& I, const GATOMSET& chosenTrue, bool fixpoint,
                                unsigned inner) {
  GATOMSET X;
  unsigned count = candidateSetOfAll(I, X);
  if (fixpoint) {
    foundedAtomFixpoint(rules, I, X, count);
    if (count == 0) return true;
    // Code 0 is chosen only for a program known to be head-cycle-free: then the atoms left
    // form an unfounded set.
    if (inner == MCM_NONE || (graph && graph->isHCF())) return false;
  }
  return ExecuteInnerMCAlgorithm(rules, I, chosenTrue, X, count, inner);
}

bool IsComponentStable(const GDEPGRAPH* graph, const GINTERPRET& I, const GATOMSET& chosenTrue,
                       unsigned c, MCM_MODE mode) {
  GATOMSET X;
  unsigned count = candidateSetOfComponent(*graph, c, I, X);
  const GPROGRAM& program = graph->getComponentProgram(c);
  foundedAtomFixpoint(program, I, X, count);
  if (count == 0) return true;
  if (graph->isHCF(c)) return false;
  return ExecuteInnerMCAlgorithm(program, I, chosenTrue, X, count, mode);
}

bool IsStable(const GINTERPRET& I, const GRULES& rules, bool hcf, const GDEPGRAPH* graph,
              const GATOMSET& chosenTrue, GATOMSET* ufset, bool* ufsetValid) {
  global_ufset = ufset;
  global_ufsetInitialized = ufsetValid;
  if (ufsetValid) *ufsetValid = false;
  CHECK_STAMP start = checkClock();
  std::unique_ptr<GDEPGRAPH> local;
  bool stable = false;
  switch (OptionModelCheckMode) {
    case 0: {
      // The flag alone decides only without a graph: a graph that is not head-cycle-free
      // needs the SAT check whatever the caller believes.
      bool headCycleFree = graph ? graph->isHCF() : hcf;
      stable = IsUnfoundedFree_Monolithic(graph, rules, I, chosenTrue, true,
                                          headCycleFree ? MCM_NONE : MCM_SAT);
      break;
    }
    case 1:
      stable = perComponentCheck(graphOf(graph, rules, local), I, chosenTrue);
      break;
    case 5:
      stable = reducedProgramCheck(I, rules, chosenTrue);
      break;
    case 9:
      stable = IsUnfoundedFree_Monolithic(graph, rules, I, chosenTrue, false, MCM_SAT);
      break;
    default:
      InternalError("model check");
  }
  global_worst_time = std::max(global_worst_time, elapsedSeconds(start, checkClock()));
  return stable;
}
