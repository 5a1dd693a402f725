// ATOM_STATUS: where each ground atom outside EDB is known (the parts of I, the grounder's two
// alternating interpretations), as bits in an open-addressing table keyed by the atom.
#pragma once

#include <cstddef>
#include <cstdint>
#include <unordered_map>
#include <vector>

#include "model/atom.h"
#include "model/term.h"

// One hash lookup answers every membership question of the search; the atom sets stay the
// enumerable truth. The delta and the next interpretation swap roles every iteration, the
// entries stay. Each predicate has its own open-addressing table, so the lookups of one
// body literal stay within the table of its predicate. The entries lie in the table itself,
// so a lookup reads one cache line: the key check (a few bits of the atom's hash, then the
// argument list), the bits and the output id together. An entry holds a reference to the
// atom's own shared argument list, so it costs no copy of the terms, and the list of the
// atom just matched is usually the very one stored. Aggregate atoms and atoms of more than
// 65535 arguments, rare here, go to a node map.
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
  ~ATOM_STATUS() { clear(); }

  BITS get(const ATOM& atom) const;
  // The bits of the atom and the place of its remembered output id (0 until one is
  // stored there), its entry made when absent; an atom of the node map has no such place
  // (null). The place stays valid until the next entry is made.
  BITS entryFor(const ATOM& atom, std::uint32_t*& output);
  // The bits of the atom for reading and changing in place, its entry made when absent;
  // valid until the next entry is made (entries move when their table grows).
  BITS& bitsFor(const ATOM& atom);
  // Counts the growths of tables: places handed out stay valid while it stays the same.
  std::uint64_t moves() const { return growths; }
  // Starts fetching the entry where a lookup of the atom begins, for a lookup soon after.
  void prefetch(const ATOM& atom) const {
    const unsigned predicate = atom.getIndex();
    if (predicate >= tables.size() || inMap(atom)) return;
    const Table& table = tables[predicate];
    if (table.slots) __builtin_prefetch(&table.slots[hashOf(atom) & (table.size() - 1)]);
  }
  void set(const ATOM& atom, BITS b);
  void unset(const ATOM& atom, BITS b);
  // Gives back the predicate's table when every entry is true in I or nowhere, and has no
  // output id: the caller knows that no status of the predicate is asked for again, and an id the
  // output asks for later is then handed out as it would have been. Places handed out
  // before are gone. Returns whether the table went.
  bool release(unsigned predicate);
  void clear();
  // Atoms with an entry (bits may be 0 after unset).
  std::size_t size() const { return entryCount + others.size(); }

 private:
  // One entry, 16 bytes, four to a cache line. A tag of 0 marks a free entry; any other is
  // made of hash bits above the ones that choose the place, with the lowest bit set.
  struct Entry {
    TERMS* shared;         // one reference to the atom's argument list (null without arguments)
    std::uint32_t output;  // the ground program's id of the atom, 0 while not known
    BITS bits;
    std::uint8_t unused;
    std::uint16_t tag;
    const TERM* args() const { return shared ? shared->data() : nullptr; }
  };
  static_assert(sizeof(Entry) == 16, "an entry is a pointer and two words");
  static std::uint16_t tagOf(std::uint32_t hash) {
    return static_cast<std::uint16_t>((hash >> 16) | 1u);
  }

  static std::uint32_t hashOf(const ATOM& atom);
  // Whether the entry is the one of the atom, the entry's predicate given.
  static bool sameAtom(const Entry& e, unsigned predicate, const ATOM& atom);
  // Whether the stored list holds the n terms at values.
  static bool sameArgs(const TERMS* stored, const TERM* values, std::size_t n);
  // The entry entryFor found last, and its predicate; null once entries may have moved.
  Entry* lastEntry = nullptr;
  unsigned lastPredicate = 0;
  // The entry of the atom, or null; with insert, a new entry with bits 0 when absent.
  Entry* lookup(const ATOM& atom, bool insert);

  // A predicate's entries, made with its first one: a power of two of them, starting
  // small, since programs of many predicates hold few atoms of most. Their number and how
  // many are taken lie in a header just before the entries, so that a predicate without
  // atoms costs one pointer.
  struct Header {
    std::uint32_t size;
    std::uint32_t count;
    std::uint64_t spare;
  };
  static_assert(sizeof(Header) == sizeof(Entry), "the header takes the place of one entry");
  struct Table {
    Entry* slots = nullptr;  // null: no entries
    Header& header() const { return reinterpret_cast<Header*>(slots)[-1]; }
    std::uint32_t size() const { return slots ? header().size : 0; }
  };
  static constexpr std::uint32_t FirstTableSize = 4;
  // Doubles the predicate's table, placing every entry anew by its hash; returns the new
  // place of the entry at kept.
  Entry* growTable(unsigned predicate, const Entry* kept);
  // n zeroed entries after their header (its size n, its count 0); large tables are asked
  // to lie in huge pages, which spares most TLB misses of their random lookups.
  static Entry* allocateEntries(std::size_t n);
  static void freeEntries(Entry* slots);
  // Whether a table of n entries lies in huge pages.
  static bool inHugePages(std::size_t n);
  std::vector<Table> tables;  // by predicate index
  std::size_t entryCount = 0;
  std::uint64_t growths = 0;
  // Aggregate atoms and atoms with very many arguments.
  static bool inMap(const ATOM& atom) {
    if (atom.isAggregate()) return true;
    const TERMS* args = atom.getParams();
    return args && args->size() > MaxEntryArity;
  }
  static constexpr std::size_t MaxEntryArity = 65535;
  std::unordered_map<ATOM, BITS, ATOM_hasher> others;
};
