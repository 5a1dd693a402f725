// HASH_SLOT: a slot of the open-addressing tables (part of the key's hash and an
// id, 0 for a free slot), and the rehash of such a table into a new power-of-two size.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

struct HASH_SLOT {
  std::uint32_t hash;
  std::uint32_t id;  // 0: free
};

// Moves the occupied slots into a table of size slots (a power of two, larger than the
// number of occupied slots), probing linearly from hash & (size - 1).
inline void resizeSlots(std::vector<HASH_SLOT>& slots, std::size_t size) {
  std::vector<HASH_SLOT> old(size, HASH_SLOT{0, 0});
  old.swap(slots);
  const std::size_t mask = size - 1;
  for (const HASH_SLOT& slot : old) {
    if (slot.id == 0) continue;
    std::size_t i = slot.hash & mask;
    while (slots[i].id != 0) i = (i + 1) & mask;
    slots[i] = slot;
  }
}
