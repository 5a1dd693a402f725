// The body ordering of the grounder: the order in which a body's literals are searched, which
// interpretations each reads (semi-naive delta literal), the binders and aggregate globals.
#pragma once

#include <cstddef>
#include <memory>
#include <ostream>
#include <set>
#include <vector>

#include "grounding/reordering.h"
#include "model/atom.h"
#include "model/conjunction.h"
#include "model/interpret.h"
#include "model/literal.h"

// Which interpretations a body literal is matched against.
enum CONSIDER_INTERPRETATION : int { CONSIDER_I = 0, CONSIDER_DELTA = 1, CONSIDER_BOTH = 2 };

// Literals are named by their written index in the conjunction; positions are places in
// the current order. Positive literals come first, then the negative ones in written order.
// The conjunction and the grounder's arrays are not owned and must outlive the ordering.
class OrderedBody {
 public:
  using LITERAL = TLITERAL<ATOM>;
  using BODY = TCONJUNCTION<LITERAL>;
  using ITERATOR = BODY::const_iterator;

  // Orders the body for one configuration. solved, complete and delta may be null; the
  // number of a predicate's atoms in delta is that of its two sets there. iteration 0 is
  // the first semi-naive iteration; exit rules, constraints and weak constraints pass
  // noRecursion true and iteration 1.
  OrderedBody(const BODY& body, const unsigned* atomCountsI, const bool* solved,
              const bool* complete, bool noRecursion, unsigned iteration,
              const INTERPRET* delta);
  // Orders the body afresh, as the constructor does, keeping the storage of the arrays.
  void rebuild(const BODY& body, const unsigned* atomCountsI, const bool* solved,
               const bool* complete, bool noRecursion, unsigned iteration,
               const INTERPRET* delta);
  OrderedBody(const OrderedBody&) = delete;
  OrderedBody& operator=(const OrderedBody&) = delete;
  ~OrderedBody() = default;

  // Hands the delta role to the next recursive literal; the old one reads I only. Only
  // while atEnd() is false.
  void Reorder();
  // The priority-driven reordering of the current configuration (reordering.cpp).
  void AdvancedReordering();
  // First position of every variable in the current order (-1: none).
  void computeBinders();
  // The global variables of every aggregate literal.
  void computeGlobalVarsInAggregates();

  // The estimated number of atoms a literal of this body matches.
  unsigned getSize(const LITERAL& literal) const { return sizeOf(writtenIndexOf(literal)); }

  // The parts of the reordering; every literal argument is a literal of this body, every
  // array is indexed by variable number.
  unsigned getNumberBound(const LITERAL& literal, const bool* bound) const;
  bool isEnoughBound(const LITERAL& literal, const bool* bound, int needed) const;
  bool aggrCanBePlaced(const LITERAL& literal, const bool* bound) const;
  bool isEvaluableAssignment(const LITERAL& literal, unsigned writtenIndex,
                             const bool* bound) const;
  PRIORITY assignPriority(const LITERAL& literal, const bool* bound) const;
  bool precede(const LITERAL& a, const LITERAL& b, PRIORITY priorityA, PRIORITY priorityB,
               const bool* bound, const double* domains, const double* initialDomains,
               const unsigned* argumentOccurrences) const;
  double priorityPosStdLiteral(const LITERAL& literal, unsigned size, const bool* bound,
                               const double* domains, const double* initialDomains,
                               const unsigned* argumentOccurrences) const;
  void computeDomainsAndOccurrences(double* initialDomains, unsigned* argumentOccurrences) const;
  // Under "-stats-grounding++": the literals in position order.
  void printReorderedRule(std::ostream& out) const;

  // Whether the literal's variables occur nowhere else in the body.
  bool isIsolated(const LITERAL& literal) const;
  // The atom of the first literal of an aggregate atom's set; null when there is none.
  static const ATOM* auxiliaryAtom(const ATOM& atom);

  // The considered interpretations of the literal at the current position, or of a literal
  // by written index.
  CONSIDER_INTERPRETATION getConsiderInterpret() const {
    return current >= 0 && static_cast<unsigned>(current) < literalCount
               ? static_cast<CONSIDER_INTERPRETATION>(considerOf[order[current]])
               : CONSIDER_I;
  }
  CONSIDER_INTERPRETATION getConsiderOf(unsigned writtenIndex) const {
    return static_cast<CONSIDER_INTERPRETATION>(considerOf[writtenIndex]);
  }
  bool isRecursive(unsigned writtenIndex) const { return recursive[writtenIndex]; }

  // No further delta literal: exhausted, the last recursive literal has had the role, or
  // semi-naive evaluation is off.
  bool atEnd() const;
  bool noGround() const { return noGroundFlag; }
  bool isExhausted() const { return exhausted; }
  bool invalidAggregate() const { return aggregateStatus == 2; }
  bool invalidBuiltin() const { return builtinStatus == 2; }
  int getAggregateStatus() const { return aggregateStatus; }
  int getBuiltinStatus() const { return builtinStatus; }

  // maxVariable + 1 entries; null when construction stopped early (exhausted).
  const int* getBinders() const { return binders.empty() ? nullptr : binders.data(); }
  // The global variables of the aggregate literal at a written index (empty for others).
  const std::set<unsigned>& getGlobalVariables(unsigned writtenIndex) const {
    return globalVariables[writtenIndex];
  }

