// Tests of the planning program after parsing: the messages that end the run, in the
// order of the checks, and what the construction leaves for grounding.
#include <gtest/gtest.h>

#include <cstdlib>
#include <regex>

#include "plan_fixture.h"

namespace {

// Planning text is read first, then optional background rules, and finally
// PlanCallbackAfterParsing builds the program from both. The tests look at what this leaves
// behind: an exit with its exact messages, the time facts in EDB, or the rewritten rules in
// krules. Each case calls SetUp again, because the records of the previous case would otherwise be
// part of the next program.
class PlanProgramTest : public PlanFixture {
 protected:
  // Reads rule-language background text as an input file would be read.
  void background(const std::string& program) {
    std::ostringstream in;
    in << program;
    ASSERT_TRUE(parseStringStream(in)) << program;
  }

  static void construct() {
    // The construction passes rules with "$" names, such as $time, through the rule parser, which
    // accepts them in this state. It is set only after the background has been read as ordinary
    // input.
    ParserStateInternal = true;
    PlanCallbackAfterParsing();
  }

  // EXPECT_EXIT searches the error output for a regular expression, so a plain message could match
  // in part or by accident. Special characters get a backslash and the ends are anchored: "e1f ?
  // (1)" becomes "^e1f \? \(1\)$", which rejects extra messages before or after it.
  static std::string exactly(const std::string& text) {
    return "^" + std::regex_replace(text, std::regex(R"([.^$|()\[\]{}*+?\\])"), R"(\$&)") + "$";
  }
};

// Names of fluents and actions are unique to each test: the predicate table outlives the
// tests, and a later test's fluent would clash with an earlier test's predicate.
TEST_F(PlanProgramTest, ErrorsEndTheRun) {
  struct Case {
    const char* plan;
    const char* background;
    // Only the row with 3 and 2 breaks the rule that the minimum may not exceed the maximum; 0 and
    // 0 satisfy it, so the other rows reach their own message.
    unsigned minimum, maximum;
    const char* errors;
  } cases[] = {
      {"fluents: e1f. actions: e1a. always: caused e1f if e1a. goal: e1f ? (1)", "", 0, 0,
       "Actions must not be used in the if-part of causation rules.\n"},
      {"fluents: e2f. actions: e2a. always: forbidden e2a. goal: e2f ? (1)", "", 0, 0,
       "Actions must not be used in the if-part of causation rules.\n"},
      {"fluents: e3f. goal: e3f ? (1)", ":~ e3p. [1:1]", 0, 0,
       "Background knowledge must not contain weak constraints.\n"},
      {"fluents: e4f. goal: e4f ? (1)", "e4p(1). e4q :- #count{X : e4p(X)} > 1.", 0, 0,
       "Background knowledge must not contain aggregates.\n"},
      {"fluents: e5f. goal: e5f ? (1)", "-e5f(1,2).", 0, 0,
       "Predicate names used in the background knowledge can not be used as fluent names.\n"},
      {"actions: e6a. fluents: e6f. goal: e6f ? (1)", "e6a.", 0, 0,
       "Predicate names used in the background knowledge can not be used as action names.\n"},
      {"actions: e7a costs C. fluents: e7f. goal: e7f ? (1)", "", 0, 0,
       "Internal parser invocation: Rule is not safe.\nError while translating declaration:\n"
       "   actions: e7a costs C.\n"},
      {"fluents: e8f. always: e8f.", "", 0, 0,
       "Warning: No plan length given. Plan length defaults to zero.\n"
       "No goal query has been specified.\n"},
      {"fluents: e9f. goal: e9f, e9g ? (1)", "e9g.", 0, 0,
       "Only fluent literals allowed in planning goal queries.\n"},
      {"fluents: e10f. goal: e10f ? (1)", "", 3, 2,
       "-planminactions: Minimum number of actions must be less than or equal to maximum "
       "number of actions per time.\n"},
      {"fluents: e11f(X) requires e11d(X). goal: not e11f(X) ? (1)", "e11d(1).", 0, 0,
       "Goal query is not safe:\n   not e11f(X)? (1)\n"},
      {"fluents: \"e12\". goal: \"e12\" ? (1)", "", 0, 0,
       "Fluent or action name \"e12\" can not be used in rules.\nError while translating "
       "declaration:\n   fluents: \"e12\".\n"},
      // A strongly negated guess cannot be written as a disjunction.
      {"actions: e13a. fluents: e13f. always: executable -e13a. goal: e13f ? (1)", "", 0, 0,
       "Internal parser invocation: syntax error.\nError while translating rule:\n"
       "   executable -e13a.\n"},
  };
  for (const Case& c : cases) {
    SetUp();
    read(c.plan);
    // The planning text itself must be free of errors, so that the message under test comes from
    // the construction and not from reading.
    ASSERT_EQ(parser_errors, 0) << c.plan << errors;
    background(c.background);
    minActions = c.minimum;
    maxActions = c.maximum;
    // The construction runs in a child process, so its exit does not end the test run, and the
    // state it changes there is not seen by the next case.
    EXPECT_EXIT(construct(), testing::ExitedWithCode(1), exactly(c.errors)) << c.plan;
  }
}

TEST_F(PlanProgramTest, TimeFactsFollowThePlanLength) {
  struct Case {
    // -1 stands for no length given as an option, so the one in the goal is used. An option of 2
    // wins over a goal of 3, and with neither the length becomes 0 with a warning.
    int option;
    const char* plan;
    int length;
    const char* warnings;
  } cases[] = {
      {-1, "fluents: t1f. goal: t1f ? (3)", 3, ""},
      {2, "fluents: t2f. goal: t2f ? (3)", 2, ""},
      {-1, "fluents: t3f. goal: t3f ?", 0,
       "Warning: No plan length given. Plan length defaults to zero.\n"},
  };
  for (const Case& c : cases) {
    SetUp();
    maxPlanLength = c.option;
    read(c.plan);
    testing::internal::CaptureStderr();
    construct();
    EXPECT_EQ(testing::internal::GetCapturedStderr(), c.warnings);
    EXPECT_EQ(maxPlanLength, c.length);
    std::ostringstream facts;
    EDB.foreach([&facts](const ATOM& atom) { facts << atom << ' '; });
    std::string expected;
    // Both ends of the range are included: length 2 expects "$time(0) $time(1) $time(2) " as one
    // unbroken run, with other facts allowed around it. The check after it makes sure that the
    // time following the last one is absent.
    for (int i = 0; i <= c.length; ++i) expected += "$time(" + std::to_string(i) + ") ";
    EXPECT_NE(facts.str().find(expected), std::string::npos) << facts.str();
    EXPECT_EQ(facts.str().find("$time(" + std::to_string(c.length + 1) + ")"), std::string::npos);
  }
}

TEST_F(PlanProgramTest, CyclicExecutability) {
  // An action that depends on itself, directly or through another action, makes a cycle. In the
  // last case c3b needs c3a, but c3a refers back only through "not c3b", which does not count.
  struct Case {
    const char* plan;
    bool cyclic;
  } cases[] = {
      {"actions: c1a. c1b. fluents: c1f. always: executable c1a if c1b. executable c1b if c1a. "
       "goal: c1f ? (0)", true},
      {"actions: c2a. fluents: c2f. always: executable c2a if c2a. goal: c2f ? (0)", true},
      {"actions: c3a. c3b. fluents: c3f. always: executable c3a if not c3b. "
       "executable c3b if c3a. goal: c3f ? (0)", false},
  };
  for (const Case& c : cases) {
    SetUp();
    read(c.plan);
    construct();
    EXPECT_EQ(execCyclic, c.cyclic) << c.plan;
    // The conditions were rewritten into $exec_ heads with a free guess each.
    bool rewritten = false;
    // Rules without a head atom are skipped before the name is read; rfind with position 0 tests
    // for the prefix only.
    for (const KRULE& rule : krules)
      if (rule.headAtom && rule.headAtom->name.rfind("$exec_", 0) == 0) rewritten = true;
    // The rewriting must also be absent when there is no cycle, so both directions are checked.
    EXPECT_EQ(rewritten, c.cyclic) << c.plan;
  }
}

}  // namespace
