// MODEL_GENERATOR: one search for the answer sets of a ground program, with its counters,
// per-atom occurrence lists, propagation queues, undo trails, costs, statistics and timers.
#pragma once

#include <cstdint>
#include <list>
#include <memory>
#include <unordered_map>
#include <vector>

#include "engine/component_queue.h"
#include "engine/heuristic_counters.h"
#include "engine/ordered_index_set.h"
#include "engine/queue.h"
#include "engine/stack.h"
#include "model/aggregate.h"
#include "model/atomset.h"
#include "model/conjunction.h"
#include "model/constraint.h"
#include "model/cost.h"
#include "model/depgraph.h"
#include "model/gatom.h"
#include "model/gatomset.h"
#include "model/ginterpret.h"
#include "model/interpret.h"
#include "model/literal.h"
#include "model/rule.h"
#include "model/timer.h"

class MODEL_GENERATOR;

using GLITERAL = TLITERAL<GATOM>;
using GRULE = TRULE<GATOM, GLITERAL>;
using GRULES = std::vector<GRULE>;
using GCONSTRAINT = TCONSTRAINT<GLITERAL>;
using GCONSTRAINTS = std::vector<GCONSTRAINT>;
using GWEAKCONSTRAINT = TWEAKCONSTRAINT<GLITERAL>;
using GWEAKCONSTRAINTS = std::vector<GWEAKCONSTRAINT>;

// The rules of one atom in one role; those before split share a component with the atom
// (filled only while the component queue is in use), the others follow in program order.
class GRULEPTRS {
 public:
  GRULEPTRS() = default;
  GRULEPTRS(const GRULEPTRS&) = default;
  GRULEPTRS& operator=(const GRULEPTRS&) = default;

  std::vector<GRULE*>::const_iterator begin() const { return rules.begin(); }
  std::vector<GRULE*>::const_iterator end() const { return rules.end(); }
  std::size_t size() const { return rules.size(); }
  bool empty() const { return rules.empty(); }
  GRULE& operator[](std::size_t i) const { return *rules[i]; }

  std::vector<GRULE*> rules;
  std::size_t split = 0;
};

// Some head atom of the rule other than a lies in a's component of the ground graph.
bool sameComponentInHead(const DEPGRAPH<GATOM>& graph, const GRULE& rule, const GATOM& a);

class MODEL_GENERATOR {
 public:
  // Mode bits.
  using FLAGS = unsigned;
  static constexpr FLAGS FLAG_HCF = 1;
  static constexpr FLAGS FLAG_MODEL_CHECKS = 2;
  static constexpr FLAGS FLAG_GUS = 4;

  // Search modes.
  static constexpr int MODE_CONTINUE = 0;
  static constexpr int MODE_STOP = 1;
  static constexpr int MODE_BACKJUMP = 2;

  // A callback gets the generator (null outside a search), the grounder's interpretation
  // and the ground model. False from a model callback stops the search; from a check
  // callback it rejects the candidate.
  using ModelCallback = bool (*)(MODEL_GENERATOR*, const INTERPRET*, const GINTERPRET*);
  using CheckCallback = bool (*)(MODEL_GENERATOR*, const INTERPRET*, const GINTERPRET*);

  MODEL_GENERATOR(GRULES& rules, GCONSTRAINTS& constraints, GWEAKCONSTRAINTS& weakConstraints,
                  const TCONJUNCTION<TLITERAL<ATOM> >* queryConjunction, const VATOMSET* edb,
                  const INTERPRET* interpretation, const unsigned& modelsWanted,
                  const COST* costBound, FLAGS flags, ModelCallback modelCallback,
                  CheckCallback checkCallback, bool hasAggregates, const COST* initialCost,
                  bool groundWeakConstraintsPresent, bool weakConstraintsPresent,
                  bool traceWeakConstraints, bool costBoundGiven, unsigned weakLevels,
                  unsigned aggregateFunctionCount, std::vector<unsigned> heuristicSequence,
                  std::vector<unsigned> combinationSequence);
  MODEL_GENERATOR(const MODEL_GENERATOR&) = delete;
  MODEL_GENERATOR& operator=(const MODEL_GENERATOR&) = delete;
  ~MODEL_GENERATOR();