  // The position the body search is at; Reorder() resets it to 0.
  int getCurrent() const { return current; }
  void setCurrent(int position) { current = position; }

  const BODY& getBody() const { return *body; }
  unsigned getLiteralCount() const { return literalCount; }
  unsigned getNumPositive() const { return numPositive; }
  unsigned getTailCount() const { return tailCount; }
  unsigned getMaxVariable() const { return maxVariable; }
  int getDeltaLiteral() const { return deltaLiteral; }
  int getLastRecursive() const { return lastRecursive; }
  unsigned getDeltaSize() const { return deltaSize; }
  const INTERPRET* getDelta() const { return delta; }

  // Position maps between positions, written indices and iterators into the body.
  unsigned getNewIdxFromIterator(ITERATOR literal) const {
    return positionOf[getOldIdxFromIterator(literal)];
  }
  unsigned getNewIdxFromOldIdx(unsigned i) const { return positionOf[i]; }
  unsigned getOldIdxFromNewIdx(unsigned p) const { return order[p]; }
  unsigned getOldIdxFromIterator(ITERATOR literal) const {
    return static_cast<unsigned>(literal - body->begin());
  }
  ITERATOR getIteratorFromNewIdx(unsigned p) const { return body->begin() + order[p]; }
  ITERATOR getIteratorFromOldIdx(unsigned i) const { return body->begin() + i; }
  // The literal at a position.
  const LITERAL& literalAt(unsigned p) const { return (*body)[order[p]]; }

 private:
  struct IncreaseOcc;

  unsigned writtenIndexOf(const LITERAL& literal) const {
    return static_cast<unsigned>(&literal - &(*body)[0]);
  }
  unsigned sizeOf(unsigned writtenIndex) const;
  bool isSolved(unsigned p) const { return solved && solved[p]; }
  bool isComplete(unsigned p) const { return complete && complete[p]; }
  // Whether the statistics of the atom's predicate include the delta interpretation.
  bool considersDelta(const ATOM& atom) const;
  double selectivityOf(const ATOM& atom, unsigned argument, bool considerDelta) const;
  void countOccurrences(const LITERAL& literal);
  // Puts the literal of a written index at a position.
  void place(unsigned writtenIndex, unsigned p) {
    order[p] = writtenIndex;
    positionOf[writtenIndex] = p;
  }
  // Exchanges the literals at two positions.
  void swapPositions(unsigned p, unsigned q);
  // Moves the literal at position p to position 0, the ones before it one place up.
  void moveToFront(unsigned p);
  // Moves the literal at p forward while its predecessor's size is larger than s.
  void sinkTowardsFront(unsigned p, unsigned s);
  bool inSortedRegion(unsigned p) const { return p < numPositive - tailCount; }

  const BODY* body = nullptr;
  std::vector<unsigned> order;  // position -> written index
  bool noRecursion = false;
  std::vector<bool> recursive;
  std::vector<int> considerOf;
  std::vector<unsigned> positionOf;  // written index -> position
  int deltaLiteral = -1;
  int lastRecursive = -1;
  unsigned numPositive = 0;
  unsigned literalCount = 0;
  unsigned maxVariable = 0;
  std::vector<unsigned> occurrences;
  int current = 0;
  unsigned deltaSize = 0;
  unsigned tailCount = 0;
  const unsigned* atomCountsI = nullptr;
  const bool* solved = nullptr;
  const bool* complete = nullptr;
  std::vector<int> binders;
  bool noGroundFlag = false;
  bool exhausted = false;
  int aggregateStatus = 0;
  int builtinStatus = 0;
  const INTERPRET* delta = nullptr;
  std::vector<std::set<unsigned> > globalVariables;

  // Working arrays of the reordering, kept between passes so that Reorder() does not
  // allocate them again; one entry per variable number.
  std::vector<double> domains;
  std::vector<double> initialDomains;
  std::vector<unsigned> argumentOccurrences;
  std::unique_ptr<bool[]> boundVariables;
  std::size_t boundSize = 0;

  // A rebuild of the same body with the same sizes and solved flags of its literals, the
  // same first-iteration flag and options comes out as the last build did, when that
  // build depended on nothing else (built): no statistics, no aggregate, not exhausted,
  // not reordered since. The arrays are the new ones already.
  bool sameConfiguration(unsigned iteration) const;
  void rememberConfiguration(unsigned iteration);
  // Marks the statistics of a positive literal's unsolved predicate stale.
  void markStatisticsStale(const LITERAL& literal);
  bool built = false;
  bool statisticsUsed = false;
  bool builtFirstIteration = false;
  unsigned builtReorder = 0;
  bool builtSemiNaive = false;
  unsigned builtNumberVars = 0;
  std::vector<unsigned> builtSizes;
  std::vector<bool> builtSolved;

  // The last reordering of this object when priorities alone decided it (reorderedValid):
  // the order it started from and the one it gave, for the body it ordered.
  bool reuseReordering();
  mutable bool usedEstimates = false;  // precede compared two literals by their estimates
  bool reorderedValid = false;
  const BODY* reorderedBody = nullptr;
  std::vector<unsigned> reorderedFrom;
  std::vector<unsigned> reorderedTo;
};
