// Unit tests of PREDICATE_MAP: numbers set, replaced, erased and cleared, checked against a
// plain map over long mixed runs of operations.
#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <unordered_map>

#include "model/predicate_map.h"

TEST(PredicateMap, AgreesWithAPlainMapOverMixedOperations) {
  // Few distinct keys make long probe runs and many erasures inside them; many keys make
  // the table grow.
  for (unsigned keys : {8u, 40u, 3000u}) {
    PREDICATE_MAP map;
    std::unordered_map<unsigned, std::uint32_t> expected;
    std::mt19937 random(keys);
    for (int step = 0; step < 20000; ++step) {
      unsigned p = random() % keys;
      switch (random() % 4) {
        case 0:
        case 1: {
          std::uint32_t value = random() % 1000 + 1;
          map.set(p, value);
          expected[p] = value;
          break;
        }
        case 2:
          map.erase(p);
          expected.erase(p);
          break;
        default:
          if (step % 5000 == 4999) {
            map.clear();
            expected.clear();
          }
          break;
      }
      ASSERT_EQ(map.size(), expected.size()) << "keys " << keys << " step " << step;
      if (step % 97 == 0)
        for (unsigned q = 0; q < keys; ++q) {
          auto it = expected.find(q);
          ASSERT_EQ(map.get(q), it == expected.end() ? 0u : it->second)
              << "keys " << keys << " step " << step << " predicate " << q;
        }
    }
  }
}

TEST(PredicateMap, EmptyAndClearedMapsHoldNothing) {
  PREDICATE_MAP map;
  EXPECT_EQ(map.get(0), 0u);
  map.erase(7);  // nothing to take away
  for (unsigned p = 0; p < 100; ++p) map.set(p * 1024, p + 1);  // keys far apart
  EXPECT_EQ(map.get(5 * 1024), 6u);
  map.clear();
  EXPECT_EQ(map.size(), 0u);
  EXPECT_EQ(map.get(5 * 1024), 0u);
  map.set(5, 9);
  EXPECT_EQ(map.get(5), 9u);
  EXPECT_EQ(map.get(0xFFFFFFFEu), 0u);
}
