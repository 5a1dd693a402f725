// Solving a program grounded in memory: the generator's flags from the ground program, and
// the consequences and well-founded model written after grounding.
#include <gtest/gtest.h>

#include <string>

#include "driver/options.h"
#include "driver/program.h"
#include "engine/answer_sets.h"
#include "grounding/collecting_builder.h"
#include "program_fixture.h"
#include "tests/unit/ground_fixture.h"

namespace {

class EngineSolve : public ProgramFixture {
 protected:
  void SetUp() override {
    ProgramFixture::SetUp();
    clearGround();
  }
  void TearDown() override {
    clearGround();
    resetOptions();
    ProgramFixture::TearDown();
  }
  static void clearGround() {
    clearGroundContainers();
    GATOMSET::SIZE = GINTERPRET::SIZE = 0;
  }
  // Grounds the text into the ground containers and fixes the ground-atom count.
  static void ground(const std::string& text) {
    CollectingOutputBuilder builder;
    groundText(text, &builder);
    GATOM::frozen = true;
    GATOMSET::SIZE = GINTERPRET::SIZE = static_cast<unsigned>(GATOM::h2iTable.size());
  }
  static std::string solve(const MainOptions& options) {
    testing::internal::CaptureStdout();
    computeAnswerSets(options, false, IDB.size());
    return testing::internal::GetCapturedStdout();
  }
};

TEST_F(EngineSolve, ConsequencesOfAGroundedProgram) {
  ground("c. d :- c. a :- not b. b :- not a. e :- a, not f.");
  MainOptions options;
  options.wellFounded = true;
  EXPECT_EQ(solve(options), "True: {c, d}\nUndefined: {a, b, e}\n");
  options.wellFounded = false;
  options.deterministicOnly = true;
  EXPECT_EQ(solve(options), "{c, d}\n");
}

TEST_F(EngineSolve, FlagsFollowTheGroundProgram) {
  ground("p(1). p(2). a(X) v b(X) :- p(X). a(X) :- b(X), p(X). b(X) :- a(X), p(X).");
  using G = MODEL_GENERATOR;
  // Not head-cycle-free: taken from the ground graph while the ground program is not more
  // than three times as large, else the caller's word for the non-ground one holds.
  EXPECT_EQ(groundProgramFlags(true, IDB.size(), false), G::FLAG_MODEL_CHECKS | G::FLAG_GUS);
  EXPECT_EQ(groundProgramFlags(true, 1, false),
            G::FLAG_HCF | G::FLAG_MODEL_CHECKS | G::FLAG_GUS);
  OptionComputeGUS = false;
  EXPECT_EQ(groundProgramFlags(false, 1, true), 0u);
}

}  // namespace
