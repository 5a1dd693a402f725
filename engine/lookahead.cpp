// Lookahead: assuming a literal tentatively, propagating into the heuristic counters and
// undoing it all; asserting the complements of failed lookaheads; the considered marks.
#include "engine/generate.h"

// An atom beyond the end of the marks counts as not considered, which covers the time before the
// vectors get their size.
bool MODEL_GENERATOR::isAlreadyConsideredAsPT(const GATOM& a, bool negative) const {
  const std::vector<bool>& marks = negative ? consideredNegative : consideredPositive;
  return a.getIndex() < marks.size() && marks[a.getIndex()];
}

void MODEL_GENERATOR::setAlreadyConsideredAsPT(const GATOM& a, bool negative) {
  std::vector<bool>& marks = negative ? consideredNegative : consideredPositive;
  if (marks.size() < GATOMSET::SIZE) marks.resize(GATOMSET::SIZE, false);
  marks[a.getIndex()] = true;
}

// Returns true when the assumption fails. The effects on the interpretation and trails are undone
// either way; what remains is the counters, and after a failure the opposite literal in
// failedLookaheadQueue, which the caller asserts through LookaheadPropagate.
bool MODEL_GENERATOR::Lookahead(const GATOM& atom, bool negative, bool fromUndefined,
                                GINTERPRET& I) {
  I.pushMarker();
  ++level;
  std::size_t chosen = chosenTrue.size();
  counters.reset();

  if (negative)
    Propagate_Derive_False(atom, I);
  else if (fromUndefined)
    Propagate_Derive_TrueFromUndefined(atom, I);
  else
    Propagate_Derive_MustBeTrue(atom, I);
  bool failed = !Propagate(I);
  // The cost has to be copied before the undo below takes the interpretation back to the marker.
  if (counters.cost) copyCost(*counters.cost, I.cost);

  I.undoToMarker();
  // The level is lowered first, so that the three trails are undone to the caller's level.
  --level;
  counterTrail.undoToLevel(level);
  supportTrail.undoToLevel(level);
  intTrail.undoToLevel(level);
  // Propagation may have chosen must-be-true head atoms true.
  while (chosenTrue.size() > chosen) {
    chosenTrueSet->membership[chosenTrue.back().getIndex()] = 0;
    chosenTrue.pop_back();
  }

  if (failed) failedLookaheadQueue.push(negative ? MUST_BE_TRUE : FALSE, atom);
  return failed;
}

// A null result skips that lookahead. A failed first lookahead ends the call before the complement
// is tried, so at most one failure is queued per call. Each result is copied at once, because the
// next Lookahead resets the shared counters.
bool MODEL_GENERATOR::CalculateHeuristicValue(const GATOM& atom, bool negative, GINTERPRET& I,
                                              HeuristicCounters* literalResult,
                                              HeuristicCounters* complementResult) {
  if (literalResult) {
    ++lookaheads;
    if (Lookahead(atom, negative, !negative, I)) {
      ++inconsistentLookaheads;
      return false;
    }
    *literalResult = counters;
  }
  if (complementResult) {
    ++lookaheads;
    // The complement of a negative literal is assumed as must-be-true, not as true: only a
    // positive literal looked ahead for itself starts from undefined.
    if (Lookahead(atom, !negative, false, I)) {
      ++inconsistentLookaheads;
      return false;
    }
    *complementResult = counters;
  }
  return true;
}

// All queued complements are asserted first and then propagated together. An atom that already has
// a fitting value is passed over; a queued FALSE conflicts with true or must-be-true, a queued
// MUST_BE_TRUE with false.
bool MODEL_GENERATOR::LookaheadPropagate(GINTERPRET& I) {
  while (!failedLookaheadQueue.empty()) {
    // The entry is copied because pop removes the original, while a still refers to it.
    QUEUE::EVENT entry = failedLookaheadQueue.front();
    failedLookaheadQueue.pop();
    const GATOM& a = entry.second;
    TruthValue v = I.values[a.getIndex()];
    bool conflict = false;
    if (entry.first == FALSE) {
      if (v == UNDEFINED)
        Propagate_Derive_False(a, I);
      else
        conflict = v != FALSE;
    } else if (v == UNDEFINED) {
      Propagate_Derive_MustBeTrue(a, I);
    } else {
      conflict = v == FALSE;
    }
    if (conflict) {
      // The remaining entries belong to the state that has just failed and must not be asserted in
      // a later one.
      failedLookaheadQueue.clear();
      // Events of the complements asserted so far must not reach a later propagation.
      clearQueuesAfterConflict();
      return false;
    }
  }
  return Propagate(I);
}

namespace {
// The index of the first undefined atom among the atoms of positions [from, to), or to.
template <class AtomAt>
std::size_t firstUndefinedFrom(std::size_t from, std::size_t to, const GINTERPRET& I,
                               AtomAt atomAt) {
  for (std::size_t i = from; i < to; ++i)
    if (I.values[atomAt(i).getIndex()] == UNDEFINED) return i;
  return to;
}
}  // namespace

// Finds where to start in a rule. inHead and position are written only on success, and
// nextPTLiteralOfRule continues from them.
bool MODEL_GENERATOR::firstPTLiteralOfRule(const GRULE& r, const GINTERPRET& I,
                                           bool negativeFirst, bool& inHead,
                                           std::size_t& position) const {
  if (r.satisfied != 0 || r.openPosBody != 0) return false;
  if (negativeFirst && r.undefinedNegBody > 0 && r.hasBody()) {
    const TCONJUNCTION<GLITERAL>& body = *r.getBody();
    // Negative literals follow the positive ones in a body, so the search starts at positiveCount.
    // The position found counts from the start of the whole body.
    std::size_t i = firstUndefinedFrom(body.positiveCount(), body.size(), I,
                                       [&body](std::size_t k) { return body[k].getAtom(); });
    if (i < body.size()) {
      inHead = false;
      position = i;
      return true;
    }
  }
  if (!r.hasHead()) return false;
  // Open head atoms may all be must-be-true: then the rule offers nothing.
  const TDISJUNCTION<GATOM>& head = *r.getHead();
  std::size_t i = firstUndefinedFrom(0, head.size(), I, [&head](std::size_t k) { return head[k]; });
  if (i == head.size()) return false;
  inHead = true;
  position = i;
  return true;
}

// Stays in the part of the rule where the last literal was found, so the head is not tried after
// the negative body. On false, position is unchanged.
bool MODEL_GENERATOR::nextPTLiteralOfRule(const GRULE& r, const GINTERPRET& I, bool inHead,
                                          std::size_t& position) const {
  std::size_t i = 0, end = 0;
  if (inHead && r.hasHead()) {
    const TDISJUNCTION<GATOM>& head = *r.getHead();
    end = head.size();
    i = firstUndefinedFrom(position + 1, end, I, [&head](std::size_t k) { return head[k]; });
  } else if (!inHead && r.hasBody()) {
    const TCONJUNCTION<GLITERAL>& body = *r.getBody();
    end = body.size();
    i = firstUndefinedFrom(position + 1, end, I,
                           [&body](std::size_t k) { return body[k].getAtom(); });
  }
  // Without the requested part both values are still 0, so this also returns false. In a head of 3
  // atoms, position 2 searches from 3 and ends here too.
  if (i >= end) return false;
  position = i;
  return true;
}
