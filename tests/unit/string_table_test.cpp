// Tests of the text interning table: dense indices in order of first insertion, look-ups
// of prefixes, long and empty texts, and texts that stay where they are while the table grows.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "model/names_table.h"

TEST(StringTable, IndicesFollowFirstInsertionAndTextsStayPut) {
  STRING_TABLE table;
  EXPECT_EQ(table.find("a"), std::make_pair(0u, false));
  // Prefixes of one another, the empty text, a quoted text, and texts longer than a block.
  std::vector<std::string> texts = {"abc", "ab", "", "\"ab\"", "abcd",
                                    std::string(20000, 'x'), std::string(70000, 'y'), "a"};
  for (int i = 0; i < 5000; ++i) texts.push_back("t" + std::to_string(i));
  std::vector<const char*> where;
  for (unsigned i = 0; i < texts.size(); ++i) {
    ASSERT_EQ(table.add(texts[i]), std::make_pair(i, true)) << texts[i];
    where.push_back(table.getName(i));
  }
  ASSERT_EQ(table.size(), texts.size());
  for (unsigned i = 0; i < texts.size(); ++i) {
    EXPECT_EQ(table.add(texts[i]), std::make_pair(i, false));
    EXPECT_EQ(table.find(texts[i]), std::make_pair(i, true));
    EXPECT_EQ(table.getName(i), where[i]);
    EXPECT_EQ(table.getView(i), texts[i]);
  }
  EXPECT_FALSE(table.find("abcde").second);
  EXPECT_FALSE(table.find("t5000").second);
  EXPECT_EQ(table.add("t5000").first, texts.size());
}