  // Per-run set-up: level 0, a fresh chosen-true set, the linear data structures built
  // from I. False when I already violates a rule or constraint.
  bool init(GINTERPRET& I);
  // Per-run clean-up: lists, chosen-true atoms, bit vectors, trails and queues emptied; a
  // final bound released.
  void done();
  // Empties the occurrence lists and support counters, keeping the outer capacities.
  void freeLinearDataStructures();

  // To be called by a model callback that has printed an answer set: counts it, stops the
  // first-answer-set timer at the first, and stops the search once modelsWanted (non-zero)
  // answer sets are printed.
  void reportedAnswerSet();

  // The search statistics and the time split of "-stats"/"-stats++" (more lines at level
  // 2); both write to out and return it.
  std::ostream& printStatistics(std::ostream& out) const;
  std::ostream& printTimers(std::ostream& out) const;
  // Debugging listings: the counters of every ground constraint and rule, and where each
  // ground atom occurs.
  void PrintGconstraintCounters(std::ostream& out) const;
  void PrintGruleCounters(std::ostream& out) const;
  void PrintGatomRulesConstraints(std::ostream& out) const;

  // Counters and occurrence lists.
  bool initialiseLinearDataStructures(GINTERPRET& I);
  bool initialiseRules(const GINTERPRET& I);
  bool initialiseConstraints(const GINTERPRET& I);
  void initialiseWeakConstraints(GINTERPRET& I);

  // Aids that neither propagation nor the search calls.
  std::vector<unsigned>* createPotentiallySupportingRulesCounters() const;
  // True when some atom's counter differs from the saved copy.
  bool checkPotentiallySupportingRulesCounters(const std::vector<unsigned>& saved) const;
  // Recounts one rule from I; check: whether the stored counters differ (only those the
  // rule's state keeps exact are compared); otherwise stores them, moves the support
  // counters of its head atoms along, and returns true.
  bool RecomputeCounters(GRULE& rule, const GINTERPRET& I, bool check);
  // Every rule; check: also the support counters recounted from the rules.
  bool RecomputeRuleCounters(const GINTERPRET& I, bool check);
  // Every rule, then every constraint.
  bool RecomputeCounters(const GINTERPRET& I, bool check);
  bool simplifyProgram(const GINTERPRET& I, bool& changed);
  bool simplifyConjunction(const GINTERPRET& I, TCONJUNCTION<GLITERAL>& body, const GRULE* rule);
  static void unordered_erase(GRULES& rules, std::size_t position);
  unsigned initNonHCFRules();
  static TDISJUNCTION<GATOM>::const_iterator findFirstTrue(const TDISJUNCTION<GATOM>& head,
                                                          const GINTERPRET& I);
  bool belongToComponent(unsigned c, const GATOM& a) const { return componentOf(a) == c; }
  bool sameComponent(const GATOM& a, const GATOM& b) const {
    return componentOf(a) == componentOf(b);
  }

  // Derivations: set a value, count it, record it, queue its event.
  void Propagate_Derive_False(const GATOM& a, GINTERPRET& I);
  void Propagate_Derive_MustBeTrue(const GATOM& a, GINTERPRET& I);
  void Propagate_Derive_TrueFromUndefined(const GATOM& a, GINTERPRET& I);
  void Propagate_Derive_TrueFromMustBeTrue(const GATOM& a, GINTERPRET& I);
  void Propagate_Derive_True(const GATOM& a, GINTERPRET& I);
  bool Propagate_DeriveFromRule(GRULE& r, GINTERPRET& I);
  bool Propagate_DeriveFromConstraint(const GCONSTRAINT& c, GINTERPRET& I);
  bool Propagate_DeriveMBTFromHead(GRULE& r, GINTERPRET& I);
  bool Propagate_OnePotentiallySupportingRule(const GATOM& a, GINTERPRET& I);
  // a null: the body became false; otherwise the head atom a became true.
  bool Propagate_RuleSatisfaction_AdjustPotentialSupport(GRULE& r, const GATOM* a,
                                                         GINTERPRET& I);

