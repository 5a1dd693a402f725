// The predicate table: names interned to dense indices, with arity, type and hidden flag
// per index; a renaming adds a further name that becomes the index's printed name.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "model/hash_slots.h"
#include "model/names_table.h"
#include "model/paged_store.h"

// The names lie in a TEXT_STORE and an open-addressing table finds them; a predicate costs
// one record, its name's text and a slot or two. A slot's id is the predicate index + 1 for
// a predicate's current name, or FormerBit | (k + 1) for the k-th name given up by a
// renaming (still findable, never printed).
class PREDICATE_NAMES {
 public:
  enum TYPE : std::int32_t {
    typeUndef = 0,      // no kind implied yet (bodies, queries)
    typeEDB = 1,        // facts only
    typeIDB = 2,        // defined by rules
    typeBuiltin = 3,    // built-in predicate
    typeAggregate = 4,  // atoms carry an aggregate
    typeQuery = 5,      // "#query"
  };

  PREDICATE_NAMES() = default;
  PREDICATE_NAMES(const PREDICATE_NAMES&) = delete;
  PREDICATE_NAMES& operator=(const PREDICATE_NAMES&) = delete;
  // Moving keeps the names where they are.
  PREDICATE_NAMES(PREDICATE_NAMES&&) = default;
  PREDICATE_NAMES& operator=(PREDICATE_NAMES&&) = default;

  // Interns a predicate. New: (next index, true). Known: (index, false) when the arity
  // differs or when both types are non-zero and differ; otherwise a stored type 0 takes a
  // non-zero type and the result is (index, true). Reports nothing.
  std::pair<unsigned, bool> add(const char* name, unsigned arity, TYPE type);
  std::pair<unsigned, bool> add(const NAMES_ITEM& name, unsigned arity, TYPE type) {
    return add(name.getName(), arity, type);
  }

  // Looks a name (current or given up) up without interning: (index, true), or (0, false)
  // when absent.
  std::pair<unsigned, bool> find(std::string_view name) const;
  std::pair<unsigned, bool> find(const char* name) const { return find(std::string_view(name)); }
  std::pair<unsigned, bool> find(const std::string& name) const {
    return find(std::string_view(name));
  }
  std::pair<unsigned, bool> find(const NAMES_ITEM& name) const {
    return find(std::string_view(name.getString()));
  }

  // Adds newName as a further name of the predicate index and makes it the index's current
  // name; the old names stay findable. False, and nothing changes, when newName is taken.
  bool rename(unsigned index, const char* newName);

  unsigned size() const { return static_cast<unsigned>(records.size()); }

  // The current name (a stable pointer into the table).
  const char* getName(unsigned index) const { return texts.at(records[index].name); }
  // Characters of the current name before its arity suffix (the printed part).
  unsigned getPrintLength(unsigned index) const { return records[index].printLength; }
  // The printed part's length of a name: up to its first '/' after the first character.
  static unsigned printedLength(const char* name);
  // The hash of the name the index was created with; fixed for the index's lifetime.
  unsigned getNameHash(unsigned index) const { return records[index].nameHash; }

  unsigned getArity(unsigned index) const { return records[index].arity; }
  void setArity(unsigned index, unsigned arity) { records[index].arity = arity; }
  TYPE getType(unsigned index) const { return static_cast<TYPE>(records[index].type); }
  void setType(unsigned index, TYPE type) { records[index].type = static_cast<std::uint32_t>(type) & 7; }
  bool isHidden(unsigned index) const { return records[index].hidden; }

  // Walks every name of the table (renamed ones included) in byte-wise name order, calling
  // f(index, name, arity).
  template <class F>
  void forEachByName(F f) const {
    for (const NAMED& named : sortedNames()) f(named.predicate, named.name, getArity(named.predicate));
  }

  // Whether a new name of this type is hidden: never for built-ins; otherwise names that
  // start with "\"_", "aux#", "#", "__" or "magic#".
  static bool isHiddenName(const char* name, TYPE type);

 private:
  // Four words: the current name by its reference in texts, and the rest.
  struct RECORD {
    std::uint32_t name;
    unsigned arity;
    unsigned nameHash;
    std::uint32_t printLength : 28;
    std::uint32_t type : 3;  // a TYPE code
    std::uint32_t hidden : 1;
  };
  static_assert(sizeof(RECORD) == 16, "a predicate's record is four words");
  // Names from this length on are refused: the printed part's length has 28 bits.
  static constexpr std::size_t MaxNameLength = (std::size_t{1} << 28) - 1;
  // The name's copy in texts, by reference; ends the run when the table is full.
  std::uint32_t storeName(std::string_view text);
  // A name and the predicate it belongs to.
  struct NAMED {
    const char* name;
    unsigned predicate;
  };
  static constexpr std::uint32_t FormerBit = std::uint32_t{1} << 31;

  const char* textOf(std::uint32_t id) const {
    return (id & FormerBit) ? formerNames[(id & ~FormerBit) - 1].name : getName(id - 1);
  }
  unsigned predicateOf(std::uint32_t id) const {
    return (id & FormerBit) ? formerNames[(id & ~FormerBit) - 1].predicate : id - 1;
  }
  // The slot holding the name, or the free slot where it would go.
  std::size_t probe(std::string_view name, std::uint32_t hash) const;
  // Makes room for one more name.
  void reserveSlot();
  std::vector<NAMED> sortedNames() const;

  PAGED_STORE<RECORD> records;
  std::vector<NAMED> formerNames;
  std::vector<HASH_SLOT> slots;
  TEXT_STORE texts;
};
