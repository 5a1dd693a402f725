// Tests of releasing the rules of grounded components: the output stays the same, and every
// rule ends without head and body while the rule vector keeps its length.
#include <gtest/gtest.h>

#include <sstream>
#include <string>

#include "driver/options.h"
#include "tests/unit/ground_fixture.h"

namespace {

struct Grounded {
  std::string out;
  std::string err;
  bool result = false;
  bool invalid = false;
};

// Standard error without the lines of times.
std::string withoutTimes(const std::string& err) {
  std::istringstream in(err);
  std::string line, kept;
  while (std::getline(in, line))
    if (line.find("inst. time") == std::string::npos) kept += line + "\n";
  return kept;
}

// Reads the text and grounds it, with the rules releasable or not.
Grounded groundReleasing(const std::string& text, bool release) {
  readGroundingInput(text);
  DEPGRAPH<ATOM> graph(IDB, {}, DG_PREDICATE_LEVEL | DG_SPECIAL_ORDERING);
  Grounded run;
  testing::internal::CaptureStdout();
  testing::internal::CaptureStderr();
  {
    GROUNDING grounder(&graph);
    if (release) grounder.setReleasableRules(&IDB);
    grounder.init();
    run.result = grounder.Ground(run.invalid);
  }
  run.err = testing::internal::GetCapturedStderr();
  run.out = testing::internal::GetCapturedStdout();
  return run;
}

TEST(RuleRelease, OutputUnchangedAndEveryRuleReleased) {
  struct Case {
    const char* what;
    const char* program;
  };
  const Case cases[] = {
      // Node atoms met first in the bodies of rules grounded (and released) earlier.
      {"negation chain", "d(1). d(2). r(1). p(X) :- d(X), not q(X). q(X) :- d(X), not r(X)."},
      {"negative cycle", "a :- not b. b :- not a."},
      // The disjunctive rule lies in a's component and in b's later one, where it is met
      // again; the constraint is left out by reading the heads of both definitions.
      {"head across components",
       "c(1). c(2). a(X) v b(X) :- c(X). b(X) :- a(X), c(X). :- a(X), b(X). :- b(X), a(X)."},
      {"recursive component",
       "e(1,2). e(2,3). e(3,1). t(X,Y) :- e(X,Y). t(X,Z) :- t(X,Y), e(Y,Z)."},
      {"aggregate over an earlier component",
       "d(1). d(2). d(3). m(X) :- d(X), not n(X). n(1). "
       "big(N) :- N = #count{X : m(X)}. :- big(N), N > 5. :~ m(X). [1:1]"},
      {"function terms and built-ins",
       "f(g(1)). f(g(2)). h(X) :- f(g(X)). k(Y) :- h(X), Y = X + 1, not h(Y)."},
  };
  // Every rule the grounder takes up is listed, so a rule met again after its release
  // would show.
  OptionStatsGrounding = true;
  for (const Case& c : cases) {
    Grounded kept = groundReleasing(c.program, false);
    std::size_t rules = IDB.size();
    Grounded released = groundReleasing(c.program, true);
    EXPECT_EQ(released.out, kept.out) << c.what;
    EXPECT_EQ(withoutTimes(released.err), withoutTimes(kept.err)) << c.what;
    EXPECT_TRUE(kept.result) << c.what;
    EXPECT_EQ(released.result, kept.result) << c.what;
    EXPECT_EQ(released.invalid, kept.invalid) << c.what;
    ASSERT_EQ(IDB.size(), rules) << c.what;
    for (const auto& rule : IDB) {
      EXPECT_FALSE(rule.hasHead()) << c.what << ": " << rule;
      EXPECT_FALSE(rule.hasBody()) << c.what << ": " << rule;
    }
  }
  OptionStatsGrounding = false;
  clearGroundContainers();
}

TEST(RuleRelease, ARuleStoppingTheGroundingIsStillThere) {
  // The aggregate depends on its own component: grounding stops at that rule, whose
  // message names it, and it is kept.
  const char* program = "d(1). p(X) :- d(X), #count{Y : p(Y)} > 0.";
  Grounded kept = groundReleasing(program, false);
  Grounded released = groundReleasing(program, true);
  EXPECT_FALSE(released.result);
  EXPECT_EQ(released.err, kept.err);
  EXPECT_NE(released.err.find("Error on rule"), std::string::npos);
  bool someKept = false;
  for (const auto& rule : IDB) someKept |= rule.hasBody();
  EXPECT_TRUE(someKept);
  clearGroundContainers();
}

}  // namespace
