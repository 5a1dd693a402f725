// Argument indices of the grounder: per predicate and argument, hash multimaps from a key term
// to enumerators positioned on the atoms with that key, one per part of the known atoms.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <ostream>
#include <utility>
#include <vector>

#include "model/atom.h"
#include "grounding/chunked_store.h"
#include "model/atomset.h"
#include "model/interpret.h"
#include "model/term.h"

class OrderedBody;

// The part of the known atoms that a cell or an index enumerates.
enum PART_OF_INTERPRET : int {
  PART_EDB = 0,              // the facts of EDB
  PART_TRUE_I = 1,           // the true part of I
  PART_UNDEFINED_I = 2,      // the undefined part of I
  PART_TRUE_DELTA = 3,       // the true part of the delta interpretation
  PART_UNDEFINED_DELTA = 4,  // its undefined part
};

// The state of one argument of a predicate's index.
enum INDEX_ON : std::uint32_t {
  NOT_INDEXED = 0,
  INDEXED_ON_EDB = 1,
  INDEXED_ON_I = 2,              // parts 1 and 2
  INDEXED_ON_I_AND_DELTA = 3,    // parts 1 to 4
};

// A hash multimap from key terms (hashed by TERM_hasher, compared by TERM equality) to atom
// enumerators. Flat: distinct keys live in an open-addressing table, entries in one pool,
// the entries of a key chained in insertion order. Clearing keeps all storage, so refilling
// does not allocate. Positions are entry numbers, so they survive growth of the pool; they
// are invalidated by erase and clear only.
class INDEX_MULTIMAP {
 public:
  class const_iterator {
   public:
    const_iterator() = default;
    ATOMSET::FIND_RESULT operator*() const { return map->enumeratorOf(entry); }
    // The next entry with the same key, or the end of the range.
    const_iterator& operator++() {
      entry = map->entries[entry].next;
      return *this;
    }
    bool operator==(const const_iterator& other) const { return entry == other.entry; }
    bool operator!=(const const_iterator& other) const { return entry != other.entry; }

   private:
    friend class INDEX_MULTIMAP;
    const_iterator(const INDEX_MULTIMAP* m, int e) : map(m), entry(e) {}
    const INDEX_MULTIMAP* map = nullptr;
    int entry = -1;  // -1: the end of every range
  };
  using RANGE = std::pair<const_iterator, const_iterator>;

  // The entries whose key equals key; an empty range when there are none.
  RANGE equal_range(const TERM& key) const;
  // Adds one entry: the key and a copy of the enumerator.
  void insert(const TERM& key, const ATOMSET::FIND_RESULT& enumerator);
  // Removes the first entry of the key whose enumerator's current atom equals atom; false
  // when there is none.
  bool erase(const TERM& key, const ATOM& atom);
  // Removes every entry, keeping the storage.
  void clear();

  bool empty() const { return count == 0; }
  std::size_t size() const { return count; }

  // Calls f(enumerator) for every entry: keys in table order, each key's entries in order.
  template <class F>
  void foreach(F f) const {
    for (const SLOT& slot : slots)
      if (slot.occupied())
        for (int e = slot.first; e != -1; e = entries[e].next) f(enumeratorOf(e));
  }

 private:
  struct SLOT {
    TERM key;
    int first = -1;  // first entry of the key, -1 when it has none
    int last = Free;  // last entry of the key, -1 when it has none; Free: no key here
    bool occupied() const { return last != Free; }
  };
  static constexpr int Free = -2;
  // The entries of one map are atoms of one predicate, so an entry keeps only its position
  // (every atom set ends at the same place); the predicate is the map's.
  struct ENTRY {
    ATOMSET::const_iterator cursor;
    int next;  // the next entry of the same key (or of the free list), -1 at the end
  };
  ATOMSET::FIND_RESULT enumeratorOf(int e) const {
    return ATOMSET::FIND_RESULT(predicate, entries[e].cursor, ATOMSET::const_iterator());
  }

  // The slot holding key, or the empty slot where it would go; slots must not be empty.
  std::size_t probe(const TERM& key) const;
  void grow();

  std::vector<SLOT> slots;  // a power of two in size, or empty
  std::size_t usedSlots = 0;
  CHUNKED_STORE<ENTRY> entries;
  unsigned predicate = 0;
  bool haveSet = false;  // predicate is that of the entries since the last clear
  int freeList = -1;
  std::size_t count = 0;
};

// One multimap per argument of a predicate, over one part of the known atoms.
class INDICES {
 public:
  explicit INDICES(unsigned n) : maps(n) {}

