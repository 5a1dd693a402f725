// The candidate cache of a search node: which literals are possibly true, the threshold of
// two-literal occurrences, the lookahead of each candidate and its ordered insertion.
#include "engine/heuristic_pt.h"

#include <algorithm>
#include <memory>

// The generator and the interpretation are kept as plain pointers, so both must outlive this
// object.
MODEL_GENERATOR::HeuristicPT::HeuristicPT(MODEL_GENERATOR& generator_, GINTERPRET& I,
                                          unsigned capacity_)
    : generator(&generator_),
      interpretation(&I),
      capacity(std::max(capacity_, 1u)),
      comparator(generator_.heuristicSequence, generator_.combinationSequence) {
  cache.reserve(capacity + 1);
  spare.reserve(capacity + 1);
}

// The marks and occurrence counts held by the generator stay as they are here; startComputation
// clears them when init runs for the next node.
void MODEL_GENERATOR::HeuristicPT::reset() {
  dropItems(cache.size());
  exhausted = false;
  inserted = 0;
  handledInComputation = false;
  negativesToo = false;
}

// count must not exceed the cache size. Erasing from the front shifts the remaining items forward,
// so they stay in best-first order.
void MODEL_GENERATOR::HeuristicPT::dropItems(std::size_t count) {
  for (std::size_t k = 0; k < count; ++k) spare.push_back(std::move(cache[k]));
  cache.erase(cache.begin(), cache.begin() + static_cast<std::ptrdiff_t>(count));
}

// item must not lie inside the cache: with a spare at hand, the push_back comes before the copy
// and could move the cache's storage. insertIntoCache passes the separate candidate member.
void MODEL_GENERATOR::HeuristicPT::appendCopy(const HeuristicItem& item) {
  if (spare.empty()) {
    cache.push_back(item);
    return;
  }
  cache.push_back(std::move(spare.back()));
  spare.pop_back();
  cache.back() = item;
}

// An atom that already has a value, must-be-true included, is rejected at once. Otherwise some
// rule must still be able to use the literal: a negative literal needs an unsatisfied rule with it
// in the negative body and no open positive body literal.
bool MODEL_GENERATOR::HeuristicPT::possiblyTrue(const GATOM& atom, bool negative) const {
  const MODEL_GENERATOR& g = *generator;
  unsigned i = atom.getIndex();
  if (interpretation->values[i] != UNDEFINED) return false;
  if (negative) {
    if (!OptionUseOldPTs && !negativesToo) return false;
    for (const GRULE* r : g.negBodyRules[i])
      if (r->satisfied == 0 && r->openPosBody == 0) return true;
    return false;
  }
  // In this mode undefined negative body literals do not matter, while the older test at the end
  // also demands that none is left.
  if (!OptionUseOldPTs) {
    for (const GRULE* r : g.headRules[i])
      if (r->satisfied == 0 && r->openPosBody == 0) return true;
    return false;
  }
  // An aggregate atom is judged by the rules that use it in their positive body: one of them must
  // have a head atom in the atom's own component.
  if (g.hasAggregates && g.isAggregateAtom(atom)) {
    for (const GRULE* r : g.posBodyRules[i]) {
      if (!r->hasHead()) continue;
      if (g.graph) {
        if (sameComponentInHead(*g.graph, *r, atom)) return true;
        continue;
      }
      // Without a graph every atom is outside it, so all share one component.
      for (const GATOM& h : *r->getHead())
        if (!(h == atom)) return true;
    }
    return false;
  }
  for (const GRULE* r : g.headRules[i])
    if (r->satisfied == 0 && r->openPosBody == 0 && r->undefinedNegBody == 0) return true;
  return false;
}

