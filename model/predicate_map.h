// PREDICATE_MAP: a non-zero number per predicate index for the few predicates that have one,
// in a small open-addressing table instead of an array over every predicate.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

class PREDICATE_MAP {
 public:
  // The number of the predicate, 0 when it has none.
  std::uint32_t get(unsigned predicate) const {
    if (count == 0) return 0;
    const std::size_t mask = slots.size() - 1;
    for (std::size_t i = start(predicate, mask);; i = (i + 1) & mask) {
      if (slots[i].key == 0) return 0;
      if (slots[i].key == predicate + 1) return slots[i].value;
    }
  }
  // Gives the predicate the number (not 0), replacing any it had.
  void set(unsigned predicate, std::uint32_t value) {
    // At most half full.
    if (2 * (count + 1) > slots.size()) rehash(slots.empty() ? MinSize : 2 * slots.size());
    const std::size_t mask = slots.size() - 1;
    std::size_t i = start(predicate, mask);
    for (; slots[i].key != 0; i = (i + 1) & mask)
      if (slots[i].key == predicate + 1) {
        slots[i].value = value;
        return;
      }
    slots[i] = SLOT{predicate + 1, value};
    ++count;
  }
  // Takes the predicate's number away.
  void erase(unsigned predicate) {
    if (count == 0) return;
    const std::size_t mask = slots.size() - 1;
    std::size_t i = start(predicate, mask);
    for (; slots[i].key != predicate + 1; i = (i + 1) & mask)
      if (slots[i].key == 0) return;
    // The entries after it in its run move up where their probe allows, leaving no hole
    // that would cut a later lookup short.
    for (std::size_t j = (i + 1) & mask; slots[j].key != 0; j = (j + 1) & mask) {
      const std::size_t home = start(slots[j].key - 1, mask);
      if (((j - home) & mask) >= ((j - i) & mask)) {
        slots[i] = slots[j];
        i = j;
      }
    }
    slots[i] = SLOT{0, 0};
    --count;
  }
  // Takes every number away; a table grown large is given back.
  void clear() {
    if (slots.size() > MinSize) {
      std::vector<SLOT>().swap(slots);
    } else if (count) {
      for (SLOT& slot : slots) slot = SLOT{0, 0};
    }
    count = 0;
  }
  std::size_t size() const { return count; }

 private:
  struct SLOT {
    std::uint32_t key;  // the predicate + 1, 0 for a free slot
    std::uint32_t value;
  };
  static constexpr std::size_t MinSize = 16;
  static std::size_t start(unsigned predicate, std::size_t mask) {
    return static_cast<std::size_t>((predicate * 0x9E3779B97F4A7C15ull) >> 32) & mask;
  }
  void rehash(std::size_t size) {
    std::vector<SLOT> old(size, SLOT{0, 0});
    old.swap(slots);
    const std::size_t mask = size - 1;
    for (const SLOT& slot : old) {
      if (slot.key == 0) continue;
      std::size_t i = start(slot.key - 1, mask);
      while (slots[i].key != 0) i = (i + 1) & mask;
      slots[i] = slot;
    }
  }

  std::vector<SLOT> slots;
  std::size_t count = 0;
};
