// The model generator's search: depth first over branching literals on an explicit stack of
// nodes, model candidates, stability checks with back-jumping, and cost bounds.
#include <cstring>

#include "driver/options.h"
#include "engine/check.h"
#include "engine/generate.h"
#include "engine/heuristic_pt.h"

// One search node: its choice of branching literals, the literal being branched on and what
// the node keeps across the search below it.
struct MODEL_GENERATOR::SearchNode {
  SearchNode(MODEL_GENERATOR* generator, GINTERPRET* I) : scan(generator, I) {}
  // The node as made anew, for another place in the search; the candidate cache and the
  // remembered cost keep their storage (the cost is only read once remembered again).
  void reset(MODEL_GENERATOR* generator, GINTERPRET* I) {
    scan = PT(generator, I);
    literal = GLITERAL{GATOM(), false};
    first = true;
    counted = false;
    entered = false;
    mark = AssumptionMark();
    costRemembered = false;
  }

  std::unique_ptr<HeuristicPT> heuristic;
  PT scan;
  GLITERAL literal{GATOM(), false};
  bool first = true;
  bool counted = false;
  bool entered = false;
  AssumptionMark mark;
  // The cost before the choice of the literal being branched on, while the bound tightens.
  COST costBeforeChoice{0, 0};
  bool costRemembered = false;
};

namespace {

bool sameSums(const COST& a, const COST& b) {
  for (unsigned l = 0; l < a.levelCount; ++l)
    if (a.sums[l] != (l < b.levelCount ? b.sums[l] : 0)) return false;
  return true;
}

}  // namespace

void MODEL_GENERATOR::run() {
  candidateLevel = lastCheckLevel = 0;
  generatorTimer.start();
  firstAnswerSetTimer.start();
  mode = MODE_CONTINUE;

  GINTERPRET I(weakLevels, UNDEFINED);
  I.recording = false;
  I.cost = *initialCost;
  level = 0;
  ptScanClean = 0;
  chosenTrueSet = std::make_unique<GATOMSET>();
  initialiseLinearDataStructures(I);

  for (unsigned c = 0; c < graph->getComponentCount(); ++c) {
    if (!graph->isCyclic(c) || graph->isHCF(c)) continue;
    for (unsigned node : graph->getComponentMembers(c))
      for (GRULE* r : headRules[node].rules) r->headCycleFree = false;
  }

  wfInconsistent = !ComputeWellFounded(I);
  *initialCost = I.cost;
  if (!wfInconsistent) {
    level = 1;
    I.recording = true;
    findModelsContaining(I);
    I.recording = false;
  }
  if (printed == 0) firstAnswerSetTimer.stop();
  generatorTimer.stop();

  counterTrail.unwind();
  supportTrail.unwind();
  intTrail.unwind();
  done();
}

void MODEL_GENERATOR::findModelsContaining(GINTERPRET& I) {
  // The nodes of the current path are nodes[0, depth); those beyond are kept from deeper
  // paths and reused, so that a search node allocates nothing once the search has been
  // that deep.
  std::vector<std::unique_ptr<SearchNode> > nodes;
  std::size_t depth = 0;
  auto open = [&] {
    if (depth == nodes.size())
      nodes.push_back(std::make_unique<SearchNode>(this, &I));
    else
      nodes[depth]->reset(this, &I);
    ++depth;
  };
  open();
  bool childReturned = false;
  while (depth > 0) {
    SearchNode& node = *nodes[depth - 1];
    NodeStep step;
    if (!node.entered) {
      node.entered = true;
      step = enterNode(node, I) ? continueNode(node, I, false) : NodeStep::Return;
    } else {
      step = continueNode(node, I, childReturned);
    }
    if (step == NodeStep::Stop) return;
    if (step == NodeStep::Descend) {
      open();
      childReturned = false;
    } else {
      --depth;
      childReturned = true;
    }
  }
}

