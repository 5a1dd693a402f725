// Tests of the finite-domain check: nesting estimates over cyclic components, growing
// built-ins and their blocking literals, the advice texts, and the nested-variable walk.
#include <gtest/gtest.h>

#include <sstream>
#include <string>

#include "driver/finite_check.h"
#include "driver/grammar.h"
#include "model/complex_term.h"
#include "model/depgraph.h"
#include "program_fixture.h"

namespace {

// Each test starts and ends with the three limits unbounded. They are static state that outlives a
// test, so a bound set in one test would otherwise let a growing program pass in the next.
class FiniteCheckTest : public ProgramFixture {
 protected:
  void SetUp() override {
    ProgramFixture::SetUp();
    resetLimits();
  }
  void TearDown() override {
    resetLimits();
    ProgramFixture::TearDown();
  }
  // These values mean "no bound": with them the growing programs below are refused, and with 10, 5
  // or 4 in the matching limit they pass.
  static void resetLimits() {
    MaxInteger = -1;
    COMPLEX_TERM::MaxNesting = 0;
    COMPLEX_TERM::MaxList = 0;
  }

  void parse(const std::string& program) {
    std::ostringstream in;
    in << program;
    // A failed ASSERT leaves only this helper, so the calling test still goes on to its check.
    ASSERT_TRUE(parseStringStream(in)) << program;
  }

