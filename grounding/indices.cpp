// Argument indices: the flat key multimap, the three index kinds, and the choice, creation
// and filling of indices for a body search.
#include "grounding/indices.h"

#include <algorithm>

#include "driver/exit.h"
#include "driver/program.h"
#include "grounding/ordered_body.h"
#include "grounding/selectivity.h"
#include "model/complex_term.h"

// ---------------------------------------------------------------------------------------------
// INDEX_MULTIMAP

namespace {

// Spreads the term hash over the table (Fibonacci hashing); the table size is a power of two.
inline std::size_t slotOf(const TERM& key, std::size_t mask) {
  // The mask must be the table size minus one. Taking the upper half of the product lets every bit
  // of the low half of the hash reach the slot number, so hashes that differ only in higher bits
  // still spread.
  std::uint64_t h = static_cast<std::uint64_t>(TERM_hasher()(key));
  return static_cast<std::size_t>((h * 0x9E3779B97F4A7C15ull) >> 32) & mask;
}

}  // namespace

// Linear probing that returns either the slot holding the key or the free slot where it would go.
// The loop ends only because insert keeps free slots in the table. An empty slot vector would make
// the mask wrap around, so callers first check usedSlots or let grow run.
std::size_t INDEX_MULTIMAP::probe(const TERM& key) const {
  std::size_t mask = slots.size() - 1;
  std::size_t i = slotOf(key, mask);
  while (slots[i].occupied() && !(slots[i].key == key)) i = (i + 1) & mask;
  return i;
}

// The range walks the chain of entries from the slot's first entry up to -1. A key whose entries
// were all erased still occupies its slot with first at -1, so begin and end are then built from
// the same value and the range is empty.
INDEX_MULTIMAP::RANGE INDEX_MULTIMAP::equal_range(const TERM& key) const {
  if (usedSlots == 0) return RANGE();
  const SLOT& slot = slots[probe(key)];
  if (!slot.occupied()) return RANGE();
  return RANGE(const_iterator(this, slot.first), const_iterator(this, -1));
}

void INDEX_MULTIMAP::grow() {
  // Keys whose entries have all been erased are dropped, so a table full of such keys is
  // rebuilt at its size instead of doubling.
  std::size_t live = 0;
  for (const SLOT& slot : slots)
    if (slot.occupied() && slot.first != -1) ++live;
  // Sized so that the live keys plus one new key fill at most half the table. With 8 slots and 6
  // live keys, 14 exceeds 8 and the size becomes 16; with 3 live keys, 8 does not exceed 8 and the
  // size stays.
  std::size_t size = slots.empty() ? 8 : slots.size();
  while ((live + 1) * 2 > size) size *= 2;
  std::vector<SLOT> old(size);
  old.swap(slots);
  usedSlots = 0;
  std::size_t mask = size - 1;
  // Only slots move. The chains refer to entries by number, so copying first and last is enough
  // and the entries stay where they are. The keys are distinct, so a free slot is searched for
  // without comparing keys.
  for (const SLOT& slot : old) {
    if (!slot.occupied() || slot.first == -1) continue;
    std::size_t i = slotOf(slot.key, mask);
    while (slots[i].occupied()) i = (i + 1) & mask;
    slots[i] = slot;
    ++usedSlots;
  }
}

