// The instantiation cell: the matching cursor of one body literal, enumerating its candidate
// atoms over EDB or the parts of I and the delta interpretation, optionally through an index.
#pragma once

#include <cstdint>
#include <vector>

#include "grounding/indices.h"
#include "model/atom.h"
#include "model/atomset.h"
#include "model/builtin.h"
#include "model/interpret.h"
#include "model/literal.h"
#include "model/predicates.h"
#include "model/term.h"

// One bit per argument of a literal. Up to 64 arguments live inline, so making and copying a
// cell does not allocate; wider literals spill into a vector.
class ARGUMENT_BITS {
 public:
  void push_back(bool bit);
  bool operator[](unsigned i) const {
    return i < 64 ? (low >> i) & 1u : (high[(i - 64) / 64] >> ((i - 64) % 64)) & 1u;
  }
  unsigned size() const { return count; }
  bool any() const;
  void clear();

 private:
  std::uint64_t low = 0;
  std::vector<std::uint64_t> high;
  unsigned count = 0;
};

// Calling order: construct; while atEnd() is false, read the candidate through getSubstAtom()
// and call goToNextSubstAtom() once. A cell never binds variables; the matcher does.
class cell {
 public:
  // consider: the literal's CONSIDER_INTERPRETATION (0 I only, 1 delta only, 2 both). delta
  // may be null, which reads as empty. The two count arrays are accepted and not used; the
  // index is not stored. indexArgument -1: no index. Positions the cell on its first
  // candidate.
  cell(const TLITERAL<ATOM>& literal, const TERM* substitution, const INTERPRET* delta,
       const unsigned* atomCountsI, const unsigned* atomCountsDelta, int consider,
       const INDEX_TYPE* index, int indexArgument);
  cell(const cell&) = default;
  cell& operator=(const cell&) = delete;

  // Sets the bits of the unbound arguments and allBound.
  void initializeStatus(const TLITERAL<ATOM>& literal, const TERM* substitution);
  // The first candidate of a new cell.
  void setpInstances(const TLITERAL<ATOM>& literal, const INTERPRET* delta,
                     const TERM* substitution, const INDEX_TYPE* index);
  // The first atom of the current phase in the interpretation (null: none).
  void find(const TLITERAL<ATOM>& literal, const TERM* substitution, const INDEX_TYPE* index,
            const INTERPRET* interpretation);
  // The first index entry for the current phase.
  void findByIndices(const TLITERAL<ATOM>& literal, const TERM* substitution,
                     const INDEX_TYPE* index);
  // The next candidate, crossing into the next phase when one is exhausted.
  void goToNextSubstAtom(const TLITERAL<ATOM>& literal, const INTERPRET& I, const INTERPRET* delta,
                         const TERM* substitution, const INDEX_TYPE* index);

  // No candidate is left (always true for a cell without enumerator).
  bool atEnd() const {
    if (!hasCandidate) return true;
    return indexArgument != -1 ? indexCurrent == indexEnd : candidate.atEnd();
  }
  // The enumerator whose current atom is the candidate; null for a cell without one.
  const ATOMSET::FIND_RESULT* getSubstAtom() const { return hasCandidate ? &candidate : nullptr; }

  const ARGUMENT_BITS& getUnboundArguments() const { return unboundArguments; }
  bool isAllBound() const { return allBound; }
  PREDICATE_NAMES::TYPE getPredicateType() const { return predicateType; }
  int getConsider() const { return consider; }
  PART_OF_INTERPRET getPhase() const { return phase; }
  int getIndexArgument() const { return indexArgument; }

  // The #int counter of the literal; only NON_FUNCTIONAL_BUILTIN::evaluate reads it.
  ENUMERATION_STATE enumerationValue;

 private:
  // The last phase this cell may reach.
  PART_OF_INTERPRET lastPhase() const;
  // The interpretation of a phase: I for 1 and 2, delta for 3 and 4.
  static const INTERPRET* interpretationOf(PART_OF_INTERPRET phase, const INTERPRET* delta);
  // Moves on to later phases while the cell is at its end; interpretation serves the
  // phases 1 and 2.
  void crossPhases(const TLITERAL<ATOM>& literal, const TERM* substitution,
                   const INDEX_TYPE* index, const INTERPRET* interpretation,
                   const INTERPRET* delta);

  ARGUMENT_BITS unboundArguments;
  PREDICATE_NAMES::TYPE predicateType;
  ATOMSET::FIND_RESULT candidate;  // meaningful only while hasCandidate
  bool hasCandidate = false;
  INDEX_MULTIMAP::const_iterator indexCurrent;
  INDEX_MULTIMAP::const_iterator indexEnd;
  int consider;
  PART_OF_INTERPRET phase = PART_TRUE_I;
  bool allBound = true;
  int indexArgument;
  // The sub-term index a sub-term key of indexArgument reads; null for an argument key.
  const INDEX_TYPE::SUBTERM_INDEX* subterm = nullptr;
};
