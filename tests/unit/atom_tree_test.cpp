// Tests of the atom tree: random insertions (plain, hinted and in runs), removals and moves
// between trees checked against a reference set, with the red-black shape checked often.
#include <gtest/gtest.h>

#include <random>
#include <set>
#include <utility>
#include <vector>

#include "model/atom_tree.h"

namespace {

using P = PREDICATE_NAMES;

// Atoms of two predicates, keyed by one integer: key k < 1000 is tree_a(k), others tree_b.
ATOM atomOf(int key) {
  // Interned in this order, so that tree_a orders first.
  std::vector<TERM> args{TERM(key % 1000, 0)};
  static const bool interned = (ATOM("tree_a/1", &args, P::typeEDB),
                                ATOM("tree_b/1", &args, P::typeEDB), true);
  (void)interned;
  return ATOM(key < 1000 ? "tree_a/1" : "tree_b/1", &args, P::typeEDB);
}

struct Shape {
  int blackHeight = 0;
  bool valid = true;
};

// Checks parent links, order, colours and equal black heights below node x.
Shape check(std::uint32_t x, std::uint32_t parent, std::size_t& count) {
  if (!x) return {1, true};
  ATOM_NODE& n = ATOM_NODE_STORE::instance()[x];
  ++count;
  Shape l = check(n.child[0], x, count), r = check(n.child[1], x, count);
  Shape s{l.blackHeight + (n.red ? 0 : 1), l.valid && r.valid};
  if (n.parent != parent || l.blackHeight != r.blackHeight) s.valid = false;
  for (std::uint32_t c : n.child)
    if (c && n.red && ATOM_NODE_STORE::instance()[c].red) s.valid = false;
  if (n.child[0] && orderAtoms(ATOM_NODE_STORE::instance()[n.child[0]].atom, n.atom) >= 0) s.valid = false;
  if (n.child[1] && orderAtoms(n.atom, ATOM_NODE_STORE::instance()[n.child[1]].atom) >= 0)
    s.valid = false;
  return s;
}

// The tree holds exactly the reference keys, in order, in a valid red-black shape.
void expectSame(const ATOM_TREE& tree, const std::set<int>& keys) {
  ASSERT_EQ(tree.size(), keys.size());
  std::vector<int> seen;
  for (const ATOM& a : tree)
    seen.push_back((*a.getParams())[0].getInt() + (std::string(a.getName()) == "tree_b/1" ? 1000 : 0));
  ASSERT_EQ(seen, std::vector<int>(keys.begin(), keys.end()));
  if (tree.empty()) return;
  // The root is the ancestor of the first atom with no parent.
  std::uint32_t root = tree.begin().node();
  while (ATOM_NODE_STORE::instance()[root].parent) root = ATOM_NODE_STORE::instance()[root].parent;
  std::size_t count = 0;
  EXPECT_TRUE(check(root, 0, count).valid);
  EXPECT_EQ(count, keys.size());
  EXPECT_FALSE(ATOM_NODE_STORE::instance()[root].red);
  EXPECT_EQ(orderAtoms(*tree.last(), atomOf(*keys.rbegin())), 0);
}

}  // namespace

TEST(AtomTree, RandomOperationsMatchAReferenceSet) {
  std::mt19937 random(7);
  ATOM_TREE a, b;
  std::set<int> keysA, keysB;
  for (int step = 0; step < 4000; ++step) {
    int key = static_cast<int>(random() % 2000);
    switch (random() % 7) {
      case 0:
      case 1: {  // plain insertion
        bool isNew = a.insert(atomOf(key)).second;
        EXPECT_EQ(isNew, keysA.insert(key).second);
        break;
      }
      case 2: {  // hinted insertion: at a right, a wrong and the end hint
        auto right = keysA.lower_bound(key);
        ATOM_TREE::const_iterator hint =
            right == keysA.end() ? a.end() : a.find(atomOf(*right));
        if (random() % 3 == 0) hint = a.begin();
        ATOM_TREE::const_iterator at = a.insert(hint, atomOf(key));
        keysA.insert(key);
        EXPECT_EQ(orderAtoms(*at, atomOf(key)), 0);
        break;
      }
      case 3: {  // removal by value, present or not
        EXPECT_EQ(a.erase(atomOf(key)), keysA.erase(key));
        break;
      }
      case 4: {  // removal by position returns the next one
        auto it = keysA.lower_bound(key);
        if (it == keysA.end()) break;
        ATOM_TREE::const_iterator next = a.erase(a.find(atomOf(*it)));
        it = keysA.erase(it);
        if (it == keysA.end())
          EXPECT_TRUE(next == a.end());
        else
          EXPECT_EQ(orderAtoms(*next, atomOf(*it)), 0);
        break;
      }
      case 6: {  // a run of nearby atoms, ascending or descending, placed from the last one
        int stride = random() % 2 ? 3 : -3;
        for (int i = 0, k = key; i < 6 && k >= 0 && k < 2000; ++i, k += stride)
          EXPECT_EQ(a.insert(atomOf(k)).second, keysA.insert(k).second);
        break;
      }
      case 5: {  // a move into the other tree, which may hold the atom already
        if (keysA.empty()) break;
        int moved = *keysA.begin();
        auto result = a.moveInto(b, a.begin());
        keysA.erase(moved);
        EXPECT_EQ(result.second, keysB.insert(moved).second);
        EXPECT_EQ(orderAtoms(*result.first, atomOf(moved)), 0);
        break;
      }
    }
    if (step % 50 == 0) {
      SCOPED_TRACE(step);
      expectSame(a, keysA);
      expectSame(b, keysB);
    }
  }
  expectSame(a, keysA);
  expectSame(b, keysB);
  // The first atom of each predicate.
  ATOM_TREE::const_iterator firstB = a.lowerBound(atomOf(1000).getIndex());
  auto refB = keysA.lower_bound(1000);
  if (refB == keysA.end())
    EXPECT_TRUE(firstB == a.end());
  else
    EXPECT_EQ(orderAtoms(*firstB, atomOf(*refB)), 0);
}

