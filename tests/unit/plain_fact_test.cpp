// Tests of plain facts stored by the scanner: which ones are left to the grammar, and the
// atoms and fact placement of those taken whole.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "driver/arithmetic.h"
#include "driver/grammar.h"
#include "driver/listings.h"
#include "driver/plain_fact.h"
#include "driver/rule_construction.h"
#include "model/builtin.h"
#include "program_fixture.h"

namespace {

class PlainFactTest : public ProgramFixture {
 protected:
  void SetUp() override {
    ProgramFixture::SetUp();
    auxLiteralsForExpressions.clear();
    MaxInteger = -1;
  }
  void TearDown() override {
    auxLiteralsForExpressions.clear();
    MaxInteger = -1;
    ProgramFixture::TearDown();
  }
  static bool store(const char* text) { return storePlainFact(text, std::strlen(text)); }
  static std::string edb() {
    std::ostringstream out;
    printListingsBeforeGrounding(ListEDB, out);
    return out.str();
  }
};

// What the grammar must read itself: keywords where a name stands, numbers above the bound
// (also behind a minus), and any fact while arithmetic waits for a body. Nothing is stored.
TEST_F(PlainFactTest, LeftToTheGrammar) {
  struct Case {
    const char* text;
    int maxInteger;
  } cases[] = {
      {"not.", -1},           {"non(1).", -1},        {"pf_k(not).", -1},
      {"pf_k(a,non).", -1},   {"pf_k(f(not)).", -1},  {"pf_b(6).", 5},
      {"pf_b(g(6)).", 5},     {"pf_b(-6).", 5},
  };
  for (const Case& c : cases) {
    SetUp();
    MaxInteger = c.maxInteger;
    EXPECT_FALSE(store(c.text)) << c.text;
    EXPECT_EQ(edb(), "{}\n") << c.text;
  }

  SetUp();
  MaxInteger = 5;
  EXPECT_TRUE(store("pf_b(5,-5,nota,\"s6\")."));
  EXPECT_EQ(edb(), "{pf_b(5,-5,nota,\"s6\") }\n");

  SetUp();
  std::vector<TERM> args{TERM(1, 0), TERM(2, 0), TERM(TERM::KIND::VARIABLE, 0)};
  std::unique_ptr<ATOM> sum(newBuiltinATOM(new ADD_BUILTIN, &args));
  auxLiteralsForExpressions.emplace_back(*sum, false);
  EXPECT_FALSE(store("pf_p(1)."));
  EXPECT_EQ(edb(), "{}\n");
}

// Arguments as the grammar builds them: named constants replaced (not inside strings), the
// negated number, function terms; the bound seen so far is raised by every number.
TEST_F(PlainFactTest, AtomsAsTheGrammarBuildsThem) {
  NamedConstants.emplace(NAMES_ITEM("c"), TERM(7, 0));
  struct Case {
    const char* text;
    const char* atom;
  } cases[] = {
      {"pf_t.", "pf_t"},
      {"pf_t(c,\"c\",d).", "pf_t(7,\"c\",d)"},
      {"pf_t(f(c,-2),-0,g(h)).", "pf_t(f(7,-2),0,g(h))"},
      {"v(v,1).", "v(v,1)"},
  };
  for (const Case& c : cases) EXPECT_EQ(text(readPlainFact(c.text)), c.atom) << c.text;
  EXPECT_EQ(ATOM::Predicates.getArity(readPlainFact("pf_t(1,2).").getIndex()), 2u);

  MaxIntegerSeen = 0;
  readPlainFact("pf_m(12,f(-4711)).");
  EXPECT_EQ(MaxIntegerSeen, 4711);
}

// Stored like a fact statement: once in the fact set while the predicate has facts only,
// as a rule without body once it has rules.
TEST_F(PlainFactTest, PlacedLikeFactStatements) {
  EXPECT_TRUE(store("pf_s(1)."));
  EXPECT_TRUE(store("pf_s(1)."));
  EXPECT_EQ(edb(), "{pf_s(1) }\n");
  EXPECT_EQ(ATOM::Predicates.getType(readPlainFact("pf_s(1).").getIndex()),
            PREDICATE_NAMES::typeEDB);

  HEAD head = headOf({atom("pf_r", {num(1)})});
  BODY body = bodyOf({LIT(atom("pf_q", {num(1)}), false)});
  RULE rule(&head, &body);
  newRule(rule);
  EXPECT_TRUE(store("pf_r(2)."));
  ASSERT_EQ(IDB.size(), 2u);
  EXPECT_FALSE(IDB[1].hasBody());
  EXPECT_EQ(text((*IDB[1].getHead())[0]), "pf_r(2)");
}

}  // namespace