unsigned MODEL_GENERATOR::HeuristicPT::lookaheadThreshold(unsigned n, unsigned long long s,
                                                          unsigned level) {
  if (n == 0 || level < 2 || s == 0) return 0;
  // An average below one is rounded up, so that candidates without any occurrence are skipped.
  // With n = 4, s = 3 gives 1 and s = 10 gives 2; a sum of 0 gives 0, which lets every candidate
  // through.
  if (s < n) return 1;
  unsigned long long t = s / n;
  return t > ~0u ? ~0u : static_cast<unsigned>(t);
}

// Counts the unsatisfied rules with exactly two open literals, where deciding one literal can
// leave a single one to be forced.
unsigned MODEL_GENERATOR::HeuristicPT::twoLiteralRules(const GRULEPTRS& rules) const {
  unsigned k = 0;
  for (const GRULE* r : rules) k += r->satisfied == 0 && openCount(*r) == 2;
  return k;
}

unsigned MODEL_GENERATOR::HeuristicPT::twoLiteralConstraints(
    const std::vector<GCONSTRAINT*>& constraints) {
  unsigned k = 0;
  for (const GCONSTRAINT* c : constraints)
    k += c->satisfied == 0 && c->undefinedPos + c->undefinedNeg == 2;
  return k;
}

// A literal is counted where assuming it uses up an open literal: a true atom in positive bodies,
// a false atom in heads and negative bodies. The counts are added to, not replaced, so they grow
// over the passes of one computation until startComputation clears them.
void MODEL_GENERATOR::HeuristicPT::countTwoLiteralOccurrences(unsigned& n,
                                                              unsigned long long& s) {
  MODEL_GENERATOR& g = *generator;
  n = 0;
  s = 0;
  for (unsigned i = 0; i < GATOMSET::SIZE; ++i) {
    GATOM a(i);
    for (bool negative : {false, true}) {
      if (g.isAlreadyConsideredAsPT(a, negative) || !possiblyTrue(a, negative)) continue;
      if (negative)
        g.twoLiteralNegative[i] += twoLiteralRules(g.headRules[i]) +
                                   twoLiteralRules(g.negBodyRules[i]) +
                                   twoLiteralConstraints(g.negConstraints[i]);
      else
        g.twoLiteralPositive[i] +=
            twoLiteralRules(g.posBodyRules[i]) + twoLiteralConstraints(g.posConstraints[i]);
      ++n;
      // Both polarities share the sum of their atom. If the positive literal finds 3 and the
      // negative one then 2, s grows by 3 and then by 5.
      s += static_cast<unsigned long long>(g.twoLiteralPositive[i]) + g.twoLiteralNegative[i];
    }
  }
}

// The marks and counts belong to the generator and are shared by all nodes, so each computation
// has to begin here or it would skip literals considered elsewhere.
void MODEL_GENERATOR::HeuristicPT::startComputation() {
  MODEL_GENERATOR& g = *generator;
  g.consideredPositive.assign(GATOMSET::SIZE, false);
  g.consideredNegative.assign(GATOMSET::SIZE, false);
  g.twoLiteralPositive.assign(GATOMSET::SIZE, 0);
  g.twoLiteralNegative.assign(GATOMSET::SIZE, 0);
  inserted = 0;
  handledInComputation = false;
}

bool MODEL_GENERATOR::HeuristicPT::lookAheadPass(unsigned& consistent, unsigned& failed) {
  MODEL_GENERATOR& g = *generator;
  unsigned n = 0;
  unsigned long long s = 0;
  countTwoLiteralOccurrences(n, s);
  unsigned t = lookaheadThreshold(n, s, g.level);
  for (unsigned i = 0; i < GATOMSET::SIZE; ++i) {
    GATOM a(i);
    for (bool negative : {false, true}) {
      // The test is repeated after the count, because a failed lookahead earlier in this pass may
      // have given this atom a value or satisfied its rules.
      if (g.isAlreadyConsideredAsPT(a, negative) || !possiblyTrue(a, negative)) continue;
      if (static_cast<unsigned long long>(g.twoLiteralPositive[i]) + g.twoLiteralNegative[i] < t)
        continue;
      // A computation counts as one choice point however many literals it looks ahead, and as none
      // when no literal is handled.
      if (!handledInComputation) {
        ++g.choicePoints;
        handledInComputation = true;
      }
      if (!HandlePT(a, negative, consistent, failed)) return false;
    }
  }
  return true;
}