TEST(AtomTree, CopiesAreDeepAndMovesEmptyTheSource) {
  ATOM_TREE a;
  std::set<int> keys;
  for (int k : {5, 1, 1500, 3, 1001, 7}) {
    a.insert(atomOf(k));
    keys.insert(k);
  }
  ATOM_TREE copy(a);
  copy.erase(atomOf(5));
  expectSame(a, keys);
  ATOM_TREE moved(std::move(a));
  EXPECT_TRUE(a.empty());
  EXPECT_TRUE(a.begin() == a.end());
  expectSame(moved, keys);
  a = moved;
  moved.clear();
  EXPECT_TRUE(moved.empty());
  expectSame(a, keys);
  // A cleared tree's nodes are reused by the next insertions.
  a.clear();
  a.insert(atomOf(2));
  expectSame(a, {2});
}

namespace {

// Keys of tree_a below range (skipping 1000 to 1999, which stand for tree_b), or with both
// predicates, keys of either below 2000.
int keyIn(std::mt19937& random, int range, bool twoPredicates) {
  int key = static_cast<int>(random() % static_cast<unsigned>(range));
  if (twoPredicates) return random() % 2 ? key % 1000 + 1000 : key % 1000;
  return key < 1000 ? key : key + 1000;
}

}  // namespace

TEST(AtomTree, WaitingNodesArePlacedInOrderWithTheirPositions) {
  // Linked atoms, waiting atoms, the key range and whether two predicates mix: an empty
  // tree built at once, few atoms placed by search, many merged, keys about as many as
  // the atoms (a bucket each), and keys that no bucket serves (two predicates, a range
  // beyond the buckets' bound) sorted by merging.
  struct Case {
    int linked, waiting, range;
    bool twoPredicates;
  };
  const Case cases[] = {{0, 500, 1000, false},  {0, 1, 10, false},      {600, 40, 1000, false},
                        {300, 400, 1000, false}, {200, 300, 1000, true},  {30, 600, 1000, false},
                        {20, 400, 1000, true},   {0, 2000, 100000, false}, {50, 0, 1000, false},
                        {0, 20000, 10000, false}};
  std::mt19937 random(11);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.linked * 1000 + c.waiting);
    auto atomAt = [](int key) {
      if (key < 2000) return atomOf(key);
      std::vector<TERM> args{TERM(key, 0)};
      return ATOM("tree_a/1", &args, P::typeEDB);
    };
    auto keyOf = [](const ATOM& a) {
      int k = (*a.getParams())[0].getInt();
      return std::string(a.getName()) == "tree_b/1" ? k + 1000 : k;
    };
    ATOM_TREE target, source;
    std::set<int> keys;
    std::vector<std::pair<ATOM_TREE::const_iterator, int> > linked;
    for (int i = 0; i < c.linked; ++i) {
      int k = keyIn(random, 1000, c.twoPredicates);
      auto [at, isNew] = target.insert(atomAt(k));
      if (isNew) linked.emplace_back(at, k);
      keys.insert(k);
    }
    // Half move over in ascending runs from another tree, half come as new atoms in random
    // order, repeats among them.
    std::vector<std::pair<ATOM_TREE::const_iterator, int> > moved;
    std::set<int> fresh;
    for (int i = 0; i < c.waiting / 2; ++i) {
      int k = keyIn(random, c.range, c.twoPredicates);
      if (!keys.count(k) && !fresh.count(k)) source.insert(atomAt(k));
      fresh.insert(k);
      if (i % 50 == 49 || i + 1 == c.waiting / 2) {
        while (!source.empty()) {
          int k2 = keyOf(*source.begin());
          moved.emplace_back(source.deferInto(target, source.begin()), k2);
        }
      }
    }
    for (int i = c.waiting / 2; i < c.waiting; ++i) {
      int k = keyIn(random, c.range, c.twoPredicates);
      target.deferNew(atomAt(k));
      fresh.insert(k);
    }
    keys.insert(fresh.begin(), fresh.end());
    EXPECT_EQ(target.empty(), keys.empty());
    EXPECT_EQ(target.hasDeferred(), c.waiting > 0);
    // Before placing, the size counts every waiting node, repeats too, and a move carries
    // them along.
    const std::size_t waitingNodes = moved.size() + (c.waiting - c.waiting / 2);
    ATOM_TREE carried(std::move(target));
    EXPECT_TRUE(target.empty());
    EXPECT_EQ(carried.size(), linked.size() + waitingNodes);
    target = std::move(carried);
    target.placeDeferred();
    EXPECT_FALSE(target.hasDeferred());
    ASSERT_EQ(target.size(), keys.size());
    std::vector<int> seen;
    for (const ATOM& a : target) seen.push_back(keyOf(a));
    EXPECT_EQ(seen, std::vector<int>(keys.begin(), keys.end()));
    if (c.range <= 1000) expectSame(target, keys);
    // A moved atom keeps its node, and so does a linked one that a new atom repeats: the
    // positions taken before placing still read them.
    for (const auto& [at, k] : moved) EXPECT_EQ(keyOf(*at), k);
    for (const auto& [at, k] : linked) EXPECT_EQ(keyOf(*at), k);
    // Changing operations place waiting atoms first.
    target.deferNew(atomAt(1));
    target.insert(atomAt(2));
    EXPECT_FALSE(target.hasDeferred());
    target.deferNew(atomAt(3));
    target.clear();
    EXPECT_TRUE(target.empty());
  }
}

