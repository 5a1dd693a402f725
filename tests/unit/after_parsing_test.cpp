// Tests of the driver's steps after reading: strict rules without objects, the constraints
// for strong negation, the translation of the query, and the import and export report.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "driver/after_parsing.h"
#include "driver/exit.h"
#include "driver/odbc.h"
#include "driver/rule_construction.h"
#include "model/complex_term.h"
#include "model/constraint.h"
#include "program_fixture.h"

namespace {

using P = PREDICATE_NAMES;
using AfterParsingTest = ProgramFixture;

LIT pos(ATOM a) { return LIT(std::move(a), false); }
LIT neg(ATOM a) { return LIT(std::move(a), true); }

// A predicate typed as the grammar would type it: as a fact predicate.
ATOM typed(ATOM a) {
  ATOM::Predicates.setType(a.getIndex(), P::typeEDB);
  return a;
}

std::vector<std::string> constraintTexts() {
  std::vector<std::string> out;
  for (const TCONSTRAINT<LIT>& c : Constraints) out.push_back(text(c));
  return out;
}

TEST_F(AfterParsingTest, StrictRulesNeedObjects) {
  StrictRulesExist = true;
  EXPECT_EXIT(checkObjectsAndStrictRules(), ::testing::ExitedWithCode(1),
              "^Error: Strict rules used without objects.\n$");
  addObject("ap_obj", {});
  checkObjectsAndStrictRules();
  EXPECT_TRUE(ObjectsExist);
}

TEST_F(AfterParsingTest, StrongNegationConstraintWhenBothSidesAreUsed) {
  typed(atom("sn1_p", {str("a")}));
  std::vector<TERM> args{str("b")};
  std::unique_ptr<ATOM> np(newNegativeATOM("sn1_p/1", &args));
  typed(*np);
  // -q(a) alone: no constraint, but constraints are no longer ground.
  std::unique_ptr<ATOM> nq(newNegativeATOM("sn1_q/1", &args));
  typed(*nq);
  // -r without arguments, r untyped: nothing.
  std::unique_ptr<ATOM> nr(newNegativeATOM("sn1_r/0", nullptr));
  atom("sn1_r");

  EXPECT_TRUE(addStrongNegationConstraints());
  EXPECT_EQ(constraintTexts(), (std::vector<std::string>{":- sn1_p(_0), -sn1_p(_0)."}));
  EXPECT_TRUE(Constraints[0].isInternal());
  EXPECT_FALSE(IsConstraintsGround);
}

TEST_F(AfterParsingTest, StrongNegationWithDifferentAritiesIsReported) {
  // Bare names without the arity suffix, as some front-ends make them.
  std::vector<TERM> one{str("a")}, two{str("a"), str("b")};
  typed(ATOM("sn2_r", &one, P::typeUndef));
  std::unique_ptr<ATOM> nr(newNegativeATOM("sn2_r", &two));
  testing::internal::CaptureStderr();
  EXPECT_FALSE(addStrongNegationConstraints());
  EXPECT_EQ(testing::internal::GetCapturedStderr(),
            "sn2_r and -sn2_r seen with different arities (1 and 2, respectively).\n");
  EXPECT_TRUE(Constraints.empty());
}

TEST_F(AfterParsingTest, BraveQueryGivesConstraintsForGroundLiteralsAndTheQueryRule) {
  OptionFrontend = 1;
  Query = new BODY(bodyOf({pos(atom("qb_a")), pos(atom("qb_p", {var(0)})),
                           neg(atom("qb_b"))}));
  EXPECT_EQ(translateQuery(), 2u);
  EXPECT_EQ(constraintTexts(), (std::vector<std::string>{":- not qb_a.", ":- qb_b."}));
  EXPECT_TRUE(Constraints[0].isInternal());
  EXPECT_FALSE(IsQueryGround);
  ASSERT_EQ(IDB.size(), 1u);
  EXPECT_EQ(text(IDB[0]), "#query(_0) :- qb_a, qb_p(_0), not qb_b.");
  EXPECT_EQ((*IDB[0].getHead())[0].getType(), P::typeQuery);
}

TEST_F(AfterParsingTest, GroundQueryBecomesOneConstraint) {
  for (int frontend : {2, 0}) {
    SCOPED_TRACE(frontend);
    Constraints.clear();
    delete Query;
    OptionFrontend = frontend;
    Query = new BODY(bodyOf({pos(atom("qg_a")), neg(atom("qg_b"))}));
    EXPECT_EQ(translateQuery(), 1u);
    EXPECT_EQ(constraintTexts(), (std::vector<std::string>{":- qg_a, not qg_b."}));
    EXPECT_TRUE(IsQueryGround);
    EXPECT_TRUE(IDB.empty());
  }
}

TEST_F(AfterParsingTest, NonGroundQueryRuleTakesTheQueryVariables) {
  // Cautious reasoning, a variable only inside a function term: no constraint. The head
  // has the query's variables, in ascending order, and no number that none of them has.
  OptionFrontend = 2;
  TERM f = COMPLEX_TERM::makeFunction("f", {var(2)}, false);
  Query = new BODY(bodyOf({pos(atom("qn_p", {var(0), f}))}));
  EXPECT_EQ(translateQuery(), 0u);
  EXPECT_TRUE(Constraints.empty());
  ASSERT_EQ(IDB.size(), 1u);
  EXPECT_EQ(text(IDB[0]), "#query(_0,_2) :- qn_p(_0,f(_2)).");
}

TEST_F(AfterParsingTest, BraveOrCautiousReasoningNeedsAQuery) {
  EXPECT_EQ(translateQuery(), 0u);
  for (int frontend : {1, 2}) {
    OptionFrontend = frontend;
    EXPECT_EXIT(translateQuery(), ::testing::ExitedWithCode(1),
                "^No query supplied. Cannot continue.\n$");
  }
}

TEST_F(AfterParsingTest, ImportAndExportDirectivesAreReportedAsIgnored) {
  testing::internal::CaptureStderr();
  reportOdbcDirectives();
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "");

  odbcAddImport("src", "u", "secret", "select", "p", "");
  testing::internal::CaptureStderr();
  reportOdbcDirectives();
  EXPECT_EQ(testing::internal::GetCapturedStderr(),
            "This build of Ostrel does not support ODBC.\nIgnoring #import statements.\n\n");

  odbcAddExport("src", "u", "secret", "t", "p", "");
  OptionSilent = true;
  testing::internal::CaptureStderr();
  reportOdbcDirectives();
  OptionSilent = false;
  EXPECT_EQ(testing::internal::GetCapturedStderr(),
            "This build of Ostrel does not support ODBC.\nIgnoring #import statements.\n"
            "Ignoring #export statements.\n");
  ODBC_Imports.clear();
  ODBC_Exports.clear();
}

}  // namespace