// Appends an entry to the key's chain. Nothing checks for duplicates, so entering the same atom
// twice yields it twice; createIndexFor relies on the argument states to avoid that.
void INDEX_MULTIMAP::insert(const TERM& key, const ATOMSET::FIND_RESULT& enumerator) {
  // Keep the load below three quarters.
  if ((usedSlots + 1) * 4 > slots.size() * 3) grow();
  // Probing has to come after the growth check, since grow replaces the slot vector and would
  // invalidate the slot found. The check also covers the first insertion: with no slots, 4 exceeds
  // 0 and grow creates 8.
  std::size_t i = probe(key);
  SLOT& slot = slots[i];
  if (!slot.occupied()) {
    slot.key = key;
    // A last of -1 marks an occupied slot with an empty chain, as distinct from Free, which clear
    // writes into unused slots.
    slot.first = slot.last = -1;
    ++usedSlots;
  }
  // Entries store just the cursor, so the predicate is kept once for the whole map. The first
  // insertion after construction or clear fixes it, and all later ones must agree.
  if (!haveSet) {
    predicate = enumerator.predicate;
    haveSet = true;
  } else if (enumerator.predicate != predicate) {
    InternalError("index entries of two predicates");
  }
  int e;
  // Erased entries are linked through next and reused before the vector grows. The next link must
  // be reset to -1 here, or the new chain would run on into the free list.
  if (freeList != -1) {
    e = freeList;
    freeList = entries[e].next;
    entries[e].cursor = enumerator.cursor;
    entries[e].next = -1;
  } else {
    e = static_cast<int>(entries.size());
    entries.push_back(ENTRY{enumerator.cursor, -1});
  }
  if (slot.last == -1)
    slot.first = e;
  else
    entries[slot.last].next = e;
  // Adding at the tail keeps a chain in insertion order, even when a reused entry has a lower
  // number than its predecessor.
  slot.last = e;
  ++count;
}

// Removes the first entry in the key's chain whose atom equals the given one and reports whether
// there was one. The comparison reads the atom through the stored cursor, so this must run while
// that cursor can still be dereferenced.
bool INDEX_MULTIMAP::erase(const TERM& key, const ATOM& atom) {
  if (usedSlots == 0) return false;
  SLOT& slot = slots[probe(key)];
  if (!slot.occupied()) return false;
  int previous = -1;
  for (int e = slot.first; e != -1; previous = e, e = entries[e].next) {
    const ATOMSET::const_iterator& cursor = entries[e].cursor;
    // A default-constructed cursor points at no atom and is skipped before the dereference.
    if (cursor == ATOMSET::const_iterator() || (*cursor != atom) != 0) continue;
    int next = entries[e].next;
    if (previous == -1)
      slot.first = next;
    else
      entries[previous].next = next;
    // If the chain had one entry, previous is -1 and both ends become -1. The slot stays occupied
    // on purpose: freeing it would break the probe sequence for keys placed behind it. Such slots
    // disappear at the next grow.
    if (slot.last == e) slot.last = previous;
    // The link now belongs to the free list, so anyone walking the chain must have read the
    // successor before erasing.
    entries[e].next = freeList;
    freeList = e;
    --count;
    return true;
  }
  return false;
}

// Empties the map but keeps the slot table at its size for refilling. Resetting haveSet comes
// before the early return, so that the next insertion may fix a predicate anew.
void INDEX_MULTIMAP::clear() {
  haveSet = false;
  if (usedSlots == 0 && entries.empty()) return;
  for (SLOT& slot : slots) {
    slot.first = -1;
    slot.last = Free;
  }
  usedSlots = 0;
  entries.clear();
  freeList = -1;
  count = 0;
}

// ---------------------------------------------------------------------------------------------
// INDICES

void INDICES::clearMultiMapElements() {
  for (INDEX_MULTIMAP& map : maps) map.clear();
}

// An argument beyond the maps is ignored, which is why the callers in the index kinds need no
// range check of their own for erasing.
void INDICES::erase(unsigned argument, const TERM& key, const ATOM& atom) {
  if (argument < maps.size()) maps[argument].erase(key, atom);
}

void INDICES::print(std::ostream& out) const {
  for (std::size_t i = 0; i < maps.size(); ++i) {
    if (maps[i].empty()) continue;
    out << " parameter on position " << i << ":\n";
    maps[i].foreach([&out](const ATOMSET::FIND_RESULT& enumerator) { out << *enumerator << "\n"; });
  }
  out << "\n";
}

// ---------------------------------------------------------------------------------------------
// The index kinds

