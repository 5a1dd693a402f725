// Tests of the chunked record store: records keep their place and value across chunk
// boundaries and growth, and clearing keeps the chunks for refilling.
#include <gtest/gtest.h>

#include <cstdint>

#include "grounding/chunked_store.h"

namespace {

struct Record {
  std::uint32_t a;
  std::uint64_t b;
};

TEST(ChunkedStore, RecordsStayInPlaceAcrossGrowth) {
  CHUNKED_STORE<Record, 2> store;
  std::vector<const Record*> places;
  for (std::uint32_t i = 0; i < 5000; ++i) places.push_back(&store.push_back(Record{i, 3u * i}));
  ASSERT_EQ(store.size(), 5000u);
  for (std::uint32_t i = 0; i < 5000; ++i) {
    ASSERT_EQ(&store[i], places[i]) << i;
    ASSERT_EQ(store[i].a, i);
    ASSERT_EQ(store[i].b, 3u * i);
  }
  store.clear();
  EXPECT_TRUE(store.empty());
  EXPECT_EQ(&store.push_back(Record{7, 7}), places[0]);
  store.release();
  EXPECT_EQ(store.size(), 0u);
  store.push_back(Record{1, 2});
  EXPECT_EQ(store[0].b, 2u);
}

}  // namespace
