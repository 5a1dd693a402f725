// ATOM_STATUS: the open-addressing table of ground atoms and their membership bits, with the
// node map for aggregate atoms and atoms of very many arguments.
#include "grounding/atom_status.h"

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
  std::vector<Slot>& slots = table.slots;
  if (slots.empty()) {
    if (!insert) return nullptr;
    slots.assign(16, Slot{0, 0});
  }
  const TERMS* args = atom.getParams();
  const std::size_t arity = args ? args->size() : 0;
  const TERM* values = arity ? args->data() : nullptr;
  const std::uint32_t hash = hashOf(atom);
  const std::size_t mask = slots.size() - 1;
  for (std::size_t i = hash & mask;; i = (i + 1) & mask) {
    Slot& slot = slots[i];
    if (slot.id == 0) {
      if (!insert) return nullptr;
      if (entries.size() == std::numeric_limits<std::uint32_t>::max() - 1)
        InternalError("too many ground atoms");
      const std::uint32_t index = static_cast<std::uint32_t>(entries.size());
      Entry& e = entries.push_back(Entry());
      e.arity = static_cast<std::uint16_t>(arity);
      // The list is only read through the entry; an atom that shares it copies it before
      // any change.
      e.shared = arity ? const_cast<TERMS*>(args) : nullptr;
      if (e.shared) e.shared->retain();
      slot = Slot{hash, index + 1};
      // At most three quarters full: slots are small and probed in a row.
      if (4 * ++table.count > 3 * slots.size()) resizeSlots(slots, 2 * slots.size());
      return &e;
    }
    if (slot.hash != hash) continue;
    Entry& e = entry(slot.id - 1);
    if (e.arity != arity) continue;
    const TERM* stored = e.args();
    std::size_t j = 0;
    while (j < arity && stored[j] == values[j]) ++j;
    if (j == arity) return &e;
  }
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
  Entry* e = lookup(atom, true);
  output = &e->output;
  return e->bits;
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
  releaseLists();
  std::vector<Table>().swap(tables);
  entries.release();
  others.clear();
}
