// MODEL_GENERATOR as a whole: construction, the per-run set-up and clean-up, the report of
// a printed answer set, and the component queue of the unfounded-set computation.
#include "engine/generate.h"

#include <algorithm>
#include <utility>

#include "model/predicates.h"

namespace {
// Given to the dependency graph, so that it is built from the rules alone.
const GCONSTRAINTS noConstraints;

// The result is never null: a missing cost becomes COST(0, 0). The generator owns the copy, so the
// caller's cost may go away afterwards.
std::unique_ptr<COST> copyOrEmpty(const COST* cost) {
  return std::make_unique<COST>(cost ? COST(*cost) : COST(0, 0));
}
}  // namespace

// The rules and constraints are held by reference, and the occurrence lists point at their
// elements. The caller's vectors must therefore outlive the generator and must not reallocate
// while the lists are filled. modelsWanted is copied, so later changes to the caller's variable go
// unnoticed. With no weak levels the bound is final from the start.
MODEL_GENERATOR::MODEL_GENERATOR(
    GRULES& rules_, GCONSTRAINTS& constraints_, GWEAKCONSTRAINTS& weakConstraints_,
    const TCONJUNCTION<TLITERAL<ATOM> >* queryConjunction_, const VATOMSET* edb_,
    const INTERPRET* interpretation_, const unsigned& modelsWanted_, const COST* costBound_,
    FLAGS flags_, ModelCallback modelCallback_, CheckCallback checkCallback_,
    bool hasAggregates_, const COST* initialCost_, bool groundWeakConstraintsPresent_,
    bool weakConstraintsPresent_, bool traceWeakConstraints_, bool costBoundGiven_,
    unsigned weakLevels_, unsigned aggregateFunctionCount_,
    std::vector<unsigned> heuristicSequence_, std::vector<unsigned> combinationSequence_)
    : rules(rules_),
      constraints(constraints_),
      weakConstraints(weakConstraints_),
      queryConjunction(queryConjunction_),
      edb(edb_),
      interpretation(interpretation_),
      modelsWanted(modelsWanted_),
      flags(flags_),
      modelCallback(modelCallback_),
      checkCallback(checkCallback_),
      hasAggregates(hasAggregates_),
      costBound(copyOrEmpty(costBound_)),
      initialCost(copyOrEmpty(initialCost_)),
      groundWeakConstraintsPresent(groundWeakConstraintsPresent_),
      weakConstraintsPresent(weakConstraintsPresent_),
      traceWeakConstraints(traceWeakConstraints_),
      boundFinal(weakLevels_ == 0),
      costBoundGiven(costBoundGiven_),
      weakLevels(weakLevels_),
      aggregateFunctionCount(aggregateFunctionCount_),
      counters(weakLevels_),
      lookaheadCounters(weakLevels_),
      complementLookaheadCounters(weakLevels_),
      heuristicSequence(heuristicSequenceOrDefault(heuristicSequence_)),
      combinationSequence(std::move(combinationSequence_)),
      gusInterpretation(weakLevels_, UNDEFINED) {
  depgraphTimer.start();
  graph = std::make_unique<DEPGRAPH<GATOM> >(rules, noConstraints, 0);
  depgraphTimer.stop();
  // This needs the graph and must come before pushComponent, which reads the componentKinds array
  // sized here.
  cacheAtomProperties();

  if ((flags & FLAG_GUS) && graph->isCyclic()) {
    graph->computeSpecialEdges();
    // Every component is offered once, so that the first unfounded-set computation starts from all
    // that qualify; pushComponent drops the rest.
    for (unsigned c = 0; c < graph->getComponentCount(); ++c) pushComponent(c);
  }
}

MODEL_GENERATOR::~MODEL_GENERATOR() = default;

void MODEL_GENERATOR::pushComponent(unsigned c) {
  // This test comes first because NO_COMPONENT is no valid index into componentKinds.
  if (c == DEPGRAPH<GATOM>::NO_COMPONENT) return;
  if (!cyclicHcfComponent(c)) return;
  // The queue is allocated at the first component that qualifies, so programs without one never
  // need it. The flag also tells done() whether there is a queue to clear.
  if (!componentQueueAllocated) {
    componentQueue.allocate(graph->getComponentCount());
    componentQueueAllocated = true;
  }
  componentQueue.push(c);
}