  // The check over the grounding graph of IDB: "" when it passes, else its explanation.
  std::string check() {
    const std::vector<TCONSTRAINT<LIT> > none;
    // Built anew from the current IDB on each call, so a test can parse once, change a limit and
    // check again.
    DEPGRAPH<ATOM> graph(IDB, none, DG_PREDICATE_LEVEL | DG_SPECIAL_ORDERING);
    std::ostringstream reason;
    bool safe = checkFinitenessSafety(graph, reason);
    // Ties the verdict to the text, which lets the tests compare the returned string alone.
    EXPECT_EQ(safe, reason.str().empty());
    return reason.str();
  }
};

const char* const Nesting = "Use option -nofinitecheck in order to evaluate this program anyway.\n";
const char* const Integers = "Set #maxint in order to evaluate this program.\n";

// The rule must be given in listing form: variables numbered by first occurrence (X is _0, Y is
// _1) and X = Y + 1 written as +(_1,1,_0).
std::string refused(const std::string& rule, const char* advice) {
  return "Termination is not guaranteed because of rule:\n" + rule + "\n" + advice;
}

// Each round wraps the argument in one more s: 0, s(0), s(s(0)) and so on.
TEST_F(FiniteCheckTest, GrowingFunctionTermIsRefusedUnlessNestingIsBounded) {
  parse("fn_nat(0).\nfn_nat(s(X)) :- fn_nat(X).");
  EXPECT_EQ(check(), refused("fn_nat(s(_0)) :- fn_nat(_0).", Nesting));
  COMPLEX_TERM::MaxNesting = 5;
  EXPECT_EQ(check(), "");
}

TEST_F(FiniteCheckTest, RecursionThatTakesTermsApartOrKeepsThemPasses) {
  // Taking lists apart, copying through a lower predicate, and a plain program.
  parse("fa_len([1,2]).\nfa_len(T) :- fa_len([H|T]).\n"
        "fa_q(1). fa_p(f(1)).\nfa_p(f(X)) :- fa_q(X), fa_p(Z).\n"
        "fa_e(1,2). fa_t(X,Y) :- fa_e(X,Y). fa_t(X,Z) :- fa_t(X,Y), fa_e(Y,Z).");
  EXPECT_EQ(check(), "");
}

// Neither rule is recursive by itself; the cycle fm_a, fm_b, fm_a adds a g and an f per turn. The
// reported rule is left open, so only the opening line and the advice are compared.
TEST_F(FiniteCheckTest, GrowthThroughTwoPredicatesIsFound) {
  parse("fm_a(0).\nfm_b(g(X)) :- fm_a(X).\nfm_a(f(X)) :- fm_b(X).");
  std::string reason = check();
  EXPECT_EQ(reason.rfind("Termination is not guaranteed because of rule:\n", 0), 0u) << reason;
  EXPECT_NE(reason.find(Nesting), std::string::npos);
}

TEST_F(FiniteCheckTest, ArithmeticNeedsAnIntegerBoundOrABlockingLiteral) {
  parse("fi_q(0).\nfi_q(X) :- fi_q(Y), X = Y + 1.");
  EXPECT_EQ(check(), refused("fi_q(_0) :- fi_q(_1), +(_1,1,_0).", Integers));
  MaxInteger = 10;
  EXPECT_EQ(check(), "");
}

// Y comes from fb_r, which does not depend on fb_q, so the sum can only be 2 although the rule is
// recursive.
TEST_F(FiniteCheckTest, InputFromALowerComponentBlocksGrowth) {
  parse("fb_r(1). fb_q(1).\nfb_q(X) :- fb_r(Y), fb_q(Z), X = Y + 1.");
  EXPECT_EQ(check(), "");
}

TEST_F(FiniteCheckTest, ListBuiltinsNeedAListBound) {
  parse("fl_l([1]).\nfl_l(Z) :- fl_l(X), #append(X,[1],Z).");
  EXPECT_EQ(check(), refused("fl_l(_0) :- fl_l(_1), #append(_1,[1],_0).", Nesting));
  MaxInteger = 10;  // bounds integers only
  EXPECT_NE(check(), "");
  COMPLEX_TERM::MaxList = 4;
  EXPECT_EQ(check(), "");
}

// The second rule does add, but fx_p feeds nothing back into fx_s, so it yields just 2.
TEST_F(FiniteCheckTest, BuiltinsThatCannotGrowAndExitRulesAreNotExamined) {
  parse("fx_q(5). fx_s(1).\nfx_q(X) :- fx_q(Y), X = Y - 1.\nfx_p(X) :- fx_s(Y), X = Y + 1.");
  EXPECT_EQ(check(), "");
}

TEST_F(FiniteCheckTest, NestedVariablesAreRecordedWithTheirDepth) {
  TERM inner = COMPLEX_TERM::makeFunction("nv_h", {var(2)}, false);
  TERM middle = COMPLEX_TERM::makeFunction("nv_g", {var(1), inner}, false);
  TERM outer = COMPLEX_TERM::makeFunction("nv_f", {var(0), middle, num(3)}, false);
  NESTED_VARS vars;
  // Starting from level 0, each enclosing function adds one, and the deepest level is returned:
  // nv_f 1, nv_g 2, nv_h 3. The 7 and 2 are handed through to every record.
  EXPECT_EQ(NESTED_VARS::addNestedVars(outer, vars, 0, 7, 2), 3u);
  ASSERT_EQ(vars.size(), 3u);
  for (auto [variable, level] : {std::pair{0u, 1u}, {1u, 2u}, {2u, 3u}}) {
    auto it = vars.find(variable);
    ASSERT_NE(it, vars.end());
    EXPECT_EQ(it->second.nest_level, level);
    EXPECT_EQ(it->second.p_index, 7u);
    EXPECT_EQ(it->second.arg_index, 2u);
  }
  // A ground term still counts one level.
  NESTED_VARS none;
  // Start level 4 plus one for nv_f gives 5, with no variable to record.
  EXPECT_EQ(NESTED_VARS::addNestedVars(COMPLEX_TERM::makeFunction("nv_f", {num(1)}, true),
                                       none, 4, 0, 0),
            5u);
  EXPECT_TRUE(none.empty());
}

TEST_F(FiniteCheckTest, OnlyPositiveOrdinaryLiteralsOfOtherComponentsBlock) {
  parse("fk_r(1). fk_q(1). fk_n(1).\n"
        "fk_q(X) :- fk_q(Y), fk_r(Z), not fk_n(Y), X = Y + Z.");
  const std::vector<TCONSTRAINT<LIT> > none;
  DEPGRAPH<ATOM> graph(IDB, none, DG_PREDICATE_LEVEL | DG_SPECIAL_ORDERING);
  const RULE* recursive = nullptr;
  // Facts may also be stored in IDB as rules without a body; the one rule with a body is the one
  // wanted. The pointer holds only while IDB is unchanged.
  for (const RULE& r : IDB)
    if (r.hasBody()) recursive = &r;
  ASSERT_NE(recursive, nullptr);
  // Variables as the parser numbered them: X 0, Y 1, Z 2.
  EXPECT_FALSE(isBlocked(var(1), *recursive, graph));  // fk_q is the head's, fk_n negative
  EXPECT_TRUE(isBlocked(var(2), *recursive, graph));   // fk_r lies below
  EXPECT_FALSE(isBlocked(var(0), *recursive, graph));  // only in the built-in
}

}  // namespace
