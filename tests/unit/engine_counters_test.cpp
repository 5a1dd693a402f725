// The generator's per-rule and per-constraint counters and per-atom lists as initialisation
// builds them from an interpretation, and statements longer than 65535 literals.
#include <gtest/gtest.h>

#include <map>
#include <sstream>
#include <string>

#include "tests/unit/engine_fixture.h"

namespace {

using MG = MODEL_GENERATOR;

class EngineCounters : public EngineFixture {
 protected:
  // Initialises over the values given (the others undefined); the result of init.
  bool initWith(const std::map<std::string, TruthValue>& values) {
    build();
    interpretation = std::make_unique<GINTERPRET>(0, UNDEFINED);
    for (const auto& [name, v] : values) interpretation->values[at(name).getIndex()] = v;
    return generator->init(*interpretation);
  }
  unsigned support(const char* name) { return generator->supportCount(at(name)); }
};

TEST_F(EngineCounters, RuleOnTheAllUndefinedInterpretation) {
  load("a v b :- c, not d.");
  ASSERT_TRUE(initWith({}));
  const GRULE& r = program.rules[0];
  EXPECT_EQ(r.satisfied, 0u);
  EXPECT_EQ(r.openHead, 2u);
  EXPECT_EQ(r.openPosBody, 1u);
  EXPECT_EQ(r.undefinedNegBody, 1u);
  EXPECT_EQ(r.mbtHead + r.mbtPosBody + r.supportedHead, 0u);
  EXPECT_EQ(support("a"), 1u);
  EXPECT_EQ(support("b"), 1u);
  EXPECT_EQ(support("c"), 0u);  // heads no rule
  EXPECT_EQ(generator->getHeadRules(at("a")).size(), 1u);
  EXPECT_EQ(generator->getPosBodyRules(at("c")).size(), 1u);
  EXPECT_EQ(generator->getNegBodyRules(at("d")).size(), 1u);
  EXPECT_TRUE(generator->getPosBodyRules(at("d")).empty());
}

// satisfied, supportedHead and the support counters of a and b for given values.
TEST_F(EngineCounters, SatisfiedStatesAndSupport) {
  struct Case {
    std::map<std::string, TruthValue> values;
    unsigned satisfied, supportedHead, supportA, supportB;
  } cases[] = {
      {{{"a", TRUE_FROM_UNDEFINED}, {"b", TRUE_FROM_UNDEFINED}}, 2, 0, 0, 0},
      {{{"a", TRUE_FROM_UNDEFINED}}, 2, 1, 1, 0},
      {{{"b", TRUE_FROM_MUST_BE_TRUE}, {"c", TRUE_FROM_UNDEFINED}}, 2, 2, 0, 1},
      {{{"c", FALSE}}, 1, 0, 0, 0},
      {{{"a", TRUE_FROM_UNDEFINED}, {"d", MUST_BE_TRUE}}, 3, 0, 0, 0},
      {{{"a", MUST_BE_TRUE}, {"c", MUST_BE_TRUE}}, 0, 0, 1, 1},
  };
  for (const Case& c : cases) {
    resetGroundAtoms();
    program = GroundProgram();
    load("a v b :- c, not d.");
    ASSERT_TRUE(initWith(c.values));
    const GRULE& r = program.rules[0];
    EXPECT_EQ(r.satisfied, c.satisfied);
    EXPECT_EQ(r.supportedHead, c.supportedHead);
    EXPECT_EQ(support("a"), c.supportA);
    EXPECT_EQ(support("b"), c.supportB);
  }
  EXPECT_EQ(program.rules[0].mbtHead, 1u);
  EXPECT_EQ(program.rules[0].mbtPosBody, 1u);
}

TEST_F(EngineCounters, ViolatedStatementsFailInitialisation) {
  struct Case {
    const char* program;
    std::map<std::string, TruthValue> values;
    bool ok;
    const char* unlisted;  // an atom of a later statement, in no list
  } cases[] = {
      {":- a, b.", {{"a", MUST_BE_TRUE}, {"b", MUST_BE_TRUE}}, false, nullptr},
      {":- a, b.", {{"a", MUST_BE_TRUE}}, true, nullptr},
      {":- a, not b.", {{"a", TRUE_FROM_UNDEFINED}, {"b", FALSE}}, false, nullptr},
      {"a :- b, not c. d :- e.",
       {{"a", FALSE}, {"b", MUST_BE_TRUE}, {"c", FALSE}}, false, "e"},
      {"a :- b.", {{"a", FALSE}, {"b", TRUE_FROM_UNDEFINED}}, false, nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.program);
    resetGroundAtoms();
    program = GroundProgram();
    load(c.program);
    EXPECT_EQ(initWith(c.values), c.ok);
    if (c.unlisted) {
      EXPECT_TRUE(generator->getPosBodyRules(at(c.unlisted)).empty());
    }
  }
}

TEST_F(EngineCounters, SameComponentRulesComeFirstWithTheComponentQueue) {
  load("p :- q, x. q :- p. p :- y. p :- q, z.");
  build(MG::FLAG_GUS);
  ASSERT_TRUE(generator->componentQueueAllocated);
  GINTERPRET I(0, UNDEFINED);
  ASSERT_TRUE(generator->init(I));
  // q's positive occurrences: rules 0 and 3 have p, q's component, in the head.
  const GRULEPTRS& pos = generator->getPosBodyRules(at("q"));
  ASSERT_EQ(pos.size(), 2u);
  EXPECT_EQ(pos.split, 2u);
  EXPECT_EQ(&pos[0], &program.rules[3]);  // latest first
  EXPECT_EQ(&pos[1], &program.rules[0]);
  const GRULEPTRS& head = generator->getHeadRules(at("p"));
  EXPECT_EQ(head.split, 0u);  // single-atom heads share no component with another head atom
  EXPECT_EQ(&head[0], &program.rules[0]);
}

// Counters wider than 16 bits: a body and a constraint of 70000 positive literals decide
// only at their very last literal.
TEST_F(EngineCounters, StatementsAbove65535Literals) {
  const unsigned n = 70000;
  std::string rule = "h :- ", constraint = ":- ";
  for (unsigned i = 0; i < n; ++i) {
    rule += (i ? ", b" : "b") + std::to_string(i);
    constraint += (i ? ", c" : "c") + std::to_string(i);
  }
  load(rule + ". " + constraint + ".");
  ASSERT_TRUE(start());
  EXPECT_EQ(program.rules[0].openPosBody, n);
  EXPECT_EQ(program.constraints[0].undefinedPos, n);
  for (unsigned i = 0; i + 1 < n; ++i) {
    ASSERT_TRUE(assume("b" + std::to_string(i), TRUE_FROM_UNDEFINED));
    ASSERT_TRUE(assume("c" + std::to_string(i), TRUE_FROM_UNDEFINED));
  }
  EXPECT_EQ(value("h"), UNDEFINED);
  EXPECT_EQ(program.constraints[0].undefinedPos, 1u);
  EXPECT_EQ(value("c" + std::to_string(n - 1)), FALSE);
  ASSERT_TRUE(assume("b" + std::to_string(n - 1), TRUE_FROM_UNDEFINED));
  EXPECT_EQ(value("h"), TRUE_FROM_UNDEFINED);
}

}  // namespace

