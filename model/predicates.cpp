// The predicate table: interning with the consistency rules for arity and type, renaming,
// and the global table of the program's predicates.
#include "model/predicates.h"

#include <algorithm>
#include <cstring>

#include "driver/exit.h"
#include "model/atom.h"

// Interns predicate names to dense indices through one open-addressing table in which current and
// former names both have slots. Adding, finding and renaming hash the text and probe that table,
// and the slot's id leads back to the predicate's record. Texts live in a store that does not move
// them, so records keep references and former names keep plain pointers. Changes make room in the
// table before probing, since growing it would invalidate a slot position.
PREDICATE_NAMES ATOM::Predicates;

bool PREDICATE_NAMES::isHiddenName(const char* name, TYPE type) {
  if (type == typeBuiltin) return false;
  return (name[0] == '"' && name[1] == '_') || std::strncmp(name, "aux#", 4) == 0 ||
         name[0] == '#' || std::strncmp(name, "__", 2) == 0 ||
         std::strncmp(name, "magic#", 6) == 0;
}

std::size_t PREDICATE_NAMES::probe(std::string_view name, std::uint32_t hash) const {
  return probeTextSlots(slots, name, hash, [this](std::uint32_t id) { return textOf(id); });
}

// Former names occupy slots too, so they count as entries. With 1024 slots, 768 entries fit and
// the next one doubles the table.
void PREDICATE_NAMES::reserveSlot() {
  if (slotsFullFor(slots, records.size() + formerNames.size())) growHashSlots(slots);
}

// False means a conflict with the known predicate, whose index is still returned; true covers both
// new and compatible known names.
std::pair<unsigned, bool> PREDICATE_NAMES::add(const char* name, unsigned arity, TYPE type) {
  reserveSlot();
  std::string_view text(name);
  std::uint32_t hash = hashText(text.data(), text.size());
  std::size_t slot = probe(text, hash);
  if (slots[slot].id == 0) {
    // Atoms keep the predicate index in 31 bits; slot ids keep index + 1 below FormerBit.
    if (records.size() >= FormerBit - 1) InternalError("too many predicates");
    unsigned index = static_cast<unsigned>(records.size());
    const std::uint32_t ref = storeName(text);
    const char* copy = texts.at(ref);
    records.push_back(RECORD{ref, arity, hashName(copy), printedLength(copy),
                             static_cast<std::uint32_t>(type), isHiddenName(copy, type)});
    slots[slot] = HASH_SLOT{hash, index + 1};
    return {index, true};
  }
  unsigned index = predicateOf(slots[slot].id);
  RECORD& record = records[index];
  if (record.arity != arity) return {index, false};
  // An undefined type is compatible with any other: a typeUndef request leaves the record alone,
  // and a record still undefined takes the requested type.
  if (type != typeUndef && getType(index) != type) {
    if (getType(index) != typeUndef) return {index, false};
    setType(index, type);
  }
  return {index, true};
}

std::pair<unsigned, bool> PREDICATE_NAMES::find(std::string_view name) const {
  // Probing an empty table would wrap the mask and read a slot that does not exist.
  if (slots.empty()) return {0, false};
  std::size_t slot = probe(name, hashText(name.data(), name.size()));
  if (slots[slot].id == 0) return {0, false};
  return {predicateOf(slots[slot].id), true};
}

bool PREDICATE_NAMES::rename(unsigned index, const char* newName) {
  reserveSlot();
  std::string_view text(newName);
  std::uint32_t hash = hashText(text.data(), text.size());
  std::size_t slot = probe(text, hash);
  // Former names block too, so a predicate cannot be renamed back to a name it once had.
  if (slots[slot].id != 0) return false;
  if (formerNames.size() >= FormerBit - 1) InternalError("too many predicate renamings");

  // The current name stays findable as a former name of the index.
  RECORD& record = records[index];
  std::string_view current(getName(index));
  std::size_t currentSlot = probe(current, hashText(current.data(), current.size()));
  const std::uint32_t ref = storeName(text);
  formerNames.push_back(NAMED{current.data(), index});
  // The text and hash of this slot stay the same; only its id changes, to the one-based position
  // in formerNames, so the first renaming stores FormerBit | 1.
  slots[currentSlot].id = FormerBit | static_cast<std::uint32_t>(formerNames.size());

  record.name = ref;
  record.printLength = printedLength(texts.at(ref));
  slots[slot] = HASH_SLOT{hash, index + 1};
  return true;
}

// A renamed predicate appears once per name, each entry with the same index.
std::vector<PREDICATE_NAMES::NAMED> PREDICATE_NAMES::sortedNames() const {
  std::vector<NAMED> names;
  names.reserve(records.size() + formerNames.size());
  for (unsigned i = 0; i < records.size(); ++i) names.push_back(NAMED{getName(i), i});
  names.insert(names.end(), formerNames.begin(), formerNames.end());
  // Names are unique, so byte-wise order is total.
  std::sort(names.begin(), names.end(),
            [](const NAMED& a, const NAMED& b) { return std::strcmp(a.name, b.name) < 0; });
  return names;
}

std::uint32_t PREDICATE_NAMES::storeName(std::string_view text) {
  std::uint32_t ref = 0;
  if (text.size() > MaxNameLength) InternalError("a predicate name too long");
  if (!texts.storeRef(text, ref)) InternalError("too many predicate names");
  return ref;
}

unsigned PREDICATE_NAMES::printedLength(const char* name) {
  // The arity suffix follows the name; a '/' that starts the name is the name (the
  // division built-in).
  const char* slash = name[0] == '\0' ? nullptr : std::strchr(name + 1, '/');
  // "edge/2" gives 4, and "/" gives 1.
  return static_cast<unsigned>(slash ? slash - name : std::strlen(name));
}
