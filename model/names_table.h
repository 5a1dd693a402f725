// Interning tables: NAMESTABLE maps a key to a dense index and back, and NAMES_ITEM is the
// name key used by the string, functor and predicate tables.
#pragma once

#include <cstddef>
#include <cstring>
#include <map>
#include <string>
#include <type_traits>
#include <utility>
#include <vector>

// A name used as a table key. Names order byte by byte as zero-terminated texts.
class NAMES_ITEM {
 public:
  NAMES_ITEM(const char* text) : name(text) {}
  NAMES_ITEM(const std::string& text) : name(text) {}
  NAMES_ITEM(std::string&& text) : name(std::move(text)) {}

  const char* getName() const { return name.c_str(); }
  const std::string& getString() const { return name; }

  // The name of the strongly negated counterpart: "-" in front, or an unchanged copy when
  // the name already starts with '-'.
  std::string getNegativeName() const;

  friend bool operator<(const NAMES_ITEM& a, const NAMES_ITEM& b) {
    return std::strcmp(a.getName(), b.getName()) < 0;
  }
  friend bool operator<(const NAMES_ITEM& a, const char* b) {
    return std::strcmp(a.getName(), b) < 0;
  }
  friend bool operator<(const char* a, const NAMES_ITEM& b) {
    return std::strcmp(a, b.getName()) < 0;
  }
  friend bool operator<(const NAMES_ITEM& a, const std::string& b) { return a < b.c_str(); }
  friend bool operator<(const std::string& a, const NAMES_ITEM& b) { return a.c_str() < b; }
  friend bool operator==(const NAMES_ITEM& a, const NAMES_ITEM& b) {
    return std::strcmp(a.getName(), b.getName()) == 0;
  }

 private:
  std::string name;
};

inline std::string NAMES_ITEM::getNegativeName() const {
  if (name[0] == '-') return name;
  return "-" + name;
}

// h = 5h + c over the characters, unsigned arithmetic.
inline unsigned hashName(const char* text) {
  unsigned h = 0;
  for (const unsigned char* p = reinterpret_cast<const unsigned char*>(text); *p; ++p)
    h = 5 * h + *p;
  return h;
}

struct NAMES_ITEM_hasher {
  std::size_t operator()(const NAMES_ITEM& item) const { return hashName(item.getName()); }
};

// Key to dense index (in order of first insertion) and back. Entries never move or go away:
// map nodes are stable, so pointers to keys stay valid for the whole run.
template <class T>
class NAMESTABLE {
 public:
  using MAP = std::map<T, unsigned, std::less<>>;
  using const_iterator = typename MAP::const_iterator;

  // Interns the key: (its index, false) when known, (the next index, true) when new.
  template <class K>
  std::pair<unsigned, bool> add(const K& key) {
    if constexpr (std::is_same_v<T, NAMES_ITEM>) {
      const char* text = textOf(key);
      const unsigned hash = mixedHash(text);
      if (const KeySlot* slot = findSlot(text, hash)) return {slot->index, false};
      auto it = keyToIndex.lower_bound(key);
      bool known = it != keyToIndex.end() && !(key < it->first);
      if (!known) {
        it = keyToIndex.emplace_hint(it, T(key), count);
        indexToEntry.push_back(it);
        ++count;
      }
      addSlot(&it->first, it->second, hash);
      return {it->second, !known};
    } else {
      auto it = keyToIndex.lower_bound(key);
      if (it != keyToIndex.end() && !(key < it->first)) return {it->second, false};
      it = keyToIndex.emplace_hint(it, T(key), count);
      indexToEntry.push_back(it);
      return {count++, true};
    }
  }

  // Looks a key up without interning: (index, true), or (0, false) when absent.
  template <class K>
  std::pair<unsigned, bool> find(const K& key) const {
    auto it = keyToIndex.find(key);
    if (it == keyToIndex.end()) return {0, false};
    return {it->second, true};
  }

  // The key of index i (i < size()).
  const T& getItem(unsigned i) const { return indexToEntry[i]->first; }
  unsigned size() const { return count; }

 protected:
  MAP keyToIndex;
  std::vector<const_iterator> indexToEntry;
  unsigned count = 0;

 private:
  // Names: a hash table in front of the map, so that a known name costs one probe instead
  // of a walk down the tree. It holds the map's keys met by add (entries never change or go
  // away, so a key found here is the map's answer); a name missing here is looked up in
  // the map. Open addressing, at most half full.
  struct KeySlot {
    const T* key;  // nullptr: free
    unsigned index;
    unsigned hash;
  };
  std::vector<KeySlot> slots;
  std::size_t slotsUsed = 0;

  static const char* textOf(const char* key) { return key; }
  static const char* textOf(const std::string& key) { return key.c_str(); }
  static const char* textOf(const NAMES_ITEM& key) { return key.getName(); }
  static unsigned mixedHash(const char* text) {
    return static_cast<unsigned>((hashName(text) * 0x9E3779B97F4A7C15ull) >> 32);
  }
  const KeySlot* findSlot(const char* text, unsigned hash) const {
    if (slots.empty()) return nullptr;
    const std::size_t mask = slots.size() - 1;
    for (std::size_t i = hash & mask; slots[i].key != nullptr; i = (i + 1) & mask)
      if (slots[i].hash == hash && std::strcmp(slots[i].key->getName(), text) == 0)
        return &slots[i];
    return nullptr;
  }
  void addSlot(const T* key, unsigned index, unsigned hash) {
    if (2 * (slotsUsed + 1) > slots.size()) {
      std::vector<KeySlot> old(slots.empty() ? 64 : 2 * slots.size(), KeySlot{nullptr, 0, 0});
      old.swap(slots);
      for (const KeySlot& slot : old)
        if (slot.key != nullptr) place(slot);
    }
    place(KeySlot{key, index, hash});
    ++slotsUsed;
  }
  void place(const KeySlot& slot) {
    const std::size_t mask = slots.size() - 1;
    std::size_t i = slot.hash & mask;
    while (slots[i].key != nullptr) i = (i + 1) & mask;
    slots[i] = slot;
  }
};
