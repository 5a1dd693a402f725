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

}  // namespace