INDEX_TYPE::INDEX_TYPE(unsigned p)
    : predicate(p),
      arity(ATOM::Predicates.getArity(p)),
      firstPart(arity),
      state(arity, NOT_INDEXED) {}

// Argument states are kept, so the indexed arguments still accept insertions afterwards. Sub-term
// indices are removed altogether, because createIndexFor fills one only when subtermFor has just
// made it; an emptied one left in place would stay empty.
void INDEX_TYPE::clearMultiMapElements() {
  firstPart.clearMultiMapElements();
  subterms.clear();
}

// Resetting the states makes createIndexFor fill the arguments again on its next call, whereas
// clearMultiMapElements alone leaves them marked as already indexed.
void INDEX_TYPE::clear() {
  clearMultiMapElements();
  std::fill(state.begin(), state.end(), NOT_INDEXED);
}

void INDEX_TYPE::printName(std::ostream& out) const {
  out.write(ATOM::Predicates.getName(predicate), ATOM::Predicates.getPrintLength(predicate));
}

void INDEX_TYPE::print(std::ostream& out) const {
  printName(out);
  out << "\n";
  firstPart.print(out);
}

// Enters one new atom into the maps of the arguments already indexed; the others are filled in
// full when createIndexFor first needs them. Sub-term indices are not updated here, so they suit
// only atoms that no longer change.
void INDEX_TYPE::insertIntoIndexedArguments(const ATOMSET::FIND_RESULT& enumerator,
                                            PART_OF_INTERPRET part) {
  if (enumerator.atEnd()) return;
  const TERMS* args = enumerator->getParams();
  if (!args) return;
  unsigned n = std::min<unsigned>(arity, static_cast<unsigned>(args->size()));
  for (unsigned i = 0; i < n; ++i)
    if (state[i] != NOT_INDEXED) insert(i, (*args)[i], enumerator, part);
}

// Counterpart of insertIntoIndexedArguments. The part must be the one the atom was entered under,
// since each part has its own maps.
void INDEX_TYPE::eraseFromIndexedArguments(const ATOM& atom, PART_OF_INTERPRET part) {
  const TERMS* args = atom.getParams();
  if (!args) return;
  unsigned n = std::min<unsigned>(arity, static_cast<unsigned>(args->size()));
  for (unsigned i = 0; i < n; ++i)
    if (state[i] != NOT_INDEXED) erase(i, (*args)[i], atom, part);
}

// There is a single set of maps here, so the part is ignored. An argument outside the arity gives
// an empty range.
INDEX_MULTIMAP::RANGE INDEX_ON_EDB::findInstancesWithKEY(const TERM& key, unsigned argument,
                                                         PART_OF_INTERPRET) const {
  if (argument >= arity) return INDEX_MULTIMAP::RANGE();
  return firstPart.maps[argument].equal_range(key);
}

void INDEX_ON_EDB::insert(unsigned argument, const TERM& key,
                          const ATOMSET::FIND_RESULT& enumerator, PART_OF_INTERPRET) {
  if (argument < arity) firstPart.maps[argument].insert(key, enumerator);
}

void INDEX_ON_EDB::erase(unsigned argument, const TERM& key, const ATOM& atom,
                         PART_OF_INTERPRET) {
  firstPart.erase(argument, key, atom);
}

void INDEX_ON_EDB::print(std::ostream& out) const {
  out << "Indices on EDB for ";
  printName(out);
  out << "\n";
  firstPart.print(out);
}

INDEX_ON_I::INDEX_ON_I(unsigned p) : INDEX_TYPE(p), undefinedPartI(arity) {}