namespace {

template <class T>
std::string text(const T& value) {
  std::ostringstream out;
  out << value;
  return out.str();
}

// Simplification after propagation: satisfied rules and constraints go (the last one moving
// into their place), false head atoms and true body literals of the others are dropped.
TEST_F(EngineCounters, SimplifyProgramRemovesDecidedParts) {
  load("a v b :- c, not d. x :- d. y v z :- c, w. :- d, c. :- c, w, not y.");
  ASSERT_TRUE(start());
  ASSERT_TRUE(assume("d", FALSE));
  ASSERT_TRUE(assume("c", TRUE_FROM_UNDEFINED));
  ASSERT_TRUE(assume("z", FALSE));
  bool changed = false;
  EXPECT_TRUE(generator->simplifyProgram(*interpretation, changed));
  EXPECT_TRUE(changed);
  std::vector<std::string> rules, constraints;
  for (const GRULE& r : program.rules) rules.push_back(text(r));
  for (const GCONSTRAINT& c : program.constraints) constraints.push_back(text(c));
  EXPECT_EQ(rules, (std::vector<std::string>{"a v b :- not d.", "y :- w."}));
  EXPECT_EQ(constraints, (std::vector<std::string>{":- w, not y."}));
  EXPECT_FALSE(generator->simplifyProgram(*interpretation, changed));
  EXPECT_FALSE(changed);
}

}  // namespace