  // Propagation: drains propagationQueue; false on a conflict (the queues are empty then).
  bool Propagate(GINTERPRET& I);
  bool PropagateNegative(const GLITERAL& literal, GINTERPRET& I);
  bool PropagateMustBeTrue(const GATOM& a, GINTERPRET& I);
  bool PropagatePositiveFromMustBeTrue(const GATOM& a, GINTERPRET& I);
  bool PropagatePositiveFromUndefined(const GATOM& a, GINTERPRET& I);

  // Queues component c for the unfounded-set computation when it is cyclic and
  // head-cycle-free.
  void pushComponent(unsigned c);

  // The first propagation over a freshly initialised program: atoms without rules false,
  // unit rules, constraints and weak constraints fired, then Propagate. False: no answer set.
  bool ComputeWellFounded(GINTERPRET& I);

  // Aggregates: bounds kept up to date as element atoms change, aggregate atoms decided by
  // them, element atoms derived from must-be-true or false aggregate atoms.
  // An element atom became must-be-true or true (becameTrue) or false; false on a conflict.
  bool PropagateInAggregate(const GATOM& a, GINTERPRET& I, bool becameTrue);
  void PropagateFalseAggregate(const GATOM& a, GINTERPRET& I);
  void PropagateMustBeTrueAggregate(const GATOM& a, GINTERPRET& I);
  // Registers an aggregate atom, its function and the function's elements sorted by value.
  void updateAggregatesLinearStructures(const GATOM& a, const GINTERPRET& I);
  // updateAggregatesLinearStructures for every aggregate atom of a conjunction.
  void registerAggregates(const TCONJUNCTION<GLITERAL>& body, const GINTERPRET& I);
  // The undefined extreme of a #max or #min function after an element with this value
  // changed.
  void updateAggregate(const std::pair<unsigned, int>& occurrence, const GINTERPRET& I);
  void findMaxUndefTrueInAggregateSet(unsigned f, const GINTERPRET& I);
  void findMinUndefTrueInAggregateSet(unsigned f, const GINTERPRET& I);
  // The bounds of a #times function from its elements' values: the grounder's product of
  // the true ones times the true and must-be-true elements, widened by the undefined ones.
  void findTimesBounds(unsigned f, const GINTERPRET& I);
  void Propagate_DeriveMustBeTrueFromAggregate(const GATOM& a, GINTERPRET& I);
  void Propagate_DeriveFalseFromAggregate(const GATOM& a, GINTERPRET& I);
  // No true or must-be-true element lies below the lower guard and exactly one undefined
  // element does.
  bool onlyOneUndefAndNoTrueAtomsLessThanLowerGuard(const GATOM& a, const GINTERPRET& I) const;
  // The number of a registered aggregate atom's function, NO_FUNCTION for any other atom.
  unsigned functionOf(const GATOM& a) const {
    return a.getIndex() < aggregateFunctionOf.size() ? aggregateFunctionOf[a.getIndex()]
                                                     : NO_FUNCTION;
  }

