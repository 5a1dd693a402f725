// Atom sets: ATOMSET (an ordered set of atoms with an enumerator over one predicate) and
// VATOMSET (one such set per predicate index), their censored printers and visit functors.
#pragma once

#include <algorithm>
#include <cstdint>
#include <memory>
#include <ostream>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

#include "model/atom.h"
#include "model/atom_tree.h"
#include "model/predicate_map.h"

// True when the program declares objects; atoms then print without their object argument.
// Set by the driver after parsing.
extern bool ObjectsExist;

class ATOMSET final {
  using SET = ATOM_TREE;

 public:
  using const_iterator = SET::const_iterator;
  using iterator = SET::const_iterator;

  ATOMSET() = default;
  // A copy holds the atoms of the other set, placed.
  ATOMSET(const ATOMSET& other) : atoms((other.placePending(), other.atoms)) {}
  ATOMSET(ATOMSET&& other) noexcept : atoms(std::move(other.atoms)) { rekeyLater(other); }
  ATOMSET& operator=(const ATOMSET& other) {
    if (this != &other) {
      other.placePending();
      clear();
      atoms = other.atoms;
    }
    return *this;
  }
  ATOMSET& operator=(ATOMSET&& other) noexcept {
    if (this != &other) {
      clear();
      atoms = std::move(other.atoms);
      rekeyLater(other);
    }
    return *this;
  }
  ~ATOMSET() {
    releaseRuns();
    dropLater();
  }

  // An enumerator over the atoms of one predicate in a set: three plain words, owns nothing.
  // Valid while its set lives and the atoms it points at stay in the set; inserting into
  // the set or appending sets to a VATOMSET does not invalidate it.
  struct FIND_RESULT {
    // Exhausted and belonging to no set.
    FIND_RESULT() : predicate(0), cursor(), setEnd() {}
    FIND_RESULT(unsigned p, const_iterator current, const_iterator end)
        : predicate(p), cursor(current), setEnd(end) {}

    bool atEnd() const { return cursor == setEnd; }
    // The current atom; only while not exhausted.
    const ATOM& operator*() const { return *cursor; }
    const ATOM* operator->() const { return &*cursor; }
    // Moves to the next atom of the same predicate, or becomes exhausted.
    void operator++(int) {
      ++cursor;
      if (cursor != setEnd && cursor->getIndex() != predicate) cursor = setEnd;
    }

    unsigned predicate;  // the predicate index being enumerated
    const_iterator cursor;
    const_iterator setEnd;
  };

  // Inserts a copy; the position of the atom in the set and whether it was new. An atom
  // that orders after every atom of the set (facts read in ascending order) is appended at
  // the end without a tree search.
  std::pair<const_iterator, bool> insert(const ATOM& atom) { return insertAtom(atom); }
  // The same, taking the atom's payload when it is new; a known atom is left as it was.
  std::pair<const_iterator, bool> insert(ATOM&& atom) { return insertAtom(std::move(atom)); }
  // Takes the atom for the set without placing it yet: the atoms collected so far go into
  // the set, sorted, before anything else reads or changes the set. Many unordered facts
  // are placed faster so than one by one.
  void insertLater(ATOM&& atom) {
    LATER& l = makeLater();
    if (l.pending.size() == runLength) closeRun();
    l.pending.push_back(std::move(atom));
  }
  // Takes an atom that the set does not hold, placed with the others once the set is next
  // read; cheaper than insertLater when many come (no buffer, one sort when placed).
  void insertNewLater(ATOM&& atom) { atoms.deferNew(std::move(atom)); }
  // Moves the atom at position (of this set) into target without copying it: its position
  // there and whether it was new (a target that holds an equal atom keeps its own, and the
  // moved one is dropped). Enumerators at the moved atom are invalidated.
  std::pair<const_iterator, bool> moveInto(ATOMSET& target, const_iterator position);
  // The same for an atom that target does not hold, placed in target's order once target
  // is next read: its position in target.
  const_iterator moveIntoLater(ATOMSET& target, const_iterator position) {
    return atoms.deferInto(target.atoms, position);
  }
  // Removes an equal atom; the number removed (0 or 1).
  std::size_t erase(const ATOM& atom) {
    placePending();
    return atoms.erase(atom);
  }
  const_iterator erase(const_iterator position) { return atoms.erase(position); }
  bool contains(const ATOM& atom) const {
    placePending();
    return atoms.find(atom) != atoms.end();
  }
  void clear() {
    releaseRuns();
    dropLater();
    atoms.clear();
  }
  std::size_t size() const {
    placePending();
    return atoms.size();
  }
  bool empty() const { return !waiting() && atoms.empty(); }
  const_iterator begin() const {
    placePending();
    return atoms.begin();
  }
  const_iterator end() const { return atoms.end(); }

