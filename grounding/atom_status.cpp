// ATOM_STATUS: the open-addressing tables of ground atoms with their membership bits and
// output ids in place, and the node map for aggregate atoms and atoms of very many arguments.
#include "grounding/atom_status.h"

#include <sys/mman.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <new>

#include "driver/exit.h"

namespace {

// Tables from this size on are placed on huge-page boundaries.
constexpr std::size_t HugePage = std::size_t{2} << 20;

}  // namespace

std::uint32_t ATOM_STATUS::hashOf(const ATOM& atom) {
  return static_cast<std::uint32_t>(ATOM_hasher()(atom));
}

bool ATOM_STATUS::inHugePages(std::size_t n) { return (n + 1) * sizeof(Entry) >= HugePage; }

ATOM_STATUS::Entry* ATOM_STATUS::allocateEntries(std::size_t n) {
  Header* header;
  if (!inHugePages(n)) {
    header = static_cast<Header*>(std::calloc(n + 1, sizeof(Entry)));
    if (!header) throw std::bad_alloc();
  } else {
    // The entries start on a huge page of their own; the header ends the ordinary page
    // before it, so that it brings in no huge page of its own.
    const std::size_t bytes = n * sizeof(Entry);
    const std::size_t rounded = (bytes + HugePage - 1) / HugePage * HugePage;
    char* block = static_cast<char*>(std::aligned_alloc(HugePage, HugePage + rounded));
    if (!block) throw std::bad_alloc();
    // Only a hint: without huge pages the table works the same.
    madvise(block + HugePage, rounded, MADV_HUGEPAGE);
    header = reinterpret_cast<Header*>(block + HugePage) - 1;
    std::memset(static_cast<void*>(header), 0, sizeof(Header) + bytes);
  }
  header->size = static_cast<std::uint32_t>(n);
  return reinterpret_cast<Entry*>(header + 1);
}

void ATOM_STATUS::freeEntries(Entry* slots) {
  if (!slots) return;
  if (inHugePages(reinterpret_cast<Header*>(slots)[-1].size))
    std::free(reinterpret_cast<char*>(slots) - HugePage);
  else
    std::free(reinterpret_cast<Header*>(slots) - 1);
}

bool ATOM_STATUS::sameArgs(const TERMS* stored, const TERM* values, std::size_t n) {
  if ((stored ? stored->size() : 0) != n) return false;
  const TERM* terms = n ? stored->data() : nullptr;
  for (std::size_t j = 0; j < n; ++j)
    if (!(terms[j] == values[j])) return false;
  return true;
}

ATOM_STATUS::Entry* ATOM_STATUS::lookup(const ATOM& atom, bool insert) {
  const unsigned predicate = atom.getIndex();
  if (predicate >= tables.size()) {
    if (!insert) return nullptr;
    // Room for every predicate at once: growing by doubling would leave up to half unused.
    tables.resize(std::max<std::size_t>(predicate + 1, ATOM::Predicates.size()));
  }
  Table& table = tables[predicate];
  if (!table.slots) {
    if (!insert) return nullptr;
    table.slots = allocateEntries(FirstTableSize);
  }
  Entry* slots = table.slots;
  Header& header = table.header();
  const TERMS* args = atom.getParams();
  const std::size_t arity = args ? args->size() : 0;
  const TERM* values = arity ? args->data() : nullptr;
  const std::uint32_t hash = hashOf(atom);
  const std::uint16_t tag = tagOf(hash);
  const std::size_t mask = header.size - 1;
  for (std::size_t i = hash & mask;; i = (i + 1) & mask) {
    Entry& e = slots[i];
    if (e.tag == 0) {
      if (!insert) return nullptr;
      // The list is only read through the entry; an atom that shares it copies it before
      // any change.
      e.shared = arity ? const_cast<TERMS*>(args) : nullptr;
      if (e.shared) e.shared->retain();
      e.output = 0;
      e.bits = 0;
      e.tag = tag;
      ++entryCount;
      // At most seven eighths full: entries are probed in a row, four to a cache line,
      // and their tags turn away nearly every other atom met on the way.
      if (8 * std::size_t{++header.count} > 7 * std::size_t{header.size})
        return growTable(predicate, &e);
      return &e;
    }
    if (e.tag != tag) continue;
    // The list of an atom just matched is most often the one the entry holds.
    if (e.shared == args || sameArgs(e.shared, values, arity)) return &e;
  }
}

