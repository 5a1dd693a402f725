// ATOM_TREE: the node store, the search, insertion and removal with red-black rebalancing
// (the sentinel node 0 serves as every leaf), and copies of trees.
#include "model/atom_tree.h"

#include <new>

#include "driver/exit.h"
#include "model/address_sanitizer.h"

#if defined(OSTREL_ADDRESS_SANITIZER)
#include <sanitizer/asan_interface.h>
// A freed node is poisoned, so that a stale iterator still trips the address sanitizer.
#define OSTREL_POISON(p, n) ASAN_POISON_MEMORY_REGION(p, n)
#define OSTREL_UNPOISON(p, n) ASAN_UNPOISON_MEMORY_REGION(p, n)
#else
#define OSTREL_POISON(p, n) ((void)(p), (void)(n))
#define OSTREL_UNPOISON(p, n) ((void)(p), (void)(n))
#endif

// ---------------------------------------------------------------------------------------------
// ATOM_NODE_STORE

ATOM_NODE_STORE::ATOM_NODE_STORE() { fresh(); }

std::uint32_t ATOM_NODE_STORE::fresh() {
  // Node numbers have 31 bits.
  if (used == 0x80000000u) InternalError("too many atoms in sets");
  if ((used >> ChunkBits) == chunks.size()) {
    chunks.push_back(static_cast<ATOM_NODE*>(::operator new(sizeof(ATOM_NODE) << ChunkBits)));
    chunkTable = chunks.data();
  }
  std::uint32_t id = used++;
  new (&(*this)[id]) ATOM_NODE();
  return id;
}

std::uint32_t ATOM_NODE_STORE::reuse() {
  std::uint32_t id = freeList;
  ATOM_NODE* n = &(*this)[id];
  OSTREL_UNPOISON(n, sizeof(ATOM_NODE));
  freeList = n->child[0];
  return id;
}

void ATOM_NODE_STORE::give(std::uint32_t id) {
  ATOM_NODE& n = (*this)[id];
  n.atom.~ATOM();
  n.child[0] = freeList;
  freeList = id;
  OSTREL_POISON(&n, sizeof(ATOM_NODE));
}

// ---------------------------------------------------------------------------------------------
// ATOM_TREE

namespace {

inline ATOM_NODE& N(std::uint32_t id) { return ATOM_NODE_STORE::node(id); }

// The outermost node on one side of x's subtree (side 0: the least).
std::uint32_t extreme(std::uint32_t x, int side) {
  while (N(x).child[side]) x = N(x).child[side];
  return x;
}

}  // namespace

bool ATOM_TREE::locate(const ATOM& atom, std::uint32_t& parent, bool& left) const {
  std::uint32_t x = root;
  parent = 0;
  left = true;
  if (!x) return true;
  // Atoms mostly arrive in ascending order: one comparison with the greatest settles those.
  int c = orderAtoms(atom, N(rightmost).atom);
  if (c >= 0) {
    parent = rightmost;
    left = false;
    return c > 0;
  }
  // Otherwise they mostly go near the atom placed last: climb from it to the least subtree
  // whose range holds the atom, and search only that subtree.
  if (finger && finger != rightmost) {
    c = orderAtoms(atom, N(finger).atom);
    if (c == 0) {
      parent = finger;
      return false;
    }
    const int side = c > 0 ? 1 : 0;  // the side of the finger the atom lies on
    std::uint32_t cur = finger;
    for (std::uint32_t p; (p = N(cur).parent) != 0; cur = p) {
      // Climbing out of a child on the atom's side passes only atoms beyond the finger on
      // the other side; out of the other child, p bounds the subtree on the atom's side.
      if (N(p).child[side] == cur) continue;
      int cp = orderAtoms(atom, N(p).atom);
      if (cp == 0) {
        parent = p;
        return false;
      }
      if ((cp > 0) != (side == 1)) break;
    }
    x = cur;
  }
  while (x) {
    const ATOM_NODE& n = N(x);
    c = orderAtoms(atom, n.atom);
    if (c == 0) {
      parent = x;
      return false;
    }
    parent = x;
    left = c < 0;
    x = n.child[left ? 0 : 1];
  }
  return true;
}

bool ATOM_TREE::placeBefore(std::uint32_t hint, const ATOM& atom, std::uint32_t& parent,
                            bool& left) const {
  if (!root) {
    parent = 0;
    left = true;
    return true;
  }
  if (hint == 0) {
    if (orderAtoms(N(rightmost).atom, atom) >= 0) return false;
    parent = rightmost;
    left = false;
    return true;
  }
  if (orderAtoms(atom, N(hint).atom) >= 0) return false;
  if (hint != leftmost) {
    std::uint32_t before = step(hint, 0);
    if (orderAtoms(N(before).atom, atom) >= 0) return false;
    // Either hint has no left child, or its predecessor (the greatest of that subtree) has
    // no right one.
    if (N(hint).child[0]) {
      parent = before;
      left = false;
      return true;
    }
  }
  parent = hint;
  left = true;
  return true;
}

