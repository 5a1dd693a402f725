// GATOM_TABLE: interning by probing the slots from the atom's hash, growth by doubling the
// slots, and the atoms' chunks.
#include "model/gatom_table.h"

#include <new>

#include "driver/exit.h"

namespace {

// Gives each distinct atom a dense index. A linear probe from the atom's hash ends at the slot
// holding its index or at a free slot, where intern records the next index. Slots hold no atoms or
// hashes, so comparing and growing read the atoms back from the chunks.
std::uint32_t hashOf(const ATOM& atom) { return static_cast<std::uint32_t>(ATOM_hasher()(atom)); }

}  // namespace

std::size_t GATOM_TABLE::probe(const ATOM& atom) const {
  const std::size_t mask = slots.size() - 1;
  std::size_t i = hashOf(atom) & mask;
  while (slots[i] != 0 && !(*(*this)[slots[i] - 1] == atom)) i = (i + 1) & mask;
  return i;
}

const GATOM_TABLE::Slot* GATOM_TABLE::find(const ATOM& atom) const {
  if (slots.empty()) return nullptr;
  const Slot& slot = slots[probe(atom)];
  return slot != 0 ? &slot : nullptr;
}

std::pair<unsigned, bool> GATOM_TABLE::intern(const ATOM& atom) {
  // Growing comes before probe because it replaces the slots, and probe needs a non-empty table.
  // With 1024 slots, a call made at 768 atoms doubles them, even for a known atom.
  if (4 * (atoms + 1) > 3 * slots.size()) grow();
  const std::size_t i = probe(atom);
  if (slots[i] != 0) return {slots[i] - 1, false};
  if (atoms >= UINT32_MAX - 1) InternalError("too many ground atoms");
  if ((atoms & ChunkMask) == 0)
    chunks.emplace_back(static_cast<ATOM*>(::operator new(ChunkSize * sizeof(ATOM))));
  new (&chunks.back().get()[atoms & ChunkMask]) ATOM(atom);
  const unsigned index = static_cast<unsigned>(atoms++);
  slots[i] = index + 1;
  return {index, true};
}

void GATOM_TABLE::grow() {
  std::vector<Slot> grown(slots.empty() ? 1024 : 2 * slots.size(), 0);
  const std::size_t mask = grown.size() - 1;
  for (std::size_t index = 0; index < atoms; ++index) {
    // The stored atoms are distinct, so the first free slot will do without comparing.
    std::size_t i = hashOf(*(*this)[index]) & mask;
    while (grown[i] != 0) i = (i + 1) & mask;
    grown[i] = static_cast<Slot>(index + 1);
  }
  slots.swap(grown);
}

void GATOM_TABLE::clear() {
  // The chunks' deleter only frees raw memory, so the atoms are destroyed here first.
  for (std::size_t i = 0; i < atoms; ++i) chunks[i >> ChunkBits].get()[i & ChunkMask].~ATOM();
  chunks.clear();
  slots.clear();
  slots.shrink_to_fit();
  atoms = 0;
}
