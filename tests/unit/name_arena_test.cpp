// Tests of the output builder's name arena: texts by id across block boundaries, texts
// longer than a block, and empty names.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "grounding/name_arena.h"

namespace {

TEST(NameArena, TextsByIdAcrossBlocks) {
  NAME_ARENA arena;
  std::vector<std::string> texts;
  // Sizes that leave slack at block ends, with empty names and texts over several regions.
  for (int i = 0; i < 40000; ++i) {
    std::string text;
    if (i % 97 == 5) {
      text = "";
    } else if (i == 20000 || i == 20001) {
      text.assign((std::size_t{1} << 21) + 17, static_cast<char>('a' + i % 26));
    } else {
      text = "name_" + std::to_string(i) + std::string(static_cast<std::size_t>(i % 61), 'x');
    }
    arena.add(text);
    texts.push_back(text);
  }
  ASSERT_EQ(arena.count(), texts.size());
  for (std::size_t i = 0; i < texts.size(); ++i)
    ASSERT_EQ(arena.name(static_cast<unsigned>(i)), texts[i]) << i;
  arena.clear();
  EXPECT_EQ(arena.count(), 0u);
  arena.add("again");
  EXPECT_EQ(arena.name(0), "again");
}

}  // namespace
