// ATOM_STATUS: where each ground atom outside EDB is known (the parts of I, the grounder's two
// alternating interpretations), as bits in an open-addressing table keyed by the atom.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <unordered_map>
#include <vector>

#include "grounding/chunked_store.h"
#include "model/atom.h"
#include "model/term.h"

// One hash lookup answers every membership question of the search; the atom sets stay the
// enumerable truth. The delta and the next interpretation swap roles every iteration, the
// slots stay. Each predicate has its own slot table, so the lookups of one body literal stay
// within the table of its predicate. A slot is one word: the entry's number in its low bits
// and, in the bits that numbers do not use yet, the top bits of the atom's hash, which rule
// out nearly every other atom met while probing. An entry holds a reference to the atom's
// own shared argument list, so it costs no copy of the terms; entries lie in chunks, which
// never move. Aggregate atoms and atoms of more than 65535 arguments, rare here, go to a
// node map.
class ATOM_STATUS {
 public:
  using BITS = std::uint8_t;
  static constexpr BITS TRUE_I = 2;
  static constexpr BITS UNDEFINED_I = 4;
  static constexpr BITS trueIn(unsigned slot) { return static_cast<BITS>(8u << (2 * slot)); }
  static constexpr BITS undefinedIn(unsigned slot) {
    return static_cast<BITS>(16u << (2 * slot));
  }

  ATOM_STATUS() = default;
  ATOM_STATUS(const ATOM_STATUS&) = delete;
  ATOM_STATUS& operator=(const ATOM_STATUS&) = delete;
  ~ATOM_STATUS() { releaseLists(); }

  BITS get(const ATOM& atom) const;
  // The bits of the atom and the place of its remembered output id (0 until one is
  // stored there), its entry made when absent; an atom of the node map has no such place
  // (null).
  BITS entryFor(const ATOM& atom, std::uint32_t*& output);
  // The bits of the atom for reading and changing in place, its entry made when absent;
  // valid until the table is cleared.
  BITS& bitsFor(const ATOM& atom);
  // Starts fetching the slot where a lookup of the atom begins, for a lookup soon after.
  void prefetch(const ATOM& atom) const {
    const unsigned predicate = atom.getIndex();
    if (predicate >= tables.size() || inMap(atom)) return;
    const Table& table = tables[predicate];
    if (table.size) __builtin_prefetch(&table.slots[hashOf(atom) & (table.size - 1)]);
  }
  void set(const ATOM& atom, BITS b);
  void unset(const ATOM& atom, BITS b);
  void clear();
  // Atoms with an entry (bits may be 0 after unset).
  std::size_t size() const { return entries.size() + others.size(); }

 private:
  // 0: free; otherwise the entry's index + 1 in the bits of idMask, hash bits above.
  using Slot = std::uint32_t;
  struct Entry {
    std::uint32_t output;  // the ground program's id of the atom, 0 while not known
    std::uint16_t arity;
    BITS bits;
    TERMS* shared;  // one reference to the atom's argument list (null without arguments)
    Entry() : output(0), arity(0), bits(0), shared(nullptr) {}
    const TERM* args() const { return shared ? shared->data() : nullptr; }
  };
  Entry& entry(std::uint32_t index) { return entries[index]; }

  static std::uint32_t hashOf(const ATOM& atom);
  // Whether the entry is the one of the atom, the entry's predicate given.
  static bool sameAtom(const Entry& e, unsigned predicate, const ATOM& atom);
  // The entry entryFor found last, and its predicate.
  Entry* lastEntry = nullptr;
  unsigned lastPredicate = 0;
  // The entry of the atom, or null; with insert, a new entry with bits 0 when absent.
  Entry* lookup(const ATOM& atom, bool insert);
  // Doubles the predicate's table, placing every slot anew by its entry's hash.
  void growTable(unsigned predicate);
  // Widens the entry numbers of every slot to take the number index + 1.
  void widenIds(std::uint32_t index);

  // A predicate's slots, made with its first entry: a power of two of them, starting
  // small, since programs of many predicates hold few atoms of most.
  struct Table {
    std::unique_ptr<Slot[]> slots;
    std::uint32_t size = 0;
    std::uint32_t count = 0;
  };
  static constexpr std::uint32_t FirstTableSize = 8;
  std::vector<Table> tables;  // by predicate index
  // Entry numbers start with 16 bits.
  static constexpr std::uint32_t FirstIdMask = (std::uint32_t{1} << 16) - 1;
  std::uint32_t idMask = FirstIdMask;
  CHUNKED_STORE<Entry, 10> entries;
  // Drops the entries' references to argument lists.
  void releaseLists();
  // Aggregate atoms and atoms with more arguments than an entry records.
  static bool inMap(const ATOM& atom) {
    if (atom.isAggregate()) return true;
    const TERMS* args = atom.getParams();
    return args && args->size() > MaxEntryArity;
  }
  static constexpr std::size_t MaxEntryArity = 65535;
  std::unordered_map<ATOM, BITS, ATOM_hasher> others;
};