  // Removes every entry of every argument, keeping the tables.
  void clearMultiMapElements();
  // Removes from the argument's multimap the first entry of key whose atom equals atom.
  void erase(unsigned argument, const TERM& key, const ATOM& atom);
  // For every argument with entries: " parameter on position N:", then one atom per line;
  // a final line end.
  void print(std::ostream& out) const;

  std::vector<INDEX_MULTIMAP> maps;
};

// The index of one predicate: which arguments are indexed, and their multimaps per part.
class INDEX_TYPE {
 public:
  explicit INDEX_TYPE(unsigned predicate);
  INDEX_TYPE(const INDEX_TYPE&) = delete;
  INDEX_TYPE& operator=(const INDEX_TYPE&) = delete;
  virtual ~INDEX_TYPE() = default;

  // The entries of the argument's multimap of the part whose key equals key; an empty range
  // for a part this kind does not hold.
  virtual INDEX_MULTIMAP::RANGE findInstancesWithKEY(const TERM& key, unsigned argument,
                                                     PART_OF_INTERPRET part) const = 0;
  // Adds an entry to the argument's multimap of the part; parts not held are ignored.
  virtual void insert(unsigned argument, const TERM& key, const ATOMSET::FIND_RESULT& enumerator,
                      PART_OF_INTERPRET part) = 0;
  // Removes the first entry of key whose atom equals atom; parts not held are ignored.
  virtual void erase(unsigned argument, const TERM& key, const ATOM& atom,
                     PART_OF_INTERPRET part) = 0;
  // 1 INDEX_ON_EDB, 2 INDEX_ON_I, 3 INDEX_ON_I_DELTANF.
  virtual int getIndexType() const = 0;
  // Removes every entry of every part.
  virtual void clearMultiMapElements();
  // Removes every entry and sets every argument's state back to NOT_INDEXED.
  virtual void clear();
  virtual void print(std::ostream& out) const;

  unsigned getPredicate() const { return predicate; }
  unsigned getArity() const { return arity; }
  INDEX_ON getState(unsigned argument) const { return state[argument]; }
  void setState(unsigned argument, INDEX_ON s) { state[argument] = s; }
  bool isIndexed(unsigned argument) const { return state[argument] != NOT_INDEXED; }

  // The atoms whose argument `argument` is a function term with the functor and width of
  // a pattern, by that term's own argument `position`: it serves a literal whose
  // function-term argument is bound only in part. Filled once, from a predicate that no
  // longer changes, in the order of its atom sets.
  struct SUBTERM_INDEX {
    unsigned argument, position, functor, width;
    INDEX_MULTIMAP parts[2];  // EDB or the true part of I; the undefined part of I
  };
  // The sub-term index that a key of chooseParameter names for the atom; null when it names
  // an argument or the index has none.
  const SUBTERM_INDEX* findSubterm(const ATOM& atom, int key) const;
  // The same, made empty when missing; fresh tells whether it was.
  SUBTERM_INDEX& subtermFor(const ATOM& atom, int key, bool& fresh);
  // Whether the index holds the key of chooseParameter for the atom.
  bool covers(const ATOM& atom, int key) const {
    if (key < 0) return false;
    if (static_cast<unsigned>(key) < arity) return isIndexed(static_cast<unsigned>(key));
    return findSubterm(atom, key) != nullptr;
  }

  // Adds the enumerator's current atom to the part for every indexed argument.
  void insertIntoIndexedArguments(const ATOMSET::FIND_RESULT& enumerator, PART_OF_INTERPRET part);
  // Removes atom from the part for every indexed argument.
  void eraseFromIndexedArguments(const ATOM& atom, PART_OF_INTERPRET part);

 protected:
  // The predicate's name up to its first "/".
  void printName(std::ostream& out) const;

  unsigned predicate;
  unsigned arity;
  INDICES firstPart;
  std::vector<INDEX_ON> state;
  std::vector<std::unique_ptr<SUBTERM_INDEX> > subterms;
};

// Facts-only predicates: one part, EDB, whatever part is asked for.
class INDEX_ON_EDB : public INDEX_TYPE {
 public:
  explicit INDEX_ON_EDB(unsigned predicate) : INDEX_TYPE(predicate) {}
  INDEX_MULTIMAP::RANGE findInstancesWithKEY(const TERM& key, unsigned argument,
                                             PART_OF_INTERPRET part) const override;
  void insert(unsigned argument, const TERM& key, const ATOMSET::FIND_RESULT& enumerator,
              PART_OF_INTERPRET part) override;
  void erase(unsigned argument, const TERM& key, const ATOM& atom,
             PART_OF_INTERPRET part) override;
  int getIndexType() const override { return 1; }
  void print(std::ostream& out) const override;
};

