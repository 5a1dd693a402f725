// Propagation and its derivations: the checks on small programs, the single-support and
// promotion inferences, and well-founded-only mode.
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <utility>
#include <vector>

#include "tests/unit/engine_fixture.h"

namespace {

using MG = MODEL_GENERATOR;

class EnginePropagation : public EngineFixture {};

// Each case: a program, the values given before propagation (all queued at once), whether
// propagation succeeds, and values expected afterwards.
TEST_F(EnginePropagation, DerivesFromRulesAndConstraints) {
  struct Case {
    const char* program;
    std::vector<std::pair<const char*, TruthValue> > given;
    bool ok;
    std::map<std::string, TruthValue> expected;
  } cases[] = {
      {"a :- b.", {{"b", TRUE_FROM_UNDEFINED}}, true, {{"a", TRUE_FROM_UNDEFINED}}},
      {"a :- b.", {{"b", MUST_BE_TRUE}}, true, {{"a", MUST_BE_TRUE}}},
      {"a :- b.", {{"a", FALSE}}, true, {{"b", FALSE}}},
      {":- a, not b.", {{"a", TRUE_FROM_UNDEFINED}}, true, {{"b", MUST_BE_TRUE}}},
      {":- a, not b.", {{"b", FALSE}}, true, {{"a", FALSE}}},
      {":- a, not b.", {{"a", TRUE_FROM_UNDEFINED}, {"b", FALSE}}, false, {}},
      // A must-be-true atom counts as true for a constraint.
      {":- a, b.", {{"a", MUST_BE_TRUE}}, true, {{"b", FALSE}}},
      // The only open literal is negative: its atom must become true.
      {"a :- not b. :- a.", {{"a", FALSE}}, true, {{"b", MUST_BE_TRUE}}},
      // A unit rule whose body holds a must-be-true atom makes its head must-be-true.
      {"a v b :- c.", {{"c", MUST_BE_TRUE}, {"b", FALSE}}, true, {{"a", MUST_BE_TRUE}}},
      // No open head atom, one undefined and one must-be-true body atom.
      {"a :- b, c.", {{"a", FALSE}, {"c", MUST_BE_TRUE}}, true, {{"b", FALSE}}},
      // The other head atoms lose their support and become false.
      {"a v b.", {{"a", TRUE_FROM_UNDEFINED}}, true, {{"b", FALSE}}},
      // Single support: a's only rule must fire; its other head atom b is a body atom too.
      {"a v b :- b.", {{"a", TRUE_FROM_UNDEFINED}}, false, {}},
      {"a v b :- c, not d.", {{"a", MUST_BE_TRUE}}, true,
       {{"b", FALSE}, {"c", MUST_BE_TRUE}, {"d", FALSE}}},
      // A must-be-true atom whose last rule is satisfied otherwise.
      {"a :- c. :- not a. c :- not d.", {{"c", FALSE}}, false, {}},
      // A true atom whose only rule loses its body through the atom itself.
      {"a :- not a.", {{"a", TRUE_FROM_UNDEFINED}}, false, {}},
      {"b v a :- not a.", {{"a", TRUE_FROM_UNDEFINED}}, false, {}},
      // A true atom whose last support is withdrawn by a second true head atom.
      {"a v b :- c.",
       {{"c", TRUE_FROM_UNDEFINED}, {"a", TRUE_FROM_UNDEFINED}, {"b", TRUE_FROM_UNDEFINED}},
       false, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.program);
    resetGroundAtoms();
    program = GroundProgram();
    load(c.program);
    ASSERT_TRUE(start());
    for (const auto& [name, v] : c.given) {
      if (v == FALSE) generator->Propagate_Derive_False(at(name), *interpretation);
      else if (v == MUST_BE_TRUE) generator->Propagate_Derive_MustBeTrue(at(name), *interpretation);
      else generator->Propagate_Derive_True(at(name), *interpretation);
    }
    EXPECT_EQ(generator->Propagate(*interpretation), c.ok);
    EXPECT_TRUE(generator->propagationQueue.empty());
    for (const auto& [name, v] : c.expected) EXPECT_EQ(value(name), v) << name;
    if (c.ok) {
      EXPECT_FALSE(generator->RecomputeCounters(*interpretation, true));
    }
    generator.reset();
  }
}

// A must-be-true atom is processed again when it becomes true; constraints count it once.
TEST_F(EnginePropagation, MustBeTrueThenTrue) {
  load("q :- p. :- p, x, y.");
  ASSERT_TRUE(start());
  ASSERT_TRUE(assume("p", MUST_BE_TRUE));
  EXPECT_EQ(value("q"), MUST_BE_TRUE);
  EXPECT_EQ(program.constraints[0].undefinedPos, 2u);
  ASSERT_TRUE(assume("p", TRUE_FROM_MUST_BE_TRUE));
  EXPECT_EQ(value("q"), TRUE_FROM_MUST_BE_TRUE);
  EXPECT_EQ(program.constraints[0].undefinedPos, 2u);
  EXPECT_EQ(interpretation->mustBeTrueCount, 0);
  EXPECT_EQ(generator->counters.mbtEliminated, 2);
}

// Promotion of a must-be-true head atom of a rule with a true body.
TEST_F(EnginePropagation, PromotionOfAMustBeTrueHeadAtom) {
  load("p v q.");
  ASSERT_TRUE(start());
  ASSERT_TRUE(assume("q", MUST_BE_TRUE));
  EXPECT_EQ(value("q"), TRUE_FROM_MUST_BE_TRUE);
  EXPECT_EQ(value("p"), FALSE);
  ASSERT_EQ(generator->chosenTrue.size(), 1u);
  EXPECT_EQ(generator->chosenTrue[0], at("q"));
  EXPECT_EQ(generator->chosenTrueSet->membership[at("q").getIndex()], 1);

  struct Case {
    TruthValue p, q;
    unsigned mbtHead, supportQ;
    bool ok;
    TruthValue qAfter;
  } cases[] = {
      {UNDEFINED, MUST_BE_TRUE, 1, 1, true, TRUE_FROM_MUST_BE_TRUE},
      {TRUE_FROM_UNDEFINED, MUST_BE_TRUE, 1, 1, true, MUST_BE_TRUE},
      {MUST_BE_TRUE, MUST_BE_TRUE, 2, 2, true, MUST_BE_TRUE},  // p is promoted instead
      {UNDEFINED, MUST_BE_TRUE, 2, 1, false, MUST_BE_TRUE},
  };
  for (const Case& c : cases) {
    GRULE& r = program.rules[0];
    interpretation->values[at("p").getIndex()] = c.p;
    interpretation->values[at("q").getIndex()] = c.q;
    r.mbtHead = c.mbtHead;
    generator->potentiallySupportingRulesCounters[at("q").getIndex()] = c.supportQ;
    EXPECT_EQ(generator->Propagate_DeriveMBTFromHead(r, *interpretation), c.ok);
    EXPECT_EQ(value("q"), c.qAfter);
    generator->propagationQueue.clear();
  }
}

// Support adjustment when a rule becomes satisfied by a false body.
TEST_F(EnginePropagation, SupportAdjustment) {
  struct Case {
    TruthValue headValue;
    bool ok;
    TruthValue after;
  } cases[] = {
      {UNDEFINED, true, FALSE},
      {MUST_BE_TRUE, false, MUST_BE_TRUE},
      {TRUE_FROM_UNDEFINED, false, TRUE_FROM_UNDEFINED},  // true without any support left
  };
  for (const Case& c : cases) {
    resetGroundAtoms();
    program = GroundProgram();
    load("h :- b.");
    ASSERT_TRUE(start());
    interpretation->values[at("h").getIndex()] = c.headValue;
    EXPECT_EQ(generator->Propagate_RuleSatisfaction_AdjustPotentialSupport(
                  program.rules[0], nullptr, *interpretation),
              c.ok);
    EXPECT_EQ(value("h"), c.after);
    EXPECT_EQ(generator->supportCount(at("h")), 0u);
    generator.reset();
  }
}

TEST_F(EnginePropagation, WellFoundedOnlyDerivesNoBodyLiterals) {
  load("a :- b. :- c, not d. x v y :- z.");
  ASSERT_TRUE(start());
  generator->wellFoundedOnly = true;
  ASSERT_TRUE(assume("a", FALSE));
  ASSERT_TRUE(assume("c", TRUE_FROM_UNDEFINED));
  ASSERT_TRUE(assume("y", MUST_BE_TRUE));
  EXPECT_EQ(value("b"), UNDEFINED);
  EXPECT_EQ(value("d"), UNDEFINED);
  EXPECT_EQ(value("y"), MUST_BE_TRUE);  // not promoted
  EXPECT_EQ(value("z"), MUST_BE_TRUE);  // the single support still fires
  EXPECT_FALSE(assume("d", FALSE));     // a violated constraint is still a conflict
}

TEST_F(EnginePropagation, EmptyQueueReturnsAtOnce) {
  load("a :- b.");
  ASSERT_TRUE(start());
  EXPECT_TRUE(generator->Propagate(*interpretation));
  EXPECT_TRUE(generator->counterTrail.empty());
  EXPECT_TRUE(generator->supportTrail.empty());
}

}  // namespace
