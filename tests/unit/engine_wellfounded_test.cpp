// The well-founded start of the model generator and greatest-unfounded-set propagation:
// atoms without rules, positive loops, unfounded true atoms and violated constraints.
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <utility>
#include <vector>

#include "tests/unit/engine_fixture.h"

namespace {

using MG = MODEL_GENERATOR;
constexpr MG::FLAGS GUS = MG::FLAG_MODEL_CHECKS | MG::FLAG_GUS;
constexpr MG::FLAGS NO_GUS = MG::FLAG_MODEL_CHECKS;

class EngineWellFounded : public EngineFixture {
 protected:
  void reload(const std::string& text) {
    resetGroundAtoms();
    program = GroundProgram();
    load(text);
  }
};

// An atom that heads no rule and occurs nowhere is made false silently; one that occurs in a
// body is made false through an event, whose consequences follow.
TEST_F(EngineWellFounded, AtomsWithoutRulesBecomeFalse) {
  load("a :- b. c :- not d.");
  groundAtom("lonely");
  ASSERT_TRUE(start());
  std::size_t trail = interpretation->undoTrail.size();
  ASSERT_TRUE(generator->ComputeWellFounded(*interpretation));
  EXPECT_EQ(value("lonely"), FALSE);
  EXPECT_EQ(value("b"), FALSE);
  EXPECT_EQ(value("d"), FALSE);
  EXPECT_EQ(value("a"), FALSE);
  EXPECT_EQ(value("c"), TRUE_FROM_UNDEFINED);
  // b, d, a and c derived; the lonely atom is not counted but is on the trail.
  EXPECT_EQ(generator->counters.derivedAtoms, 4);
  EXPECT_GT(interpretation->undoTrail.size(), trail);
}

// Each case: a program, the flags, values assumed one by one after the well-founded start
// (with the result of the last propagation), and values expected at the end.
TEST_F(EngineWellFounded, UnfoundedLoopsBecomeFalse) {
  struct Case {
    const char* program;
    MG::FLAGS flags;
    std::vector<std::pair<const char*, TruthValue> > assumed;
    bool ok;
    std::map<std::string, TruthValue> expected;
  } cases[] = {
      {"p :- q. q :- p.", GUS, {}, true, {{"p", FALSE}, {"q", FALSE}}},
      {"p :- q. q :- p.", NO_GUS, {}, true, {{"p", UNDEFINED}, {"q", UNDEFINED}}},
      // p :- not r founds p while r is open, and p founds q.
      {"p :- q. q :- p. p :- not r. r v t.", GUS, {}, true, {{"p", UNDEFINED}, {"q", UNDEFINED}}},
      // Once r is true that rule's body is false and nothing founds the loop.
      {"p :- q. q :- p. p :- not r. r v t.", GUS, {{"r", TRUE_FROM_UNDEFINED}}, true,
       {{"p", FALSE}, {"q", FALSE}, {"t", FALSE}}},
      // A loop of three founded through a chain from one external rule.
      {"p :- q. q :- s. s :- p. s :- not r. r v t.", GUS, {}, true,
       {{"p", UNDEFINED}, {"q", UNDEFINED}, {"s", UNDEFINED}}},
      {"p :- q. q :- s. s :- p. s :- not r. r v t.", GUS, {{"t", FALSE}}, true,
       {{"r", TRUE_FROM_UNDEFINED}, {"p", FALSE}, {"q", FALSE}, {"s", FALSE}}},
      // A rule whose other head atom outside the loop is true does not found it.
      {"p :- q. q :- p. p v x :- not r. r v t.", GUS, {{"x", TRUE_FROM_UNDEFINED}}, true,
       {{"p", FALSE}, {"q", FALSE}}},
      // A true or must-be-true atom that becomes unfounded is a conflict, found only by the
      // unfounded-set propagation.
      {"p :- q. q :- p. p :- not r. r v t.", GUS,
       {{"p", TRUE_FROM_UNDEFINED}, {"r", TRUE_FROM_UNDEFINED}}, false, {}},
      {"p :- q. q :- p. p :- not r. r v t.", GUS,
       {{"p", MUST_BE_TRUE}, {"r", TRUE_FROM_UNDEFINED}}, false, {}},
      {"p :- q. q :- p. p :- not r. r v t.", NO_GUS,
       {{"p", TRUE_FROM_UNDEFINED}, {"r", TRUE_FROM_UNDEFINED}}, true, {{"q", TRUE_FROM_UNDEFINED}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.program) + (c.flags & MG::FLAG_GUS ? " with GUS" : ""));
    reload(c.program);
    ASSERT_TRUE(start(c.flags));
    ASSERT_TRUE(generator->ComputeWellFounded(*interpretation));
    bool ok = true;
    for (const auto& [name, v] : c.assumed) ok = assume(name, v);
    EXPECT_EQ(ok, c.ok);
    if (!ok) {
      EXPECT_TRUE(generator->propagationQueue.empty());
      EXPECT_TRUE(generator->componentQueue.empty());
    }
    for (const auto& [name, v] : c.expected) EXPECT_EQ(int(value(name)), int(v)) << name;
  }
}

// A constraint without literals is violated from the start; well-founded-only mode does not
// examine constraints.
TEST_F(EngineWellFounded, EmptyConstraintMeansNoAnswerSet) {
  for (bool wellFoundedOnly : {false, true}) {
    SCOPED_TRACE(wellFoundedOnly);
    reload("a v b. :- .");
    EXPECT_FALSE(start());
    generator->wellFoundedOnly = wellFoundedOnly;
    EXPECT_EQ(generator->ComputeWellFounded(*interpretation), wellFoundedOnly);
  }
}

// Unit rules and constraints fire at the start; a rule violated by the atoms without rules
// ends the start with a conflict.
TEST_F(EngineWellFounded, UnitStatementsFireAtTheStart) {
  struct Case {
    const char* program;
    bool ok;
    std::map<std::string, TruthValue> expected;
  } cases[] = {
      {"a. b :- a. :- c, not d. c v d.", true,
       {{"a", TRUE_FROM_UNDEFINED}, {"b", TRUE_FROM_UNDEFINED}}},
      {"c v d. :- c.", true, {{"c", FALSE}, {"d", TRUE_FROM_UNDEFINED}}},
      {"c v d. :- not c.", true, {{"c", TRUE_FROM_MUST_BE_TRUE}, {"d", FALSE}}},
      {"a :- not b. :- a.", false, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.program);
    reload(c.program);
    ASSERT_TRUE(start());
    EXPECT_EQ(generator->ComputeWellFounded(*interpretation), c.ok);
    for (const auto& [name, v] : c.expected) EXPECT_EQ(int(value(name)), int(v)) << name;
  }
}

}  // namespace