ATOM_STATUS::Entry* ATOM_STATUS::growTable(unsigned predicate, const Entry* kept) {
  Table& table = tables[predicate];
  const Entry* slots = table.slots;
  const std::size_t n = table.size();
  if (n > std::numeric_limits<std::uint32_t>::max() / 2) InternalError("too many ground atoms");
  Entry* grown = allocateEntries(2 * n);
  reinterpret_cast<Header*>(grown)[-1].count = table.header().count;
  Entry* keptNow = nullptr;
  const std::size_t mask = 2 * n - 1;
  // The argument lists lie scattered: each is fetched a few entries ahead.
  constexpr std::size_t ArgsAhead = 8;
  for (std::size_t k = 0; k < n; ++k) {
    if (k + ArgsAhead < n && slots[k + ArgsAhead].shared)
      __builtin_prefetch(slots[k + ArgsAhead].shared);
    const Entry& e = slots[k];
    if (e.tag == 0) continue;
    const std::size_t arity = e.shared ? e.shared->size() : 0;
    std::size_t i = static_cast<std::uint32_t>(hashAtomParts(predicate, e.args(), arity)) & mask;
    while (grown[i].tag != 0) i = (i + 1) & mask;
    grown[i] = e;
    if (&e == kept) keptNow = &grown[i];
  }
  freeEntries(table.slots);
  table.slots = grown;
  // Every place handed out before is gone.
  ++growths;
  lastEntry = nullptr;
  return keptNow;
}

ATOM_STATUS::BITS ATOM_STATUS::get(const ATOM& atom) const {
  if (inMap(atom)) {
    auto it = others.find(atom);
    return it == others.end() ? 0 : it->second;
  }
  // lookup without insert changes nothing.
  const Entry* e = const_cast<ATOM_STATUS*>(this)->lookup(atom, false);
  return e ? e->bits : 0;
}

ATOM_STATUS::BITS ATOM_STATUS::entryFor(const ATOM& atom, std::uint32_t*& output) {
  if (inMap(atom)) {
    output = nullptr;
    return get(atom);
  }
  // A body atom is often asked for again at once, for the next instance of its rule.
  Entry* e = lastEntry;
  if (!e || !sameAtom(*e, lastPredicate, atom)) {
    e = lookup(atom, true);
    lastEntry = e;
    lastPredicate = atom.getIndex();
  }
  output = &e->output;
  return e->bits;
}

bool ATOM_STATUS::sameAtom(const Entry& e, unsigned predicate, const ATOM& atom) {
  if (atom.getIndex() != predicate) return false;
  const TERMS* args = atom.getParams();
  if (e.shared == args) return true;
  const std::size_t arity = args ? args->size() : 0;
  return sameArgs(e.shared, arity ? args->data() : nullptr, arity);
}

ATOM_STATUS::BITS& ATOM_STATUS::bitsFor(const ATOM& atom) {
  if (inMap(atom)) return others[atom];
  return lookup(atom, true)->bits;
}

void ATOM_STATUS::set(const ATOM& atom, BITS b) {
  if (inMap(atom)) {
    others[atom] |= b;
    return;
  }
  lookup(atom, true)->bits |= b;
}

void ATOM_STATUS::unset(const ATOM& atom, BITS b) {
  if (inMap(atom)) {
    auto it = others.find(atom);
    if (it != others.end()) it->second = static_cast<BITS>(it->second & ~b);
    return;
  }
  if (Entry* e = lookup(atom, false)) e->bits = static_cast<BITS>(e->bits & ~b);
}

bool ATOM_STATUS::release(unsigned predicate) {
  if (predicate >= tables.size()) return false;
  Table& table = tables[predicate];
  const std::uint32_t size = table.size();
  if (size == 0) return false;
  for (std::uint32_t k = 0; k < size; ++k) {
    const Entry& e = table.slots[k];
    if (e.tag != 0 && (e.output != 0 || (e.bits & ~TRUE_I) != 0)) return false;
  }
  for (std::uint32_t k = 0; k < size; ++k)
    if (table.slots[k].tag != 0 && table.slots[k].shared) table.slots[k].shared->release();
  entryCount -= table.header().count;
  freeEntries(table.slots);
  table = Table();
  lastEntry = nullptr;
  ++growths;
  return true;
}

void ATOM_STATUS::clear() {
  lastEntry = nullptr;
  ++growths;
  for (Table& table : tables) {
    const std::uint32_t size = table.size();
    for (std::uint32_t k = 0; k < size; ++k)
      if (table.slots[k].tag != 0 && table.slots[k].shared) table.slots[k].shared->release();
    freeEntries(table.slots);
  }
  std::vector<Table>().swap(tables);
  entryCount = 0;
  others.clear();
}