bool MODEL_GENERATOR::HeuristicPT::init() {
  negativesToo = false;
  for (;;) {
    startComputation();
    // Passes until one has a consistent lookahead or none fails.
    for (;;) {
      unsigned consistent = 0, failed = 0;
      if (!lookAheadPass(consistent, failed)) return false;
      // If every lookahead of a pass failed, the asserted complements have changed the
      // interpretation and may have opened new candidates, so another pass follows. The marks keep
      // this finite: a literal is considered at most once per computation.
      if (consistent != 0 || failed == 0) break;
    }
    // A must-be-true atom can need a negative body literal decided first (its support may
    // run through a loop that is not head-cycle-free): offer the negative candidates then.
    if (cache.empty() && !OptionUseOldPTs && !negativesToo &&
        interpretation->mustBeTrueCount > 0) {
      // The flag stays set after init returns, since getFirstRealPT tests the cached negative
      // literals through possiblyTrue and would otherwise drop them. It also limits this restart
      // to one per init.
      negativesToo = true;
      continue;
    }
    if (cache.empty()) {
      exhausted = true;
      return true;
    }
    // Asserted complements may have made cached literals decided.
    dropInvalidFront();
    // If every cached literal has become invalid, a whole new computation starts on the changed
    // interpretation, with cleared marks.
    if (!cache.empty()) return true;
  }
}

// A failure may come from the literal or from its complement; in both cases Lookahead has queued
// the opposite of what failed, and LookaheadPropagate asserts it. Nothing is cached then.
bool MODEL_GENERATOR::HeuristicPT::HandlePT(GATOM atom, bool negative, unsigned& consistent,
                                            unsigned& failed) {
  MODEL_GENERATOR& g = *generator;
  GINTERPRET& I = *interpretation;
  bool withComplement = OptionHeuristicsConsiderComplementaryPT;
  g.setAlreadyConsideredAsPT(atom, negative);
  if (!g.CalculateHeuristicValue(atom, negative, I, &g.lookaheadCounters,
                                 withComplement ? &g.complementLookaheadCounters : nullptr)) {
    ++failed;
    return g.LookaheadPropagate(I);
  }
  ++consistent;
  // The records are copied into the cache before handleOtherHeadAtom runs, which may overwrite
  // lookaheadCounters.
  insertIntoCache(atom, negative, &g.lookaheadCounters,
                  withComplement ? &g.complementLookaheadCounters : nullptr);
  if (!withComplement || negative || g.supportCount(atom) != 1) return true;
  return handleOtherHeadAtom(atom, consistent, failed);
}

// supportedHead is a position counted from one, with 0 for none: 3 means that the rule can support
// just head[2]. With 0, any unsatisfied rule with the atom in its head qualifies.
const GRULE* MODEL_GENERATOR::HeuristicPT::supportingRule(const GATOM& atom) const {
  for (const GRULE* r : generator->headRules[atom.getIndex()])
    if (r->supportedHead != 0 ? (*r->getHead())[r->supportedHead - 1] == atom : r->satisfied == 0)
      return r;
  return nullptr;
}

