// Selectivity statistics: per predicate and argument position, the number of distinct values
// the known atoms have there, computed lazily from the interpretations and cached.
#pragma once

#include <algorithm>
#include <cstddef>
#include <vector>

#include "model/atom.h"
#include "model/atomset.h"
#include "model/interpret.h"

class DBDICTIONARY {
 public:
  // Sized by the predicate table as it is now: nothing computed, every entry 0.0.
  DBDICTIONARY();
  DBDICTIONARY(const DBDICTIONARY&) = delete;
  DBDICTIONARY& operator=(const DBDICTIONARY&) = delete;
  ~DBDICTIONARY() = default;

  // Recounts the atom's predicate: EDB for a facts-only predicate, otherwise the undefined
  // and true parts of I and, with considerDelta, of delta. Only the positions where the
  // atom has a variable or a non-ground function term are counted; the others keep their
  // entries. The predicate is marked computed.
  void computeSelectivity(const ATOM& atom, bool considerDelta, const INTERPRET* delta);
  // Adds the distinct values of the atoms from the enumerator to its end (see above).
  void computeSelectivity(const ATOM& atom, ATOMSET::FIND_RESULT enumerator);
  // Entry i of the atom's predicate, computed first when not up to date. 0.0 for a
  // predicate or position the dictionary does not cover.
  double getSelectivity(const ATOM& atom, bool considerDelta, unsigned i,
                        const INTERPRET* delta) {
    unsigned p = atom.getIndex();
    if (p >= predicateCount) return 0.0;
    if (!computed[p]) computeSelectivity(atom, considerDelta, delta);
    return i < arities[p] ? selectivity[offsets[p] + i] : 0.0;
  }

  bool isComputed(unsigned p) const { return p < predicateCount && computed[p]; }
  // Marks p not computed and sets its entries to 0.0 (ignored beyond the table).
  void clear(unsigned p);
  // The same for every predicate.
  void clear();

  unsigned getPredicateCount() const { return predicateCount; }

 private:
  unsigned predicateCount;
  std::vector<bool> computed;
  // One flat array: the entries of predicate p are [offsets[p], offsets[p] + arities[p]).
  std::vector<double> selectivity;
  std::vector<std::size_t> offsets;
  std::vector<unsigned> arities;
  // The values met during one computation: per argument position, indexed by the value's
  // table index, the number of the computation that last met it. A new computation only
  // takes the next number, so nothing is emptied and no value costs a hash lookup.
  std::vector<std::vector<unsigned> > seenIn;
  unsigned computation = 1;
  // The counted positions of the atom being computed.
  std::vector<std::size_t> positions;
  // Marks the value at the position seen; true when it was not seen in this computation.
  bool see(std::size_t position, unsigned value) {
    std::vector<unsigned>& seen = seenIn[position];
    if (value >= seen.size()) seen.resize(std::max<std::size_t>(value + 1, 2 * seen.size()), 0);
    if (seen[value] == computation) return false;
    seen[value] = computation;
    return true;
  }
  // Starts the next computation.
  void forgetSeen();
};

// The grounder's statistics, made when grounding starts; null before.
extern DBDICTIONARY* dictionary;
