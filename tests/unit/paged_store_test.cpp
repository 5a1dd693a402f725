// Tests of the paged record store: records by index across pages, stable addresses while
// it grows, and moving a store.
#include <gtest/gtest.h>

#include <cstddef>
#include <utility>

#include "model/paged_store.h"

namespace {

struct PAIR {
  unsigned a;
  unsigned b;
};

TEST(PagedStore, RecordsAcrossPagesStayPut) {
  PAGED_STORE<PAIR, 3> store;  // pages of 8 records
  EXPECT_TRUE(store.empty());
  const PAIR* first = &store.push_back(PAIR{0, 100});
  for (unsigned i = 1; i < 100; ++i) store.push_back(PAIR{i, 100 + i});
  ASSERT_EQ(store.size(), 100u);
  for (unsigned i = 0; i < 100; ++i) {
    ASSERT_EQ(store[i].a, i);
    ASSERT_EQ(store[i].b, 100 + i);
  }
  EXPECT_EQ(&store[0], first);  // growing moved nothing
  store[8].b = 7;               // the first record of the second page
  EXPECT_EQ(store[8].b, 7u);
  EXPECT_EQ(store[7].b, 107u);

  PAGED_STORE<PAIR, 3> moved;
  moved = std::move(store);
  EXPECT_EQ(moved.size(), 100u);
  EXPECT_EQ(&moved[0], first);
  EXPECT_EQ(store.size(), 0u);  // NOLINT(bugprone-use-after-move): left empty on purpose
  store.push_back(PAIR{1, 2});
  EXPECT_EQ(store[0].b, 2u);
  EXPECT_EQ(moved[0].b, 100u);
}

}  // namespace
