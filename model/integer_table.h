// INTEGER_TABLE: the interning table of integer constants, numbered in order of first
// insertion like NAMESTABLE, with the values in a flat vector and a direct-indexed lookup.
#pragma once

#include <algorithm>
#include <cstddef>
#include <unordered_map>
#include <utility>
#include <vector>

// Value to dense index (first come, first numbered) and back. Values in a window that starts
// at -denseLow are found through a directly indexed vector; the window grows upwards only
// while it stays within a small multiple of the number of entries, so memory follows the
// number of integers interned, not their size. Other values go to a hash map.
class INTEGER_TABLE {
 public:
  // Interns the value: (its index, false) when known, (the next index, true) when new.
  std::pair<unsigned, bool> add(int value) {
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
    if (slot >= 0 && static_cast<unsigned long long>(slot) < dense.size()) {
      unsigned entry = dense[static_cast<std::size_t>(slot)];
      if (entry == absent) return {0, false};
      return {entry, true};
    }
    auto it = others.find(value);
    if (it == others.end()) return {0, false};
    return {it->second, true};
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

  unsigned next() const { return static_cast<unsigned>(values.size()); }

  std::pair<unsigned, bool> addOutsideWindow(int value, long long slot) {
    if (slot >= 0) {
      // The window at least doubles, to hold the value, if that stays within the bound set
      // by the number of entries. Each widening walks the hash map, so a window that grew
      // by less would make scattered values cost quadratic time.
      std::size_t needed = static_cast<std::size_t>(slot) + 1;
      std::size_t bound = 4 * (values.size() + 1) + minimumWindow;
      std::size_t grown = std::max({dense.size() * 2, needed, minimumWindow});
      if (grown <= bound) {
        widen(grown);
        return add(value);
      }
    }
    auto [it, inserted] = others.emplace(value, next());
    if (inserted) values.push_back(value);
    return {it->second, inserted};
  }

  // Widens the window to size slots, moving the hash map's values that now fall inside.
  void widen(std::size_t size) {
    std::size_t old = dense.size();
    dense.resize(size, absent);
    for (auto it = others.begin(); it != others.end();) {
      long long slot = static_cast<long long>(it->first) + denseLow;
      if (slot >= static_cast<long long>(old) && slot < static_cast<long long>(size)) {
        dense[static_cast<std::size_t>(slot)] = it->second;
        it = others.erase(it);
      } else {
        ++it;
      }
    }
  }

  std::vector<int> values;
  std::vector<unsigned> dense;
  std::unordered_map<int, unsigned> others;
};
