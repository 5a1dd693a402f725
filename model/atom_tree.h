// ATOM_TREE: an ordered set of atoms as a red-black tree whose nodes lie in one store shared
// by every tree, linked by 31-bit node numbers, so that a node takes 24 bytes.
#pragma once

#include <cstddef>
#include <cstdint>
#include <new>
#include <utility>
#include <vector>

#include "model/atom.h"

// One node: its links (0 is the shared sentinel, which stands for "none"), its colour and
// the atom, which lives while the node belongs to a tree; 24 bytes.
struct ATOM_NODE {
  std::uint32_t child[2];  // left, right
  std::uint32_t parent : 31;
  std::uint32_t red : 1;
  union {
    ATOM atom;
  };
  ATOM_NODE() : child{0, 0}, parent(0), red(false) {}
  ~ATOM_NODE() {}
};
static_assert(sizeof(ATOM_NODE) == 24, "a node is three links and an atom");

// The nodes of every tree, in fixed-size chunks that never move; freed nodes are kept for
// reuse. Node 0 is the sentinel. The store is never destroyed (trees with static storage
// may free into it at exit); its chunks stay reachable through it.
class ATOM_NODE_STORE {
 public:
  static ATOM_NODE_STORE& instance() {
    static ATOM_NODE_STORE* store = new ATOM_NODE_STORE();
    return *store;
  }
  // A node by number; a number handed out by take (or 0 once anything was taken).
  static ATOM_NODE& node(std::uint32_t id) { return chunkTable[id >> ChunkBits][id & ChunkMask]; }
  ATOM_NODE& operator[](std::uint32_t id) { return node(id); }

  // A node holding a copy (or the moved payload) of atom, its links 0.
  template <class A>
  std::uint32_t take(A&& atom) {
    std::uint32_t id = freeList ? reuse() : fresh();
    ATOM_NODE& n = (*this)[id];
    n.child[0] = n.child[1] = n.parent = 0;
    n.red = 0;
    new (&n.atom) ATOM(std::forward<A>(atom));
    return id;
  }
  // Destroys the node's atom and keeps the node for reuse.
  void give(std::uint32_t id);

 private:
  static constexpr unsigned ChunkBits = 10;
  static constexpr std::uint32_t ChunkMask = (std::uint32_t{1} << ChunkBits) - 1;
  ATOM_NODE_STORE();
  std::uint32_t reuse();
  std::uint32_t fresh();

  std::vector<ATOM_NODE*> chunks;
  // The chunks' addresses for node(): constant-initialized, so reading it needs no check.
  static inline ATOM_NODE* const* chunkTable = nullptr;
  std::uint32_t used = 0;      // nodes handed out from the chunks so far, the sentinel included
  std::uint32_t freeList = 0;  // freed nodes, chained through the left link
};

// A key whose unsigned order is the term order: the kind, then an integer's value (its sign
// bit flipped) or a table index; the unbound marker has none.
inline std::uint64_t termOrderKey(const TERM& t) {
  std::uint64_t low = 0;
  switch (t.getKind()) {
    case TERM::KIND::INTEGER:
      low = static_cast<std::uint32_t>(t.getInt()) ^ 0x80000000u;
      break;
    case TERM::KIND::NULLCONST:
      break;
    default:
      low = t.getIndex();
  }
  return (static_cast<std::uint64_t>(t.getKind()) << 32) | low;
}

// Three-way atom order: predicate index first, then arguments (or aggregate).
inline int orderAtoms(const ATOM& a, const ATOM& b) {
  if (a.getIndex() != b.getIndex()) return a.getIndex() < b.getIndex() ? -1 : 1;
  if (a.isAggregate() || b.isAggregate()) return a != b;
  return compare(a.getParams(), b.getParams());
}

// A set of atoms in the order above. Iterators are node numbers: inserting leaves them
// valid, erasing invalidates those at the erased atom only. Every tree's end is node 0.
// Nodes moved in by deferInto wait in a list until placeDeferred links them all at once;
// the readers (begin, last, find, lowerBound) see only linked nodes, the changing
// operations place the waiting ones first.
class ATOM_TREE {
 public:
  class const_iterator {
   public:
    const_iterator() = default;
    explicit const_iterator(std::uint32_t node) : id(node) {}
    const ATOM& operator*() const { return ATOM_NODE_STORE::node(id).atom; }
    const ATOM* operator->() const { return &ATOM_NODE_STORE::node(id).atom; }
    const_iterator& operator++() {
      id = successor(id);
      return *this;
    }
    const_iterator operator++(int) {
      const_iterator before = *this;
      id = successor(id);
      return before;
    }
    bool operator==(const const_iterator& other) const { return id == other.id; }
    bool operator!=(const const_iterator& other) const { return id != other.id; }
    std::uint32_t node() const { return id; }