  // Weak constraints: the step after a literal of w became true (an inference or the cost
  // of a violation; false when the cost breaks the bound), the inference test against a
  // cost, and the inference over all weak constraints (always true).
  bool PropagateWeakConstraintTrueLiteral(GWEAKCONSTRAINT& w, GINTERPRET& I);
  bool possibleInferenceFromWeakConstraint(const GWEAKCONSTRAINT& w, const COST& cost) const;
  bool inferenceFromWeakConstraints(GINTERPRET& I);
  // The cost breaks the working bound: above it, or equal while the bound is not final.
  bool breaksBound(const COST& cost) const;
  // The weak constraints an inference can come from: not satisfied, with exactly one
  // undefined literal; by index in weakConstraints, kept in step with their counters and
  // undone with them through counterTrail.
  OrderedIndexSet weakCandidates;
  // Fills weakCandidates from the counters as initialised, without trailing.
  void buildWeakCandidates();
  // Puts w in or out of weakCandidates after a change of its counters; only a weak
  // constraint left with one open literal or none can have entered or left.
  void updateWeakCandidate(const GWEAKCONSTRAINT& w) {
    if (w.undefinedPos + w.undefinedNeg <= 1) moveWeakCandidate(w);
  }
  void moveWeakCandidate(const GWEAKCONSTRAINT& w);
  // Per weak constraint its weight and level, read from its terms once.
  struct WeakCost {
    COST::Sum weight;
    int level;
  };
  std::vector<WeakCost> weakCosts;
  // Per cost level (from 1; 0 for a level the costs lack) the least weight of a candidate
  // that possibleInferenceFromWeakConstraint accepts against a cost, unless none is.
  struct InferenceThreshold {
    COST::Sum weight;
    bool never;
  };
  std::vector<InferenceThreshold> inferenceThresholds;
  // Per cost level as above the largest weight of a weak constraint there.
  std::vector<COST::Sum> weakMaxWeights;
  // Fills inferenceThresholds; false when no weak constraint is heavy enough for them.
  bool computeInferenceThresholds(const COST& cost);

  // Greatest unfounded sets of cyclic head-cycle-free component c; false on a conflict.
  bool computeGUS(unsigned c, GINTERPRET& I);
  bool propagateGUS(unsigned c, GINTERPRET& I);
  // The tests of the founding pass: r is neither satisfied by a false body nor by a true or
  // must-be-true head atom outside c.
  bool usefulRule(unsigned c, const GINTERPRET& I, const GRULE& r) const;
  bool trueByExternal(const GRULE& r, unsigned c, const GINTERPRET& I) const;
  // Positive body atoms of r in c, aggregate atoms not counted.
  std::uint32_t countPosBodyOccInC(unsigned c, const GRULE& r) const;
  // The first head atom in c, or the end.
  TDISJUNCTION<GATOM>::const_iterator findHeadGatomInC(unsigned c,
                                                      const TDISJUNCTION<GATOM>& head) const;
  // Incremental unfounded sets. Every atom of a cyclic head-cycle-free component keeps a
  // source: a rule that founds it (number + 1 in rules, 0 for none); the sources form an
  // acyclic founding of the atoms that have one. A source dropped by propagation puts its
  // atom on the component's pending list; computeGUS re-founds only what it lost. Sources
  // and list bounds change through counterTrail, so leaving a level restores them.
  struct GusComponent {
    std::vector<std::uint32_t> pending;  // atoms; [start, end) still to examine
    std::uint32_t start = 0;
    std::uint32_t end = 0;
  };
  void setUpGus();
  // r stopped founding its head atoms (other than except) in their components.
  void dropSources(const GRULE& r, const GATOM* except) {
    if (gusReady && gusRuleInCycle[static_cast<std::size_t>(&r - rules.data())])
      dropSourcesOf(r, except);
  }
  void dropSourcesOf(const GRULE& r, const GATOM* except);
  void loseSource(unsigned atom, unsigned c);
  bool gusReady = false;
  std::vector<GusComponent> gusComponents;     // by component
  std::vector<std::uint32_t> gusSource;        // by atom
  std::vector<std::uint32_t> gusPosition;      // by atom: its place among its component's members
  std::vector<unsigned char> gusRuleInCycle;   // by rule: a head atom in such a component
  std::vector<unsigned> gusLost;               // scratch of one computation
  std::vector<unsigned> gusUnfounded;

