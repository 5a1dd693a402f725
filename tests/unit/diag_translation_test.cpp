// Tests of the diagnosis translation: the statements of every variant, the refusals, and the
// primed copies of the minimality test with their variables.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <sstream>
#include <string>

#include "driver/grammar.h"
#include "frontends/diag.h"
#include "program_fixture.h"

namespace {

// Each test builds a small diagnosis problem in the global program containers, has CreateDiagnosis
// translate it in place, and compares the text of the resulting statements. The usual order is
// theory, then hypothesis and observation, then translate, then listing. The translation adds its
// statements to the containers that hold the theory, so a second problem in one test must begin
// with clearProblem. Refused problems end the process, so those run as death tests in a child and
// leave the parent's containers as they were.
class DiagTranslationTest : public ProgramFixture {
 protected:
  void SetUp() override {
    ProgramFixture::SetUp();
    clearProblem();
  }
  void TearDown() override {
    clearProblem();
    // Both selectors are globals set by translate, so they are put back to zero for whichever test
    // runs next.
    OptionFrontend = 0;
    FDiag = 0;
    ProgramFixture::TearDown();
  }
  // Empties the containers that translate works on and listing prints. Facts in EDB and a Query
  // are not touched here.
  static void clearProblem() {
    diagH.clear();
    diagO.clear();
    IDB.clear();
    Constraints.clear();
    WConstraints.clear();
  }

  static void theory(const std::string& program) {
    std::ostringstream in;
    in << program;
    // ASSERT_TRUE needs a void function and returns only from this helper; after a failed parse
    // the calling test still runs on.
    ASSERT_TRUE(parseStringStream(in)) << program;
  }
  static void hypothesis(ATOM a, unsigned weight = 0) {
    setAtomIDB(a);
    diagH.emplace_back(a, weight);
  }
  static void observation(ATOM a, bool negative = false) {
    setAtomIDB(a);
    diagO.emplace_back(a, negative);
  }
  static void translate(int frontend, int variant) {
    OptionFrontend = frontend;
    FDiag = variant;
    CreateDiagnosis(IDB, Constraints, WConstraints, diagH, diagO);
  }
  // Rules, constraints and weak constraints, one per line.
  static std::string listing() {
    // Facts kept in EDB do not appear in this text, and the order of the three loops is part of
    // what the tests compare.
    std::string out;
    for (const RULE& r : IDB) out += text(r) + "\n";
    for (const auto& c : Constraints) out += text(c) + "\n";
    for (const auto& w : WConstraints) out += text(w) + "\n";
    return out;
  }
};

TEST_F(DiagTranslationTest, EveryVariant) {
  const std::string theoryRule = "t1 :- ab(x1).\n";
  // Hypotheses are numbered from 1 in the order they were added, so x1 is tied to _sol(1) and x2
  // to _sol(2).
  const std::string abductiveRules =
      "ab(x1) :- _sol(1).\n"
      "ab(x2) :- _sol(2).\n";
  const std::string guesses =
      "_sol(1) v _notsol(1).\n"
      "_sol(2) v _notsol(2).\n";
  // Variant 2 has this one disjunction over all hypotheses in place of a guess for each, so a
  // minimal model picks a single one of them.
  const std::string single = "_sol(1) v _sol(2).\n";
  // An observation that must hold forbids its absence, and a negative one forbids its presence.
  // With frontend 4 the positive t1 becomes a fact instead, and only the constraint on t2 remains.
  const std::string observationConstraints = ":- not t1.\n:- t2.\n";
  const std::string abnormalities =
      ":- ab(x1), not _sol(1).\n"
      ":- ab(x2), not _sol(2).\n";
  struct Case {
    int frontend, variant;
    std::string expected;
  };
  // Every case gets the weights 2 and 5, but only variant 3 turns them into weak constraints.
  // Variant 1 has its own tests below, as its output is much longer.
  const Case cases[] = {
      {3, 0, theoryRule + abductiveRules + guesses + observationConstraints},
      {3, 2, theoryRule + abductiveRules + single + observationConstraints},
      {3, 3,
       theoryRule + abductiveRules + guesses + observationConstraints +
           ":~ ab(x1). [2:1]\n:~ ab(x2). [5:1]\n"},
      {4, 0, theoryRule + "t1.\n" + abductiveRules + guesses + ":- t2.\n" + abnormalities},
      {4, 2, theoryRule + "t1.\n" + abductiveRules + single + ":- t2.\n" + abnormalities},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.frontend) + "/" + std::to_string(c.variant));
    // Without this, the listing would still hold the statements of the case before.
    clearProblem();
    theory(theoryRule);
    hypothesis(atom("ab", {str("x1")}), 2);
    hypothesis(atom("ab", {str("x2")}), 5);
    observation(atom("t1"));
    observation(atom("t2"), true);
    translate(c.frontend, c.variant);
    EXPECT_EQ(listing(), c.expected);
    for (const auto& constraint : Constraints) EXPECT_TRUE(constraint.isInternal());
  }
  // Weights are held in thousandths, at level 1.
  ASSERT_EQ(WConstraints.size(), 0u);
  // The last case of the loop left its own rules and constraints behind; this problem needs just
  // one hypothesis, so that exactly one weak constraint results.
  clearProblem();
  hypothesis(atom("ab", {str("x1")}), 2);
  translate(3, 3);
  ASSERT_EQ(WConstraints.size(), 1u);
  // The weight 2 is stored as 2 * 1000 = 2000, although the listing above prints it as 2.
  EXPECT_EQ(WConstraints[0].getWeight().getInt(), 2000);
  EXPECT_EQ(WConstraints[0].getLevel().getInt(), 1);
}