   private:
    std::uint32_t id = 0;
  };

  ATOM_TREE() = default;
  ATOM_TREE(const ATOM_TREE& other);
  ATOM_TREE(ATOM_TREE&& other) noexcept;
  ATOM_TREE& operator=(const ATOM_TREE& other);
  ATOM_TREE& operator=(ATOM_TREE&& other) noexcept;
  ~ATOM_TREE() { clear(); }

  const_iterator begin() const { return const_iterator(leftmost); }
  const_iterator end() const { return const_iterator(0); }
  // The greatest atom; only for a tree that is not empty.
  const_iterator last() const { return const_iterator(rightmost); }
  // Linked and waiting atoms.
  std::size_t size() const { return std::size_t{count} + deferredCount(); }
  bool empty() const { return count == 0 && deferredHead == 0; }

  // Inserts the atom unless an equal one is there: its position and whether it was new.
  template <class A>
  std::pair<const_iterator, bool> insert(A&& atom) {
    placeDeferred();
    std::uint32_t parent = 0;
    bool left = true;
    if (!locate(atom, parent, left)) return {const_iterator(parent), false};
    std::uint32_t id = ATOM_NODE_STORE::instance().take(std::forward<A>(atom));
    link(id, parent, left);
    return {const_iterator(id), true};
  }
  // The same, trying first the place right before hint (the end: after the greatest atom).
  template <class A>
  const_iterator insert(const_iterator hint, A&& atom) {
    placeDeferred();
    std::uint32_t parent = 0;
    bool left = true;
    if (!placeBefore(hint.node(), atom, parent, left)) {
      if (!locate(atom, parent, left)) return const_iterator(parent);
    }
    std::uint32_t id = ATOM_NODE_STORE::instance().take(std::forward<A>(atom));
    link(id, parent, left);
    return const_iterator(id);
  }
  // Takes the node at position out of this tree and into target, unless target holds an
  // equal atom (then the node is freed): its position in target and whether it was new.
  std::pair<const_iterator, bool> moveInto(ATOM_TREE& target, const_iterator position);
  // Takes the node at position out of this tree into target's waiting nodes, for an atom
  // that target does not hold: its position, valid in target from now on. Waiting nodes
  // that came in ascending order are placed much faster than by one search each.
  const_iterator deferInto(ATOM_TREE& target, const_iterator position);
  // A node holding the atom joins the waiting nodes: for an atom the tree does not hold.
  template <class A>
  void deferNew(A&& atom) {
    appendDeferred(ATOM_NODE_STORE::instance().take(std::forward<A>(atom)));
  }
  // Links the waiting nodes into the tree (an atom equal to one there is dropped).
  void placeDeferred() {
    if (deferredHead) placeDeferredNodes();
  }
  bool hasDeferred() const { return deferredHead != 0; }

  // The equal atom, or the end.
  const_iterator find(const ATOM& atom) const;
  // The first atom of the predicate or of a later one, or the end.
  const_iterator lowerBound(unsigned predicate) const;
  // Removes the atom at position; the position after it.
  const_iterator erase(const_iterator position);
  // Removes an equal atom; the number removed (0 or 1).
  std::size_t erase(const ATOM& atom) {
    placeDeferred();
    const_iterator at = find(atom);
    if (at == end()) return 0;
    erase(at);
    return 1;
  }
  void clear();
  // Makes this empty tree the balanced tree of a chain of count nodes taken from the store:
  // from first on, each linked to the next through its right link, in ascending order and
  // no two equal.
  void adoptSortedChain(std::uint32_t first, std::size_t count);

  // One bit for the owner of the tree: false in a new or copied tree, carried by a move,
  // left as it is by every other operation.
  bool ownerBit() const { return owner; }
  void setOwnerBit(bool on) { owner = on; }

