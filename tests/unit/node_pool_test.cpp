// Tests of the node pool: distinct objects across slabs and reuse of freed ones.
#include <gtest/gtest.h>

#include <cstdint>
#include <unordered_set>

#include "model/node_pool.h"

namespace {

TEST(NodePool, ObjectsAreDistinctAndFreedOnesComeBack) {
  NODE_POOL pool(40);
  std::unordered_set<void*> seen;
  for (int i = 0; i < 5000; ++i) {  // several slabs
    void* p = pool.take();
    EXPECT_TRUE(seen.insert(p).second);
    EXPECT_EQ(reinterpret_cast<std::uintptr_t>(p) % 8, 0u);
  }
  void* some = *seen.begin();
  pool.give(some);
  EXPECT_EQ(pool.take(), some);
}

// Takes objects until slabs slabs are full and one more is opened: the objects by slab,
// the last slab holding the single object taken from it.
std::vector<std::vector<void*> > takeSlabs(NODE_POOL& pool, std::size_t slabs) {
  std::vector<std::vector<void*> > bySlab(slabs + 1);
  while (pool.slabCount() <= slabs) {
    void* p = pool.take();
    bySlab[pool.slabCount() - 1].push_back(p);
  }
  return bySlab;
}

TEST(NodePool, TrimReleasesOnlySlabsWhollyFree) {
  NODE_POOL pool(24);
  std::vector<std::vector<void*> > bySlab = takeSlabs(pool, 4);
  ASSERT_EQ(pool.slabCount(), 5u);  // the fifth was opened by the last take
  // Slabs 0 and 2 wholly free, slab 1 all but one object, slab 3 untouched.
  for (std::size_t s : {0u, 2u})
    for (void* p : bySlab[s]) pool.give(p);
  for (std::size_t i = 1; i < bySlab[1].size(); ++i) pool.give(bySlab[1][i]);
  const std::size_t freeBefore = pool.freeCount();
  pool.trim();
  EXPECT_EQ(pool.slabCount(), 3u);  // slabs 1, 3 and the fifth (which has objects free)
  EXPECT_EQ(pool.freeCount(), freeBefore - bySlab[0].size() - bySlab[2].size());

  // What stays free is exactly slab 1's freed objects and the fifth slab's.
  std::unordered_set<void*> freed(bySlab[1].begin() + 1, bySlab[1].end());
  std::size_t fromSlab1 = 0, others = 0;
  std::vector<void*> taken;
  while (pool.slabCount() == 3u) {
    void* p = pool.take();
    taken.push_back(p);
    (freed.count(p) ? fromSlab1 : others) += 1;
  }
  EXPECT_EQ(fromSlab1, freed.size());
  EXPECT_GT(others, 0u);
  for (void* p : taken) pool.give(p);
  pool.give(bySlab[1][0]);
  for (void* p : bySlab[3]) pool.give(p);
  pool.trim();
  EXPECT_EQ(pool.slabCount(), 1u);  // the fifth, with its one object
  EXPECT_EQ(pool.freeCount(), bySlab[0].size() - 1);
  pool.give(bySlab[4][0]);
  pool.trim();
  EXPECT_EQ(pool.slabCount(), 0u);
  // The pool fills again after an empty trim.
  void* p = pool.take();
  EXPECT_EQ(pool.slabCount(), 1u);
  pool.give(p);
}

TEST(NodePool, TrimIfGrownWaitsForTheFreeListToGrow) {
  NODE_POOL pool(24);
  std::vector<std::vector<void*> > bySlab = takeSlabs(pool, 8);
  const std::size_t slabs = pool.slabCount();
  // One slab freed is not enough growth; three are.
  for (void* p : bySlab[0]) pool.give(p);
  pool.trimIfGrown();
  EXPECT_EQ(pool.slabCount(), slabs);
  for (std::size_t s : {1u, 2u})
    for (void* p : bySlab[s]) pool.give(p);
  pool.trimIfGrown();
  EXPECT_EQ(pool.slabCount(), slabs - 3);
  for (std::size_t s = 3; s < 8; ++s)
    for (void* p : bySlab[s]) pool.give(p);
  pool.trimIfGrown();
  EXPECT_EQ(pool.slabCount(), 1u);  // the ninth, with its one object
  pool.give(bySlab[8][0]);
}

}  // namespace
