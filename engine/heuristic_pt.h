// MODEL_GENERATOR::HeuristicPT: the possibly-true literals of one search node, looked ahead
// and kept, best first, in a small cache from which the search takes its branching literals.
#pragma once

#include <optional>
#include <vector>

#include "driver/options.h"
#include "engine/generate.h"

class MODEL_GENERATOR::HeuristicPT {
 public:
  // A node's candidates over I, at most capacity per computation; a capacity of 0 would
  // make every node look exhausted and is taken as 1.
  HeuristicPT(MODEL_GENERATOR& generator, GINTERPRET& I, unsigned capacity = OptionPTCacheSize);

  // The state of a new object over the same interpretation, for another search node; the
  // items' storage is kept for reuse.
  void reset();
  // Drops the first cached item (the literal just branched on), keeping its storage.
  void dropFront() { dropItems(1); }
  // One complete computation of candidates. False when asserting the complements of failed
  // lookaheads ends in a conflict; true otherwise, with exhausted set when no possibly-true
  // literal is left.
  bool init();
  // Looks ahead one literal (and its complement when complement lookahead is on), caches it
  // or asserts the complement of a failed lookahead; counts into consistent or failed.
  // False on a conflict while asserting.
  bool HandlePT(GATOM atom, bool negative, unsigned& consistent, unsigned& failed);
  // Inserts a candidate by the generator's comparison sequences; complement null when the
  // complement was not looked ahead.
  void insertIntoCache(GATOM atom, bool negative, const HeuristicCounters* counters,
                       const HeuristicCounters* complement);
  // Drops items from the front whose literal is no longer possibly true.
  void getFirstRealPT();

  // The literal of an undefined atom may become true by a branch: the tests of the
  // candidates, without the already-considered marks.
  bool possiblyTrue(const GATOM& atom, bool negative) const;
  // Below the root only literals with at least this many two-literal occurrences are
  // looked ahead: the average over the n candidates of the sum s.
  static unsigned lookaheadThreshold(unsigned n, unsigned long long s, unsigned level);

  MODEL_GENERATOR* generator;
  GINTERPRET* interpretation;
  bool exhausted = false;
  std::vector<HeuristicItem> cache;  // best first
  unsigned capacity;
  unsigned inserted = 0;  // in the current computation

 private:
  // Begins a computation: no literal considered, no occurrence counted, none inserted.
  void startComputation();
  // One pass over the candidates that reach the threshold; false on a conflict.
  bool lookAheadPass(unsigned& consistent, unsigned& failed);
  // Adds the two-literal occurrences of the candidates to their counts; n and s of the
  // threshold.
  void countTwoLiteralOccurrences(unsigned& n, unsigned long long& s);
  unsigned twoLiteralRules(const GRULEPTRS& rules) const;
  static unsigned twoLiteralConstraints(const std::vector<GCONSTRAINT*>& constraints);
  // HandlePT's shortcut for the other head atom of a two-atom rule with a true body that is
  // the atom's single support. False on a conflict.
  bool handleOtherHeadAtom(GATOM atom, unsigned& consistent, unsigned& failed);
  // The single potentially supporting rule of an undefined atom, null when none is found.
  const GRULE* supportingRule(const GATOM& atom) const;
  // Positive when p is the better candidate.
  int compare(const HeuristicItem& p, const HeuristicItem& q) const;
  void dropInvalidFront();
  // Moves the first count items out of the cache into the spare items.
  void dropItems(std::size_t count);
  // Appends a copy of item, into the storage of a spare item when there is one.
  void appendCopy(const HeuristicItem& item);

  bool handledInComputation = false;
  // With positive candidates only ("--pospts"): negative ones too, for this init, because
  // no positive candidate was left while must-be-true atoms remained.
  bool negativesToo = false;
  std::optional<HeuristicItem> candidate;  // reused for every insertion
  // Items dropped from the cache, whose records new insertions take over, so that
  // caching a candidate allocates nothing once as many items have been cached.
  std::vector<HeuristicItem> spare;
  // Kept for the node so that its combined records are reused by every comparison.
  GreaterEqualHeuristic comparator;
};
