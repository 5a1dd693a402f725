// Selectivity statistics: lazy per-predicate counts of distinct argument values over EDB, I
// and the delta interpretation.
#include "grounding/selectivity.h"

#include <algorithm>
#include <cstdint>

#include "driver/program.h"
#include "model/complex_term.h"

// While this is null, OrderedBody takes every selectivity as 0 and skips the computation for
// auxiliary predicates.
DBDICTIONARY* dictionary = nullptr;

// The number of predicates is fixed here. Computing, counting and clearing ignore a predicate with
// a higher index.
DBDICTIONARY::DBDICTIONARY()
    : predicateCount(ATOM::Predicates.size()), computed(predicateCount, false) {}

// Gives a predicate a run of arity(p) counters in one shared array on first use. Places are stored
// plus one, so 0 means none: a first predicate of arity 3 starts at 0 and is stored as 1, the next
// starts at 3 and is stored as 4.
std::size_t DBDICTIONARY::entriesOf(unsigned p) {
  if (std::uint32_t place = entryPlace.get(p)) return place - 1;
  const std::size_t place = selectivity.size();
  // May move the array, so callers must take their pointer into it after this call, not before.
  selectivity.resize(place + arity(p), 0u);
  entryPlace.set(p, static_cast<std::uint32_t>(place + 1));
  return place;
}

void DBDICTIONARY::computeSelectivity(const ATOM& atom, bool considerDelta,
                                      const INTERPRET* delta) {
  unsigned p = atom.getIndex();
  if (p >= predicateCount) return;
  if (!computed[p]) computedSince.push_back(p);
  computed[p] = true;
  if (atom.getType() == PREDICATE_NAMES::typeEDB) {
    computeSelectivity(atom, EDB.find(atom));
  } else if (readsCounts(p) &&
             (!considerDelta || !delta || delta == tracked[0] || delta == tracked[1])) {
    const TERMS* pattern = atom.getParams();
    const VALUE_COUNTS* c = countsIfAny(p);
    // No counts means no atom of the predicate was counted, so its entries stay as they are.
    if (!pattern || !c) return;
    const std::size_t place = entriesOf(p);
    unsigned* entries = selectivity.data() + place;
    std::size_t width = std::min<std::size_t>(pattern->size(), arity(p));
    int with = considerDelta && delta ? (delta == tracked[0] ? 0 : 1) : -1;
    for (std::size_t i = 0; i < width; ++i) {
      const TERM& t = (*pattern)[i];
      if (!t.isVar() && !(t.isComplex() && !t.getComplex().isGround())) continue;
      entries[i] += with < 0 ? c[i].distinctI : c[i].distinctWith[with];
    }
    return;
  } else {
    // The enumerations share one set of seen marks, so a value found in several of these sets
    // counts once. The marks must therefore be dropped only after the last one.
    computeSelectivity(atom, I.undefined.find(atom));
    computeSelectivity(atom, I.positive.find(atom));
    if (considerDelta && delta) {
      computeSelectivity(atom, delta->undefined.find(atom));
      computeSelectivity(atom, delta->positive.find(atom));
    }
  }
  forgetSeen();
}

// Advancing the number makes the old marks stale without touching them. 0 is the value of a
// cleared mark, so it must not serve as a current number.
void DBDICTIONARY::forgetSeen() {
  if (++computation != 0) return;
  // The numbers wrapped around: start again from a clean slate.
  for (std::vector<unsigned>& seen : seenIn) std::fill(seen.begin(), seen.end(), 0u);
  computation = 1;
}

