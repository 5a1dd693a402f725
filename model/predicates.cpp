// The predicate table: interning with the consistency rules for arity and type, renaming,
// and the global table of the program's predicates.
#include "model/predicates.h"

#include <cstring>

#include "driver/exit.h"
#include "model/atom.h"

PREDICATE_NAMES ATOM::Predicates;

bool PREDICATE_NAMES::isHiddenName(const char* name, TYPE type) {
  if (type == typeBuiltin) return false;
  return (name[0] == '"' && name[1] == '_') || std::strncmp(name, "aux#", 4) == 0 ||
         name[0] == '#' || std::strncmp(name, "__", 2) == 0 ||
         std::strncmp(name, "magic#", 6) == 0;
}

std::pair<unsigned, bool> PREDICATE_NAMES::add(const char* name, unsigned arity, TYPE type) {
  auto [index, isNew] = NAMESTABLE<NAMES_ITEM>::add(name);
  if (isNew) {
    // Atoms keep the predicate index in 31 bits.
    if (index >= (1u << 31)) InternalError("too many predicates");
    types.push_back(type);
    arities.push_back(arity);
    hidden.push_back(isHiddenName(name, type));
    printLength.push_back(0);
    nameHash.push_back(hashName(name));
    setCurrentName(index, indexToEntry[index]);
    return {index, true};
  }
  if (arities[index] != arity) return {index, false};
  if (type != typeUndef && types[index] != type) {
    if (types[index] != typeUndef) return {index, false};
    types[index] = type;
  }
  return {index, true};
}

bool PREDICATE_NAMES::rename(unsigned index, const char* newName) {
  auto it = keyToIndex.lower_bound(newName);
  if (it != keyToIndex.end() && !(newName < it->first)) return false;
  it = keyToIndex.emplace_hint(it, NAMES_ITEM(newName), index);
  setCurrentName(index, it);
  return true;
}

void PREDICATE_NAMES::setCurrentName(unsigned index, const_iterator entry) {
  indexToEntry[index] = entry;
  printLength[index] = printedLength(entry->first.getName());
}

unsigned PREDICATE_NAMES::printedLength(const char* name) {
  // The arity suffix follows the name; a '/' that starts the name is the name (the
  // division built-in).
  const char* slash = name[0] == '\0' ? nullptr : std::strchr(name + 1, '/');
  return static_cast<unsigned>(slash ? slash - name : std::strlen(name));
}