// A part this kind does not hold gives an empty range, just as insert and erase ignore it.
INDEX_MULTIMAP::RANGE INDEX_ON_I::findInstancesWithKEY(const TERM& key, unsigned argument,
                                                       PART_OF_INTERPRET part) const {
  if (argument >= arity) return INDEX_MULTIMAP::RANGE();
  switch (part) {
    case PART_TRUE_I: return firstPart.maps[argument].equal_range(key);
    case PART_UNDEFINED_I: return undefinedPartI.maps[argument].equal_range(key);
    default: return INDEX_MULTIMAP::RANGE();
  }
}

void INDEX_ON_I::insert(unsigned argument, const TERM& key,
                        const ATOMSET::FIND_RESULT& enumerator, PART_OF_INTERPRET part) {
  if (argument >= arity) return;
  if (part == PART_TRUE_I)
    firstPart.maps[argument].insert(key, enumerator);
  else if (part == PART_UNDEFINED_I)
    undefinedPartI.maps[argument].insert(key, enumerator);
}

void INDEX_ON_I::erase(unsigned argument, const TERM& key, const ATOM& atom,
                       PART_OF_INTERPRET part) {
  if (part == PART_TRUE_I)
    firstPart.erase(argument, key, atom);
  else if (part == PART_UNDEFINED_I)
    undefinedPartI.erase(argument, key, atom);
}

void INDEX_ON_I::clearMultiMapElements() {
  INDEX_TYPE::clearMultiMapElements();
  undefinedPartI.clearMultiMapElements();
}

void INDEX_ON_I::clear() {
  INDEX_TYPE::clear();
  undefinedPartI.clearMultiMapElements();
}

void INDEX_ON_I::print(std::ostream& out) const {
  out << "Indices on positive part of I for ";
  printName(out);
  out << "\n";
  firstPart.print(out);
  out << "Indices on undefined part of I for ";
  printName(out);
  out << "\n";
  undefinedPartI.print(out);
}

INDEX_ON_I_DELTANF::INDEX_ON_I_DELTANF(unsigned p)
    : INDEX_ON_I(p), truePartDelta(arity), undefinedPartDelta(arity) {}

// Delta parts are answered here and everything else is passed to the base class; insert and erase
// divide the work the same way.
INDEX_MULTIMAP::RANGE INDEX_ON_I_DELTANF::findInstancesWithKEY(const TERM& key,
                                                               unsigned argument,
                                                               PART_OF_INTERPRET part) const {
  if (argument >= arity) return INDEX_MULTIMAP::RANGE();
  switch (part) {
    case PART_TRUE_DELTA: return truePartDelta.maps[argument].equal_range(key);
    case PART_UNDEFINED_DELTA: return undefinedPartDelta.maps[argument].equal_range(key);
    default: return INDEX_ON_I::findInstancesWithKEY(key, argument, part);
  }
}

void INDEX_ON_I_DELTANF::insert(unsigned argument, const TERM& key,
                                const ATOMSET::FIND_RESULT& enumerator, PART_OF_INTERPRET part) {
  if (argument >= arity) return;
  if (part == PART_TRUE_DELTA)
    truePartDelta.maps[argument].insert(key, enumerator);
  else if (part == PART_UNDEFINED_DELTA)
    undefinedPartDelta.maps[argument].insert(key, enumerator);
  else
    INDEX_ON_I::insert(argument, key, enumerator, part);
}

void INDEX_ON_I_DELTANF::erase(unsigned argument, const TERM& key, const ATOM& atom,
                               PART_OF_INTERPRET part) {
  if (part == PART_TRUE_DELTA)
    truePartDelta.erase(argument, key, atom);
  else if (part == PART_UNDEFINED_DELTA)
    undefinedPartDelta.erase(argument, key, atom);
  else
    INDEX_ON_I::erase(argument, key, atom, part);
}

void INDEX_ON_I_DELTANF::clearMultiMapElements() {
  INDEX_ON_I::clearMultiMapElements();
  truePartDelta.clearMultiMapElements();
  undefinedPartDelta.clearMultiMapElements();
}

void INDEX_ON_I_DELTANF::clear() {
  INDEX_ON_I::clear();
  truePartDelta.clearMultiMapElements();
  undefinedPartDelta.clearMultiMapElements();
}

