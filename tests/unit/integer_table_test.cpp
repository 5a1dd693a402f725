// Tests of the integer interning table: first-come numbering across the direct window and
// the hash map, lookups without interning, and values moving into a widened window.
#include <gtest/gtest.h>

#include <climits>
#include <random>
#include <unordered_map>
#include <vector>

#include "model/integer_table.h"

namespace {

// Interns the values in order and checks every index, size and value against a plain map.
void checkAgainstMap(const std::vector<int>& values) {
  INTEGER_TABLE table;
  std::unordered_map<int, unsigned> expected;
  for (int v : values) {
    auto [want, isNew] = expected.emplace(v, static_cast<unsigned>(expected.size()));
    auto [index, inserted] = table.add(v);
    ASSERT_EQ(index, want->second) << "value " << v;
    ASSERT_EQ(inserted, isNew) << "value " << v;
    ASSERT_EQ(table.size(), expected.size());
  }
  for (const auto& [v, index] : expected) {
    EXPECT_EQ(table.getItem(index), v);
    EXPECT_EQ(table.find(v), std::make_pair(index, true));
  }
}

TEST(IntegerTable, NumbersInOrderOfFirstInsertion) {
  // Small, negative, beyond the window's negative end, extremes, repeats.
  checkAgainstMap({5, 0, -1, 5, -1024, -1025, INT_MAX, INT_MIN, 0, 70000, 1 << 30, -1025, 7,
                   INT_MAX, 65535, 65536, 65537, -2000000000});
}

TEST(IntegerTable, FindDoesNotIntern) {
  INTEGER_TABLE table;
  EXPECT_EQ(table.find(3), std::make_pair(0u, false));
  EXPECT_EQ(table.find(INT_MIN), std::make_pair(0u, false));
  EXPECT_EQ(table.size(), 0u);
  table.add(3);
  EXPECT_EQ(table.find(4), std::make_pair(0u, false));
  EXPECT_EQ(table.find(1 << 29), std::make_pair(0u, false));
  EXPECT_EQ(table.size(), 1u);
}

TEST(IntegerTable, LargeValuesStayKnownWhenTheWindowGrowsOverThem) {
  // 300000 arrives while the window is small (hash map); counting up from 0 widens the
  // window past it, and the value must keep its index.
  std::vector<int> values{300000, 200001, -5000};
  for (int v = 0; v < 400000; ++v) values.push_back(v);
  values.push_back(300000);
  values.push_back(-5000);
  checkAgainstMap(values);
}

TEST(IntegerTable, ValuesKeepTheirIndicesAsTheWindowDoubles) {
  // Each value lies past the window of its time: spilled first, then taken in by the
  // widenings that the following ones cause, up to the window's reach and past it.
  std::vector<int> values{1023, 1024, 60000, 3071, 2047, 5000, 65000, 64511, 64512, 9000,
                          20000, 40000, 1023, 60000, 64512};
  checkAgainstMap(values);
  for (int v = 0; v < 70000; v += 97) values.push_back(v);
  checkAgainstMap(values);
}

TEST(IntegerTable, RandomMixMatchesAMap) {
  std::mt19937 random(7);
  std::vector<int> values;
  for (int i = 0; i < 200000; ++i) {
    switch (random() % 4) {
      case 0: values.push_back(static_cast<int>(random() % 1000) - 1500); break;
      case 1: values.push_back(static_cast<int>(random() % 500000)); break;
      case 2: values.push_back(static_cast<int>(random())); break;
      default: values.push_back(i); break;
    }
  }
  checkAgainstMap(values);
}

}  // namespace
