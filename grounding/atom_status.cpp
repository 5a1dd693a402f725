// ATOM_STATUS: the open-addressing table of ground atoms and their membership bits, with the
// node map for aggregate atoms and atoms of very many arguments.
#include "grounding/atom_status.h"

#include <algorithm>
#include <bit>
#include <limits>

#include "driver/exit.h"

std::uint32_t ATOM_STATUS::hashOf(const ATOM& atom) {
  return static_cast<std::uint32_t>(ATOM_hasher()(atom));
}

ATOM_STATUS::Entry* ATOM_STATUS::lookup(const ATOM& atom, bool insert) {
  const unsigned predicate = atom.getIndex();
  if (predicate >= tables.size()) {
    if (!insert) return nullptr;
    tables.resize(predicate + 1);
  }
  Table& table = tables[predicate];
  if (table.size == 0) {
    if (!insert) return nullptr;
    table.slots.reset(new Slot[FirstTableSize]());
    table.size = FirstTableSize;
  }
  Slot* slots = table.slots.get();
  const TERMS* args = atom.getParams();
  const std::size_t arity = args ? args->size() : 0;
  const TERM* values = arity ? args->data() : nullptr;
  const std::uint32_t hash = hashOf(atom);
  const std::size_t mask = table.size - 1;
  for (std::size_t i = hash & mask;; i = (i + 1) & mask) {
    const Slot slot = slots[i];
    if (slot == 0) {
      if (!insert) return nullptr;
      if (entries.size() == std::numeric_limits<std::uint32_t>::max() - 1)
        InternalError("too many ground atoms");
      const std::uint32_t index = static_cast<std::uint32_t>(entries.size());
      if (index + 1 > idMask) widenIds(index);
      Entry& e = entries.push_back(Entry());
      e.arity = static_cast<std::uint16_t>(arity);
      // The list is only read through the entry; an atom that shares it copies it before
      // any change.
      e.shared = arity ? const_cast<TERMS*>(args) : nullptr;
      if (e.shared) e.shared->retain();
      slots[i] = (hash & ~idMask) | (index + 1);
      // At most seven eighths full: slots are small and probed in a row, and their hash
      // bits turn away nearly every other atom met on the way.
      if (8 * std::size_t{++table.count} > 7 * std::size_t{table.size}) growTable(predicate);
      return &e;
    }
    if (((slot ^ hash) & ~idMask) != 0) continue;
    Entry& e = entry((slot & idMask) - 1);
    if (e.arity != arity) continue;
    const TERM* stored = e.args();
    std::size_t j = 0;
    while (j < arity && stored[j] == values[j]) ++j;
    if (j == arity) return &e;
  }
}

void ATOM_STATUS::growTable(unsigned predicate) {
  Table& table = tables[predicate];
  const Slot* slots = table.slots.get();
  const std::size_t n = table.size;
  std::unique_ptr<Slot[]> grown(new Slot[2 * n]());
  const std::size_t mask = 2 * n - 1;
  // The entries and their argument lists lie scattered: each is fetched a few slots ahead.
  constexpr std::size_t EntryAhead = 16, ArgsAhead = 8;
  for (std::size_t k = 0; k < n; ++k) {
    if (k + EntryAhead < n && slots[k + EntryAhead])
      __builtin_prefetch(&entries[(slots[k + EntryAhead] & idMask) - 1]);
    if (k + ArgsAhead < n && slots[k + ArgsAhead]) {
      const Entry& ahead = entries[(slots[k + ArgsAhead] & idMask) - 1];
      if (ahead.shared) __builtin_prefetch(ahead.shared);
    }
    const Slot slot = slots[k];
    if (slot == 0) continue;
    const Entry& e = entry((slot & idMask) - 1);
    std::size_t i = static_cast<std::uint32_t>(hashAtomParts(predicate, e.args(), e.arity)) & mask;
    while (grown[i] != 0) i = (i + 1) & mask;
    grown[i] = slot;
  }
  table.slots = std::move(grown);
  table.size = static_cast<std::uint32_t>(2 * n);
}

void ATOM_STATUS::widenIds(std::uint32_t index) {
  // One bit more than the number needs, so that widening stays rare; the hash bits above
  // the numbers shrink by as much.
  const unsigned bits = std::min(32u, static_cast<unsigned>(std::bit_width(index + 1u)) + 1u);
  const std::uint32_t mask =
      bits >= 32 ? ~std::uint32_t{0} : (std::uint32_t{1} << bits) - 1;
  for (Table& table : tables)
    for (std::uint32_t k = 0; k < table.size; ++k) {
      Slot& slot = table.slots[k];
      if (slot != 0) slot = (slot & ~mask) | (slot & idMask);
    }
  idMask = mask;
}

ATOM_STATUS::BITS ATOM_STATUS::get(const ATOM& atom) const {
  if (inMap(atom)) {
    auto it = others.find(atom);
    return it == others.end() ? 0 : it->second;
  }
  // lookup without insert changes nothing.
  const Entry* e = const_cast<ATOM_STATUS*>(this)->lookup(atom, false);
  return e ? e->bits : 0;
}

ATOM_STATUS::BITS ATOM_STATUS::entryFor(const ATOM& atom, std::uint32_t*& output) {
  if (inMap(atom)) {
    output = nullptr;
    return get(atom);
  }
  // A body atom is often asked for again at once, for the next instance of its rule.
  Entry* e = lastEntry;
  if (!e || !sameAtom(*e, lastPredicate, atom)) {
    e = lookup(atom, true);
    lastEntry = e;
    lastPredicate = atom.getIndex();
  }
  output = &e->output;
  return e->bits;
}

bool ATOM_STATUS::sameAtom(const Entry& e, unsigned predicate, const ATOM& atom) {
  if (atom.getIndex() != predicate) return false;
  const TERMS* args = atom.getParams();
  const std::size_t arity = args ? args->size() : 0;
  if (e.arity != arity) return false;
  const TERM* stored = e.args();
  for (std::size_t j = 0; j < arity; ++j)
    if (!(stored[j] == (*args)[j])) return false;
  return true;
}

ATOM_STATUS::BITS& ATOM_STATUS::bitsFor(const ATOM& atom) {
  if (inMap(atom)) return others[atom];
  return lookup(atom, true)->bits;
}

void ATOM_STATUS::set(const ATOM& atom, BITS b) {
  if (inMap(atom)) {
    others[atom] |= b;
    return;
  }
  lookup(atom, true)->bits |= b;
}

void ATOM_STATUS::unset(const ATOM& atom, BITS b) {
  if (inMap(atom)) {
    auto it = others.find(atom);
    if (it != others.end()) it->second = static_cast<BITS>(it->second & ~b);
    return;
  }
  if (Entry* e = lookup(atom, false)) e->bits = static_cast<BITS>(e->bits & ~b);
}

void ATOM_STATUS::releaseLists() {
  for (std::size_t i = 0; i < entries.size(); ++i) {
    Entry& e = entry(i);
    if (e.shared) e.shared->release();
  }
}

void ATOM_STATUS::clear() {
  lastEntry = nullptr;
  releaseLists();
  std::vector<Table>().swap(tables);
  entries.release();
  idMask = FirstIdMask;
  others.clear();
}