  // The potentially-supporting-rules counter of an atom.
  unsigned supportCount(const GATOM& a) const {
    return potentiallySupportingRulesCounters[a.getIndex()];
  }
  // headRules, posBodyRules, negBodyRules of an atom.
  const GRULEPTRS& getHeadRules(const GATOM& a) const { return headRules[a.getIndex()]; }
  const GRULEPTRS& getPosBodyRules(const GATOM& a) const { return posBodyRules[a.getIndex()]; }
  const GRULEPTRS& getNegBodyRules(const GATOM& a) const { return negBodyRules[a.getIndex()]; }
  const std::vector<GCONSTRAINT*>& getPosConstraints(const GATOM& a) const {
    return posConstraints[a.getIndex()];
  }
  const std::vector<GCONSTRAINT*>& getNegConstraints(const GATOM& a) const {
    return negConstraints[a.getIndex()];
  }

  // Lookahead and the choice of the branching literal (engine/heuristic_pt.h holds the
  // node's candidate cache).
  class HeuristicPT;
  bool isAlreadyConsideredAsPT(const GATOM& a, bool negative) const;
  void setAlreadyConsideredAsPT(const GATOM& a, bool negative);
  // Assumes the literal (a positive one true directly when fromUndefined, else
  // must-be-true) on a level of its own, propagates into counters and undoes it all. True
  // when it failed; the complement is queued on failedLookaheadQueue then. I must record.
  bool Lookahead(const GATOM& atom, bool negative, bool fromUndefined, GINTERPRET& I);
  // Looks ahead the literal into literalResult and its complement into complementResult,
  // each when given; true when every lookahead made was consistent.
  bool CalculateHeuristicValue(const GATOM& atom, bool negative, GINTERPRET& I,
                               HeuristicCounters* literalResult,
                               HeuristicCounters* complementResult);
  // Asserts the queued complements of failed lookaheads and propagates; false on a conflict.
  bool LookaheadPropagate(GINTERPRET& I);
  // The branching literal a rule offers to the rule-order scan: a negative body literal
  // (with negativeFirst, when the rule has an undefined one) or else an undefined head
  // atom; position is its index in the body or the head. False when the rule offers none.
  bool firstPTLiteralOfRule(const GRULE& r, const GINTERPRET& I, bool negativeFirst,
                            bool& inHead, std::size_t& position) const;
  // The next undefined literal of the same part of the rule after position; false at the
  // part's end.
  bool nextPTLiteralOfRule(const GRULE& r, const GINTERPRET& I, bool inHead,
                           std::size_t& position) const;

  // 1. Propagation and undo.
  QUEUE propagationQueue;
  QUEUE failedLookaheadQueue;
  STACK<std::uint32_t> counterTrail;
  STACK<std::uint32_t> supportTrail;
  STACK<int> intTrail;
  QUEUE gusQueue;
  NoDupComponentQueue componentQueue;

  // 2. Linear data structures, indexed by ground atom unless stated.
  std::vector<std::vector<std::pair<unsigned, int> > > aggregateOccurrences;
  std::vector<std::vector<GATOM> > aggregateAtomsOfFunction;  // by aggregate function
  // By aggregate function: the function whose bounds propagation keeps, and its elements
  // (value, atom) in ascending order of value. A function is numbered when first met.
  std::vector<AGGREGATEFUNCTION*> aggregateFunctions;
  std::vector<std::vector<std::pair<int, GATOM> > > aggregateElements;
  // By ground atom: the number of an aggregate atom's function, NO_FUNCTION for others.
  std::vector<unsigned> aggregateFunctionOf;
  static constexpr unsigned NO_FUNCTION = ~0u;
  std::unordered_map<const AGGREGATEFUNCTION*, unsigned> aggregateFunctionNumbers;
  std::vector<GRULEPTRS> headRules;
  std::vector<GRULEPTRS> posBodyRules;
  std::vector<GRULEPTRS> negBodyRules;
  std::vector<std::vector<GCONSTRAINT*> > posConstraints;
  std::vector<std::vector<GCONSTRAINT*> > negConstraints;
  std::vector<std::vector<GWEAKCONSTRAINT*> > posWeakConstraints;
  std::vector<std::vector<GWEAKCONSTRAINT*> > negWeakConstraints;
  std::vector<unsigned> potentiallySupportingRulesCounters;
  std::vector<bool> consideredPositive;
  std::vector<bool> consideredNegative;
  std::vector<unsigned> twoLiteralPositive;
  std::vector<unsigned> twoLiteralNegative;