  // The enumerator over the atoms of a's predicate (a's arguments are ignored). A set of
  // one predicate starts on its first atom at once; otherwise a tree search finds it.
  FIND_RESULT find(const ATOM& a) const {
    placePending();
    unsigned p = a.getIndex();
    const_iterator first = atoms.begin();
    if (first != atoms.end() && first->getIndex() != p) {
      first = atoms.lowerBound(p);
      if (first != atoms.end() && first->getIndex() != p) first = atoms.end();
    }
    return FIND_RESULT(p, first, atoms.end());
  }
  // The enumerator over a's predicate positioned at an atom of this set.
  FIND_RESULT enumeratorAt(const_iterator position) const {
    return FIND_RESULT(position == atoms.end() ? 0 : position->getIndex(), position,
                       atoms.end());
  }

  // Writes the atoms that are not censored, ", " before each one when something has been
  // written already (written in, or an earlier atom here); returns that flag.
  bool printCensored(std::ostream& out, bool written) const;

 private:
  template <class A>
  std::pair<const_iterator, bool> insertAtom(A&& atom) {
    placePending();
    return atoms.insert(std::forward<A>(atom));
  }

  // Puts the atoms of insertLater into the set, as one-by-one insertion in their order
  // would (an atom equal to one already there is dropped).
  void placePending() const {
    atoms.placeDeferred();
    if (waiting()) placePendingAtoms();
  }
  void placePendingAtoms() const;
  // Sorts the atoms waiting in pending, drops repeats among them and keeps them as a run.
  void closeRun() const;
  // Gives the nodes of the runs back to the store.
  void releaseRuns() const;

  // Waiting atoms are sorted in runs of this length, each run a chain of nodes (linked
  // through their right links) that belong to no tree yet; the runs are merged when the set
  // is read, straight into a new tree when the set was empty.
  static constexpr std::size_t runLength = 16384;

  // All change in const readers too, which place the waiting atoms first.
  mutable SET atoms;
  // The atoms of insertLater until they are placed, made on the first one. Most sets never
  // take atoms so: the sets that do keep them in one table by set, and the tree's owner
  // bit tells which, so that a set costs no more than its tree.
  struct LATER {
    std::vector<ATOM> pending;
    std::vector<std::uint32_t> runs;  // the first node of each run
    std::uint32_t lastNode = 0;       // the last node of the last run
    std::size_t lastRunSize = 0;      // the number of nodes of the last run
  };
  // Never destroyed: sets with static storage may drop theirs at exit.
  static std::unordered_map<const ATOMSET*, LATER>& laterTable() {
    static auto* table = new std::unordered_map<const ATOMSET*, LATER>();
    return *table;
  }
  // This set's waiting atoms, or null.
  LATER* later() const { return atoms.ownerBit() ? &laterTable().find(this)->second : nullptr; }
  LATER& makeLater() {
    if (!atoms.ownerBit()) {
      atoms.setOwnerBit(true);
      return laterTable()[this];
    }
    return *later();
  }
  void dropLater() const {
    if (!atoms.ownerBit()) return;
    laterTable().erase(this);
    atoms.setOwnerBit(false);
  }
  // After the tree of other moved here: its waiting atoms are this set's now.
  void rekeyLater(const ATOMSET& other) {
    if (!atoms.ownerBit()) return;
    auto entry = laterTable().extract(&other);
    entry.key() = this;
    laterTable().insert(std::move(entry));
  }
  bool waiting() const {
    const LATER* l = later();
    return l && (!l->pending.empty() || !l->runs.empty());
  }
};

// The sets of every VATOMSET, known by 32-bit numbers (0: none), in chunks that never move,
// so that a VATOMSET pays a word per predicate and a set no heap header. Places of dropped
// sets are reused. The store is never destroyed (sets with static storage drop theirs at
// exit); its chunks stay reachable through it.
class ATOMSET_STORE {
 public:
  static ATOMSET& at(std::uint32_t id) { return chunkTable[id >> ChunkBits][id & ChunkMask]; }
  // A new set: empty, or a copy of other.
  static std::uint32_t make();
  static std::uint32_t make(const ATOMSET& other);
  // Destroys the set and keeps its place for reuse.
  static void drop(std::uint32_t id);

 private:
  static constexpr unsigned ChunkBits = 8;
  static constexpr std::uint32_t ChunkMask = (std::uint32_t{1} << ChunkBits) - 1;
  // A free place: the number of the next one.
  static std::uint32_t& nextFree(std::uint32_t id) {
    return *reinterpret_cast<std::uint32_t*>(&at(id));
  }
  // The place of a new set.
  static std::uint32_t place();