void DBDICTIONARY::computeSelectivity(const ATOM& atom, ATOMSET::FIND_RESULT enumerator) {
  unsigned p = atom.getIndex();
  const TERMS* pattern = atom.getParams();
  if (p >= predicateCount || !pattern) return;
  std::size_t width = std::min<std::size_t>(pattern->size(), arity(p));
  // The positions to count: a variable or a function term that is not ground.
  positions.clear();
  for (std::size_t i = 0; i < width; ++i) {
    const TERM& t = (*pattern)[i];
    if (t.isVar() || (t.isComplex() && !t.getComplex().isGround())) positions.push_back(i);
  }
  // A pattern with only ground arguments has nothing to count, so the scan is skipped.
  if (positions.empty()) return;
  const std::size_t place = entriesOf(p);
  unsigned* entries = selectivity.data() + place;
  if (seenIn.size() < width) seenIn.resize(width);
  for (; !enumerator.atEnd(); enumerator++) {
    const TERMS* values = enumerator->getParams();
    if (!values) continue;
    std::size_t n = values->size();
    for (std::size_t i : positions) {
      // Positions are in ascending order, so once one lies beyond this atom's arguments the rest
      // do too.
      if (i >= n) break;
      // Only the table index counts, not the kind of the value.
      if (see(i, (*values)[i].getIndex())) ++entries[i];
    }
  }
}

// Swapping with empty vectors gives their memory back, which clear() alone need not do.
void DBDICTIONARY::stopTracking() {
  tracking = false;
  tracked[0] = tracked[1] = nullptr;
  countSlot.clear();
  std::vector<bool>().swap(released);
  std::vector<std::unique_ptr<VALUE_COUNTS[]> >().swap(live);
  std::vector<unsigned>().swap(freePlaces);
}

// Frees the counts of these predicates and lets countsOf reuse their places. The mark is set even
// for a predicate without counts, so that later atoms do not create any.
void DBDICTIONARY::releaseTrackedCounts(const std::vector<unsigned>& predicates) {
  if (!tracking) return;
  if (released.empty()) released.assign(predicateCount, false);
  for (unsigned p : predicates) {
    if (p >= predicateCount) continue;
    if (unsigned slot = countSlot.get(p)) {
      live[slot - 1].reset();
      freePlaces.push_back(slot - 1);
      countSlot.erase(p);
    }
    released[p] = true;
  }
}

void DBDICTIONARY::track(const INTERPRET& i, const INTERPRET* a, const INTERPRET* b) {
  countSlot.clear();
  released.clear();
  live.clear();
  freePlaces.clear();
  tracking = true;
  tracked[0] = a;
  tracked[1] = b;
  i.positive.foreach([this](const ATOM& atom) { count(-1, atom, true); });
  i.undefined.foreach([this](const ATOM& atom) { count(-1, atom, true); });
  for (int s = 0; s < 2; ++s) {
    if (!tracked[s]) continue;
    tracked[s]->positive.foreach([this, s](const ATOM& atom) { count(s, atom, true); });
    tracked[s]->undefined.foreach([this, s](const ATOM& atom) { count(s, atom, true); });
  }
}

namespace {

// Eight values that differ only in their lowest three bits start at eight neighbouring slots,
// while groups of eight are spread by the hash: atoms met in the order of their values then
// count within a few cache lines.
inline std::size_t slotIndex(unsigned value, std::size_t mask) {
  // The mask in the next line needs a power-of-two table, which ref keeps by starting at 8 slots
  // and doubling. With 8 slots, value 8 starts at slot 1 and value 15 wraps around to slot 0.
  const std::uint64_t group = static_cast<std::uint64_t>(value >> 3) * 0x9E3779B97F4A7C15ull;
  return (static_cast<std::size_t>(group >> 32) + (value & 7u)) & mask;
}

}  // namespace

// A table with an old emptying number reads as empty without being cleared. Keys are stored plus
// one, so 0 marks a free slot; free slots always remain, which ends the probing.
unsigned DBDICTIONARY::SLOT_COUNTS::get(unsigned value, unsigned current) const {
  if (emptied != current || used == 0) return 0;
  std::size_t mask = slots.size() - 1;
  for (std::size_t i = slotIndex(value, mask);; i = (i + 1) & mask) {
    if (slots[i].first == 0) return 0;
    if (slots[i].first == value + 1) return slots[i].second;
  }
}