  // 3. Input, not owned.
  GRULES& rules;
  GCONSTRAINTS& constraints;
  GWEAKCONSTRAINTS& weakConstraints;
  const TCONJUNCTION<TLITERAL<ATOM> >* queryConjunction;
  const VATOMSET* edb;
  const INTERPRET* interpretation;
  unsigned modelsWanted;
  FLAGS flags;
  ModelCallback modelCallback;
  CheckCallback checkCallback;

  // 4. Graph and search state.
  std::unique_ptr<DEPGRAPH<GATOM> > graph;
  bool componentQueueAllocated = false;
  bool hasAggregates;
  int mode = MODE_CONTINUE;
  unsigned level = 0;
  unsigned maxLevel = 0;
  std::vector<unsigned> levelReached;
  unsigned inconsistentChoices = 0;
  unsigned choicePoints = 0;
  unsigned internalChoicePoints = 0;
  unsigned candidates = 0;
  unsigned modelChecks = 0;
  unsigned forwardChecks = 0;
  unsigned forwardChecksFailed = 0;
  unsigned backtrackingChecks = 0;
  unsigned quickBacktrackingChecks = 0;
  unsigned computed = 0;
  unsigned printed = 0;
  unsigned lookaheads = 0;
  unsigned inconsistentLookaheads = 0;
  unsigned pruningLookaheads = 0;
  std::unique_ptr<GATOMSET> chosenTrueSet;
  std::vector<GATOM> chosenTrue;
  GATOMSET unfoundedSet;
  bool unfoundedSetValid = false;
  std::vector<GRULE*> unfoundedSetRules;
  unsigned watchedUfAtom = 0;
  unsigned lastCheckLevel = 0;
  unsigned candidateLevel = 0;
  bool wfInconsistent = false;
  // The rule-order scan's cursor: no rule before it offers a branching literal now. A rule
  // can start offering only when its last open positive body atom becomes true; that lowers
  // the cursor to the rule, and leaving a level restores the cursor of that level.
  std::size_t ptScanClean = 0;

  // 5. Costs, each level a 64-bit sum; COST::NO_BOUND leaves a level unbounded.
  std::unique_ptr<COST> costBound;
  std::unique_ptr<COST> initialCost;
  std::unique_ptr<COST> currentBound;
  std::unique_ptr<GINTERPRET> bestModel;
  bool groundWeakConstraintsPresent;
  bool weakConstraintsPresent;
  bool traceWeakConstraints;
  bool boundFinal;
  bool costBoundGiven;
  bool costChanged = false;
  unsigned weakLevels;
  unsigned aggregateFunctionCount;

  // 6. Heuristics.
  HeuristicCounters counters;
  HeuristicCounters lookaheadCounters;
  HeuristicCounters complementLookaheadCounters;
  std::vector<unsigned> heuristicSequence;
  std::vector<unsigned> combinationSequence;

  // 7. Timers.
  TIMER generatorTimer;
  TIMER firstAnswerSetTimer;
  TIMER initialisationTimer;
  TIMER wellFoundedTimer;
  TIMER depgraphTimer;
  TIMER modelCheckTimer;
  TIMER partialCheckTimer;
  TIMER quickCheckTimer;
  TIMER ptTimer;
  TIMER callbackTimer;

  // 8.
  bool wellFoundedOnly = false;

  // 9.
  GINTERPRET gusInterpretation;

