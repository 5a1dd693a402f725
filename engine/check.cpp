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

// Empties X again over the members of one component.
void clearMembers(std::span<const unsigned> members, GATOMSET& X) {
  for (unsigned atom : members) X.membership[atom] = 0;
}

// The per-component check over an empty X, which it leaves empty; so one set serves every
// component and a component costs only its own size.
bool componentStable(const GDEPGRAPH& graph, const GINTERPRET& I, const GATOMSET& chosenTrue,
                     unsigned c, MCM_MODE mode, GATOMSET& X) {
  unsigned count = candidateSetOfComponent(graph, c, I, X);
  const GPROGRAM& program = graph.getComponentProgram(c);
  foundedAtomFixpoint(program, I, X, count);
  bool stable = count == 0 || (!graph.isHCF(c) &&
                                ExecuteInnerMCAlgorithm(program, I, chosenTrue, X, count, mode));
  clearMembers(graph.getComponentMembers(c), X);
  return stable;
}

bool perComponentCheck(const GDEPGRAPH& graph, const GINTERPRET& I,
                       const GATOMSET& chosenTrue) {
  GATOMSET X;
  for (unsigned c = 0; c < graph.getComponentCount(); ++c)
    if (!componentStable(graph, I, chosenTrue, c, MCM_SAT, X)) return false;
  return true;
}

// Each component of the reduced program's graph has no unfounded set among its members,
// and every atom left by the fixpoint occurs in a reduced rule.
bool reducedComponentsCheck(const GDEPGRAPH& reducedGraph, const GINTERPRET& I,
                            const GATOMSET& chosenTrue, unsigned left) {
  unsigned covered = 0;
  GATOMSET X;
  for (unsigned j = 0; j < reducedGraph.getComponentCount(); ++j) {
    std::span<const unsigned> members = reducedGraph.getComponentMembers(j);
    for (unsigned atom : members) X.membership[atom] = 1;
    unsigned k = static_cast<unsigned>(members.size());
    covered += k;
    const GPROGRAM& program = reducedGraph.getComponentProgram(j);
    bool passes;
    if (!reducedGraph.isHCF(j)) {
      passes = ExecuteInnerMCAlgorithm(program, I, chosenTrue, X, k, MCM_SAT);
    } else {
      foundedAtomFixpoint(program, I, X, k);
      passes = k == 0;
    }
    if (!passes) return false;
    clearMembers(members, X);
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

// The whole-program check's candidate set, kept from check to check (made anew only when
// the number of ground atoms changes) and emptied at the start of each.
GATOMSET& wholeProgramSet() {
  static std::unique_ptr<GATOMSET> set;
  static unsigned sizedFor = 0;
  if (!set || sizedFor != GATOMSET::SIZE) {
    set = std::make_unique<GATOMSET>();
    sizedFor = GATOMSET::SIZE;
  } else {
    set->reset();
  }
  return *set;
}

}  // namespace

bool IsUnfoundedFree_Monolithic(const GDEPGRAPH* graph, const GRULES& rules,
                                const GINTERPRET& I, const GATOMSET& chosenTrue, bool fixpoint,
                                unsigned inner) {
  GATOMSET& X = wholeProgramSet();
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
  return componentStable(*graph, I, chosenTrue, c, mode, X);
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