void INDEX_ON_I_DELTANF::print(std::ostream& out) const {
  INDEX_ON_I::print(out);
  out << "Indices on positive part of Delta for ";
  printName(out);
  out << "\n";
  truePartDelta.print(out);
  out << "Indices on undefined part of Delta for  ";
  printName(out);
  out << "\n";
  undefinedPartDelta.print(out);
  out << "\n";
}

// Empties the delta maps and lowers the states to match, leaving the other maps filled. Without
// the lowered state, createIndexFor would take the delta as already indexed and never enter the
// atoms of the next one.
void INDEX_ON_I_DELTANF::clearDeltaParts() {
  truePartDelta.clearMultiMapElements();
  undefinedPartDelta.clearMultiMapElements();
  for (INDEX_ON& s : state)
    if (s == INDEXED_ON_I_AND_DELTA) s = INDEXED_ON_I;
}

// ---------------------------------------------------------------------------------------------
// Choosing, creating and filling indices

namespace {

// Whether every variable inside the complex term has its binder before the position.
bool complexBoundBefore(const COMPLEX_TERM& term, int position, const int* binders) {
  if (term.isGround()) return true;
  bool bound = true;
  // The flag keeps the first failure, as later variables no longer change it. Null binders mean
  // that no variable counts as bound.
  term.foreachVar([&](const TERM& v) {
    if (bound && (!binders || binders[v.getIndex()] >= position)) bound = false;
  });
  return bound;
}

// Whether every variable of the term has its binder before the position.
bool termBoundBefore(const TERM& t, int position, const int* binders) {
  // The comparison is strict because a variable bound by the literal at this very position has no
  // value yet when the lookup starts. A binder at 1 counts as bound for position 2 but not for
  // position 1.
  if (t.isVar()) return binders && binders[t.getIndex()] < position;
  if (t.isComplex()) return complexBoundBefore(t.getComplex(), position, binders);
  return true;
}

// The sub-term key of the first bound argument of a function-term argument, or -1.
int chooseSubterm(const TERMS& args, int position, const int* binders) {
  std::size_t n = args.size();
  for (std::size_t i = 0; i < n; ++i) {
    const TERM& t = args[i];
    if (!t.isComplex() || !t.getComplex().isFunction()) continue;
    const std::vector<TERM>& inner = t.getComplex().getArgs();
    for (std::size_t j = 0; j < inner.size(); ++j) {
      // The key packs both positions and starts at n, so it cannot clash with a plain argument
      // number. With 3 arguments, inner argument 0 of argument 1 gives 3 * 1 + 1 = 4, and inner
      // argument 2 of it gives 3 * 3 + 1 = 10.
      if (termBoundBefore(inner[j], position, binders)) return static_cast<int>(n * (1 + j) + i);
    }
  }
  return -1;
}

}  // namespace

// Returns the number of the bound argument with the highest selectivity, a sub-term key if no
// argument is bound as a whole, or -1 for no index. The result goes to createIndexFor with the
// same atom, since a sub-term key can be decoded only with that atom's argument count.
int chooseParameter(const ATOM& atom, int position, const int* binders, bool considerDelta,
                    const INTERPRET* delta) {
  const TERMS* args = atom.getParams();
  if (!args || args->empty()) return -1;
  int best = -1;
  double bestSelectivity = -1.0;
  bool allBound = true;
  for (unsigned i = 0; i < args->size(); ++i) {
    if (!termBoundBefore((*args)[i], position, binders)) {
      allBound = false;
      continue;
    }
    // Without a dictionary all bound arguments score 0.0, which still beats the initial -1.0, so
    // the first one wins. Ties also go to the earlier argument: scores 0.2, 0.5, 0.5 choose
    // argument 1.
    double s = dictionary ? dictionary->getSelectivity(atom, considerDelta, i, delta) : 0.0;
    if (s > bestSelectivity) {
      bestSelectivity = s;
      best = static_cast<int>(i);
    }
  }
  // No argument index is chosen when all arguments are bound, ground atoms included.
  if (allBound) return -1;
  // Sub-term keys are offered only without a delta, matching createIndexFor, which refuses them
  // otherwise.
  if (best == -1 && !considerDelta) return chooseSubterm(*args, position, binders);
  return best;
}

