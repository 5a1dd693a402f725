// ATOM_TREE: the node store, the search, insertion and removal with red-black rebalancing
// (the sentinel node 0 serves as every leaf), and copies of trees.
#include "model/atom_tree.h"

#include <algorithm>
#include <bit>
#include <cstring>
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
  target.placeDeferred();
  std::uint32_t parent = 0;
  bool left = true;
  if (!target.locate(N(z).atom, parent, left)) {
    ATOM_NODE_STORE::instance().give(z);
    return {const_iterator(parent), false};
  }
  target.link(z, parent, left);
  return {const_iterator(z), true};
}

ATOM_TREE::const_iterator ATOM_TREE::deferInto(ATOM_TREE& target, const_iterator position) {
  std::uint32_t z = position.node();
  unlink(z);
  ATOM_NODE& n = N(z);
  n.child[0] = n.child[1] = n.parent = 0;
  n.red = 0;
  target.appendDeferred(z);
  target.deferredKnown = true;
  return const_iterator(z);
}

void ATOM_TREE::appendDeferred(std::uint32_t id) {
  if (!deferredHead) {
    deferredHead = id;
    N(id).child[0] = id;
    N(id).parent = 1;
    return;
  }
  ATOM_NODE& head = N(deferredHead);
  N(head.child[0]).child[1] = id;
  head.child[0] = id;
  ++head.parent;
}

std::uint32_t ATOM_TREE::takeDeferredCount() {
  if (!deferredHead) return 0;
  ATOM_NODE& head = N(deferredHead);
  std::uint32_t n = head.parent;
  head.child[0] = 0;
  head.parent = 0;
  return n;
}

std::uint32_t ATOM_TREE::mergeLists(std::uint32_t a, std::uint32_t b, std::uint32_t& drops) {
  std::uint32_t head = 0, tail = 0;
  auto append = [&head, &tail](std::uint32_t x) {
    if (tail)
      N(tail).child[1] = x;
    else
      head = x;
    tail = x;
  };
  while (a && b) {
    int c = orderAtoms(N(a).atom, N(b).atom);
    if (c <= 0) {
      if (c == 0) {
        std::uint32_t dropped = b;
        b = N(b).child[1];
        ATOM_NODE_STORE::instance().give(dropped);
        ++drops;
      }
      append(a);
      a = N(a).child[1];
    } else {
      append(b);
      b = N(b).child[1];
    }
  }
  std::uint32_t rest = a ? a : b;
  if (tail)
    N(tail).child[1] = rest;
  else
    head = rest;
  return head;
}

