// Selectivity statistics: per predicate and argument position, the number of distinct values
// the known atoms have there, computed lazily from the interpretations (or from counts kept
// current as atoms come and go) and cached.
#pragma once

#include <algorithm>
#include <cstddef>
#include <utility>
#include <memory>
#include <vector>

#include "model/atom.h"
#include "model/atomset.h"
#include "model/interpret.h"
#include "model/predicate_map.h"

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
    if (i >= arity(p)) return 0.0;
    std::uint32_t place = entryPlace.get(p);
    return place ? static_cast<double>(selectivity[place - 1 + i]) : 0.0;
  }

  bool isComputed(unsigned p) const { return p < predicateCount && computed[p]; }
  // Marks p not computed and sets its entries to 0.0 (ignored beyond the table).
  void clear(unsigned p);
  // The same for every predicate.
  void clear();
  // The same for every computed predicate p with keep[p] false; costs what was computed
  // since the last call, not the number of predicates. keep must only ever turn true.
  void clearUnless(const bool* keep);

  unsigned getPredicateCount() const { return predicateCount; }

  // From now on the counts of distinct values of I and of the two interpretations a and b
  // (the grounder's delta and next, which swap roles) are kept current through noteInsert
  // and noteErase, starting from their contents now; computing a predicate that is not
  // facts-only then reads them instead of enumerating its atoms, with the same result.
  void track(const INTERPRET& i, const INTERPRET* a, const INTERPRET* b);
  // Ends the tracking and frees the counts: computing then enumerates the atoms again.
  void stopTracking();
  // An atom entered (noteInsert) or left (noteErase) a part of I (where -1) or of the
  // tracked interpretation 0 (a) or 1 (b). Ignored while not tracking.
  void noteInsert(int where, const ATOM& atom) {
    if (tracking) count(where, atom, true);
  }
  void noteErase(int where, const ATOM& atom) {
    if (tracking) count(where, atom, false);
  }
  // The tracked interpretation 0 or 1 has just been emptied (every atom of it erased
  // through noteErase before).
  void noteEmptied(int where) { ++emptiedCount[where]; }
  // Frees every count of the predicates, whose component is done: they are computed by
  // enumeration from now on (once until the next clear, as nothing makes them stale), and
  // their atoms are no longer counted.
  void releaseTrackedCounts(const std::vector<unsigned>& predicates);

 private:
  // Per predicate and argument position: how many memberships of atoms in the parts of I,
  // and of each tracked interpretation, have each value (by table index) there, and how
  // many values I has, and I together with each interpretation.
  // The counts of one tracked interpretation: few values at a time, of any table index, so
  // a small open-addressing table (key value + 1, 0 free) instead of an array over every
  // index. It is emptied when its interpretation is (every count is 0 then), lazily: a
  // table whose number is not the interpretation's current one reads as empty.
  struct SLOT_COUNTS {
    std::vector<std::pair<unsigned, unsigned> > slots;
    std::size_t used = 0;
    unsigned emptied = 0;
    unsigned get(unsigned value, unsigned current) const;
    unsigned& ref(unsigned value, unsigned current);
  };
  struct VALUE_COUNTS {
    std::vector<unsigned> inI;
    // The two tracked interpretations' counts, made when either first holds a value here.
    std::unique_ptr<SLOT_COUNTS[]> inSlot;
    unsigned slotCount(int where, unsigned value, unsigned current) const {
      return inSlot ? inSlot[where].get(value, current) : 0;
    }
    SLOT_COUNTS& slots(int where) {
      if (!inSlot) inSlot.reset(new SLOT_COUNTS[2]);
      return inSlot[where];
    }
    // Whole numbers kept as such: read as doubles they give exactly the enumerated counts.
    unsigned distinctI = 0;
    unsigned distinctWith[2] = {0, 0};
  };
  void count(int where, const ATOM& atom, bool insert);
  // The counts of the predicate's positions, made on first use.
  VALUE_COUNTS* countsOf(unsigned p);
  // The counts of p's positions, or null while none were made or once they are released.
  VALUE_COUNTS* countsIfAny(unsigned p) const {
    unsigned slot = countSlot.get(p);
    return slot != 0 ? live[slot - 1].get() : nullptr;
  }
  // Whether computing p reads its counts rather than enumerating its atoms.
  bool readsCounts(unsigned p) const {
    return tracking && !(p < released.size() && released[p]);
  }
  static unsigned at(const std::vector<unsigned>& v, unsigned value) {
    return value < v.size() ? v[value] : 0u;
  }
  // Grows by doubling the capacity but writes only up to the value, so that the memory
  // past the greatest value is never touched.
  static unsigned& slot(std::vector<unsigned>& v, unsigned value) {
    if (value >= v.size()) {
      if (value >= v.capacity()) v.reserve(std::max<std::size_t>(value + 1, 2 * v.capacity()));
      v.resize(value + 1, 0);
    }
    return v[value];
  }
  bool tracking = false;
  const INTERPRET* tracked[2] = {nullptr, nullptr};
  // How often each tracked interpretation was emptied: SLOT_COUNTS of an older number are
  // empty.
  unsigned emptiedCount[2] = {1, 1};
  // By predicate with counts, 1 + the place of its counts in live. Only the predicates of
  // the component being grounded (and those of no component) hold counts, so the places
  // of released ones are taken again. released tells the predicates whose counts were
  // freed, empty until the first are.
  PREDICATE_MAP countSlot;
  std::vector<bool> released;
  std::vector<std::unique_ptr<VALUE_COUNTS[]> > live;
  std::vector<unsigned> freePlaces;

  unsigned predicateCount;
  std::vector<bool> computed;
  // The predicates computed since the last clearUnless or clear (some may be cleared since).
  std::vector<unsigned> computedSince;
  // The entries of the predicates computed so far (most never are), one per argument, in
  // one flat array: predicate p's start at entryPlace.get(p) - 1 and stay there. The
  // entries are whole numbers, read as doubles.
  std::vector<unsigned> selectivity;
  PREDICATE_MAP entryPlace;
  unsigned arity(unsigned p) const { return ATOM::Predicates.getArity(p); }
  // The place of p's entries in selectivity, made (all 0) when p has none.
  std::size_t entriesOf(unsigned p);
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