// Level statistics, the forward check and the first branching literal; false when the node
// is done (the check failed, the lookahead pruned it, or it was a model candidate).
bool MODEL_GENERATOR::enterNode(SearchNode& node, GINTERPRET& I) {
  if (level > maxLevel) {
    maxLevel = level;
    if (OptionStatsLevel == 2) levelReached.push_back(1);
  } else if (OptionStatsLevel == 2 && level >= 1 && level - 1 < levelReached.size()) {
    ++levelReached[level - 1];
  }
  if (forwardCheckFailed(I)) return false;

  ptTimer.start();
  bool exhausted;
  if (OptionUseHeuristics) {
    if (node.heuristic)
      node.heuristic->reset();
    else
      node.heuristic = std::make_unique<HeuristicPT>(*this, I, OptionPTCacheSize);
    if (!node.heuristic->init()) {
      ++pruningLookaheads;
      ptTimer.stop();
      return false;
    }
    exhausted = node.heuristic->exhausted || node.heuristic->cache.empty();
  } else {
    node.scan.findNextPTRule(false);
    exhausted = node.scan.exhausted;
    if (!exhausted) ++choicePoints;
  }
  ptTimer.stop();
  if (exhausted) {
    foundModelCandidate(I);
    return false;
  }
  return true;
}

// The forward partial check, a third of the way from the last passing re-check towards the
// last candidate's level.
bool MODEL_GENERATOR::forwardCheckFailed(GINTERPRET& I) {
  if (!(flags & FLAG_MODEL_CHECKS) || !OptionPartialChecksForwards || chosenTrue.empty() ||
      graph->isHCF() || lastCheckLevel == 0)
    return false;
  std::uint32_t target = lastCheckLevel + (candidateLevel - lastCheckLevel) / 3;
  if (target <= lastCheckLevel || level != target) return false;
  ++forwardChecks;
  partialCheckTimer.start();
  bool stable = checkModel(I, &unfoundedSet, &unfoundedSetValid);
  partialCheckTimer.stop();
  if (stable) return false;
  ++forwardChecksFailed;
  mode = MODE_BACKJUMP;
  unfoundedSetRules.clear();
  setWatchedUfAtom(0, I);
  return true;
}

MODEL_GENERATOR::NodeStep MODEL_GENERATOR::continueNode(SearchNode& node, GINTERPRET& I,
                                                        bool childReturned) {
  for (;;) {
    if (!childReturned) {
      takeBranchingLiteral(node);
      if (!boundFinal) {
        copyCost(node.costBeforeChoice, I.cost);
        node.costRemembered = true;
      }
      if (beginAssumption(node.counted, node.first, node.literal, I, node.mark))
        return NodeStep::Descend;
    } else if (mode == MODE_STOP) {
      return NodeStep::Stop;
    }
    childReturned = false;
    endAssumption(node.mark, I);

    if (mode == MODE_BACKJUMP) {
      if (!backjumpRecheck(I)) return NodeStep::Return;
      mode = MODE_CONTINUE;
      lastCheckLevel = level;
    }
    if (!boundFinal && !pruneByCost(node, I)) return NodeStep::Return;
    if (!assumeComplementaryPTLiteral(node.first, node.literal, I)) return NodeStep::Return;

    ptTimer.start();
    bool alive = nextBranchingLiteral(node, I);
    ptTimer.stop();
    if (!alive) return NodeStep::Return;
    bool exhausted = node.heuristic ? node.heuristic->cache.empty() : node.scan.exhausted;
    if (exhausted) {
      foundModelCandidate(I);
      return NodeStep::Return;
    }
  }
}

void MODEL_GENERATOR::takeBranchingLiteral(SearchNode& node) {
  node.first = true;
  if (!node.heuristic) {
    node.literal = node.scan.literal();
    return;
  }
  const HeuristicItem& item = node.heuristic->cache.front();
  node.literal = GLITERAL(item.atom, item.negative);
  if (!OptionHeuristicsCanChooseComplementaryPT || !item.complement) return;
  GreaterEqualHeuristic compare(heuristicSequence, combinationSequence);
  for (unsigned index : heuristicSequence) {
    int c = compare.compareByIndex(index, item.counters, *item.complement);
    if (c != 0) {
      node.first = c > 0;
      return;
    }
  }
}

bool MODEL_GENERATOR::nextBranchingLiteral(SearchNode& node, GINTERPRET&) {
  if (!node.heuristic) {
    node.scan.next();
    return true;
  }
  HeuristicPT& h = *node.heuristic;
  if (!h.cache.empty()) h.dropFront();
  h.getFirstRealPT();
  if (h.cache.empty() && !h.init()) {
    ++pruningLookaheads;
    return false;
  }
  return true;
}

