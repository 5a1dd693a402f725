// Weak constraints in the model generator: costs of violations against the working bound,
// the inference of a last open literal, final bounds, well-founded-only mode, and the
// candidates of the inference pass kept in step with the counters.
#include <gtest/gtest.h>

#include <map>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include "tests/unit/engine_fixture.h"

namespace {

using MG = MODEL_GENERATOR;

class EngineWeak : public EngineFixture {
 protected:
  // The program with the bound (level 1, level 2) and the starting cost, initialised and
  // through the well-founded start.
  bool startWith(const std::string& text, COST::Sum bound1, COST::Sum bound2, COST::Sum cost1,
                 bool costBoundGiven, bool wellFoundedOnly) {
    resetGroundAtoms();
    program = GroundProgram();
    load(text);
    program.levels = 2;
    COST bound(2, 0);
    bound.sums[0] = bound1;
    bound.sums[1] = bound2;
    build(MG::FLAG_MODEL_CHECKS, 0, &bound);
    generator->costBoundGiven = costBoundGiven;
    generator->wellFoundedOnly = wellFoundedOnly;
    interpretation = std::make_unique<GINTERPRET>(2, UNDEFINED);
    interpretation->recording = true;
    interpretation->cost.sums[0] = cost1;
    chosenAtLevel.clear();
    EXPECT_TRUE(generator->init(*interpretation));
    return generator->ComputeWellFounded(*interpretation);
  }
};

TEST_F(EngineWeak, InferenceAndViolationsAgainstTheBound) {
  // ":~ a. [3:1]" meets the bound 5000 at level 1 exactly from the cost 2000; ":~ c, d. [1:2]"
  // goes above the level-2 bound 0 whatever the lower levels are.
  const char* text = "a v b. c v nc. d v nd. :~ a. [3:1] :~ c, d. [1:2]";
  struct Case {
    const char* name;
    bool costBoundGiven, wellFoundedOnly;
    std::vector<std::pair<const char*, TruthValue> > assumed;
    bool ok;
    std::map<std::string, TruthValue> expected;
    COST::Sum cost1;
  } cases[] = {
      // Equal to a bound that is not final breaks it: a is made false at the start.
      {"open bound", false, false, {}, true, {{"a", FALSE}, {"b", TRUE_FROM_UNDEFINED}}, 2000},
      // A final bound allows equality: nothing inferred, violating later is accepted.
      {"final bound", true, false, {{"a", TRUE_FROM_UNDEFINED}}, true, {{"b", FALSE}}, 5000},
      // Two open literals: no inference; one left: above the level-2 bound, so d false.
      {"two literals", true, false, {}, true, {{"c", UNDEFINED}, {"d", UNDEFINED}}, 2000},
      {"last literal", true, false, {{"c", TRUE_FROM_UNDEFINED}}, true,
       {{"d", FALSE}, {"nd", TRUE_FROM_UNDEFINED}}, 2000},
      // Well-founded-only: nothing inferred, but a violation is still tested.
      {"well-founded only", false, true, {{"c", TRUE_FROM_UNDEFINED}}, true,
       {{"a", UNDEFINED}, {"d", UNDEFINED}}, 2000},
      {"well-founded only, violated", false, true,
       {{"c", TRUE_FROM_UNDEFINED}, {"d", TRUE_FROM_UNDEFINED}}, false, {}, 2000},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ASSERT_TRUE(startWith(text, 5000, 0, 2000, c.costBoundGiven, c.wellFoundedOnly));
    EXPECT_EQ(generator->boundFinal, c.costBoundGiven);
    bool ok = true;
    for (const auto& [name, v] : c.assumed) ok = ok && assume(name, v);
    EXPECT_EQ(ok, c.ok);
    if (!ok) continue;
    for (const auto& [name, v] : c.expected) EXPECT_EQ(int(value(name)), int(v)) << name;
    EXPECT_EQ(interpretation->cost.sums[0], c.cost1);
    EXPECT_EQ(interpretation->cost.sums[1], 0u);
  }
}

// A violation below the bound raises the cost; the next inference pass then sees that the
// other weak constraint can no longer be violated. Undoing restores cost and values.
TEST_F(EngineWeak, CostChangeTriggersInference) {
  ASSERT_TRUE(startWith("a v x. b v y. :~ a. [3:1] :~ b. [2:1]", 5000, 0, 0, false, false));
  EXPECT_EQ(value("b"), UNDEFINED);
  openLevel();
  ASSERT_TRUE(assume("a", TRUE_FROM_UNDEFINED));
  EXPECT_EQ(interpretation->cost.sums[0], 3000u);
  EXPECT_EQ(value("b"), FALSE);
  EXPECT_EQ(value("y"), TRUE_FROM_UNDEFINED);
  undoToLevel(0);
  EXPECT_EQ(interpretation->cost.sums[0], 0u);
  EXPECT_EQ(value("b"), UNDEFINED);
  EXPECT_EQ(generator->weakConstraints[1].satisfied, 0u);
}

// The only open literal negative: its atom must become true (here through must-be-true, the
// rule then promoting it); with no bound at all nothing is inferred.
TEST_F(EngineWeak, NegativeLastLiteralAndUnboundedLevels) {
  ASSERT_TRUE(startWith("a :- c. c v nc. :~ not a. [6:1]", 5000, 0, 0, false, false));
  EXPECT_EQ(value("a"), TRUE_FROM_MUST_BE_TRUE);
  EXPECT_EQ(value("nc"), FALSE);
  ASSERT_TRUE(startWith("a :- c. c v nc. :~ not a. [6:1]", COST::NO_BOUND, COST::NO_BOUND, 0,
                        false, false));
  EXPECT_EQ(value("a"), UNDEFINED);
}

// An aggregate atom in a weak constraint is decided by its elements like any other.
TEST_F(EngineWeak, AggregateInWeakConstraintAddsItsCost) {
  ASSERT_TRUE(startWith("a v na. b v nb. :~ 2 <= #count{a, b}. [3:1]", COST::NO_BOUND,
                        COST::NO_BOUND, 0, false, false));
  ASSERT_TRUE(assume("a", TRUE_FROM_UNDEFINED));
  EXPECT_EQ(interpretation->cost.sums[0], 0u);
  ASSERT_TRUE(assume("b", TRUE_FROM_UNDEFINED));
  EXPECT_EQ(interpretation->cost.sums[0], 3000u);
}

// The inference pass derives exactly where the test of a single weak constraint accepts,
// for costs and bounds that fall short of, meet, pass and saturate each other at each level,
// open and final; a level beyond the costs adds nothing.
TEST_F(EngineWeak, InferencePassDerivesWhereTheSingleTestAccepts) {
  load(":~ a0. [1:1] :~ not a1. [2:1] :~ a2. [3:2] :~ not a3. [1:2] :~ a4. [5:1] "
       ":~ a5, a6. [1:1] :~ a7. [4:3] :~ a8. [2:2]");
  program.levels = 2;
  COST bound(2, 0);
  build(MG::FLAG_MODEL_CHECKS, 0, &bound);
  interpretation = std::make_unique<GINTERPRET>(2, UNDEFINED);
  interpretation->recording = true;
  ASSERT_TRUE(generator->init(*interpretation));
  generator->currentBound = std::make_unique<COST>(bound);
  const COST::Sum sums[] = {0, 1000, 2000, 3000, 5000, COST::NO_BOUND - 3000,
                            COST::NO_BOUND - 1000, COST::NO_BOUND};
  std::mt19937 rng(5);
  unsigned accepted = 0, tested = 0;
  for (int trial = 0; trial < 4000; ++trial) {
    generator->boundFinal = rng() % 2 == 0;
    for (unsigned k = 0; k < 2; ++k) {
      interpretation->cost.sums[k] = sums[rng() % 8];
      generator->currentBound->sums[k] = sums[rng() % 8];
    }
    std::vector<TruthValue> expected;
    for (const GWEAKCONSTRAINT& w : program.weakConstraints) {
      bool infer = generator->possibleInferenceFromWeakConstraint(w, interpretation->cost);
      expected.push_back(!infer ? UNDEFINED : w.undefinedPos == 1 ? FALSE : MUST_BE_TRUE);
      accepted += infer;
      ++tested;
    }
    openLevel();
    generator->inferenceFromWeakConstraints(*interpretation);
    for (std::size_t i = 0; i < expected.size(); ++i) {
      const GWEAKCONSTRAINT& w = program.weakConstraints[i];
      const GATOM& a = (w.posBegin() != w.posEnd() ? w.posBegin() : w.negBegin())->getAtom();
      ASSERT_EQ(int(interpretation->values[a.getIndex()]), int(expected[i]))
          << "weak constraint " << i << " in trial " << trial;
    }
    generator->propagationQueue.clear();
    undoToLevel(0);
  }
  EXPECT_GT(accepted, tested / 10);
  EXPECT_LT(accepted, tested - tested / 10);
}

// Through random choices, propagation against a bound, conflicts and the undo of each level,
// the candidates are exactly the weak constraints without a satisfied literal and with one
// open literal.
TEST_F(EngineWeak, CandidatesFollowTheCountersThroughChoicesAndUndo) {
  for (unsigned seed = 1; seed <= 300; ++seed) {
    std::mt19937 rng(seed);
    unsigned n = 3 + rng() % 6;
    auto atom = [&](unsigned i) { return (i % 3 == 2 ? "e" : i % 3 ? "d" : "c") + std::to_string(i / 3); };
    auto literal = [&] { return std::string(rng() % 3 == 0 ? "not " : "") + atom(rng() % (3 * n)); };
    std::string text;
    for (unsigned i = 0; i < n; ++i) text += atom(3 * i) + " v " + atom(3 * i + 1) + ". ";
    for (unsigned k = rng() % n; k > 0; --k)
      text += atom(3 * (rng() % n) + 2) + " :- " + literal() + ", " + literal() + ". ";
    for (unsigned k = 1 + rng() % (4 * n); k > 0; --k) {
      std::string body = literal();
      for (unsigned more = rng() % 3; more > 0; --more) body += ", " + literal();
      text += ":~ " + body + ". [" + std::to_string(1 + rng() % 4) + ":" +
              std::to_string(1 + rng() % 2) + "] ";
    }
    SCOPED_TRACE("seed " + std::to_string(seed) + ": " + text);
    resetGroundAtoms();
    program = GroundProgram();
    load(text);
    program.levels = 2;
    COST bound(2, 0);
    bound.sums[1] = 1000 * (rng() % 4);
    bound.sums[0] = rng() % 3 == 0 ? COST::NO_BOUND : 1000 * (rng() % 8);
    build(MG::FLAG_MODEL_CHECKS, 0, &bound);
    interpretation = std::make_unique<GINTERPRET>(2, UNDEFINED);
    interpretation->recording = true;
    chosenAtLevel.clear();
    generator->init(*interpretation);
    auto inStep = [&] {
      for (std::size_t i = 0; i < program.weakConstraints.size(); ++i) {
        const GWEAKCONSTRAINT& w = program.weakConstraints[i];
        bool candidate = w.satisfied == 0 && w.undefinedPos + w.undefinedNeg == 1;
        if (generator->weakCandidates.contains(i) != candidate) return false;
      }
      return true;
    };
    ASSERT_TRUE(inStep());
    if (!generator->ComputeWellFounded(*interpretation)) continue;
    ASSERT_TRUE(inStep());
    bool conflict = false;
    while (!conflict) {
      std::vector<unsigned> open;
      for (unsigned i = 0; i < GINTERPRET::SIZE; ++i)
        if (interpretation->values[i] == UNDEFINED) open.push_back(i);
      if (open.empty()) break;
      unsigned a = open[rng() % open.size()];
      openLevel();
      if (rng() % 2)
        generator->Propagate_Derive_True(GATOM(a), *interpretation);
      else
        generator->Propagate_Derive_False(GATOM(a), *interpretation);
      conflict = !generator->Propagate(*interpretation);
      ASSERT_TRUE(inStep()) << "after a choice at level " << generator->level;
    }
    while (generator->level > 0) {
      undoToLevel(generator->level - 1);
      ASSERT_TRUE(inStep()) << "after undoing to level " << generator->level;
    }
  }
}

}  // namespace