bool MODEL_GENERATOR::HeuristicPT::handleOtherHeadAtom(GATOM atom, unsigned& consistent,
                                                       unsigned& failed) {
  MODEL_GENERATOR& g = *generator;
  GINTERPRET& I = *interpretation;
  const GRULE* r = supportingRule(atom);
  // The shortcut needs a true body and exactly two open head atoms, so that making one of them
  // false forces the other.
  if (!r || r->satisfied != 0 || r->openHead != 2 || r->openPosBody != 0 ||
      r->undefinedNegBody != 0)
    return true;
  // The other open head atom may be must-be-true rather than undefined: nothing to do then.
  const GATOM* other = nullptr;
  for (const GATOM& h : *r->getHead())
    if (!(h == atom) && I.values[h.getIndex()] == UNDEFINED) {
      other = &h;
      break;
    }
  if (!other) return true;
  GATOM b = *other;
  if (g.isAlreadyConsideredAsPT(b, false)) return true;
  g.setAlreadyConsideredAsPT(b, false);

  // b true is much like atom false, and b false like atom true.
  if (g.supportCount(b) != 1) {
    // If b has further support, atom true does not make b false, so b false needs its own
    // lookahead. The null literal result skips b true, whose record is taken from atom false.
    if (g.CalculateHeuristicValue(b, false, I, nullptr, &g.lookaheadCounters)) {
      ++consistent;
    } else {
      ++failed;
      if (!g.LookaheadPropagate(I)) return false;
    }
  }
  insertIntoCache(b, false, &g.complementLookaheadCounters, &g.lookaheadCounters);
  return true;
}

int MODEL_GENERATOR::HeuristicPT::compare(const HeuristicItem& p, const HeuristicItem& q) const {
  // Items carry complement records exactly when complement lookahead is on.
  if (p.complement && q.complement) return comparator.compare(p, q);
  return comparator.compare(p.counters, q.counters);
}

void MODEL_GENERATOR::HeuristicPT::insertIntoCache(GATOM atom, bool negative,
                                                   const HeuristicCounters* counters,
                                                   const HeuristicCounters* complement) {
  // The first call builds the candidate; later ones assign into it, so an existing complement
  // record is reused instead of allocated again.
  if (!candidate) {
    candidate.emplace(atom, negative, *counters, complement);
  } else {
    candidate->atom = atom;
    candidate->negative = negative;
    candidate->counters = *counters;
    if (!complement)
      candidate->complement.reset();
    else if (candidate->complement)
      *candidate->complement = *complement;
    else
      candidate->complement = std::make_unique<HeuristicCounters>(*complement);
  }
  const HeuristicItem& item = *candidate;

  // An item worse than the last one goes to the end while there is room and is discarded
  // otherwise. Past this point a place is certain to be found, since the item at least equals the
  // last one.
  if (cache.empty() || compare(item, cache.back()) < 0) {
    if (inserted < capacity) {
      appendCopy(item);
      ++inserted;
    }
    return;
  }
  // Among equals the newest comes first: a 7 entering 9, 7, 4 is placed before the old 7.
  auto place = std::find_if(cache.begin(), cache.end(),
                            [&](const HeuristicItem& cached) { return compare(item, cached) >= 0; });
  if (inserted >= capacity) {
    // The full cache drops its last item: that item's storage takes the new one, which
    // then moves to its place.
    cache.back() = item;
    // With capacity 3 and ranks 9, 7, 4, a new 8 overwrites the 4 and the rotation turns 9, 7, 8
    // into 9, 8, 7.
    std::rotate(place, cache.end() - 1, cache.end());
  } else {
    // The place is kept as an index because appending can invalidate iterators.
    const auto at = place - cache.begin();
    appendCopy(item);
    std::rotate(cache.begin() + at, cache.end() - 1, cache.end());
    ++inserted;
  }
}

// Stops at the first valid item, so invalid ones may remain behind it until they reach the front.
// If none is valid, the cache ends up empty.
void MODEL_GENERATOR::HeuristicPT::dropInvalidFront() {
  auto firstValid = std::find_if(cache.begin(), cache.end(), [this](const HeuristicItem& item) {
    return possiblyTrue(item.atom, item.negative);
  });
  dropItems(static_cast<std::size_t>(firstValid - cache.begin()));
}

void MODEL_GENERATOR::HeuristicPT::getFirstRealPT() { dropInvalidFront(); }