bool ATOM_TREE::sortDeferredByKeys(std::uint32_t& list, std::size_t& n) {
  // First pass: the kind and the range of the first arguments' keys, each key's low word
  // kept in the left link, which waiting nodes do not use; and the second argument's key in
  // the parent link while those keys share their kind and top bit.
  const ATOM& first = N(deferredHead).atom;
  if (first.isAggregate()) return false;
  const unsigned predicate = first.getIndex();
  const TERMS* firstArgs = first.getParams();
  const std::size_t arity = firstArgs ? firstArgs->size() : 0;
  if (arity == 0) return false;
  const std::uint64_t kind = termOrderKey((*firstArgs)[0]) >> 32;
  const std::uint64_t secondTop = arity > 1 ? termOrderKey((*firstArgs)[1]) >> 31 : 0;
  bool secondKept = arity > 1;
  std::uint32_t lo = ~std::uint32_t{0}, hi = 0;
  for (std::uint32_t x = deferredHead; x; x = N(x).child[1]) {
    ATOM_NODE& n = N(x);
    // Read through a const view: the writable access would copy a shared argument list.
    const ATOM& atom = n.atom;
    if (atom.isAggregate() || atom.getIndex() != predicate) return false;
    const TERMS* args = atom.getParams();
    if (!args || args->size() != arity) return false;
    const std::uint64_t key = termOrderKey((*args)[0]);
    if ((key >> 32) != kind) return false;
    n.child[0] = static_cast<std::uint32_t>(key);
    lo = std::min(lo, n.child[0]);
    hi = std::max(hi, n.child[0]);
    if (secondKept) {
      const std::uint64_t second = termOrderKey((*args)[1]);
      if ((second >> 31) != secondTop) secondKept = false;
      n.parent = static_cast<std::uint32_t>(second) & 0x7fffffffu;
    }
  }
  // Bucket heads and tails cost at most eight bytes per atom, for the time of the sort.
  const std::size_t range = std::size_t{hi} - lo + 1;
  if (range > std::max<std::size_t>(n, 4096)) return false;
  // Second pass: each atom to the end of its bucket.
  std::vector<std::uint32_t> heads(range, 0), tails(range, 0);
  for (std::uint32_t x = deferredHead; x;) {
    ATOM_NODE& n = N(x);
    std::uint32_t next = n.child[1];
    std::size_t b = n.child[0] - lo;
    n.child[0] = n.child[1] = 0;
    if (tails[b])
      N(tails[b]).child[1] = x;
    else
      heads[b] = x;
    tails[b] = x;
    x = next;
  }
  // Each bucket in order, sorted by the second argument's key and, on a tie, the atoms;
  // of equal atoms a red one (a node linked before, see placeDeferredNodes) is kept.
  struct KEYED {
    std::uint64_t key;
    std::uint32_t node;
    bool kept;
  };
  std::vector<KEYED> bucket;
  std::uint32_t head = 0, tail = 0, drops = 0;
  auto same = [arity](const KEYED& a, const KEYED& c) {
    return a.key == c.key && (arity <= 2 || orderAtoms(N(a.node).atom, N(c.node).atom) == 0);
  };
  auto before = [arity](const KEYED& a, const KEYED& c) {
    if (a.key != c.key) return a.key < c.key;
    if (arity > 2)
      if (int o = orderAtoms(N(a.node).atom, N(c.node).atom)) return o < 0;
    return a.kept && !c.kept;
  };
  for (std::size_t b = 0; b < range; ++b) {
    if (!heads[b]) continue;
    bucket.clear();
    for (std::uint32_t x = heads[b]; x; x = N(x).child[1]) {
      const ATOM_NODE& n = N(x);
      std::uint64_t key = 0;
      if (secondKept)
        key = n.parent;
      else if (arity > 1)
        key = termOrderKey((*static_cast<const ATOM&>(n.atom).getParams())[1]);
      bucket.push_back(KEYED{key, x, n.red != 0});
    }
    if (bucket.size() > 1) std::sort(bucket.begin(), bucket.end(), before);
    for (std::size_t i = 0; i < bucket.size(); ++i) {
      std::uint32_t x = bucket[i].node;
      if (i > 0 && same(bucket[i - 1], bucket[i])) {
        ATOM_NODE_STORE::instance().give(x);
        ++drops;
        // The kept one of equal atoms stays the one compared with the next.
        bucket[i] = bucket[i - 1];
        continue;
      }
      N(x).child[1] = 0;
      if (tail)
        N(tail).child[1] = x;
      else
        head = x;
      tail = x;
    }
  }
  n -= drops;
  deferredHead = 0;
  list = head;
  return true;
}

