// INTEGER_TABLE: the interning table of integer constants, numbered in order of first
// insertion like NAMESTABLE, with the values in a flat vector and a direct-indexed lookup.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <utility>
#include <vector>

// Value to dense index (first come, first numbered) and back. Values in a window that starts
// at -denseLow are found through a directly indexed vector; the window grows upwards only
// while it stays within a small multiple of the number of entries, so memory follows the
// number of integers interned, not their size. The window starts small and at least doubles
// when it widens. Other values go to an open-addressing table.
class INTEGER_TABLE {
 public:
  // Interns the value: (its index, false) when known, (the next index, true) when new.
  [[gnu::always_inline]] std::pair<unsigned, bool> add(int value) {
    long long slot = static_cast<long long>(value) + denseLow;
    if (slot >= 0 && static_cast<unsigned long long>(slot) < dense.size()) {
      unsigned& entry = dense[static_cast<std::size_t>(slot)];
      if (entry != absent) return {entry, false};
      entry = next();
      values.push_back(value);
      return {entry, true};
    }
    return addOutsideWindow(value, slot);
  }

  // Looks a value up without interning: (index, true), or (0, false) when absent.
  std::pair<unsigned, bool> find(int value) const {
    long long slot = static_cast<long long>(value) + denseLow;
    unsigned entry = absent;
    if (slot >= 0 && static_cast<unsigned long long>(slot) < dense.size())
      entry = dense[static_cast<std::size_t>(slot)];
    else if (!spilled.empty())
      entry = spilled[spillSlot(value)].index;
    if (entry == absent) return {0, false};
    return {entry, true};
  }

  // Fetches the place where add looks the value up into the cache, when it is in the window.
  void prefetchValue(int value) const {
    long long slot = static_cast<long long>(value) + denseLow;
    if (slot >= 0 && static_cast<unsigned long long>(slot) < dense.size())
      __builtin_prefetch(dense.data() + slot);
  }

  // The value of index i (i < size()).
  int getItem(unsigned i) const { return values[i]; }
  // Fetches the value of index i (i < size()) into the cache ahead of getItem.
  void prefetchItem(unsigned i) const { __builtin_prefetch(values.data() + i); }
  unsigned size() const { return static_cast<unsigned>(values.size()); }

 private:
  static constexpr unsigned absent = ~0u;
  // Negative values from -denseLow up go through the window.
  static constexpr long long denseLow = 1024;
  // The window may always reach this far, however few entries there are.
  static constexpr std::size_t minimumWindow = 65536;
  // The first window: the values from -denseLow up to 1023 (8 KB); it doubles from there.
  static constexpr std::size_t firstWindow = 2048;

  // A value outside the window and its index; a free slot has the index absent.
  struct SPILL_SLOT {
    int value;
    unsigned index;
  };

  unsigned next() const { return static_cast<unsigned>(values.size()); }

  // The slot of spilled (not empty, never full) that holds value, or the free slot where it
  // would go.
  std::size_t spillSlot(int value) const {
    const std::size_t mask = spilled.size() - 1;
    std::uint32_t hash = static_cast<std::uint32_t>(value) * 0x9E3779B1u;
    std::size_t i = (hash ^ (hash >> 15)) & mask;
    while (spilled[i].index != absent && spilled[i].value != value) i = (i + 1) & mask;
    return i;
  }

  [[gnu::noinline]] std::pair<unsigned, bool> addOutsideWindow(int value, long long slot) {
    if (slot >= 0) {
      // The window at least doubles, to hold the value, if that stays within the bound set
      // by the number of entries. Each widening walks the spilled values, so a window that
      // grew by less would make scattered values cost quadratic time.
      std::size_t needed = static_cast<std::size_t>(slot) + 1;
      std::size_t bound = 4 * (values.size() + 1) + minimumWindow;
      std::size_t grown = std::max({dense.size() * 2, needed, firstWindow});
      if (grown <= bound) {
        widen(grown);
        return add(value);
      }
    }
    // At most half of the slots are taken.
    if (2 * (spilledCount + 1) > spilled.size())
      respill(spilled.empty() ? 64 : 2 * spilled.size());
    SPILL_SLOT& place = spilled[spillSlot(value)];
    if (place.index != absent) return {place.index, false};
    place = SPILL_SLOT{value, next()};
    ++spilledCount;
    values.push_back(value);
    return {place.index, true};
  }

  // Widens the window to size slots, moving the spilled values that now fall inside.
  void widen(std::size_t size) {
    dense.resize(size, absent);
    if (spilledCount != 0) respill(spilled.size());
  }

  // Puts the spilled values into a table of size slots, or into the window where they fall
  // inside it now.
  void respill(std::size_t size) {
    std::vector<SPILL_SLOT> old(size, SPILL_SLOT{0, absent});
    old.swap(spilled);
    spilledCount = 0;
    for (const SPILL_SLOT& entry : old) {
      if (entry.index == absent) continue;
      long long slot = static_cast<long long>(entry.value) + denseLow;
      if (slot >= 0 && static_cast<unsigned long long>(slot) < dense.size()) {
        dense[static_cast<std::size_t>(slot)] = entry.index;
      } else {
        spilled[spillSlot(entry.value)] = entry;
        ++spilledCount;
      }
    }
  }

  std::vector<int> values;
  std::vector<unsigned> dense;
  std::vector<SPILL_SLOT> spilled;
  std::size_t spilledCount = 0;
};