  // The search. run computes the answer sets; detcons prints the deterministic
  // consequences ("-det") or the well-founded model ("-wf") to standard output.
  void run();
  void detcons(bool wellFounded);
  // One search node and everything below it, on an explicit stack of nodes.
  void findModelsContaining(GINTERPRET& I);
  // One branch on a new level; counted: the node's flag for internalChoicePoints.
  void assumePTLiteral(bool& counted, bool first, const GLITERAL& literal, GINTERPRET& I);
  // The complement branch on the current level; false on a conflict.
  bool assumeComplementaryPTLiteral(bool first, const GLITERAL& literal, GINTERPRET& I);
  // Every undefined atom made false, propagating after each; false on a conflict or when
  // an atom is still must-be-true at the end.
  bool Totalise(GINTERPRET& I);
  void foundModelCandidate(GINTERPRET& I);
  bool checkModel(GINTERPRET& I, GATOMSET* unfounded, bool* unfoundedValid);
  void foundStableModel(const GINTERPRET& I);
  bool setWatchedUfAtom(unsigned start, const GINTERPRET& I);

  // The rule-order choice of branching literals used when heuristics are off.
  class PT {
   public:
    PT(MODEL_GENERATOR* generator, GINTERPRET* I);
    // Moves the scan to the next rule that offers a branching literal.
    void findNextPTRule(bool restart);
    // The next literal of the current rule after the scan position, else the next rule.
    void next();
    // The literal at the scan position.
    GLITERAL literal() const;

    MODEL_GENERATOR* generator;
    std::size_t firstRule, currentRule, endRule;
    std::size_t headPosition = 0;
    std::size_t bodyPosition = 0;
    GINTERPRET* interpretation;
    bool inHead = false;
    bool exhausted = false;

   private:
    // Positions the scan on the rule's first literal of the kind asked for; false when it
    // has none.
    bool offers(const GRULE& r, bool negatives);
    bool scan(std::size_t from, bool negatives);
    // Negative candidates are taken as well ("--negpts", or "--pospts" once no positive
    // one is left while must-be-true atoms remain).
    bool negatives = true;
  };

 private:
  // Steps of the search: a node's set-up and its branching loop on the explicit stack.
  struct SearchNode;
  enum class NodeStep { Descend, Return, Stop };
  bool enterNode(SearchNode& node, GINTERPRET& I);
  NodeStep continueNode(SearchNode& node, GINTERPRET& I, bool childReturned);
  void takeBranchingLiteral(SearchNode& node);
  // False when the node is abandoned (the lookahead's complements conflicted).
  bool nextBranchingLiteral(SearchNode& node, GINTERPRET& I);
  bool pruneByCost(const SearchNode& node, GINTERPRET& I);
  // What leaving an assumption's level restores besides the trails.
  struct AssumptionMark {
    std::size_t chosen = 0;
    std::size_t scanClean = 0;
  };
  // The first half of an assumption, up to its propagation (true: search below it), and
  // the undo of the level it opened.
  bool beginAssumption(bool& counted, bool first, const GLITERAL& literal, GINTERPRET& I,
                       AssumptionMark& mark);
  void endAssumption(const AssumptionMark& mark, GINTERPRET& I);
  // r, one of rules, is open and has no open positive body atom left, so it may offer a
  // branching literal: the scan cursor goes back to r when it lies beyond.
  void ruleMayOfferLiteral(const GRULE& r) {
    std::size_t index = static_cast<std::size_t>(&r - rules.data());
    if (index < ptScanClean) ptScanClean = index;
  }
  bool forwardCheckFailed(GINTERPRET& I);
  bool backjumpRecheck(GINTERPRET& I);
  void recordBestModel(const GINTERPRET& I);
  void printConsequences(const GINTERPRET& I, bool undefined, bool& written) const;