bool MODEL_GENERATOR::init(GINTERPRET& I) {
  level = 0;
  // done() releases this set, so each run needs a new one.
  chosenTrueSet = std::make_unique<GATOMSET>();
  return initialiseLinearDataStructures(I);
}

// The lists must be built again by initialiseLinearDataStructures before anything propagates.
void MODEL_GENERATOR::freeLinearDataStructures() {
  aggregateOccurrences.clear();
  aggregateAtomsOfFunction.clear();
  aggregateFunctions.clear();
  aggregateElements.clear();
  aggregateFunctionOf.clear();
  aggregateFunctionNumbers.clear();
  headRules.clear();
  posBodyRules.clear();
  negBodyRules.clear();
  posConstraints.clear();
  negConstraints.clear();
  posWeakConstraints.clear();
  negWeakConstraints.clear();
  potentiallySupportingRulesCounters.clear();
}

// The statistics, the timers and mode are left alone, so the figures can still be printed after
// the run.
void MODEL_GENERATOR::done() {
  freeLinearDataStructures();
  chosenTrueSet.reset();
  chosenTrue.clear();
  consideredPositive.clear();
  consideredNegative.clear();
  twoLiteralPositive.clear();
  twoLiteralNegative.clear();
  // The trails hold addresses of counters, and those of the support counters have just been
  // cleared. The entries must be dropped here, not undone.
  counterTrail.clear();
  supportTrail.clear();
  intTrail.clear();
  propagationQueue.clear();
  if (componentQueueAllocated) componentQueue.clear();
  // A bound that is not final stays for a later run. After a final one is released, costBound is
  // null and must not be dereferenced.
  if (boundFinal) costBound.reset();
}

void MODEL_GENERATOR::reportedAnswerSet() {
  ++printed;
  // The timer may have been stopped already or never started, hence the test.
  if (printed == 1 && firstAnswerSetTimer.running) firstAnswerSetTimer.stop();
  // Equality is enough, as printed grows by one per call: with modelsWanted 2, the second report
  // stops the search. Zero sets no limit.
  if (modelsWanted != 0 && printed == modelsWanted) mode = MODE_STOP;
}

bool MODEL_GENERATOR::aggregatePredicate(const GATOM& a) {
  return a.getTheRealOne().getType() == PREDICATE_NAMES::typeAggregate;
}

void MODEL_GENERATOR::cacheAtomProperties() {
  // Atoms beyond the table (none once grounding is done) keep the lookups.
  unsigned atoms = std::min<unsigned>(GINTERPRET::SIZE,
                                      static_cast<unsigned>(GATOM::h2iTable.size()));
  atomComponent.resize(atoms);
  aggregateAtom.resize(atoms);
  for (unsigned i = 0; i < atoms; ++i) {
    atomComponent[i] = graph->getAtomComponent(GATOM(i));
    aggregateAtom[i] = aggregatePredicate(GATOM(i)) ? 1 : 0;
  }
  // Zero marks a kind not yet asked for; componentKind fills it in on demand.
  componentKinds.assign(graph->getComponentCount(), 0);
}

// The head-cycle-freeness of a component is asked for only once it is known to be cyclic,
// as the graph computes its special edges on first use.
unsigned char MODEL_GENERATOR::componentKind(unsigned c) const {
  unsigned char& kind = componentKinds[c];
  if (!kind) {
    // KIND_KNOWN makes the entry non-zero even for an acyclic component, so the graph is not asked
    // again. The entry ends as 1 when acyclic, 1 + 2 = 3 when cyclic only, and 1 + 2 + 4 = 7 when
    // cyclic and head-cycle-free.
    kind = KIND_KNOWN;
    if (graph->isCyclic(c)) kind |= KIND_CYCLIC | (graph->isHCF(c) ? KIND_HCF : 0);
  }
  return kind;
}

bool MODEL_GENERATOR::inNonHcfComponent(const GATOM& a) const {
  unsigned c = componentOf(a);
  // The order matters: an atom outside the graph has no entry in componentKinds. An acyclic
  // component also fails cyclicHcfComponent, so being cyclic has to be tested separately.
  return c != DEPGRAPH<GATOM>::NO_COMPONENT && cyclicComponent(c) && !cyclicHcfComponent(c);
}

void MODEL_GENERATOR::countTrueNonHcf(const GATOM& a) {
  // Aggregate atoms are left out before their component is looked up.
  if (!isAggregateAtom(a) && inNonHcfComponent(a)) ++counters.trueNonHcfAtoms;
}