// False when nothing below the node can beat the bound. When the cost before the choice
// already exceeds the bound, weak constraints with one open literal force its complement.
bool MODEL_GENERATOR::pruneByCost(const SearchNode& node, GINTERPRET& I) {
  if (!currentBound) return true;
  if (sameSums(I.cost, *currentBound)) return false;
  if (!node.costRemembered || !(node.costBeforeChoice > *currentBound)) return true;
  // Each derivation forces the single open literal of its weak constraint: none conflicts.
  inferenceFromWeakConstraints(I);
  return true;
}

bool MODEL_GENERATOR::backjumpRecheck(GINTERPRET& I) {
  if (!(flags & FLAG_MODEL_CHECKS) || chosenTrue.empty()) return true;
  ++backtrackingChecks;
  partialCheckTimer.start();
  bool watched = watchedUfAtom < GINTERPRET::SIZE &&
                 isTrueOrMustBeTrue(I.values[watchedUfAtom]);
  if (unfoundedSetValid && (watched || setWatchedUfAtom(watchedUfAtom + 1, I))) {
    quickCheckTimer.start();
    bool still = unfoundedSetRules.empty()
                     ? IsUnfoundedSet(unfoundedSet, I, rules, &unfoundedSetRules)
                     : IsUnfoundedSet(unfoundedSet, I, unfoundedSetRules);
    quickCheckTimer.stop();
    if (still) {
      ++quickBacktrackingChecks;
      partialCheckTimer.stop();
      return false;
    }
  }
  bool stable = checkModel(I, &unfoundedSet, &unfoundedSetValid);
  unfoundedSetRules.clear();
  partialCheckTimer.stop();
  return stable;
}

void MODEL_GENERATOR::assumePTLiteral(bool& counted, bool first, const GLITERAL& literal,
                                      GINTERPRET& I) {
  AssumptionMark mark;
  if (beginAssumption(counted, first, literal, I, mark)) {
    findModelsContaining(I);
    if (mode == MODE_STOP) return;
  }
  endAssumption(mark, I);
}

bool MODEL_GENERATOR::beginAssumption(bool& counted, bool first, const GLITERAL& literal,
                                      GINTERPRET& I, AssumptionMark& mark) {
  I.pushMarker();
  mark.chosen = chosenTrue.size();
  mark.scanClean = ptScanClean;
  ++level;
  const GATOM& a = literal.getAtom();
  if (literal.isNegative() == first) {
    // "not a" first, or "a" with its complement first: a is false.
    Propagate_Derive_False(a, I);
  } else if (!literal.isNegative()) {
    Propagate_Derive_TrueFromUndefined(a, I);
    if (!chosenTrueSet->membership[a.getIndex()]) {
      chosenTrueSet->membership[a.getIndex()] = 1;
      chosenTrue.push_back(a);
    }
  } else {
    Propagate_Derive_MustBeTrue(a, I);
  }
  if (Propagate(I)) {
    if (!counted) {
      ++internalChoicePoints;
      counted = true;
    }
    return true;
  }
  ++inconsistentChoices;
  return false;
}

void MODEL_GENERATOR::endAssumption(const AssumptionMark& mark, GINTERPRET& I) {
  --level;
  I.undoToMarker();
  counterTrail.undoToLevel(level);
  supportTrail.undoToLevel(level);
  intTrail.undoToLevel(level);
  ptScanClean = mark.scanClean;
  while (chosenTrue.size() > mark.chosen) {
    chosenTrueSet->membership[chosenTrue.back().getIndex()] = 0;
    chosenTrue.pop_back();
  }
}

bool MODEL_GENERATOR::assumeComplementaryPTLiteral(bool first, const GLITERAL& literal,
                                                   GINTERPRET& I) {
  const GATOM& a = literal.getAtom();
  if (literal.isNegative() == first) {
    Propagate_Derive_MustBeTrue(a, I);
  } else {
    if (I.values[a.getIndex()] == MUST_BE_TRUE) return false;
    Propagate_Derive_False(a, I);
  }
  return Propagate(I);
}