// Each theory breaks one condition of its frontend and variant. In the second case the head is ab
// with two arguments while the hypothesis has one, so sharing the name is enough for a refusal.
// The cases with several negative literals keep to the one that is not ab as the cause.
TEST_F(DiagTranslationTest, Refusals) {
  struct Case {
    int frontend, variant;
    const char* theory;
    const char* hypothesis;  // an "ab" atom of one argument, or none
    const char* message;
  };
  const Case cases[] = {
      {4, 1, "rb1 v rc1 :- rd1.", "e1",
       "Cannot perform Reiter subset minimal diagnostic reasoning on disjunctive theories."},
      {4, 1, "ab(X, Y) :- rf(X, Y).", "e2",
       "\"ab\" may not be used as a head literal for Reiter subset minimal diagnostic "
       "reasoning."},
      {4, 1, "rg :- ab(e3).", "e3",
       "\"ab\" may not be used in the positive body for Reiter subset minimal diagnostic "
       "reasoning."},
      {4, 0, "rh(X) :- ri(X), not ab(X), not rj(X).", "e4",
       "Cannot perform Reiter diagnostic reasoning for theories with negative body literals "
       "different from \"ab\"."},
      {4, 0, ":- rk(X), not rl(X).", "e5",
       "Cannot perform Reiter diagnostic reasoning for theories with constraints with "
       "negative body literals different from \"ab\"."},
      {4, 2, "rm :- rn.", nullptr,
       "Cannot perform single error diagnostic reasoning without hypotheses."},
      {4, 1, "ro :- #count{X : rp(X)} > 1.", "e6",
       "Cannot perform minimal diagnostic reasoning for theories with aggregates."},
      {3, 1, "rq :- rr.\n:- #count{X : rs(X)} > 1.", nullptr, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.theory);
    clearProblem();
    theory(c.theory);
    // With no hypothesis named, diagH stays empty, which is the very condition that the single
    // error case is refused for.
    if (c.hypothesis != nullptr) hypothesis(atom("ab", {str(c.hypothesis)}));
    // An empty message marks a problem that must be accepted; it is translated in this process so
    // that its listing can be read.
    if (c.message[0] == '\0') {
      // Abductive copies leave the constraints alone, so an aggregate there is no obstacle.
      translate(c.frontend, c.variant);
      EXPECT_THAT(listing(), testing::HasSubstr(":- not _isntsol(0)."));
    } else {
      EXPECT_EXIT(translate(c.frontend, c.variant), testing::ExitedWithCode(1),
                  testing::StrEq(std::string(c.message) + "\n"));
    }
  }
}