std::uint32_t ATOM_TREE::sortDeferred(std::size_t& n) {
  std::uint32_t list = 0;
  if (sortDeferredByKeys(list, n)) return list;
  // A natural merge sort: the ascending runs (a moved set is one), merged in pairs.
  std::vector<std::uint32_t> runs;
  std::uint32_t drops = 0;
  for (std::uint32_t x = deferredHead; x;) {
    runs.push_back(x);
    std::uint32_t next;
    for (;;) {
      next = N(x).child[1];
      if (!next) break;
      int c = orderAtoms(N(x).atom, N(next).atom);
      if (c > 0) break;
      if (c == 0) {
        N(x).child[1] = N(next).child[1];
        ATOM_NODE_STORE::instance().give(next);
        ++drops;
        continue;
      }
      x = next;
    }
    N(x).child[1] = 0;
    x = next;
  }
  while (runs.size() > 1) {
    std::size_t out = 0;
    for (std::size_t i = 0; i + 1 < runs.size(); i += 2)
      runs[out++] = mergeLists(runs[i], runs[i + 1], drops);
    if (runs.size() % 2) runs[out++] = runs.back();
    runs.resize(out);
  }
  n -= drops;
  deferredHead = 0;
  return runs.empty() ? 0 : runs.front();
}

std::uint32_t ATOM_TREE::unlinkAllInOrder() {
  // Right rotations turn the tree into a chain of right links, without a stack.
  std::uint32_t head = 0, tail = 0;
  for (std::uint32_t x = root; x;) {
    ATOM_NODE& n = N(x);
    if (std::uint32_t l = n.child[0]) {
      n.child[0] = N(l).child[1];
      N(l).child[1] = x;
      x = l;
      continue;
    }
    if (tail)
      N(tail).child[1] = x;
    else
      head = x;
    tail = x;
    x = n.child[1];
  }
  root = leftmost = rightmost = finger = 0;
  count = 0;
  return head;
}

std::uint32_t ATOM_TREE::ascendInMemory(std::uint32_t list, std::size_t n) {
  if (n < 2) return list;
  // Each node's rank in the list goes into its left link; the numbers sorted give the node
  // of each rank, and the atoms follow their cycles of that permutation.
  std::vector<std::uint32_t> nodes;
  nodes.reserve(n);
  std::uint32_t lo = ~std::uint32_t{0}, hi = 0;
  for (std::uint32_t x = list; x; x = N(x).child[1]) {
    N(x).child[0] = static_cast<std::uint32_t>(nodes.size());
    N(x).red = 0;
    nodes.push_back(x);
    lo = std::min(lo, x);
    hi = std::max(hi, x);
  }
  // Nodes taken one after the other from the store are the numbers from lo on.
  if (hi - lo + 1 == n)
    for (std::size_t i = 0; i < n; ++i) nodes[i] = lo + static_cast<std::uint32_t>(i);
  else
    std::sort(nodes.begin(), nodes.end());
  // An atom is its predicate and a pointer to its payload, which nothing points back to:
  // its bytes moved elsewhere are the atom there.
  alignas(ATOM) unsigned char carry[sizeof(ATOM)], held[sizeof(ATOM)];
  for (std::uint32_t start : nodes) {
    if (N(start).red) continue;
    std::memcpy(carry, static_cast<void*>(&N(start).atom), sizeof(ATOM));
    std::uint32_t y = start;
    do {
      // The atom carried was at y; it belongs to the node of y's rank.
      std::uint32_t z = nodes[N(y).child[0]];
      N(y).red = 1;
      void* at = &N(z).atom;
      std::memcpy(held, at, sizeof(ATOM));
      std::memcpy(at, carry, sizeof(ATOM));
      std::memcpy(carry, held, sizeof(ATOM));
      y = z;
    } while (y != start);
  }
  for (std::size_t i = 0; i < n; ++i) {
    ATOM_NODE& node = N(nodes[i]);
    node.child[0] = 0;
    node.child[1] = i + 1 < n ? nodes[i + 1] : 0;
  }
  return nodes.front();
}

std::uint32_t ATOM_TREE::buildSubtree(std::uint32_t& list, std::size_t n, unsigned depth,
                                      unsigned redDepth) {
  if (!n) return 0;
  const std::size_t leftSize = (n - 1) / 2;
  std::uint32_t left = buildSubtree(list, leftSize, depth + 1, redDepth);
  std::uint32_t x = list;
  ATOM_NODE& node = N(x);
  list = node.child[1];
  node.child[0] = left;
  if (left) N(left).parent = x;
  std::uint32_t right = buildSubtree(list, n - 1 - leftSize, depth + 1, redDepth);
  node.child[1] = right;
  if (right) N(right).parent = x;
  node.red = depth == redDepth;
  return x;
}