  struct STATE {
    std::vector<ATOMSET*> chunks;
    std::uint32_t used = 1;  // places handed out so far; place 0 stands for none
    std::uint32_t freeList = 0;
  };
  static STATE& state() {
    static STATE* s = new STATE();
    return *s;
  }
  // The chunks' addresses for at(): constant-initialized, so reading it needs no check.
  static inline ATOMSET* const* chunkTable = nullptr;
};

// One atom in the form of ATOMSET::printCensored: nothing when it is censored, otherwise
// ", " when written is set and the atom; returns whether something has been written.
bool printCensored(std::ostream& out, const ATOM& atom, bool written);

class VATOMSET {
 public:
  VATOMSET() = default;
  VATOMSET(const VATOMSET& other);
  VATOMSET(VATOMSET&& other) noexcept { takeFrom(other); }
  VATOMSET& operator=(const VATOMSET& other);
  VATOMSET& operator=(VATOMSET&& other) noexcept {
    if (this != &other) {
      dropSets();
      takeFrom(other);
    }
    return *this;
  }
  ~VATOMSET() { dropSets(); }

  // Inserts a copy of the atom into its predicate's set, first making room for a set of
  // every predicate interned so far; the position in that set and whether the atom was new.
  std::pair<ATOMSET::const_iterator, bool> add(const ATOM& atom);
  // The same, taking the atom's payload when it is new; a known atom is left as it was.
  std::pair<ATOMSET::const_iterator, bool> add(ATOM&& atom);
  // ATOMSET::moveInto from a set into the set of the atom's predicate here.
  std::pair<ATOMSET::const_iterator, bool> moveIn(ATOMSET& from, ATOMSET::const_iterator position) {
    return from.moveInto(setFor(position->getIndex()), position);
  }
  // ATOMSET::moveIntoLater the same way, for an atom not here yet.
  ATOMSET::const_iterator moveInLater(ATOMSET& from, ATOMSET::const_iterator position) {
    return from.moveIntoLater(setFor(position->getIndex()), position);
  }
  // ATOMSET::insertLater into the atom's set (added as in add).
  void addLater(ATOM&& atom);
  // ATOMSET::insertNewLater into the atom's set (added as in add).
  void addNewLater(ATOM&& atom) { setFor(atom.getIndex()).insertNewLater(std::move(atom)); }
  // Removes an equal atom; the number removed (0 or 1). Makes no set.
  std::size_t erase(const ATOM& atom) {
    std::uint32_t set = setOf(atom.getIndex());
    return set ? ATOMSET_STORE::at(set).erase(atom) : 0;
  }
  bool contains(const ATOM& atom) const {
    std::uint32_t set = setOf(atom.getIndex());
    return set && ATOMSET_STORE::at(set).contains(atom);
  }
  // The enumerator over the atoms of a's predicate; exhausted when the predicate has no set.
  ATOMSET::FIND_RESULT find(const ATOM& a) const {
    unsigned p = a.getIndex();
    if (std::uint32_t set = setOf(p)) return ATOMSET_STORE::at(set).find(a);
    return ATOMSET::FIND_RESULT(p, ATOMSET::const_iterator(), ATOMSET::const_iterator());
  }

  // Calls f on every atom: predicates in index order, atoms in set order.
  template <class F>
  void foreach(F f) const {
    forEachSet([&f](unsigned, std::uint32_t set) {
      for (const ATOM& atom : ATOMSET_STORE::at(set)) f(atom);
    });
  }

  // ATOMSET::printCensored over the sets in predicate order, the flag carried along.
  bool printCensored(std::ostream& out, bool written) const;

  // The sets by predicate, read-only; a predicate without atoms yields an empty set.
  class const_iterator {
   public:
    const_iterator() = default;
    const_iterator(const VATOMSET* owner, unsigned predicate) : owner(owner), at(predicate) {}
    const ATOMSET& operator*() const { return (*owner)[at]; }
    const ATOMSET* operator->() const { return &**this; }
    const_iterator& operator++() {
      ++at;
      return *this;
    }
    bool operator==(const const_iterator& other) const { return at == other.at; }
    bool operator!=(const const_iterator& other) const { return at != other.at; }

   private:
    const VATOMSET* owner = nullptr;
    unsigned at = 0;
  };

