// Interning tables: NAMESTABLE maps a key to a dense index and back, NAMES_ITEM is the name
// key of the predicate table, and STRING_TABLE interns the texts of constants and functors.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "model/hash_slots.h"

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

// A 32-bit hash of a text, eight bytes at a time.
inline std::uint32_t hashText(const char* p, std::size_t n) {
  std::uint64_t h = 0x9E3779B97F4A7C15ull ^ n;
  while (n >= 8) {
    std::uint64_t chunk;
    std::memcpy(&chunk, p, 8);
    h = (h ^ chunk) * 0xBF58476D1CE4E5B9ull;
    h ^= h >> 31;
    p += 8;
    n -= 8;
  }
  std::uint64_t rest = 0;
  std::memcpy(&rest, p, n);
  h = (h ^ rest) * 0x94D049BB133111EBull;
  h ^= h >> 29;
  h *= 0xBF58476D1CE4E5B9ull;
  return static_cast<std::uint32_t>(h >> 32);
}

// Doubles a table of slots (1024 at first).
inline void growHashSlots(std::vector<HASH_SLOT>& slots) {
  resizeSlots(slots, slots.empty() ? 1024 : 2 * slots.size());
}

// Zero-terminated copies of texts, end to end in blocks of 64 KiB that never move; a long
// text takes a block of its own. Nothing is kept per text.
class TEXT_STORE {
 public:
  TEXT_STORE() = default;
  TEXT_STORE(const TEXT_STORE&) = delete;
  TEXT_STORE& operator=(const TEXT_STORE&) = delete;
  // Moving takes the blocks along (texts keep their addresses) and leaves an empty store.
  TEXT_STORE(TEXT_STORE&& other) noexcept { *this = std::move(other); }
  TEXT_STORE& operator=(TEXT_STORE&& other) noexcept {
    blocks = std::move(other.blocks);
    other.blocks.clear();
    next = std::exchange(other.next, nullptr);
    room = std::exchange(other.room, 0);
    current = std::exchange(other.current, 0);
    return *this;
  }

  // A zero-terminated copy of the text in the current block, or in a new one.
  const char* store(std::string_view text) {
    std::size_t need = text.size() + 1;
    char* copy;
    if (need > BlockSize / 4) {
      // A long text takes a block of its own; the current block stays open.
      blocks.emplace_back(new char[need]);
      copy = blocks.back().get();
    } else {
      if (need > room) {
        blocks.emplace_back(new char[BlockSize]);
        next = blocks.back().get();
        room = BlockSize;
        current = blocks.size() - 1;
      }
      copy = next;
      next += need;
      room -= need;
    }
    std::memcpy(copy, text.data(), text.size());
    copy[text.size()] = '\0';
    return copy;
  }
  // The same, the copy known by half a word (its block and its place there) for at(); false,
  // with nothing stored, when the store has no room for more references.
  bool storeRef(std::string_view text, std::uint32_t& ref) {
    if (blocks.size() >= MaxBlocks && (text.size() + 1 > BlockSize / 4 || text.size() + 1 > room))
      return false;
    const char* copy = store(text);
    const std::size_t block = copy == blocks.back().get() ? blocks.size() - 1 : current;
    ref = static_cast<std::uint32_t>(block << 16 | static_cast<std::size_t>(copy - blocks[block].get()));
    return true;
  }
  const char* at(std::uint32_t ref) const { return blocks[ref >> 16].get() + (ref & 0xFFFF); }

 private:
  static constexpr std::size_t BlockSize = std::size_t{1} << 16;
  // References keep the block's number in their upper half.
  static constexpr std::size_t MaxBlocks = std::size_t{1} << 16;

  std::vector<std::unique_ptr<char[]> > blocks;
  char* next = nullptr;
  std::size_t room = 0;
  std::size_t current = 0;  // the block that next points into
};

// Whether a table of slots must grow before it takes one more entry (at most 3/4 full).
inline bool slotsFullFor(const std::vector<HASH_SLOT>& slots, std::size_t entries) {
  return 4 * (entries + 1) > 3 * slots.size();
}

// The slot whose id names the text (textOf(id) gives the zero-terminated text of an id), or
// the free slot where it would go. The table must have a free slot.
template <class TEXT_OF>
std::size_t probeTextSlots(const std::vector<HASH_SLOT>& slots, std::string_view text,
                           std::uint32_t hash, TEXT_OF textOf) {
  std::size_t mask = slots.size() - 1;
  std::size_t i = hash & mask;
  for (; slots[i].id != 0; i = (i + 1) & mask) {
    const HASH_SLOT& slot = slots[i];
    if (slot.hash != hash) continue;
    const char* known = textOf(slot.id);
    if (std::strncmp(known, text.data(), text.size()) == 0 && known[text.size()] == '\0')
      return i;
  }
  return i;
}

// Text to dense index (in order of first insertion) and back, for the string constants and
// functor names: the texts lie end to end in a TEXT_STORE, and an open-addressing table of
// (hash, index) pairs finds them. An entry costs its text, a pointer and a slot or two,
// nothing per entry on the heap.
class STRING_TABLE {
 public:
  STRING_TABLE() = default;
  STRING_TABLE(const STRING_TABLE&) = delete;
  STRING_TABLE& operator=(const STRING_TABLE&) = delete;

  // Interns the text: (its index, false) when known, (the next index, true) when new.
  std::pair<unsigned, bool> add(std::string_view text) {
    if (slotsFullFor(slots, texts.size())) growHashSlots(slots);
    std::uint32_t hash = hashText(text.data(), text.size());
    std::size_t i = probe(text, hash);
    if (slots[i].id != 0) return {slots[i].id - 1, false};
    unsigned index = static_cast<unsigned>(texts.size());
    texts.push_back(store.store(text));
    slots[i] = HASH_SLOT{hash, index + 1};
    return {index, true};
  }

  // Looks a text up without interning: (index, true), or (0, false) when absent.
  std::pair<unsigned, bool> find(std::string_view text) const {
    if (slots.empty()) return {0, false};
    std::size_t i = probe(text, hashText(text.data(), text.size()));
    if (slots[i].id == 0) return {0, false};
    return {slots[i].id - 1, true};
  }

  // The text of index i (i < size()), zero-terminated.
  const char* getName(unsigned i) const { return texts[i]; }
  std::string_view getView(unsigned i) const { return std::string_view(texts[i]); }
  unsigned size() const { return static_cast<unsigned>(texts.size()); }

 private:
  std::size_t probe(std::string_view text, std::uint32_t hash) const {
    return probeTextSlots(slots, text, hash, [this](std::uint32_t id) { return texts[id - 1]; });
  }

  std::vector<HASH_SLOT> slots;
  std::vector<const char*> texts;
  TEXT_STORE store;
};