bool MODEL_GENERATOR::Totalise(GINTERPRET& I) {
  // Ordinary atoms first: making them false can make a must-be-true aggregate atom true
  // (a #count{...} <= U once its elements are false), so must-be-true atoms are judged at
  // the end, and aggregate atoms still undefined then follow their decided elements.
  for (bool aggregates : {false, true})
    for (unsigned i = 0; i < GATOMSET::SIZE; ++i) {
      if (I.values[i] != UNDEFINED || isAggregateAtom(GATOM(i)) != aggregates) continue;
      Propagate_Derive_False(GATOM(i), I);
      if (!Propagate(I)) return false;
    }
  return I.mustBeTrueCount == 0;
}

void MODEL_GENERATOR::foundModelCandidate(GINTERPRET& I) {
  ++candidates;
  candidateLevel = level;
  if (!Totalise(I)) {
    unfoundedSetValid = false;
    return;
  }
  modelCheckTimer.start();
  if ((flags & FLAG_MODEL_CHECKS) && !chosenTrue.empty() &&
      !((flags & FLAG_GUS) && (flags & FLAG_HCF))) {
    ++modelChecks;
    if (!checkModel(I, &unfoundedSet, &unfoundedSetValid)) {
      if (unfoundedSetValid) setWatchedUfAtom(0, I);
      mode = MODE_BACKJUMP;
      unfoundedSetRules.clear();
    }
  }
  modelCheckTimer.stop();
  if (checkCallback) {
    if (mode == MODE_BACKJUMP) return;
    callbackTimer.start();
    bool accepted = checkCallback(this, interpretation, &I);
    callbackTimer.stop();
    if (!accepted) {
      mode = MODE_BACKJUMP;
      unfoundedSetValid = false;
    }
  }
  if (mode == MODE_BACKJUMP) return;
  foundStableModel(I);
  unfoundedSetValid = false;
}

bool MODEL_GENERATOR::checkModel(GINTERPRET& I, GATOMSET* unfounded, bool* unfoundedValid) {
  if (!graph && !(flags & FLAG_HCF)) {
    static const GCONSTRAINTS none;
    depgraphTimer.start();
    graph = std::make_unique<DEPGRAPH<GATOM> >(rules, none, 0);
    depgraphTimer.stop();
  }
  I.recording = false;
  bool stable = IsStable(I, rules, (flags & FLAG_HCF) != 0, graph.get(), *chosenTrueSet,
                         unfounded, unfoundedValid);
  I.recording = true;
  return stable;
}

// bestModel keeps what an answer set's report reads: the values, the must-be-true count
// and the cost. Copying the trails too would cost a pass over every assignment made so far.
void MODEL_GENERATOR::recordBestModel(const GINTERPRET& I) {
  if (!bestModel) {
    bestModel = std::make_unique<GINTERPRET>(I);
    return;
  }
  if (GINTERPRET::SIZE != 0)
    std::memcpy(bestModel->values.get(), I.values.get(), GINTERPRET::SIZE);
  bestModel->mustBeTrueCount = I.mustBeTrueCount;
  copyCost(bestModel->cost, I.cost);
}

void MODEL_GENERATOR::foundStableModel(const GINTERPRET& I) {
  if (!boundFinal) currentBound = std::make_unique<COST>(I.cost);
  recordBestModel(I);
  if (!boundFinal) {
    if (I.cost.levelCount == 0) {
      boundFinal = true;
    } else {
      bool forced = true;
      for (unsigned l = 0; l < I.cost.levelCount; ++l) {
        COST::Sum initial = l < initialCost->levelCount ? initialCost->sums[l] : 0;
        if (I.cost.sums[l] - initial != 0) forced = false;
      }
      if (forced) boundFinal = true;
    }
  }
  if (boundFinal) ++computed;
  if (!modelCallback) return;
  callbackTimer.start();
  bool go_on = true;
  if (groundWeakConstraintsPresent) {
    if (boundFinal || traceWeakConstraints || costBoundGiven)
      go_on = modelCallback(this, interpretation, bestModel.get());
  } else {
    go_on = modelCallback(this, interpretation, &I);
  }
  callbackTimer.stop();
  if (!go_on) mode = MODE_STOP;
}

bool MODEL_GENERATOR::setWatchedUfAtom(unsigned start, const GINTERPRET& I) {
  for (unsigned i = start; i < GATOMSET::SIZE; ++i) {
    if (unfoundedSet.membership[i] && isTrueOrMustBeTrue(I.values[i])) {
      watchedUfAtom = i;
      return true;
    }
  }
  return false;
}
