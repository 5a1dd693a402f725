// STACK<T>: an undo trail of counters. Each entry holds a counter's address and the value
// it had before a change; an entry without address is a marker opening a level.
#pragma once

#include <cstddef>
#include <vector>

template <class T>
class STACK {
 public:
  struct ENTRY {
    T* address;
    T oldValue;  // for a marker: the level it opens
  };

  // Records the value now stored at address, opening the levels up to level first. The
  // caller changes the value afterwards.
  void push(unsigned level, T* address) {
    while (currentLevel < static_cast<long long>(level)) {
      ++currentLevel;
      entries.push_back(ENTRY{nullptr, static_cast<T>(currentLevel)});
    }
    entries.push_back(ENTRY{address, *address});
  }

  // Restores every counter changed above level d, newest first, and drops those entries
  // with their markers. Nothing happens unless d is below the current level.
  void undoToLevel(unsigned d) {
    if (static_cast<long long>(d) >= currentLevel) return;
    while (!entries.empty()) {
      ENTRY e = entries.back();
      entries.pop_back();
      if (e.address) {
        *e.address = e.oldValue;
      } else if (static_cast<long long>(e.oldValue) == static_cast<long long>(d) + 1) {
        break;
      }
    }
    currentLevel = d;
  }

  // Restores every recorded value and empties the trail.
  void unwind() {
    while (!entries.empty()) {
      if (entries.back().address) *entries.back().address = entries.back().oldValue;
      entries.pop_back();
    }
    currentLevel = -1;
  }

  // Drops every entry without restoring anything.
  void clear() {
    entries.clear();
    currentLevel = -1;
  }

  bool empty() const { return entries.empty(); }
  std::size_t size() const { return entries.size(); }
  // The level of the newest marker, -1 when there is none.
  long long level() const { return currentLevel; }
  const std::vector<ENTRY>& getEntries() const { return entries; }

 private:
  std::vector<ENTRY> entries;
  long long currentLevel = -1;
};