void ATOM_TREE::rotate(std::uint32_t x, int side) {
  ATOM_NODE& nx = N(x);
  std::uint32_t y = nx.child[1 - side];
  ATOM_NODE& ny = N(y);
  nx.child[1 - side] = ny.child[side];
  if (ny.child[side]) N(ny.child[side]).parent = x;
  ny.parent = nx.parent;
  if (!nx.parent)
    root = y;
  else
    N(nx.parent).child[x == N(nx.parent).child[0] ? 0 : 1] = y;
  ny.child[side] = x;
  nx.parent = y;
}

void ATOM_TREE::link(std::uint32_t z, std::uint32_t parent, bool left) {
  ATOM_NODE& nz = N(z);
  nz.parent = parent;
  nz.child[0] = nz.child[1] = 0;
  nz.red = true;
  finger = z;
  if (!parent) {
    root = leftmost = rightmost = z;
  } else if (left) {
    N(parent).child[0] = z;
    if (parent == leftmost) leftmost = z;
  } else {
    N(parent).child[1] = z;
    if (parent == rightmost) rightmost = z;
  }
  ++count;

  while (z != root && N(N(z).parent).red) {
    std::uint32_t p = N(z).parent;
    std::uint32_t g = N(p).parent;
    int side = p == N(g).child[0] ? 0 : 1;  // p's side below g
    std::uint32_t u = N(g).child[1 - side];
    if (u && N(u).red) {
      N(p).red = false;
      N(u).red = false;
      N(g).red = true;
      z = g;
    } else {
      if (z == N(p).child[1 - side]) {
        z = p;
        rotate(z, side);
        p = N(z).parent;
      }
      N(p).red = false;
      N(g).red = true;
      rotate(g, 1 - side);
    }
  }
  N(root).red = false;
}

void ATOM_TREE::transplant(std::uint32_t u, std::uint32_t v) {
  std::uint32_t p = N(u).parent;
  if (!p)
    root = v;
  else
    N(p).child[u == N(p).child[0] ? 0 : 1] = v;
  // v may be the sentinel: its parent is set for the rebalancing below, as usual.
  N(v).parent = p;
}

void ATOM_TREE::unlink(std::uint32_t z) {
  if (z == leftmost) leftmost = step(z, 1);
  if (z == rightmost) rightmost = step(z, 0);
  if (z == finger) finger = 0;
  --count;

  std::uint32_t y = z;
  bool yWasRed = N(y).red;
  std::uint32_t x;
  if (!N(z).child[0]) {
    x = N(z).child[1];
    transplant(z, x);
  } else if (!N(z).child[1]) {
    x = N(z).child[0];
    transplant(z, x);
  } else {
    y = extreme(N(z).child[1], 0);
    yWasRed = N(y).red;
    x = N(y).child[1];
    if (N(y).parent == z) {
      N(x).parent = y;
    } else {
      transplant(y, x);
      N(y).child[1] = N(z).child[1];
      N(N(y).child[1]).parent = y;
    }
    transplant(z, y);
    N(y).child[0] = N(z).child[0];
    N(N(y).child[0]).parent = y;
    N(y).red = N(z).red;
  }

  if (!yWasRed) {
    while (x != root && !N(x).red) {
      std::uint32_t p = N(x).parent;
      int side = x == N(p).child[0] ? 0 : 1;  // x's side below p
      std::uint32_t w = N(p).child[1 - side];
      if (N(w).red) {
        N(w).red = false;
        N(p).red = true;
        rotate(p, side);
        w = N(p).child[1 - side];
      }
      if (!N(N(w).child[side]).red && !N(N(w).child[1 - side]).red) {
        N(w).red = true;
        x = p;
      } else {
        if (!N(N(w).child[1 - side]).red) {
          N(N(w).child[side]).red = false;
          N(w).red = true;
          rotate(w, 1 - side);
          w = N(p).child[1 - side];
        }
        N(w).red = N(p).red;
        N(p).red = false;
        N(N(w).child[1 - side]).red = false;
        rotate(p, side);
        x = root;
      }
    }
    N(x).red = false;
  }
  // The sentinel's parent served the rebalancing only.
  N(0).parent = 0;
  N(0).red = false;
  if (root) N(root).parent = 0;
}

ATOM_TREE::const_iterator ATOM_TREE::erase(const_iterator position) {
  std::uint32_t z = position.node();
  std::uint32_t next = successor(z);
  unlink(z);
  ATOM_NODE_STORE::instance().give(z);
  return const_iterator(next);
}