// Finds or adds the value with count 0. The actual emptying happens here, at the first write after
// the number changed. The reference holds only until the next call, which may move the table.
unsigned& DBDICTIONARY::SLOT_COUNTS::ref(unsigned value, unsigned current) {
  if (emptied != current) {
    if (used) std::fill(slots.begin(), slots.end(), std::pair<unsigned, unsigned>(0, 0));
    used = 0;
    emptied = current;
  }
  // At most half full.
  if (2 * (used + 1) > slots.size()) {
    // With 8 slots and 4 used, 2 * 5 = 10 exceeds 8, so the table grows to 16. Entries must be
    // placed anew because their slot depends on the mask.
    std::vector<std::pair<unsigned, unsigned> > old(slots.empty() ? 8 : 2 * slots.size());
    old.swap(slots);
    std::size_t mask = slots.size() - 1;
    for (const auto& entry : old) {
      if (entry.first == 0) continue;
      std::size_t i = slotIndex(entry.first - 1, mask);
      while (slots[i].first != 0) i = (i + 1) & mask;
      slots[i] = entry;
    }
  }
  std::size_t mask = slots.size() - 1;
  std::size_t i = slotIndex(value, mask);
  for (; slots[i].first != 0; i = (i + 1) & mask)
    if (slots[i].first == value + 1) return slots[i].second;
  slots[i] = {value + 1, 0};
  ++used;
  return slots[i].second;
}

void DBDICTIONARY::count(int where, const ATOM& atom, bool insert) {
  const TERMS* values = atom.getParams();
  unsigned p = atom.getIndex();
  if (!values || p >= predicateCount) return;
  std::size_t width = std::min<std::size_t>(values->size(), arity(p));
  if (width == 0) return;
  VALUE_COUNTS* positions = countsIfAny(p);
  if (!positions) {
    // A released predicate has no counts and gets none.
    if (!readsCounts(p)) return;
    positions = countsOf(p);
  }
  for (std::size_t i = 0; i < width; ++i) {
    VALUE_COUNTS& c = positions[i];
    // Only the table index counts, not the kind of the value, as in the enumeration.
    unsigned v = (*values)[i].getIndex();
    unsigned counted = where < 0 ? at(c.inI, v) : c.slotCount(where, v, emptiedCount[where]);
    if (!insert && counted == 0) continue;  // never counted: nothing to take back
    if (where < 0) {
      unsigned& n = slot(c.inI, v);
      if (insert ? n++ == 0 : --n == 0) {
        unsigned step = insert ? 1u : ~0u;  // adding ~0u takes one away
        c.distinctI += step;
        for (int s = 0; s < 2; ++s)
          if (c.slotCount(s, v, emptiedCount[s]) == 0) c.distinctWith[s] += step;
      }
    } else {
      unsigned& n = c.slots(where).ref(v, emptiedCount[where]);
      if ((insert ? n++ == 0 : --n == 0) && at(c.inI, v) == 0)
        c.distinctWith[where] += insert ? 1u : ~0u;
    }
  }
}

// Each array is allocated on its own, so growing live moves only the owning pointers, and pointers
// to the counts stay valid until released.
DBDICTIONARY::VALUE_COUNTS* DBDICTIONARY::countsOf(unsigned p) {
  if (VALUE_COUNTS* c = countsIfAny(p)) return c;
  unsigned place;
  if (freePlaces.empty()) {
    place = static_cast<unsigned>(live.size());
    live.emplace_back();
  } else {
    place = freePlaces.back();
    freePlaces.pop_back();
  }
  live[place].reset(new VALUE_COUNTS[arity(p)]);
  countSlot.set(p, place + 1);
  return live[place].get();
}

// Zeroes the entries but keeps their place, so a later computation writes to the same run. The
// tracked counts are untouched.
void DBDICTIONARY::clear(unsigned p) {
  if (p >= predicateCount) return;
  computed[p] = false;
  if (std::uint32_t place = entryPlace.get(p))
    std::fill_n(selectivity.begin() + static_cast<std::ptrdiff_t>(place - 1), arity(p), 0u);
}

// Visits only predicates computed since the last call, not all of them; keep is indexed by
// predicate.
void DBDICTIONARY::clearUnless(const bool* keep) {
  // A kept predicate leaves the list computed: it is kept at every later call too.
  for (unsigned p : computedSince)
    if (!keep[p]) clear(p);
  computedSince.clear();
}

// Resets every predicate's entries at once, while their places stay assigned.
void DBDICTIONARY::clear() {
  computedSince.clear();
  std::fill(computed.begin(), computed.end(), false);
  std::fill(selectivity.begin(), selectivity.end(), 0u);
}
