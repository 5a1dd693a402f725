// OrderedIndexSet against a plain ordered set: membership, successor and ordered walk after
// random changes, at sizes of one, two and three rows, and the undo of recorded words.
#include <gtest/gtest.h>

#include <random>
#include <set>
#include <vector>

#include "engine/ordered_index_set.h"

namespace {

struct Recorded {
  std::uint32_t* word;
  std::uint32_t old;
};

std::vector<std::size_t> walk(const OrderedIndexSet& s) {
  std::vector<std::size_t> members;
  s.forEach([&](std::size_t i) { members.push_back(i); });
  return members;
}

void expectSame(const OrderedIndexSet& s, const std::set<std::size_t>& model, std::mt19937& rng) {
  ASSERT_EQ(walk(s), std::vector<std::size_t>(model.begin(), model.end()));
  for (int probe = 0; probe < 20; ++probe) {
    std::size_t from = s.size() == 0 ? 0 : rng() % (s.size() + 2);
    auto it = model.lower_bound(from);
    ASSERT_EQ(s.next(from), it == model.end() ? OrderedIndexSet::NONE : *it) << "from " << from;
    ASSERT_EQ(s.contains(from), model.count(from) == 1) << from;
  }
}

TEST(OrderedIndexSet, AgreesWithAnOrderedSetAndUndoesThroughItsRecords) {
  for (std::size_t size : {0u, 1u, 31u, 32u, 33u, 1024u, 1025u, 40000u}) {
    SCOPED_TRACE("size " + std::to_string(size));
    std::mt19937 rng(static_cast<unsigned>(size) + 7);
    OrderedIndexSet s;
    s.reset(size);
    std::set<std::size_t> model;
    std::vector<Recorded> trail;
    auto record = [&](std::uint32_t& word) { trail.push_back(Recorded{&word, word}); };
    // Stages of changes, each remembered with the trail length before it, undone in reverse.
    std::vector<std::pair<std::size_t, std::set<std::size_t> > > stages;
    for (int stage = 0; stage < 6 && size > 0; ++stage) {
      stages.emplace_back(trail.size(), model);
      // Clustered indices so that words and summary words fill up and empty again.
      std::size_t base = rng() % size, span = 1 + rng() % std::min<std::size_t>(size, 200);
      for (int step = 0; step < 150; ++step) {
        std::size_t i = (base + rng() % span) % size;
        if (model.count(i)) {
          s.erase(i, record);
          model.erase(i);
        } else {
          s.insert(i, record);
          model.insert(i);
        }
      }
      expectSame(s, model, rng);
    }
    while (!stages.empty()) {
      while (trail.size() > stages.back().first) {
        *trail.back().word = trail.back().old;
        trail.pop_back();
      }
      model = stages.back().second;
      stages.pop_back();
      expectSame(s, model, rng);
    }
    EXPECT_TRUE(walk(s).empty());
    EXPECT_EQ(s.next(0), OrderedIndexSet::NONE);
  }
}

TEST(OrderedIndexSet, FullSetWalksEveryIndexOnce) {
  OrderedIndexSet s;
  s.reset(2000);
  for (std::size_t i = 0; i < 2000; ++i) s.insert(i, [](std::uint32_t&) {});
  std::vector<std::size_t> members = walk(s);
  ASSERT_EQ(members.size(), 2000u);
  for (std::size_t i = 0; i < members.size(); ++i) ASSERT_EQ(members[i], i);
  EXPECT_EQ(s.next(1999), 1999u);
  EXPECT_EQ(s.next(2000), OrderedIndexSet::NONE);
  s.erase(1999, [](std::uint32_t&) {});
  EXPECT_EQ(s.next(1999), OrderedIndexSet::NONE);
}

}  // namespace