// Rule-defined predicates solved when indexed: the true (firstPart) and undefined parts of I.
class INDEX_ON_I : public INDEX_TYPE {
 public:
  explicit INDEX_ON_I(unsigned predicate);
  INDEX_MULTIMAP::RANGE findInstancesWithKEY(const TERM& key, unsigned argument,
                                             PART_OF_INTERPRET part) const override;
  void insert(unsigned argument, const TERM& key, const ATOMSET::FIND_RESULT& enumerator,
              PART_OF_INTERPRET part) override;
  void erase(unsigned argument, const TERM& key, const ATOM& atom,
             PART_OF_INTERPRET part) override;
  int getIndexType() const override { return 2; }
  void clearMultiMapElements() override;
  void clear() override;
  void print(std::ostream& out) const override;

 protected:
  INDICES undefinedPartI;
};

// Rule-defined predicates not solved when indexed: I and the delta interpretation.
class INDEX_ON_I_DELTANF : public INDEX_ON_I {
 public:
  explicit INDEX_ON_I_DELTANF(unsigned predicate);
  INDEX_MULTIMAP::RANGE findInstancesWithKEY(const TERM& key, unsigned argument,
                                             PART_OF_INTERPRET part) const override;
  void insert(unsigned argument, const TERM& key, const ATOMSET::FIND_RESULT& enumerator,
              PART_OF_INTERPRET part) override;
  void erase(unsigned argument, const TERM& key, const ATOM& atom,
             PART_OF_INTERPRET part) override;
  int getIndexType() const override { return 3; }
  void clearMultiMapElements() override;
  void clear() override;
  void print(std::ostream& out) const override;

  // End of an iteration: empties both delta parts and turns every state 3 into 2, so that
  // the next createIndexFor refills them from the new delta interpretation.
  void clearDeltaParts();

 protected:
  INDICES truePartDelta;
  INDICES undefinedPartDelta;
};

// The grounder's index table: one slot per predicate index, null until needed, and none
// beyond the greatest predicate indexed so far; it owns the objects.
using INDEX_TABLE = std::vector<INDEX_TYPE*>;

// A key of chooseParameter beyond the atom's arguments: n * (1 + position) + argument names
// the argument `position` of the function term at `argument`, for an atom of n arguments.
inline bool isSubtermKey(int key, std::size_t n) { return key >= 0 && static_cast<std::size_t>(key) >= n; }
inline unsigned subtermArgument(int key, std::size_t n) { return static_cast<unsigned>(key % n); }
inline unsigned subtermPosition(int key, std::size_t n) { return static_cast<unsigned>(key / n - 1); }

// The argument to index for a literal with this atom at this position of the body order, or
// -1: none bound, or all bound (tested for membership). Among the bound arguments the most
// selective one (the global dictionary's statistics, computed with considerDelta and delta
// when stale); the first of equal values wins. When no argument is bound and the
// predicate's atoms are final (considerDelta false), the first bound argument of a
// function-term argument serves instead, as a sub-term key.
int chooseParameter(const ATOM& atom, int position, const int* binders, bool considerDelta,
                    const INTERPRET* delta);
// Makes sure the index of the atom's predicate covers the argument (made lazily; EDB for a
// facts-only predicate, I, and with considerDelta the delta interpretation, for a rule-defined
// one). Other predicate kinds get no index.
void createIndexFor(INDEX_TABLE& indices, const ATOM& atom, unsigned argument, bool considerDelta,
                    const INTERPRET* delta);
// Builds the indices the search of the ordered body will use.
void computeIndices(INDEX_TABLE& indices, const OrderedBody& orderedBody, const bool* solved,
                    const INTERPRET* delta);
// Enters every atom from the enumerator's position on (same predicate) into the part.
void fillIndex(INDEX_TYPE& index, unsigned argument, ATOMSET::FIND_RESULT enumerator,
               PART_OF_INTERPRET part);
// End of an iteration for every index of the table (INDEX_ON_I_DELTANF::clearDeltaParts).
void clearDeltaIndices(INDEX_TABLE& indices);
// The same for the indices of the given predicates only: those of a component, the only
// ones whose delta parts its iterations fill.
void clearDeltaIndices(INDEX_TABLE& indices, const std::vector<unsigned>& predicates);
// Deletes every index and sets its slot to null.
void deleteIndices(INDEX_TABLE& indices);