TEST_F(DiagTranslationTest, QueryRefusedByEveryVariant) {
  // There is no theory, hypothesis or observation here, so the query alone accounts for the
  // refusal.
  Query = new BODY(bodyOf({LIT(atom("qa"), false)}));
  for (int frontend : {3, 4})
    EXPECT_EXIT(translate(frontend, 0), testing::ExitedWithCode(1),
                testing::StrEq("Cannot perform diagnostic reasoning in the presence of a query.\n"));
}

// Facts-only predicates stay unprimed, strongly negated ones are primed behind the "=",
// facts of rule-defined predicates hold in every copy; without hypotheses the chain ends at
// its start.
TEST_F(DiagTranslationTest, PrimedCopiesWithoutHypotheses) {
  // f14 has only a fact, while g14 has a fact and a rule; g14 is therefore primed, and its fact
  // becomes a rule that holds for every _hyp value.
  theory("-q14 :- p14, f14.\nf14.\ng14(a).\ng14(X) :- h14(X).\n");
  translate(3, 1);
  // With no hypotheses there are no _hyp or _succ facts, so the primed rules have nothing to work
  // on. _fact(0) gives _isntsol(0) directly, and the closing constraint is met. The fact f14 is
  // absent because listing does not print EDB.
  EXPECT_EQ(listing(),
            "-q14 :- p14, f14.\n"
            "g14(a).\n"
            "g14(_0) :- h14(_0).\n"
            "=-q14(_27) :- =p14(_27), f14, _hyp(_27).\n"
            "=g14(a,_27) :- _hyp(_27).\n"
            "=g14(_0,_27) :- =h14(_0,_27), _hyp(_27).\n"
            "_sol1(_28,_27) :- _sol(_28), _hyp(_27), not _eq(_28,_27).\n"
            "_eq(_29,_29) :- _hyp(_29).\n"
            "_fact(0).\n"
            "_isntsol(_26) :- _fact(_26).\n"
            "_isntsol(_27) :- _isntsol(_28), _succ(_28,_27), _notobs(_27).\n"
            "_isntsol(_27) :- _isntsol(_28), _succ(_28,_27), not _sol(_27).\n"
            ":- not _isntsol(0).\n");
}

// A theory rule with variables up to 27 pushes the chain's variables beyond its own, so the
// copy variable never meets one of the rule's.
TEST_F(DiagTranslationTest, ChainVariablesFollowTheTheorysOwn) {
  std::string args, body;
  // Builds X0 to X27, which are read as _0 to _27. Each one also stands in a positive tw literal,
  // so every head variable is bound by the body.
  for (int i = 0; i < 28; ++i) {
    std::string v = "X" + std::to_string(i);
    args += (i ? "," : "") + v;
    body += (i ? ", " : "") + ("tw(" + v + ")");
  }
  theory("tv(" + args + ") :- " + body + ".\n");
  hypothesis(atom("tz"));
  translate(3, 1);
  std::string out = listing();
  // The largest variable of the rule is _27, so the chain starts at _28 and the copy variable is
  // _29. In the test above, where the rules use only _0, the same two are _26 and _27.
  EXPECT_THAT(out, testing::HasSubstr(",_27,_29) :- =tw(_0,_29), "));
  EXPECT_THAT(out, testing::HasSubstr("=tw(_27,_29), _hyp(_29).\n"));
  // Copy _29 takes over each chosen hypothesis except number _29 itself, which is what the _eq
  // test leaves out.
  EXPECT_THAT(out, testing::HasSubstr("_sol1(_30,_29) :- _sol(_30), _hyp(_29), not _eq(_30,_29).\n"
                                      "_eq(_31,_31) :- _hyp(_31).\n"));
  EXPECT_THAT(out, testing::HasSubstr("_isntsol(_28) :- _fact(_28).\n"));
  // tz is hypothesis 1, so its primed form holds in those copies where _sol1 still keeps number 1.
  EXPECT_THAT(out, testing::HasSubstr("=tz(_29) :- _sol1(1,_29).\n"));
}

}  // namespace
