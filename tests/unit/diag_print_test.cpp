// Tests of the diagnosis printer: the hypotheses named by true "_sol" atoms of either kind
// of interpretation, the line ends, and atoms that name no hypothesis.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "frontends/diag.h"
#include "model/gatom.h"
#include "model/gatomset.h"
#include "model/ginterpret.h"
#include "model/interpret.h"
#include "engine_fixture.h"
#include "program_fixture.h"

namespace {

class DiagPrintTest : public ProgramFixture {
 protected:
  void SetUp() override {
    ProgramFixture::SetUp();
    diagH.clear();
    diagH.emplace_back(atom("broken", {str("pump")}), 4);
    diagH.emplace_back(atom("leak"), 0);
    OptionSilent = false;
  }
  void TearDown() override {
    diagH.clear();
    OptionSilent = false;
    ProgramFixture::TearDown();
  }

  static ATOM sol(TERM number) { return generatedAtom("_sol", {number}); }

  // What the callback writes for the interpretations; it must answer true.
  static std::string print(const INTERPRET* interpretation, const GINTERPRET* model) {
    testing::internal::CaptureStdout();
    bool result = DiagCallback(nullptr, interpretation, model);
    std::string out = testing::internal::GetCapturedStdout();
    EXPECT_TRUE(result);
    return out;
  }
};

TEST_F(DiagPrintTest, HypothesesOfTrueSolAtoms) {
  INTERPRET interpretation;
  interpretation.positive.add(sol(str("2")));
  interpretation.positive.add(sol(str("1")));
  // None of these names a hypothesis: another predicate, an integer argument, numbers out
  // of range, a text that is no number.
  interpretation.positive.add(generatedAtom("_sol1", {str("1"), str("2")}));
  interpretation.positive.add(sol(num(1)));
  for (const char* other : {"0", "3", "99999999999999999999", "1a", ""})
    interpretation.positive.add(sol(str(other)));
  interpretation.undefined.add(sol(str("2")));
  // Atoms come in set order, which orders string constants by their interning.
  std::string both = str("1") < str("2") ? " broken(pump) leak" : " leak broken(pump)";
  EXPECT_EQ(print(&interpretation, nullptr), "Diagnosis:" + both + "\n\n");
  OptionSilent = true;
  EXPECT_EQ(print(&interpretation, nullptr), "Diagnosis:" + both + "\n");
}

TEST_F(DiagPrintTest, NoDiagnosisAndNullPointers) {
  INTERPRET empty;
  EXPECT_EQ(print(&empty, nullptr), "Diagnosis:\n\n");
  EXPECT_EQ(print(nullptr, nullptr), "Diagnosis:\n\n");
}

// Ground atoms are read in index order; only true values (above 3) count.
TEST_F(DiagPrintTest, GroundInterpretation) {
  unsigned saved = GATOMSET::SIZE, savedInterpret = GINTERPRET::SIZE;
  std::vector<unsigned> index;
  for (const ATOM& a : {sol(str("2")), sol(str("1")), sol(str("9")), atom("leak")})
    index.push_back(GATOM(a).getIndex());
  GATOMSET::SIZE = GINTERPRET::SIZE = static_cast<unsigned>(GATOM::i2hTable.size());
  {
    GINTERPRET model(1, FALSE);
    model.values[index[0]] = TRUE_FROM_UNDEFINED;
    model.values[index[1]] = MUST_BE_TRUE;
    model.values[index[2]] = TRUE_FROM_MUST_BE_TRUE;
    model.values[index[3]] = TRUE_FROM_UNDEFINED;
    EXPECT_EQ(print(nullptr, &model), "Diagnosis: leak\n\n");
    model.values[index[1]] = TRUE_FROM_MUST_BE_TRUE;
    EXPECT_EQ(print(nullptr, &model), "Diagnosis: leak broken(pump)\n\n");
  }
  GATOMSET::SIZE = saved;
  GINTERPRET::SIZE = savedInterpret;
}

}  // namespace

namespace {

class DiagPrintGeneratorTest : public EngineFixture {};

// Each printed diagnosis is reported to the generator: with two wanted, the second ends the
// search.
TEST_F(DiagPrintGeneratorTest, ReportsEachDiagnosisToTheGenerator) {
  load("a v b.");
  MODEL_GENERATOR& g = build(MODEL_GENERATOR::FLAG_MODEL_CHECKS, 2);
  g.firstAnswerSetTimer.start();
  testing::internal::CaptureStdout();
  EXPECT_TRUE(DiagCallback(&g, nullptr, nullptr));
  EXPECT_EQ(g.printed, 1u);
  EXPECT_FALSE(g.firstAnswerSetTimer.running);
  EXPECT_EQ(g.mode, MODEL_GENERATOR::MODE_CONTINUE);
  EXPECT_TRUE(DiagCallback(&g, nullptr, nullptr));
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "Diagnosis:\n\nDiagnosis:\n\n");
  EXPECT_EQ(g.mode, MODEL_GENERATOR::MODE_STOP);
}

}  // namespace