// Enters the atoms from the enumerator's position to its end. The state is left to the caller,
// which must set it afterwards so that the argument is not filled twice.
void fillIndex(INDEX_TYPE& index, unsigned argument, ATOMSET::FIND_RESULT enumerator,
               PART_OF_INTERPRET part) {
  // The atoms' argument lists lie apart from the set's nodes, in the order the atoms were
  // made: each is fetched a few atoms ahead.
  constexpr int ArgsAhead = 8;
  // A second enumerator runs eight atoms in front and only prefetches. Near the end it stops while
  // the main loop finishes, so short sets are still entered completely.
  ATOMSET::FIND_RESULT ahead = enumerator;
  for (int k = 0; k < ArgsAhead && !ahead.atEnd(); ++k) ahead++;
  for (; !enumerator.atEnd(); enumerator++) {
    if (!ahead.atEnd()) {
      if (const TERMS* later = ahead->getParams()) __builtin_prefetch(later);
      ahead++;
    }
    const TERMS* args = enumerator->getParams();
    if (args && argument < args->size()) index.insert(argument, (*args)[argument], enumerator, part);
  }
}

namespace {

// Enters every atom from the enumerator's position on (same predicate) whose argument is a
// function term of the sub-term index's functor and width into the part.
void fillSubterm(INDEX_MULTIMAP& part, const INDEX_TYPE::SUBTERM_INDEX& sub,
                 ATOMSET::FIND_RESULT enumerator) {
  for (; !enumerator.atEnd(); enumerator++) {
    const TERMS* args = enumerator->getParams();
    if (!args || sub.argument >= args->size()) continue;
    const TERM& t = (*args)[sub.argument];
    if (!t.isComplex()) continue;
    const COMPLEX_TERM& c = t.getComplex();
    // Atoms with another functor or width cannot match the pattern, so leaving them out loses no
    // instance. The key is the inner argument, not the whole function term.
    if (c.isFunction() && c.getFunctor() == sub.functor && c.getArgs().size() == sub.width)
      part.insert(c.getArgs()[sub.position], enumerator);
  }
}

}  // namespace

// Returns null for a plain argument number or when no such index exists yet. The key must come
// from chooseParameter for an atom of this shape, because the addressed argument is read as a
// complex term without a check. Functor and width take part in the comparison, so patterns with
// different functors get separate indices.
const INDEX_TYPE::SUBTERM_INDEX* INDEX_TYPE::findSubterm(const ATOM& atom, int key) const {
  const TERMS* args = atom.getParams();
  if (!args || !isSubtermKey(key, args->size())) return nullptr;
  unsigned argument = subtermArgument(key, args->size());
  unsigned position = subtermPosition(key, args->size());
  const COMPLEX_TERM& pattern = (*args)[argument].getComplex();
  for (const std::unique_ptr<SUBTERM_INDEX>& sub : subterms)
    if (sub->argument == argument && sub->position == position &&
        sub->functor == pattern.getFunctor() && sub->width == pattern.getArgs().size())
      return sub.get();
  return nullptr;
}