void ATOM_TREE::buildFromList(std::uint32_t list, std::size_t n) {
  // Subtrees split by size differ by at most one node at every level, so the leaves lie on
  // the last two levels: with the last level red, every path has the same black count.
  const unsigned redDepth = static_cast<unsigned>(std::bit_width(n)) - 1;
  root = buildSubtree(list, n, 0, redDepth);
  count = static_cast<std::uint32_t>(n);
  finger = 0;
  if (!root) {
    leftmost = rightmost = 0;
    return;
  }
  N(root).parent = 0;
  N(root).red = false;
  leftmost = extreme(root, 0);
  rightmost = extreme(root, 1);
}

void ATOM_TREE::placeDeferredNodes() {
  // Few waiting nodes go in by one search each, started near the last one placed; many are
  // merged with the linked ones and the tree is built anew, in time linear in both. Few
  // linked ones are sorted along with the waiting ones instead, marked red so that they
  // are the ones kept of equal atoms.
  std::size_t n = takeDeferredCount();
  if (count && std::size_t{count} * 8 <= n) {
    std::uint32_t linked = unlinkAllInOrder();
    std::uint32_t last = linked;
    for (std::uint32_t x = linked; x; x = N(x).child[1]) {
      N(x).red = 1;
      last = x;
      ++n;
    }
    N(last).child[1] = deferredHead;
    deferredHead = linked;
    deferredKnown = true;
  }
  std::uint32_t list = sortDeferred(n);
  if (!count && !deferredKnown) list = ascendInMemory(list, n);
  deferredKnown = false;
  if (count && n * 8 < count) {
    while (list) {
      std::uint32_t x = list;
      list = N(x).child[1];
      std::uint32_t parent = 0;
      bool left = true;
      if (locate(N(x).atom, parent, left))
        link(x, parent, left);
      else
        ATOM_NODE_STORE::instance().give(x);
    }
    return;
  }
  std::size_t linked = count;
  std::uint32_t drops = 0;
  if (linked) list = mergeLists(unlinkAllInOrder(), list, drops);
  buildFromList(list, linked + n - drops);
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
  for (std::uint32_t d = deferredHead; d;) {
    std::uint32_t next = store[d].child[1];
    store.give(d);
    d = next;
  }
  deferredHead = 0;
  deferredKnown = false;
}

void ATOM_TREE::adoptSortedChain(std::uint32_t first, std::size_t n) {
  if (!empty()) InternalError("a sorted chain adopted by a tree that is not empty");
  buildFromList(first, n);
}

void ATOM_TREE::copyFrom(const ATOM_TREE& other) {
  // The other tree's atoms in order, each placed after the greatest one so far.
  for (const_iterator it = other.begin(); it != other.end(); ++it) insert(end(), *it);
  for (std::uint32_t d = other.deferredHead; d; d = N(d).child[1]) insert(N(d).atom);
}

void ATOM_TREE::takeState(ATOM_TREE& other) {
  root = other.root;
  leftmost = other.leftmost;
  rightmost = other.rightmost;
  finger = other.finger;
  count = other.count;
  deferredHead = other.deferredHead;
  deferredKnown = other.deferredKnown;
  owner = other.owner;
  other.deferredKnown = false;
  other.owner = false;
  other.root = other.leftmost = other.rightmost = other.finger = other.count = 0;
  other.deferredHead = 0;
}

ATOM_TREE::ATOM_TREE(const ATOM_TREE& other) { copyFrom(other); }

ATOM_TREE::ATOM_TREE(ATOM_TREE&& other) noexcept { takeState(other); }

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
    takeState(other);
  }
  return *this;
}