std::pair<ATOM_TREE::const_iterator, bool> ATOM_TREE::moveInto(ATOM_TREE& target,
                                                                const_iterator position) {
  std::uint32_t z = position.node();
  unlink(z);
  std::uint32_t parent = 0;
  bool left = true;
  if (!target.locate(N(z).atom, parent, left)) {
    ATOM_NODE_STORE::instance().give(z);
    return {const_iterator(parent), false};
  }
  target.link(z, parent, left);
  return {const_iterator(z), true};
}

ATOM_TREE::const_iterator ATOM_TREE::find(const ATOM& atom) const {
  std::uint32_t x = root;
  while (x) {
    const ATOM_NODE& n = N(x);
    int c = orderAtoms(atom, n.atom);
    if (c == 0) return const_iterator(x);
    x = n.child[c < 0 ? 0 : 1];
  }
  return end();
}

ATOM_TREE::const_iterator ATOM_TREE::lowerBound(unsigned predicate) const {
  std::uint32_t x = root;
  std::uint32_t result = 0;
  while (x) {
    const ATOM_NODE& n = N(x);
    if (n.atom.getIndex() >= predicate) {
      result = x;
      x = n.child[0];
    } else {
      x = n.child[1];
    }
  }
  return const_iterator(result);
}

void ATOM_TREE::clear() {
  // Post-order without a stack: descend to a leaf, free it, climb.
  std::uint32_t x = root;
  ATOM_NODE_STORE& store = ATOM_NODE_STORE::instance();
  while (x) {
    ATOM_NODE& n = store[x];
    if (n.child[0] || n.child[1]) {
      x = n.child[n.child[0] ? 0 : 1];
      continue;
    }
    std::uint32_t p = n.parent;
    if (p) {
      ATOM_NODE& np = store[p];
      np.child[np.child[0] == x ? 0 : 1] = 0;
    }
    store.give(x);
    x = p;
  }
  root = leftmost = rightmost = finger = 0;
  count = 0;
}

void ATOM_TREE::adoptSortedChain(std::uint32_t first, std::size_t n) {
  if (root) InternalError("a sorted chain adopted by a tree that is not empty");
  if (n == 0) return;
  // Split at the middle, subtrees differ in size by at most one, so every path to a leaf
  // has floor(log2 n) or one more nodes: those on the deepest level are red, the rest black.
  unsigned deepest = 0;
  while ((std::size_t{2} << deepest) <= n) ++deepest;
  std::uint32_t cursor = first;
  leftmost = first;
  root = buildFromChain(cursor, n, 0, deepest);
  N(root).parent = 0;
  N(root).red = false;
  std::uint32_t x = root;
  while (N(x).child[1]) x = N(x).child[1];
  rightmost = x;
  finger = 0;
  count = static_cast<std::uint32_t>(n);
}

std::uint32_t ATOM_TREE::buildFromChain(std::uint32_t& cursor, std::size_t n, unsigned depth,
                                        unsigned redDepth) {
  if (n == 0) return 0;
  const std::size_t leftSize = (n - 1) / 2;
  std::uint32_t left = buildFromChain(cursor, leftSize, depth + 1, redDepth);
  std::uint32_t middle = cursor;
  ATOM_NODE& node = N(middle);
  cursor = node.child[1];
  node.child[0] = left;
  if (left) N(left).parent = middle;
  node.red = depth == redDepth;
  std::uint32_t right = buildFromChain(cursor, n - 1 - leftSize, depth + 1, redDepth);
  node.child[1] = right;
  if (right) N(right).parent = middle;
  return middle;
}

void ATOM_TREE::copyFrom(const ATOM_TREE& other) {
  // The other tree's atoms in order, each placed after the greatest one so far.
  for (const_iterator it = other.begin(); it != other.end(); ++it) insert(end(), *it);
}

ATOM_TREE::ATOM_TREE(const ATOM_TREE& other) { copyFrom(other); }

ATOM_TREE::ATOM_TREE(ATOM_TREE&& other) noexcept
    : root(other.root),
      leftmost(other.leftmost),
      rightmost(other.rightmost),
      finger(other.finger),
      count(other.count) {
  other.root = other.leftmost = other.rightmost = other.finger = other.count = 0;
}

ATOM_TREE& ATOM_TREE::operator=(const ATOM_TREE& other) {
  if (this != &other) {
    clear();
    copyFrom(other);
  }
  return *this;
}

ATOM_TREE& ATOM_TREE::operator=(ATOM_TREE&& other) noexcept {
  if (this != &other) {
    clear();
    root = other.root;
    leftmost = other.leftmost;
    rightmost = other.rightmost;
    finger = other.finger;
    count = other.count;
    other.root = other.leftmost = other.rightmost = other.finger = other.count = 0;
  }
  return *this;
}
