// Tests of the node pool: distinct objects across slabs, reuse of freed ones, and a set
// whose nodes come from it.
#include <gtest/gtest.h>

#include <cstdint>
#include <set>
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

TEST(NodePool, SetWithPooledNodes) {
  std::set<int, std::less<int>, NODE_POOL_ALLOCATOR<int> > numbers;
  for (int round = 0; round < 3; ++round) {
    for (int i = 0; i < 10000; ++i) numbers.insert((i * 7919) % 10007);
    EXPECT_EQ(numbers.size(), 10000u);
    EXPECT_EQ(*numbers.begin(), 0);
    numbers.clear();
  }
}

}  // namespace