// Finds or makes the sub-term index and sets fresh if the caller still has to fill it. The key
// must already be known to be a sub-term key, as the atom's arguments are dereferenced here. Each
// index is allocated separately, so the returned reference survives later growth of the vector.
INDEX_TYPE::SUBTERM_INDEX& INDEX_TYPE::subtermFor(const ATOM& atom, int key, bool& fresh) {
  fresh = false;
  if (const SUBTERM_INDEX* found = findSubterm(atom, key)) return *const_cast<SUBTERM_INDEX*>(found);
  fresh = true;
  const TERMS& args = *atom.getParams();
  unsigned argument = subtermArgument(key, args.size());
  const COMPLEX_TERM& pattern = args[argument].getComplex();
  subterms.push_back(std::make_unique<SUBTERM_INDEX>());
  SUBTERM_INDEX& sub = *subterms.back();
  sub.argument = argument;
  sub.position = subtermPosition(key, args.size());
  sub.functor = pattern.getFunctor();
  sub.width = static_cast<unsigned>(pattern.getArgs().size());
  return sub;
}

// Makes sure the argument, or sub-term key, of the atom's predicate is indexed. Repeated calls are
// cheap, because the state or the fresh flag shows what is already filled. Predicates that are
// neither EDB nor IDB get no index.
void createIndexFor(INDEX_TABLE& indices, const ATOM& atom, unsigned argument, bool considerDelta,
                    const INTERPRET* delta) {
  unsigned p = atom.getIndex();
  PREDICATE_NAMES::TYPE type = atom.getType();
  if (type != PREDICATE_NAMES::typeEDB && type != PREDICATE_NAMES::typeIDB) return;
  if (p >= indices.size()) {
    // Grown by doubling, up to room for every predicate: a program whose indexed
    // predicates come first pays no word for the others.
    std::size_t n = std::max<std::size_t>(
        p + std::size_t{1}, std::min<std::size_t>(2 * indices.size(), ATOM::Predicates.size()));
    // With 4 entries, 20 predicates and p = 5, n is max(6, min(8, 20)) = 8; with p = 12 it is 13.
    // New places are null until an index is created for them.
    indices.reserve(n);
    indices.resize(n, nullptr);
  }
  // A reference, so that an index created below is stored in the table. It is taken only after the
  // resize, which could have moved the elements.
  INDEX_TYPE*& slot = indices[p];

  if (atom.getParams() && isSubtermKey(static_cast<int>(argument), atom.getParams()->size())) {
    // Only for atoms that no longer change: the index is filled once, in set order.
    if (considerDelta) return;
    if (!slot) slot = type == PREDICATE_NAMES::typeEDB ? static_cast<INDEX_TYPE*>(new INDEX_ON_EDB(p))
                                                      : new INDEX_ON_I(p);
    bool fresh;
    INDEX_TYPE::SUBTERM_INDEX& sub = slot->subtermFor(atom, static_cast<int>(argument), fresh);
    if (!fresh) return;
    // An EDB predicate uses only the first part; otherwise the second holds the undefined atoms.
    if (type == PREDICATE_NAMES::typeEDB) {
      fillSubterm(sub.parts[0], sub, EDB.find(atom));
    } else {
      fillSubterm(sub.parts[0], sub, I.positive.find(atom));
      fillSubterm(sub.parts[1], sub, I.undefined.find(atom));
    }
    return;
  }

  if (type == PREDICATE_NAMES::typeEDB) {
    if (!slot) slot = new INDEX_ON_EDB(p);
    // An argument already indexed must not be filled again, since the multimap would keep every
    // atom twice.
    if (argument >= slot->getArity() || slot->getState(argument) != NOT_INDEXED) return;
    fillIndex(*slot, argument, EDB.find(atom), PART_EDB);
    slot->setState(argument, INDEXED_ON_EDB);
    return;
  }

  if (!slot) {
    if (considerDelta)
      slot = new INDEX_ON_I_DELTANF(p);
    else
      slot = new INDEX_ON_I(p);
  }
  if (argument >= slot->getArity()) return;
  INDEX_ON s = slot->getState(argument);
  auto fillI = [&]() {
    ATOMSET::FIND_RESULT e;
    I.findInPositivePart(atom, e);
    fillIndex(*slot, argument, e, PART_TRUE_I);
    I.findInUndefinedPart(atom, e);
    fillIndex(*slot, argument, e, PART_UNDEFINED_I);
  };
  auto fillDelta = [&]() {
    if (!delta) return;
    ATOMSET::FIND_RESULT e;
    delta->findInPositivePart(atom, e);
    fillIndex(*slot, argument, e, PART_TRUE_DELTA);
    delta->findInUndefinedPart(atom, e);
    fillIndex(*slot, argument, e, PART_UNDEFINED_DELTA);
  };
  // Only what is missing gets filled. An argument indexed without the delta needs just the delta
  // atoms added; filling the rest again would duplicate its entries. If both are already covered,
  // nothing happens.
  if (considerDelta) {
    if (s == NOT_INDEXED) {
      fillI();
      fillDelta();
      slot->setState(argument, INDEXED_ON_I_AND_DELTA);
    } else if (s == INDEXED_ON_I) {
      fillDelta();
      slot->setState(argument, INDEXED_ON_I_AND_DELTA);
    }
  } else if (s == NOT_INDEXED) {
    fillI();
    slot->setState(argument, INDEXED_ON_I);
  }
}