  // The number of sets (a predicate at or beyond it has no atoms), and the set of a
  // predicate below it.
  std::size_t size() const { return dense ? sets.size() : sparseEnd; }
  const ATOMSET& operator[](unsigned predicate) const {
    std::uint32_t set = setOf(predicate);
    return set ? ATOMSET_STORE::at(set) : emptySet();
  }
  // The writable set of a predicate below size(), counted among those that may hold atoms.
  ATOMSET& operator[](unsigned predicate) { return setFor(predicate); }
  const_iterator begin() const { return const_iterator(this, 0); }
  const_iterator end() const { return const_iterator(this, static_cast<unsigned>(size())); }

  // Calls f with each predicate whose set may hold atoms (every set written since the last
  // clear), in ascending order; the other sets are empty. f must make no set here.
  template <class F>
  void forEachFilled(F f) {
    forEachSet([&f](unsigned p, std::uint32_t) { f(p); });
  }
  // The same predicates as a list.
  std::vector<unsigned> filledPredicates() {
    std::vector<unsigned> list;
    forEachFilled([&list](unsigned p) { list.push_back(p); });
    return list;
  }
  // Calls f on every atom of the sets, then empties them and releases them. Costs what the
  // sets written since the last clear hold, not the number of predicates.
  template <class F>
  void clear(F f) {
    if (!dense && filled.empty()) return;  // no set at all
    forEachSet([this, &f](unsigned p, std::uint32_t set) {
      for (const ATOM& atom : ATOMSET_STORE::at(set)) f(atom);
      ATOMSET_STORE::drop(set);
      if (dense)
        sets[p] = 0;
      else
        sparse.erase(p);
    });
    becomeSparse();
  }
  void clear() {
    clear([](const ATOM&) {});
  }

 private:
  // The number of the predicate's set in ATOMSET_STORE, 0 while it has none.
  std::uint32_t setOf(unsigned predicate) const {
    if (dense) return predicate < sets.size() ? sets[predicate] : 0;
    return sparse.get(predicate);
  }
  // The set of a predicate, made when it has none.
  ATOMSET& setFor(unsigned predicate) {
    if (std::uint32_t set = setOf(predicate)) return ATOMSET_STORE::at(set);
    return makeSet(predicate);
  }
  ATOMSET& makeSet(unsigned predicate);
  // Gives the predicate, which has no set, the set of the number.
  void placeSet(unsigned predicate, std::uint32_t set);
  // Calls f with each predicate that has a set and the set's number, in predicate order.
  template <class F>
  void forEachSet(F f) const {
    if (dense) {
      for (std::size_t p = 0; p < sets.size(); ++p)
        if (sets[p]) f(static_cast<unsigned>(p), sets[p]);
      return;
    }
    std::sort(filled.begin(), filled.end());
    for (unsigned p : filled)
      if (std::uint32_t set = sparse.get(p)) f(p, set);
  }
  // Gives every set back to the store.
  void dropSets();
  // From a map and a list of the sets to an array over every predicate interned so far.
  void becomeDense();
  // Back to an empty map and list, the array given back; every set is gone already.
  void becomeSparse();
  void takeFrom(VATOMSET& other) {
    sets = std::exchange(other.sets, {});
    sparse = std::exchange(other.sparse, {});
    filled = std::exchange(other.filled, {});
    sparseEnd = std::exchange(other.sparseEnd, 0);
    dense = std::exchange(other.dense, false);
  }

  // The permanently empty set that reads of set-less predicates see.
  static const ATOMSET& emptySet();

  // The sets, by their numbers in ATOMSET_STORE, in one of two forms. While few predicates
  // have sets (a delta of one component of a program of many predicates), a small map
  // finds them and a list tells them, one past the greatest in sparseEnd; the list is
  // sorted when read. Once the sets are a sixteenth of the predicates, an array over every
  // predicate (0: no set) takes their place (dense), which then costs half a word per
  // predicate and visiting every set at most sixteen steps per set; emptying the sets
  // brings the small form back. Sets never move once made, so enumerators into them stay
  // valid while sets are added.
  std::vector<std::uint32_t> sets;
  PREDICATE_MAP sparse;
  mutable std::vector<unsigned> filled;
  std::size_t sparseEnd = 0;
  bool dense = false;
  static constexpr std::size_t ListedShare = 16;
};

// Visit functor: collects the fact text of each atom for the names table of the output.
// Aggregate atoms give an empty text, censored atoms a leading "#".
struct PrintEDB {
  std::vector<std::string>& names;
  void operator()(const ATOM& atom) const;
};

// Visit functor: writes each atom as a fact, one per line, flushed.
struct InterpretAtomAsRulePrinter {
  std::ostream& out;
  void operator()(const ATOM& atom) const;
};
