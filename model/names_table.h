// Interning tables: NAMESTABLE maps a key to a dense index and back, and NAMES_ITEM is the
// name key used by the string, functor and predicate tables.
#pragma once

#include <cstddef>
#include <cstring>
#include <map>
#include <string>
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
    auto it = keyToIndex.lower_bound(key);
    if (it != keyToIndex.end() && !(key < it->first)) return {it->second, false};
    it = keyToIndex.emplace_hint(it, T(key), count);
    indexToEntry.push_back(it);
    return {count++, true};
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
};