TEST(AtomTree, WaitingAtomsTiedOnTheirFirstArgumentsFollowTheAtomOrder) {
  // Three arguments of a narrow range: buckets by the first, keys of the second, and the
  // atoms themselves on ties; repeats dropped; the atoms then ascend in memory.
  std::vector<TERM> probe{TERM(0, 0), TERM(0, 0), TERM(0, 0)};
  (void)ATOM("tree_c/3", &probe, P::typeEDB);
  std::mt19937 random(5);
  ATOM_TREE tree;
  std::set<std::vector<int> > keys;
  for (int i = 0; i < 3000; ++i) {
    std::vector<int> k{static_cast<int>(random() % 5) - 2, static_cast<int>(random() % 4),
                       static_cast<int>(random() % 9) - 4};
    std::vector<TERM> args{TERM(k[0], 0), TERM(k[1], 0), TERM(k[2], 0)};
    tree.deferNew(ATOM("tree_c/3", &args, P::typeEDB));
    keys.insert(k);
  }
  tree.placeDeferred();
  // Nothing knew the waiting nodes, so their atoms were moved to ascend in memory.
  std::uint32_t before = 0;
  for (ATOM_TREE::const_iterator it = tree.begin(); it != tree.end(); ++it) {
    EXPECT_LT(before, it.node());
    before = it.node();
  }
  std::vector<std::vector<int> > seen;
  for (const ATOM& a : tree) {
    const TERMS& t = *a.getParams();
    seen.push_back({t[0].getInt(), t[1].getInt(), t[2].getInt()});
  }
  EXPECT_EQ(seen, std::vector<std::vector<int> >(keys.begin(), keys.end()));
}

TEST(AtomTree, SortedChainsBecomeBalancedTrees) {
  // Every size up to a few complete levels and beyond, then changes on the adopted tree.
  for (int n : {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 15, 16, 17, 31, 33, 100, 511, 512, 999}) {
    ATOM_TREE tree;
    std::set<int> keys;
    std::uint32_t first = 0, last = 0;
    for (int k = 0; k < n; ++k) {
      std::uint32_t id = ATOM_NODE_STORE::instance().take(atomOf(2 * k));
      if (last)
        ATOM_NODE_STORE::instance()[last].child[1] = id;
      else
        first = id;
      last = id;
      keys.insert(2 * k);
    }
    tree.adoptSortedChain(first, static_cast<std::size_t>(n));
    expectSame(tree, keys);
    for (int k : {1, 2 * n + 1, n | 1}) {
      tree.insert(atomOf(k));
      keys.insert(k);
    }
    if (n > 0) {
      tree.erase(atomOf(0));
      keys.erase(0);
    }
    expectSame(tree, keys);
  }
}