// Goes through the body in its evaluation order and creates at most one index per literal, chosen
// from what is bound before that position. Without binders there is nothing to choose from.
void computeIndices(INDEX_TABLE& indices, const OrderedBody& orderedBody, const bool* solved,
                    const INTERPRET* delta) {
  const int* binders = orderedBody.getBinders();
  if (!binders) return;
  unsigned n = orderedBody.getLiteralCount();
  for (unsigned position = 0; position < n; ++position) {
    const TLITERAL<ATOM>& literal = orderedBody.literalAt(position);
    PREDICATE_NAMES::TYPE type = literal.getType();
    int p = static_cast<int>(position);
    // An aggregate is looked up through its auxiliary atom, if it has one, and never with a delta.
    if (type == PREDICATE_NAMES::typeAggregate) {
      const ATOM* aux = OrderedBody::auxiliaryAtom(literal);
      if (!aux) continue;
      int argument = chooseParameter(*aux, p, binders, false, delta);
      if (argument != -1) createIndexFor(indices, *aux, static_cast<unsigned>(argument), false, delta);
    } else if (!literal.isNegative() && literal.getParams() &&
               type != PREDICATE_NAMES::typeBuiltin) {
      // The delta matters only for predicates that are not EDB and not marked as solved; a null
      // solved array counts all of them as unsolved. The same flag must go to both calls below,
      // because it decides whether a sub-term key is allowed.
      bool c = type != PREDICATE_NAMES::typeEDB && !(solved && solved[literal.getIndex()]);
      int argument = chooseParameter(literal, p, binders, c, delta);
      if (argument != -1) createIndexFor(indices, literal, static_cast<unsigned>(argument), c, delta);
    }
  }
}

void clearDeltaIndices(INDEX_TABLE& indices) {
  for (INDEX_TYPE* index : indices)
    if (index && index->getIndexType() == 3) static_cast<INDEX_ON_I_DELTANF*>(index)->clearDeltaParts();
}

// Clears the delta parts of the listed predicates only. Numbers beyond the table and predicates
// without an index are skipped, and the type check guards the downcast.
void clearDeltaIndices(INDEX_TABLE& indices, const std::vector<unsigned>& predicates) {
  for (unsigned p : predicates) {
    INDEX_TYPE* index = p < indices.size() ? indices[p] : nullptr;
    if (index && index->getIndexType() == 3) static_cast<INDEX_ON_I_DELTANF*>(index)->clearDeltaParts();
  }
}

// The table owns its indices. Setting the pointers to null keeps the table usable: createIndexFor
// makes new indices on demand, and a second call deletes nothing.
void deleteIndices(INDEX_TABLE& indices) {
  for (INDEX_TYPE*& index : indices) {
    delete index;
    index = nullptr;
  }
}
