// Tests of the engine's printed statistics: cost and timer forms, the search statistics and
// time split at both statistics levels, the debugging listings and the final block.
#include <gtest/gtest.h>

#include <iomanip>
#include <sstream>
#include <string>
#include <vector>

#include "driver/options.h"
#include "driver/timers.h"
#include "engine/callbacks.h"
#include "frontends/plan_security.h"
#include "tests/unit/engine_fixture.h"
#include "tests/unit/program_fixture.h"

namespace {

using MG = MODEL_GENERATOR;

// Fills the fields directly, so the expected texts do not depend on how long anything took.
TIMER timerOf(int seconds, int microseconds) {
  TIMER t;
  t.seconds = seconds;
  t.microseconds = microseconds;
  return t;
}

// Sends what a standard stream receives into a string while it lives.
class Capture {
 public:
  // Swaps the stream's buffer for that of text and keeps the old one. Members are initialised in
  // the order of their declaration, not of this list.
  explicit Capture(std::ostream& stream) : stream(stream), saved(stream.rdbuf(text.rdbuf())) {}
  // Without this the stream would go on writing into a buffer that is destroyed with the object.
  // Captures of one stream must therefore end in the reverse order of their creation.
  ~Capture() { stream.rdbuf(saved); }
  std::string str() const { return text.str(); }

 private:
  std::ostream& stream;
  // Must stay declared before saved, whose initialiser already uses the buffer of text.
  std::ostringstream text;
  std::streambuf* saved;
};

// Gives the same instant on every reading, so a timer started and stopped under it measures zero.
int fixedClock(timeval* now) {
  now->tv_sec = 1000;
  now->tv_usec = 0;
  return 0;
}

// The sum at index i is printed as level i + 1. Whole units drop the fraction, so 1000 prints as
// 1, while 5 prints as 0.005 with all three digits.
TEST(EnginePrint, CostInWholeUnitsAndThreeDigitThousandths) {
  struct Case {
    std::vector<COST::Sum> sums;
    const char* text;
  };
  // The last sum is 5000000000 whole units, above the 4294967295 that 32 bits can hold. The empty
  // list covers a program without weak constraints, which has no levels at all.
  const Case cases[] = {
      {{}, "<>"},
      {{0}, "<[0:1]>"},
      {{1050}, "<[1.050:1]>"},  // thousandths keep their leading zero
      {{1500}, "<[1.500:1]>"},
      {{1000, 5, 123456}, "<[1:1],[0.005:2],[123.456:3]>"},
      {{5000000000000ull}, "<[5000000000:1]>"},  // beyond 32 bits
  };
  for (const Case& c : cases) {
    COST cost(static_cast<unsigned>(c.sums.size()), 0);
    for (std::size_t i = 0; i < c.sums.size(); ++i) cost.sums[i] = c.sums[i];
    EXPECT_EQ(text(cost), c.text);
  }
}

TEST(EnginePrint, TimerAsSecondsAndSixDigitMicroseconds) {
  struct Case {
    int seconds, microseconds;
    const char* text;
  };
  // Either field being negative is enough for the error text, so the two are tried separately.
  const Case cases[] = {
      {3, 5, "3.000005"},
      {0, 0, "0.000000"},
      {12, 999999, "12.999999"},
      {-1, 0, "TIMING ERROR."},  // a running timer holds a negative value
      {0, -1, "TIMING ERROR."},
  };
  for (const Case& c : cases) EXPECT_EQ(text(timerOf(c.seconds, c.microseconds)), c.text);

  // The zero fill of the microseconds does not stay with the stream.
  std::ostringstream out;
  // The 7 is padded to width 4 with blanks; a zero fill left in the stream would print 0007.
  out << timerOf(1, 2) << std::setw(4) << 7;
  EXPECT_EQ(out.str(), "1.000002   7");
}

// The last sum is -4000000000 seconds, below the smallest 32-bit int. Wrapped round it would be
// the positive 294967296 and look like a valid time, so the error text has to come from a check of
// the range.
TEST(EnginePrint, TimerSumsCarryAndDifferencesBorrow) {
  // The microseconds add up to 1100000, so one second is carried: 3 + 1 seconds and 100000 left.
  EXPECT_EQ(text(timerOf(1, 600000) + timerOf(2, 500000)), "4.100000");
  // 100 - 200 microseconds borrows one second, leaving 3 seconds and 999900.
  EXPECT_EQ(text(timerOf(5, 100) - timerOf(1, 200)), "3.999900");
  EXPECT_EQ(text(timerOf(1, 0) - timerOf(2, 0)), "TIMING ERROR.");
  // Two running timers' clock readings together leave the range of the seconds.
  EXPECT_EQ(text(timerOf(-2000000000, 0) + timerOf(-2000000000, 0)), "TIMING ERROR.");
}

class EnginePrintGenerator : public EngineFixture {
 protected:
  // Options are global, so each test begins from their reset state and sets only what it needs.
  void SetUp() override {
    EngineFixture::SetUp();
    resetOptions();
  }
  // Undoes the global changes these tests make: options, the timer array and the clock function.
  // The base class comes last and destroys the generator once the real clock is back.
  void TearDown() override {
    resetOptions();
    for (TIMER& t : timer) t = TIMER();
    TIMER::clock = &TIMER::systemClock;
    EngineFixture::TearDown();
  }