  // Trailed changes of a rule or constraint counter and of an atom's support counter.
  void setCounter(std::uint32_t& field, std::uint32_t value) {
    counterTrail.push(level, &field);
    field = value;
  }
  void decreaseSupport(const GATOM& a) {
    std::uint32_t& c = potentiallySupportingRulesCounters[a.getIndex()];
    supportTrail.push(level, &c);
    --c;
  }
  // Sets the value and queues its event.
  void setValue(const GATOM& a, TruthValue v, GINTERPRET& I) {
    I.assign(a.getIndex(), v);
    propagationQueue.push(v, a);
  }
  // The rule's literals still to be decided; a must-be-true positive body atom is decided.
  static long long openCount(const GRULE& r) {
    return static_cast<long long>(r.openHead) + r.openPosBody + r.undefinedNegBody -
           r.mbtPosBody;
  }
  bool isAggregateAtom(const GATOM& a) const {
    unsigned i = a.getIndex();
    return i < aggregateAtom.size() ? aggregateAtom[i] != 0 : aggregatePredicate(a);
  }
  static bool aggregatePredicate(const GATOM& a);
  // The atom's component in graph, NO_COMPONENT for an atom outside it.
  unsigned componentOf(const GATOM& a) const {
    unsigned i = a.getIndex();
    return i < atomComponent.size() ? atomComponent[i] : graph->getAtomComponent(a);
  }
  // Whether component c is cyclic, and whether it is head-cycle-free as well; looked up in
  // graph once per component.
  bool cyclicComponent(unsigned c) const { return componentKind(c) & KIND_CYCLIC; }
  bool cyclicHcfComponent(unsigned c) const {
    return (componentKind(c) & (KIND_CYCLIC | KIND_HCF)) == (KIND_CYCLIC | KIND_HCF);
  }
  // The atom's component is cyclic and not head-cycle-free.
  bool inNonHcfComponent(const GATOM& a) const;
  // Per ground atom its component and whether it is an aggregate atom, and per component
  // its kind once asked for: what propagation asks per event, kept in flat arrays.
  static constexpr unsigned char KIND_KNOWN = 1, KIND_CYCLIC = 2, KIND_HCF = 4;
  std::vector<unsigned> atomComponent;
  std::vector<unsigned char> aggregateAtom;
  mutable std::vector<unsigned char> componentKinds;
  unsigned char componentKind(unsigned c) const;
  void cacheAtomProperties();
  void countTrueNonHcf(const GATOM& a);
  void sizeLinearDataStructures();
  // Adds r to the list; in front of the others when same is set.
  void insertRule(GRULEPTRS& list, GRULE* r, bool same, std::vector<GRULE*>* pending);

  // Blocks of the propagation handlers; false on a conflict.
  bool bodyBecameFalse(GRULE& r, GINTERPRET& I);
  bool withdrawSupport(GRULE& r);
  bool headBecameTrue(GRULE& r, const GATOM& a, GINTERPRET& I);
  bool posBodyBecameTrue(GRULE& r, bool fromMustBeTrue, GINTERPRET& I);
  bool negBodyBecameTrue(GRULE& r, GINTERPRET& I);
  bool headBecameFalse(GRULE& r, GINTERPRET& I);
  bool headBecameMustBeTrue(GRULE& r, GINTERPRET& I);
  bool posBodyBecameMustBeTrue(GRULE& r, GINTERPRET& I);
  void constraintLiteralFalse(GCONSTRAINT& c);
  bool constraintLiteralTrue(GCONSTRAINT& c, bool positive, GINTERPRET& I);
  void weakLiteralFalse(GWEAKCONSTRAINT& w);
  bool weakLiteralTrue(GWEAKCONSTRAINT& w, bool positive, GINTERPRET& I);
  bool singleSupport(const GATOM& a, GINTERPRET& I);
  // The unit-rule or promotion step after a body literal of an open rule became true.
  bool afterBodyLiteralTrue(GRULE& r, GINTERPRET& I);
  void countCompleteBody(const GRULE& r);
  void countSatisfiedRule(const GRULE& r);
  void clearQueuesAfterConflict();

  // Support contributions of a rule as recounted: the head positions it counts for.
  void addSupport(const GRULE& r, std::uint32_t satisfied, std::uint32_t supportedHead,
                  std::vector<unsigned>& counts, int delta) const;
  // The rule's counters as they follow from I.
  struct RULE_COUNTS {
    std::uint32_t satisfied, openHead, openPosBody, undefinedNegBody, supportedHead;
  };
  RULE_COUNTS countRule(const GRULE& r, const GINTERPRET& I) const;
};
