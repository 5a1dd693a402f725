// Tests of the fact membership of EDB: every fact found, atoms that are no facts not found
// (other arguments, other predicates, predicates without facts), and nothing after clear.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "grounding/edb_membership.h"

namespace {

using P = PREDICATE_NAMES;

ATOM atom(const char* name, std::vector<TERM> args) { return ATOM(name, &args, P::typeEDB); }

}  // namespace

TEST(EdbMembership, FactsAreFoundAndOthersAreNot) {
  VATOMSET edb;
  for (int i = 0; i < 3000; ++i) {
    edb.add(atom("em_e/2", {TERM(i, 0), TERM(i * 7 % 3001, 0)}));
    if (i % 2 == 0) edb.add(atom("em_c/1", {TERM(("c" + std::to_string(i)).c_str())}));
  }
  ATOM none = atom("em_none/1", {TERM(1, 0)});  // a predicate with no facts
  EDB_MEMBERSHIP facts;
  facts.build(edb);
  for (int i = 0; i < 3000; ++i) {
    ASSERT_TRUE(facts.contains(atom("em_e/2", {TERM(i, 0), TERM(i * 7 % 3001, 0)}))) << i;
    EXPECT_FALSE(facts.contains(atom("em_e/2", {TERM(i, 0), TERM(i * 7 % 3001 + 1, 0)}))) << i;
    EXPECT_EQ(facts.contains(atom("em_c/1", {TERM(("c" + std::to_string(i)).c_str())})), i % 2 == 0) << i;
  }
  EXPECT_FALSE(facts.contains(none));
  EXPECT_FALSE(facts.contains(atom("em_later/1", {TERM(1, 0)})));  // interned after the build
  facts.clear();
  EXPECT_FALSE(facts.contains(atom("em_e/2", {TERM(0, 0), TERM(0, 0)})));
}