  // A generator that has searched to depth 2 (levels 1 to 3).
  MG& searched() {
    // Each call builds a new generator and destroys the one before, so a reference from an earlier
    // call must not be used again.
    MG& g = build();
    g.maxLevel = 3;
    // Entries per level, the root first. The root is no choice, so the consistent choices are 4 +
    // 2 = 6, and the greatest depth is one less than maxLevel.
    g.levelReached = {1, 4, 2};
    g.inconsistentChoices = 5;
    g.choicePoints = 7;
    g.lookaheads = 11;
    g.inconsistentLookaheads = 1;
    g.pruningLookaheads = 2;
    g.internalChoicePoints = 6;
    g.forwardChecks = 3;
    g.forwardChecksFailed = 1;
    g.backtrackingChecks = 4;
    g.quickBacktrackingChecks = 2;
    g.candidates = 9;
    g.modelChecks = 8;
    g.computed = 3;
    g.printed = 2;
    return g;
  }
  static std::string statistics(const MG& g) {
    std::ostringstream out;
    out.fill('0');  // a fill left behind by earlier output must not reach the depth field
    g.printStatistics(out);
    return out.str();
  }
  static std::string timers(const MG& g) {
    std::ostringstream out;
    g.printTimers(out);
    return out.str();
  }
};

// The block printed only at level 2, with the values set in searched(). It stands between the
// choice lines and the line of printed answer sets, and is also expected when there was no search.
const char* const detailedCounters =
    "Lookaheads performed      : 11\n"
    " Inconsistent lookaheads  : 1\n"
    " Pruning lookaheads       : 2\n"
    "Choice Points (internal)  : 6\n"
    "Partial checks forwards   : 3\n"
    "         forwards (failed): 1\n"
    "Partial checks backtracking: 4\n"
    "      backtracking (quick): 2\n"
    "Answer set candidates     : 9\n"
    "Total model checks        : 8\n"
    "Answer sets computed      : 3\n"
    "\n";

// Level 1 gives only the depth, the choice points and the printed answer sets. Level 2 adds a line
// for each depth below the root, both kinds of choices and the detailed counters.
TEST_F(EnginePrintGenerator, StatisticsAtBothLevels) {
  MG& g = searched();
  OptionStatsLevel = 1;
  EXPECT_EQ(statistics(g),
            "Maximum recursion level   : 2\n"
            "Choice Points             : 7\n"
            "Answer sets printed       : 2\n");
  OptionStatsLevel = 2;
  // The explicit string is needed because a literal and a char pointer cannot be added to each
  // other.
  EXPECT_EQ(statistics(g), std::string("Maximum recursion level   : 2\n"
                                       "         Reached level   1: 4 times\n"
                                       "         Reached level   2: 2 times\n"
                                       "=> Consistent choices     : 6\n"
                                       "Inconsistent choices      : 5\n"
                                       "Choice Points             : 7\n") +
                               detailedCounters + "Answer sets printed       : 2\n");
}

// Without a depth reached, the first line says why, and no choice line follows.
TEST_F(EnginePrintGenerator, StatisticsWithoutSearch) {
  struct Case {
    bool wfInconsistent;
    unsigned maxLevel;
    const char* head;
  };
  // The second case shows that the well-founded inconsistency decides the text even with levels
  // entered; the third reaches the other text with maxLevel 0 alone.
  const Case cases[] = {
      {true, 0, "Maximum recursion level   : n/a (inconsistency in well-founded computation)\n"},
      {true, 3, "Maximum recursion level   : n/a (inconsistency in well-founded computation)\n"},
      {false, 0, "Maximum recursion level   : n/a (initial partial model check failed)\n"},
  };
  for (const Case& c : cases) {
    // A fresh generator for each case, so only the two fields set below differ between them.
    MG& g = searched();
    g.wfInconsistent = c.wfInconsistent;
    g.maxLevel = c.maxLevel;
    OptionStatsLevel = 1;
    EXPECT_EQ(statistics(g), std::string(c.head) + "Answer sets printed       : 2\n");
    OptionStatsLevel = 2;
    EXPECT_EQ(statistics(g), std::string(c.head) + detailedCounters +
                                 "Answer sets printed       : 2\n");
  }
  // Only the root entered: depth 0, no per-depth line, no consistent choice.
  MG& g = searched();
  // The statistics level is still 2 from the last round of the loop, so the lines on choices are
  // expected here.
  g.maxLevel = 1;
  g.levelReached = {1};
  // The four lines have 30 characters each, so 120 cuts the text just before the detailed
  // counters.
  EXPECT_EQ(statistics(g).substr(0, 120),
            "Maximum recursion level   : 0\n"
            "=> Consistent choices     : 0\n"
            "Inconsistent choices      : 5\n"
            "Choice Points             : 7\n");
}

// The generator's own time is its total minus both model check times and the callback time. The
// quick check, dependency graph and PT times are listed at level 2 but not subtracted.
TEST_F(EnginePrintGenerator, TimeSplit) {
  MG& g = build(MG::FLAG_MODEL_CHECKS);
  // The microseconds are chosen so that the subtractions have to borrow and the sum of the checker
  // times has to carry.
  g.generatorTimer = timerOf(5, 100);
  g.modelCheckTimer = timerOf(1, 200);
  g.partialCheckTimer = timerOf(0, 999950);
  g.callbackTimer = timerOf(0, 50);
  g.quickCheckTimer = timerOf(0, 400000);
  g.depgraphTimer = timerOf(0, 42);
  g.ptTimer = timerOf(0, 7);
  // 5.000100 - 1.000200 - 0.999950 - 0.000050, borrowing twice.
  const std::string generator = "Model Generator time      : 2.999900\n";
  // 1.000200 + 0.999950, carrying one second. The quick check's 0.400000 is not added.
  const std::string checker = "Model Checker time        : 2.000150\n";
  const std::string checks =
      " Total Model Check time   : 1.000200\n"
      " Partial Model Check time : 0.999950\n";
  // The stability checker's own lines, at level 2 (no check has run).
  const std::string checkerStats =
      "Worst single MC time      : 0s\n"
      "Worst single inner MC time: 0s\n"
      "Max. atoms for inner MC   : 0\n";
  OptionStatsLevel = 1;
  EXPECT_EQ(timers(g), generator + checker + checks);
  OptionStatsLevel = 2;
  EXPECT_EQ(timers(g), generator +
                           " DS Initialisation        : 0.000000\n"
                           " Depgraph                 : 0.000042\n"
                           " Well-founded computation : 0.000000\n"
                           " PT computation           : 0.000007\n"
                           " Frontend callbacks       : 0.000050\n" +
                           checker + checks + "  Quick Partial Check time: 0.400000\n" +
                           checkerStats);
  // Only the detail lines vanish; the checker's total still counts both timers.
  g.flags = 0;  // without stability checks their own times are left out
  OptionStatsLevel = 1;
  EXPECT_EQ(timers(g), generator + checker);
}

TEST_F(EnginePrintGenerator, DebuggingListings) {
  // The program puts atoms in each kind of place: heads, positive and negative bodies, and a
  // constraint. The atom d has no rule, yet is listed because it occurs in a negative body.
  load("a v b :- c, not d. c. :- a, not b.");
  // This runs init but no propagation, so c still counts as undefined although it is a fact.
  ASSERT_TRUE(start());
  MG& g = *generator;
  std::ostringstream rules, constraints, atoms;
  g.PrintGruleCounters(rules);
  g.PrintGconstraintCounters(constraints);
  g.PrintGatomRulesConstraints(atoms);
  // The three counts are for the head, the positive body and the negative body: two head atoms, c,
  // and d in the first rule.
  EXPECT_EQ(rules.str(),
            "a v b :- c, not d. has 2/1/1 undefined literals in H/B+/B-\n"
            "c. has 1/0/0 undefined literals in H/B+/B-\n");
  // A constraint has no head, so it shows two counts only.
  EXPECT_EQ(constraints.str(), ":- a, not b. has 1/1 undefined literals in B+/B-\n");
  // Places where an atom does not occur get no heading: a has none for negative bodies.
  // Occurrences in constraints are listed with those in rules.
  EXPECT_EQ(atoms.str(),
            "Ground atoms and where they occur:\n"
            "a has 1 rule(s) potentially supporting it and occurs\n"
            "\tin the head of \n"
            "\t   a v b :- c, not d.\n"
            "\tin the positive body of \n"
            "\t   :- a, not b.\n"
            "b has 1 rule(s) potentially supporting it and occurs\n"
            "\tin the head of \n"
            "\t   a v b :- c, not d.\n"
            "\tin the negative body of \n"
            "\t   :- a, not b.\n"
            "c has 1 rule(s) potentially supporting it and occurs\n"
            "\tin the head of \n"
            "\t   c.\n"
            "\tin the positive body of \n"
            "\t   a v b :- c, not d.\n"
            "d has 0 rule(s) potentially supporting it and occurs\n"
            "\tin the negative body of \n"
            "\t   a v b :- c, not d.\n");
  // Indices follow the order in which the atoms were interned. The parser reads the head before
  // the body, so a, b, c and d are 0 to 3.
  OptionPrintSATlike = true;  // atoms as their indices
  std::ostringstream satlike;
  g.PrintGruleCounters(satlike);
  // The 17 characters cover just the first rule, without its counts.
  EXPECT_EQ(satlike.str().substr(0, 17), "0 v 1 :- 2, not 3");
  // After the run's clean-up no occurrence is left to list.
  g.done();
  std::ostringstream none;
  g.PrintGatomRulesConstraints(none);
  EXPECT_EQ(none.str(), "Ground atoms and where they occur:\n");
}

// Closes the final block in both tests below, with or without a generator.
const char* const timerNote =
    "\n(Timers are informational only and must not be used for benchmarks.  See\n"
    "<https://en.wikipedia.org/wiki/Benchmark_(computing)> for further information.)\n";

// The times for answer sets are timer[9] plus a timer of the generator: 1.6 + 0.5 seconds for the
// first and 1.6 + 2 seconds for all.
TEST_F(EnginePrintGenerator, FinalStatisticsOfASearch) {
  MG& g = build(MG::FLAG_MODEL_CHECKS);
  g.maxLevel = 1;
  g.printed = 1;
  g.firstAnswerSetTimer = timerOf(0, 500000);
  g.generatorTimer = timerOf(2, 0);
  timer[9] = timerOf(1, 600000);
  // Printed as the instantiation time, but not part of the sums above, which would otherwise end
  // in 250 microseconds.
  timer[4] = timerOf(0, 250);
  const std::string middle =
      "Instantiation time        : 0.000250\n"
      "Model Generator time      : 2.000000\n"
      "Model Checker time        : 0.000000\n"
      " Total Model Check time   : 0.000000\n"
      " Partial Model Check time : 0.000000\n";
  OptionStatsLevel = 1;
  struct Case {
    unsigned computed;
    const char *first, *all;
  };
  // Without an accepted answer set there is no time to report.
  const Case cases[] = {{1, "2.100000", "3.600000"}, {0, "n/a", "n/a"}};
  for (const Case& c : cases) {
    g.computed = c.computed;
    // Lives for one round only, so each case starts with an empty text and the stream is restored
    // in between.
    Capture err(std::cerr);
    PrintFinalStatistics(&g);
    EXPECT_EQ(err.str(), std::string("Maximum recursion level   : 0\n"
                                     "Choice Points             : 0\n"
                                     "Answer sets printed       : 1\n"
                                     "Time for first answer set : ") +
                             c.first + "\n (including instantiation)\n" +
                             "Time for all answer sets  : " + c.all +
                             "\n (including instantiation)\n" + middle + timerNote);
  }
}

TEST_F(EnginePrintGenerator, FinalStatisticsWithoutAGenerator) {
  // Each timer holds its own index in microseconds, so a printed time tells which entry it came
  // from: Parsing is entry 0 and Constraints entry 7.
  for (int i = 0; i < 10; ++i) timer[i] = timerOf(0, i);
  // With no generator to add to it, this entry alone gives both answer-set times.
  timer[9] = timerOf(1, 600000);
  OptionStatsLevel = 2;
  TIMER::clock = fixedClock;  // the stand-in generator's own timers stay at zero
  Capture err(std::cerr);
  // A null generator leaves out the search statistics altogether, so the block begins with the
  // answer-set times.
  PrintFinalStatistics(nullptr);
  EXPECT_EQ(err.str(), std::string("Time for first answer set : 1.600000\n"
                                   " (including instantiation)\n"
                                   "Time for all answer sets  : 1.600000\n"
                                   " (including instantiation)\n"
                                   "Parsing                   : 0.000000\n"
                                   "Rewriting-Basic           : 0.000001\n"
                                   "Rewriting-Projection      : 0.000002\n"
                                   "SubsumptionChecking       : 0.000003\n"
                                   "Instantiation time        : 0.000004\n"
                                   " Depgraph                 : 0.000005\n"
                                   " Postprocessing           : 0.000006\n"
                                   " Constraints              : 0.000007\n"
                                   "Model Generator time      : 0.000000\n"
                                   " DS Initialisation        : 0.000000\n"
                                   " Depgraph                 : 0.000000\n"
                                   " Well-founded computation : 0.000000\n"
                                   " PT computation           : 0.000000\n"
                                   " Frontend callbacks       : 0.000000\n"
                                   "Model Checker time        : 0.000000\n"
                                   " Total Model Check time   : 0.000000\n"
                                   " Partial Model Check time : 0.000000\n"
                                   "  Quick Partial Check time: 0.000000\n"
                                   "Worst single MC time      : 0s\n"
                                   "Worst single inner MC time: 0s\n"
                                   "Max. atoms for inner MC   : 0\n") +
                           timerNote);
}

// The security-check line follows the grounding times, only for secure planning with K at
// the detailed level.
TEST_F(EnginePrintGenerator, FinalStatisticsPlanSecurityLine) {
  // Keeps the times without a generator from varying between runs.
  TIMER::clock = fixedClock;
  planCheckCounter = 5;
  planCacheHit = 2;
  struct Case {
    int frontend, plan;
    unsigned level;
    bool shown;
  };
  // The first case shows the line; each of the others changes a single condition, the level, the
  // plan or the frontend, and each change alone hides it.
  const Case cases[] = {{7, 1, 2, true}, {7, 1, 1, false}, {7, 4, 2, false}, {6, 1, 2, false}};
  for (const Case& c : cases) {
    OptionFrontend = c.frontend;
    FPlan = c.plan;
    OptionStatsLevel = c.level;
    Capture err(std::cerr);
    PrintFinalStatistics(nullptr);
    const std::string text = err.str();
    // The preceding line is included, so the search checks the position and both counter values
    // together.
    const std::string line = " Constraints              : 0.000000\nPlan sec.checks/cache hits: 5/2\n";
    EXPECT_EQ(text.find(line) != std::string::npos, c.shown) << c.frontend << c.plan << c.level;
    // Searching for the label alone makes sure a hidden line is absent, not merely in another
    // place or with other numbers.
    EXPECT_EQ(text.find("Plan sec.") != std::string::npos, c.shown);
  }
  // The shared TearDown does not name these global counters, so the test puts them back to zero
  // itself.
  planCheckCounter = planCacheHit = 0;
}

}  // namespace