  // The node after id in order (0 after the last); with side 0, the one before it.
  static std::uint32_t step(std::uint32_t id, int side) {
    const ATOM_NODE* n = &ATOM_NODE_STORE::node(id);
    if (std::uint32_t x = n->child[side]) {
      for (std::uint32_t c; (c = ATOM_NODE_STORE::node(x).child[1 - side]) != 0;) x = c;
      return x;
    }
    for (std::uint32_t p = n->parent;; p = n->parent) {
      if (!p) return 0;
      const ATOM_NODE* np = &ATOM_NODE_STORE::node(p);
      if (np->child[side] != id) return p;
      id = p;
      n = np;
    }
  }
  static std::uint32_t successor(std::uint32_t id) { return step(id, 1); }

 private:
  // Where a new atom goes (a child of parent, on the left or not); false, with parent the
  // equal atom's node, when the atom is there already.
  bool locate(const ATOM& atom, std::uint32_t& parent, bool& left) const;
  // Whether atom goes right before the node hint, with the place if so.
  bool placeBefore(std::uint32_t hint, const ATOM& atom, std::uint32_t& parent, bool& left) const;
  // Links the new node id as a child of parent and restores the colours.
  void link(std::uint32_t id, std::uint32_t parent, bool left);
  // Unlinks node z and restores the colours; the node itself is left to the caller.
  void unlink(std::uint32_t z);
  // Lifts x's child on the side away from side into x's place (side 0: a left rotation).
  void rotate(std::uint32_t x, int side);
  void transplant(std::uint32_t u, std::uint32_t v);
  void copyFrom(const ATOM_TREE& other);
  void placeDeferredNodes();
  void appendDeferred(std::uint32_t id);
  // The number of waiting nodes, kept in the first one's parent link (and the last one in
  // its left link): waiting nodes use neither, and most trees never have any.
  std::uint32_t deferredCount() const { return deferredHead ? ATOM_NODE_STORE::node(deferredHead).parent : 0; }
  // The number of waiting nodes, the first one's links cleared for the sorts below.
  std::uint32_t takeDeferredCount();
  // The n waiting nodes as one ascending list chained through the right links, equal atoms
  // dropped (n counts those kept); there are no waiting nodes after.
  std::uint32_t sortDeferred(std::size_t& n);
  // The same by buckets of the first argument's key, when the waiting atoms are of one
  // predicate and arity (not 0, no aggregate) and those keys span no more values than
  // there are atoms (or a few thousand); false, with nothing changed, otherwise.
  bool sortDeferredByKeys(std::uint32_t& list, std::size_t& n);
  // Merges two ascending lists chained through the right links, dropping from b the atoms
  // equal to one of a; drops counts them.
  static std::uint32_t mergeLists(std::uint32_t a, std::uint32_t b, std::uint32_t& drops);
  // Turns the linked nodes into an ascending list through the right links and empties the
  // tree; its head.
  std::uint32_t unlinkAllInOrder();
  // Makes the tree of the n nodes of an ascending list through the right links, balanced
  // by size, the nodes of the deepest level red.
  void buildFromList(std::uint32_t list, std::size_t n);
  // Moves the atoms of the ascending list of n nodes between those nodes so that they
  // ascend with the node numbers, which later walks in order read one after the other;
  // the list anew.
  static std::uint32_t ascendInMemory(std::uint32_t list, std::size_t n);
  static std::uint32_t buildSubtree(std::uint32_t& list, std::size_t n, unsigned depth,
                                    unsigned redDepth);
  void takeState(ATOM_TREE& other);

  // Node numbers have 31 bits: the two flags take the spare bit of two links that are
  // seldom read, so that the counts, which every reader tests, stay whole words.
  std::uint32_t root = 0;
  std::uint32_t leftmost = 0;
  std::uint32_t rightmost = 0;
  std::uint32_t finger : 31 = 0;  // the node linked last, while it is in the tree (0: none)
  std::uint32_t owner : 1 = false;
  std::uint32_t count = 0;
  // Waiting nodes, in arrival order through the right links.
  std::uint32_t deferredHead : 31 = 0;
  // Whether a waiting node may be known by its position (it came through deferInto or was
  // linked before): else placing may move the atoms between the waiting nodes.
  std::uint32_t deferredKnown : 1 = false;
};
// Six words: an atom set per predicate costs little.
static_assert(sizeof(ATOM_TREE) == 24, "a tree is six words");
