// Solving a program grounded in memory: the generator's flags from the ground program, and
// the consequences and well-founded model written after grounding.
#include <gtest/gtest.h>

#include <sstream>
#include <string>

#include "driver/grammar.h"
#include "driver/options.h"
#include "driver/program.h"
#include "driver/rule_construction.h"
#include "engine/answer_sets.h"
#include "grounding/collecting_builder.h"
#include "grounding/grounding.h"
#include "model/depgraph.h"
#include "program_fixture.h"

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
    EDB.clear();
    IDB.clear();
    Constraints.clear();
    WConstraints.clear();
    GroundIDB.clear();
    GroundConstraints.clear();
    GroundWConstraints.clear();
    I.clear();
    MaxWeakConstraintLevel = 0;
    GATOM::h2iTable.clear();
    GATOM::frozen = false;
    GATOMSET::SIZE = GINTERPRET::SIZE = 0;
  }
  // Reads and grounds the text into the ground containers, as the driver's flow does.
  static void ground(const std::string& text) {
    std::ostringstream stream;
    stream << text;
    ASSERT_TRUE(parseStringStream(stream));
    unsigned max = 0;
    numberVars = getMaxVar(max) ? max + 1 : 0;
    DEPGRAPH<ATOM> graph(IDB, {}, DG_PREDICATE_LEVEL | DG_SPECIAL_ORDERING);
    CollectingOutputBuilder builder;
    testing::internal::CaptureStdout();
    {
      GROUNDING grounder(&graph);
      grounder.setOutputBuilder(&builder);
      grounder.init();
      bool invalid = false;
      EXPECT_TRUE(grounder.Ground(invalid));
    }
    testing::internal::GetCapturedStdout();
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
  OptionPrintFacts = false;
  options.wellFounded = false;
  options.deterministicOnly = true;
  EXPECT_EQ(solve(options), "{d}\n");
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
