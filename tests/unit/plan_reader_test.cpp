// Tests of the planning reader on in-memory text: the records that declarations and
// statements store, the checks' messages, goal queries, and the reader state.
#include <gtest/gtest.h>

#include "plan_fixture.h"

namespace {

class PlanReaderTest : public PlanFixture {};

TEST_F(PlanReaderTest, StoredRecords) {
  struct Case {
    int frontend;
    const char* input;
    const char* declarations;
    const char* statements;
    const char* errors;
  } cases[] = {
      {7, "fluents: on(B,L) requires block(B), location(L). clear(B) requires block(B).",
       "fluents: on(B,L) requires block(B),location(L).\nfluents: clear(B) requires block(B).\n",
       "", ""},
      {7, "fluents: f. g. always: inertial f, g if b.", "fluents: f.\nfluents: g.\n",
       "caused f if b,not -f after f.\ncaused g if b,not -g after g.\n", ""},
      {7, "actions: move(B,L). fluents: on(B,L). always: nonexecutable move(B,L) if on(B,L).",
       "actions: move(B,L).\nfluents: on(B,L).\n", "caused false after on(B,L),move(B,L).\n", ""},
      {7, "fluents: f. always: default -f. default f, g.", "fluents: f.\n",
       "caused -f if not f.\ncaused f if not -f.\ncaused g if not -g.\n",
       "p.plan: line 1: Only fluents can be caused.\n"},
      {7, "actions: a. b. fluents: f. always: executable a if b, not f. total f after a. "
          "forbidden f. forbidden f after a. caused false if f. f.",
       "actions: a.\nactions: b.\nfluents: f.\n",
       "executable a if b,not f.\ntotal f after a.\ncaused false if f.\ncaused false if f after a.\n"
       "caused false if f.\ncaused f.\n",
       ""},
      // Built-ins and terms: operators named in rule-language form, numbers in decimal.
      {7, "fluents: f(X). always: caused f(X) if g(X, 007, _), X != 3, X <> 4, <(X,5), "
          "Y = X + 2, *(X,2,Z), #int(X), #succ(X,Y), -h(Z).",
       "fluents: f(X).\n",
       "caused f(X) if g(X,7,_),!=(X,3),!=(X,4),<(X,5),+(X,2,Y),*(X,2,Z),#int(X),#succ(X,Y),-h(Z).\n",
       ""},
      // Costs: a level "1" when none is written; a cost name must be a variable.
      {7, "actions: a costs 2. b costs C:L where cost(C), level(L). c costs c. d costs time.",
       "actions: a costs 2:1.\nactions: b costs C:L where cost(C),level(L).\nactions: c costs c:1.\n"
       "actions: d costs T$1:1.\n",
       "", "p.plan: line 1: Action costs or cost levels should be 'time', a number, or a variable.\n"},
      // "time" only in where-parts and costs.
      {7, "actions: a(X) requires d(X, time) costs 1 where e(X, time). fluents: f. "
          "always: caused f if g(time). goal: f, h(time) ?",
       "actions: a(X) requires d(X,T$1) costs 1 where e(X,T$1).\nfluents: f.\n",
       "caused f if g(T$1).\n",
       "p.plan: line 1: Keyword 'time' not allowed here.\n"
       "p.plan: line 1: Keyword 'time' not allowed here.\n"
       "p.plan: line 1: Keyword 'time' not allowed here.\n"},
      // Declaration checks.
      {7, "actions: move(X,a). fluents: f costs 1. move(Y).",
       // move is a fluent now too, so the printer names the section of fluents.
       "fluents: move(X,a).\nfluents: f costs 1.\nfluents: move(Y).\n", "",
       "p.plan: line 1: Only variables allowed in action/fluent declaration.\n"
       "p.plan: line 1: Costs not allowed for fluents.\n"
       "p.plan: line 1: Action/Fluent name already in use.\n"},
      // Statement checks, in their order; the statements are stored all the same.
      {7, "actions: a. fluents: f. initially: caused f after a. executable a after f. "
          "caused g. always: nonexecutable not a, f after f. executable f. total -f. "
          "total a. inertial not f. default not f. caused false.",
       "actions: a.\nfluents: f.\n",
       // The printer names a guess by its head: "total" for a fluent, else "executable".
       "caused f after a.\nexecutable a.\ncaused g.\ncaused false after not a,f.\n"
       "total f.\ntotal -f.\nexecutable a.\ncaused f if not -f after not f.\n"
       "caused f if not -f.\ncaused false.\n",
       "p.plan: line 1: No dynamic rules allowed in initial section.\n"
       "p.plan: line 1: No after part allowed in executable statements.\n"
       "p.plan: line 1: Only fluents can be caused.\n"
       "p.plan: line 1: No after part allowed in nonexecutable statements.\n"
       "p.plan: line 1: Negation as failure not allowed for A in rule: nonexecutable A if B.\n"
       "p.plan: line 1: Only actions allowed for A in rule: nonexecutable A if B.\n"
       "p.plan: line 1: Only actions allowed for A in rule: executable A if B.\n"
       "p.plan: line 1: True negation not allowed for A in rule: total A if B after C.\n"
       "p.plan: line 1: Only fluents allowed for A in rule: total A if B.\n"
       "p.plan: line 1: Negation as failure not allowed for A in rule: inertial A if B after C.\n"
       "p.plan: line 1: Negation as failure not allowed for A in rule: default A.\n"
       "p.plan: line 1: Empty rules not allowed.\n"},
      // Empty literal lists: a warning, nothing stored.
      {7, "actions: a. always: nonexecutable if a. inertial.\n default . nonexecutable a.",
       "actions: a.\n", "caused false after a.\n",
       "Warning: p.plan: line 1: nonexecutable statement without literals ignored.\n"
       "Warning: p.plan: line 1: inertial statement without literals ignored.\n"
       "Warning: p.plan: line 2: default statement without literals ignored.\n"},
      // Language C: declarations are guesses; its restrictions.
      {6, "fluents: f. g. actions: a costs 1. b. always: caused f if not g. executable b. "
          "total f. inertial f if g. default g. securePlan.",
       "fluents: f.\nfluents: g.\nactions: a costs 1.\nactions: b.\n",
       "total f.\ntotal g.\nexecutable b.\ncaused f if not g.\nexecutable b.\ntotal f.\n"
       "caused f if g,f after f.\ncaused g if g.\n",
       "p.plan: line 1: Costs not allowed inPlanning Language C.\n"
       "p.plan: line 1: Negation as failure not allowed in Planning Language C.\n"
       "p.plan: line 1: Executable not allowed in Frontend -FPc.\n"
       "p.plan: line 1: Total not allowed in Frontend -FPc.\n"
       "p.plan: line 1: inertial ... if... after ... not allowed in Frontend -FPc.\n"
       "p.plan: line 1: Secure Planning not allowed in Frontend -FPc.\n"},
  };
  for (const Case& c : cases) {
    SetUp();
    OptionFrontend = c.frontend;
    read(c.input);
    EXPECT_EQ(printed(declarations), c.declarations) << c.input;
    EXPECT_EQ(printed(krules), c.statements) << c.input;
    EXPECT_EQ(errors, c.errors) << c.input;
    unsigned messages = 0;
    for (const char* p = c.errors; *p; ++p)
      if (*p == '\n') ++messages;
    unsigned warnings = std::string(c.errors).find("Warning") != std::string::npos ? messages : 0;
    EXPECT_EQ(parser_errors, static_cast<int>(messages - warnings)) << c.input;
  }
}

TEST_F(PlanReaderTest, TablesFlagsAndSectionState) {
  read("fluents: on(B,L). actions: move(B,L,X). wait. initially: on(a,b). executable wait.");
  EXPECT_EQ(ATOM::Predicates.find("on").second, false);
  EXPECT_EQ(fluents.getArity(fluents.find("on").first), 3u);
  EXPECT_EQ(actions.getArity(actions.find("move").first), 4u);
  EXPECT_EQ(maxActionArity, 3u);
  ASSERT_EQ(krules.size(), 2u);
  EXPECT_TRUE(krules[0].initial);
  EXPECT_FALSE(krules[1].initial);  // executability is about transitions
  EXPECT_TRUE(init);                // restored after "executable"

  // The next file is read from its start.
  read("always: caused on(b,a).");
  ASSERT_EQ(krules.size(), 3u);
  EXPECT_FALSE(krules[2].initial);
  EXPECT_EQ(parser_errors, 0);

  // Language C: a fluent's guess is initial, an action's is not; init keeps its value.
  SetUp();
  OptionFrontend = 6;
  read("fluents: f. actions: a.");
  ASSERT_EQ(krules.size(), 2u);
  EXPECT_TRUE(krules[0].initial && krules[0].guess);
  EXPECT_FALSE(krules[1].initial);
  EXPECT_TRUE(declarations[0].initial);
  EXPECT_FALSE(declarations[1].initial);
  EXPECT_FALSE(init);
}

TEST_F(PlanReaderTest, CostFlagsConcurrencyAndSecurity) {
  read("actions: a costs 2.");
  EXPECT_TRUE(costsUsed);
  EXPECT_FALSE(costLevelsUsed);
  read("actions: b costs C:2 where c(C).");
  EXPECT_TRUE(costLevelsUsed);

  struct Case {
    unsigned min, max, expectedMax;
  } concurrency[] = {{0, 0, 1}, {0, 3, 3}, {2, 0, 0}};
  for (const Case& c : concurrency) {
    minActions = c.min;
    maxActions = c.max;
    read("always: noConcurrency.");
    EXPECT_EQ(maxActions, c.expectedMax);
  }

  struct Secure {
    int before, after;
  } secure[] = {{4, 5}, {2, 2}, {0, 1}};
  for (const Secure& s : secure) {
    FPlan = s.before;
    read("always: securePlan.");
    EXPECT_EQ(FPlan, s.after);
  }
}

TEST_F(PlanReaderTest, GoalQueries) {
  fluents.add("f", 1, PREDICATE_NAMES::typeIDB);
  read("goal: f ? (3) goal: g ?");
  EXPECT_EQ(errors, "Warning: goal: g? (0) replaces goal:f? (3)\n");
  EXPECT_EQ(parser_errors, 0);
  ASSERT_NE(Goal, nullptr);
  EXPECT_EQ(text(*Goal), "g");
  EXPECT_EQ(maxPlanLengthParsed, -1);

  // The option's length wins in both places of the warning.
  SetUp();
  maxPlanLength = 5;
  read("goal: f, not g(X) ? (3) goal: h ? (2)");
  EXPECT_EQ(errors, "Warning: goal: h? (5) replaces goal: f,not g(X)? (5)\n");
  EXPECT_EQ(maxPlanLengthParsed, -1);

  // No literals: no goal, but the length counts; the earlier goal is replaced.
  SetUp();
  read("goal: f ? goal: ? (3)");
  EXPECT_EQ(errors, "Warning: goal: ? (3) replaces goal: f? (0)\n");
  EXPECT_EQ(Goal, nullptr);
  EXPECT_EQ(maxPlanLengthParsed, 3);
}

TEST_F(PlanReaderTest, LexicalAndSyntaxErrors) {
  struct Case {
    const char* input;
    const char* errors;
    int counted;
    std::size_t stored;
  } cases[] = {
      // The error production counts once, then once per token up to the end.
      {"fluents: f. always: f. caused f if a | b.", "p.plan: line 1: syntax error.\n", 4, 1},
      // A scanner error counts too, before the syntax error it causes.
      {"fluents: f.\nalways: f(1234567890).", "p.plan: line 2: numeric constant 1234567890 is too long.\n"
       "p.plan: line 2: syntax error.\n", 5, 0},
      {"fluents: f.\r\n always: $f.", "p.plan: line 2: syntax error ($).\np.plan: line 2: syntax error.\n", 5, 0},
      // Scanner errors are still reported while the rest of the file is skipped.
      {"fluents: f. always: caused f if [a].", "p.plan: line 1: syntax error ([).\np.plan: line 1: syntax error.\n"
       "p.plan: line 1: syntax error (]).\n", 7, 1},
      // Keywords are case-sensitive; "False" is one.
      {"fluents: f. Always: f.", "p.plan: line 1: syntax error.\n", 4, 0},
      {"fluents: f. always: caused False if f. caused false if ~f, f.", "", 0, 2},
      // A quoted name keeps its quotes; its line ends are not counted.
      {"fluents: f. always: f.\n caused false if \"a\nb\"(X), \"c\" % comment\n.\n caused f g.",
       "p.plan: line 4: syntax error.\n", 3, 3},
      {"always: caused false if #maxint = 1 + X.",
       "p.plan: line 1: #maxint used but no upper integer bound (option -N) given.\n", 1, 1},
  };
  for (const Case& c : cases) {
    SetUp();
    read(c.input);
    EXPECT_EQ(errors, c.errors) << c.input;
    EXPECT_EQ(parser_errors, c.counted) << c.input;
    EXPECT_EQ(krules.size(), c.stored) << c.input;
  }
}

TEST_F(PlanReaderTest, IntegerBound) {
  MaxInteger = 5;
  MaxIntegerSeen = 0;
  read("fluents: f(X). always: caused f(X) if g(X, 7, #maxint).");
  EXPECT_EQ(errors, "p.plan: line 1: number outside of given integer range.\n");
  EXPECT_EQ(printed(krules), "caused f(X) if g(X,7,5).\n");
  EXPECT_EQ(MaxIntegerSeen, 7);
}

}  // namespace
