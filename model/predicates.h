// The predicate table: names interned to dense indices, with arity, type and hidden flag
// per index; a renaming adds a further name that becomes the index's printed name.
#pragma once

#include <cstdint>
#include <utility>
#include <vector>

#include "model/names_table.h"

class PREDICATE_NAMES : public NAMESTABLE<NAMES_ITEM> {
 public:
  enum TYPE : std::int32_t {
    typeUndef = 0,      // no kind implied yet (bodies, queries)
    typeEDB = 1,        // facts only
    typeIDB = 2,        // defined by rules
    typeBuiltin = 3,    // built-in predicate
    typeAggregate = 4,  // atoms carry an aggregate
    typeQuery = 5,      // "#query"
  };

  // Interns a predicate. New: (next index, true). Known: (index, false) when the arity
  // differs or when both types are non-zero and differ; otherwise a stored type 0 takes a
  // non-zero type and the result is (index, true). Reports nothing.
  std::pair<unsigned, bool> add(const char* name, unsigned arity, TYPE type);
  std::pair<unsigned, bool> add(const NAMES_ITEM& name, unsigned arity, TYPE type) {
    return add(name.getName(), arity, type);
  }

  // Adds newName as a further name of the predicate index and makes it the index's current
  // name; the old names stay findable. False, and nothing changes, when newName is taken.
  bool rename(unsigned index, const char* newName);

  // The current name (a stable pointer into the table).
  const char* getName(unsigned index) const { return getItem(index).getName(); }
  // Characters of the current name before its arity suffix (the printed part).
  unsigned getPrintLength(unsigned index) const { return printLength[index]; }
  // The printed part's length of a name: up to its first '/' after the first character.
  static unsigned printedLength(const char* name);
  // The hash of the name the index was created with; fixed for the index's lifetime.
  unsigned getNameHash(unsigned index) const { return nameHash[index]; }

  unsigned getArity(unsigned index) const { return arities[index]; }
  void setArity(unsigned index, unsigned arity) { arities[index] = arity; }
  TYPE getType(unsigned index) const { return types[index]; }
  void setType(unsigned index, TYPE type) { types[index] = type; }
  bool isHidden(unsigned index) const { return hidden[index]; }

  // Walks every name of the table (renamed ones included) in byte-wise name order, calling
  // f(index, name, arity).
  template <class F>
  void forEachByName(F f) const {
    for (const auto& [name, index] : keyToIndex) f(index, name.getName(), arities[index]);
  }

  // Whether a new name of this type is hidden: never for built-ins; otherwise names that
  // start with "\"_", "aux#", "#", "__" or "magic#".
  static bool isHiddenName(const char* name, TYPE type);

 private:
  void setCurrentName(unsigned index, const_iterator entry);

  std::vector<TYPE> types;
  std::vector<unsigned> arities;
  std::vector<bool> hidden;
  std::vector<unsigned> printLength;
  std::vector<unsigned> nameHash;
};
