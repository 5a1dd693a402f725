// Tests of the rule spool: text spilled to its temporary file in blocks comes back whole and
// in order, and the spool can be emptied and used again.
#include <gtest/gtest.h>

#include <string>

#include "grounding/rule_spool.h"

namespace {

std::string drained(RULE_SPOOL& spool) {
  std::string out;
  spool.drain([&out](std::string_view text) { out.append(text); });
  return out;
}

TEST(RuleSpool, TextComesBackInOrderAcrossSpilledBlocks) {
  RULE_SPOOL spool;
  std::string expected;
  // About 3.5 MiB in lines of varying length: several blocks go to the file.
  for (int i = 0; expected.size() < (7u << 19); ++i) {
    std::string line = "1 " + std::to_string(i % 97 + 2) + " 0 " + std::to_string(i) + " \n";
    spool.text() += line;
    expected += line;
    spool.spill();
  }
  EXPECT_EQ(drained(spool), expected);
  EXPECT_EQ(drained(spool), "");  // draining empties it

  spool.text() += "1 2 0 5 6 \n";
  spool.spill();
  EXPECT_EQ(drained(spool), "1 2 0 5 6 \n");

  spool.text() += std::string(3u << 20, 'x');
  spool.spill();
  spool.clear();
  EXPECT_EQ(drained(spool), "");
}

}  // namespace
