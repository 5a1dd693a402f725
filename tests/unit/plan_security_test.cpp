// Tests of the plan security check: atom classes, causation rules, mutex lists and the
// mux-stratification warning on grounded programs, the plan cache, the check callback, and
// the verdicts of the search on a domain with a non-deterministic action.
#include <gtest/gtest.h>

#include <algorithm>
#include <regex>

#include "plan_check_fixture.h"

namespace {

// A domain where pushing may or may not open the door, and pulling always does. The
// predicate table outlives a test, so each test names the domain's predicates with its own
// prefix (p("open") and so on).
constexpr const char* kDoorDomain =
    "fluents: open. actions: push. pull. "
    "always: executable push. executable pull. noConcurrency. "
    "caused open after pull. total open after push. inertial open. "
    "goal: open ? (1)";

class PlanSecurityTest : public PlanCheckFixture {
 protected:
  // Step t's pairs of causation rules with a mutex entry, as "head|head" with the smaller
  // head first (the grounder's rule order is not fixed here), sorted.
  static std::vector<std::string> mutexPairs(unsigned t) {
    std::vector<std::string> pairs;
    for (std::size_t i = 0; i < mutexLists[t].size(); ++i)
      for (unsigned long j : mutexLists[t][i]) {
        EXPECT_GT(j, i);
        std::string a = text(*causationRules[t][i].getHead()->begin());
        std::string b = text(*causationRules[t][j].getHead()->begin());
        pairs.push_back(a < b ? a + "|" + b : b + "|" + a);
      }
    std::sort(pairs.begin(), pairs.end());
    return pairs;
  }
  // The text with the door domain's names prefixed.
  std::string p(const std::string& text) const {
    return std::regex_replace(text, std::regex("(open|push|pull)"), prefix + "$1");
  }
  // The door domain translated, grounded and prepared for checks.
  void loadDoorDomain(const std::string& namePrefix) {
    prefix = namePrefix;
    read(p(kDoorDomain));
    ASSERT_EQ(parser_errors, 0) << errors;
    ParserStateInternal = true;
    PlanCallbackAfterParsing();
    ground("");
    afterGrounding();
  }
  static std::string afterGrounding() {
    testing::internal::CaptureStderr();
    PlanCallbackAfterGrounding();
    return testing::internal::GetCapturedStderr();
  }
  std::string prefix;
};

TEST_F(PlanSecurityTest, ClassifiesGroundAtomsAndForbidsAbs) {
  declare(fluents, {"kf"});
  declare(actions, {"ka"});
  costsUsed = true;
  maxPlanLength = 1;
  ground("ka(0) v kn(0). kf(1) :- ka(0). -kf(1) :- kn(0). $costs_ka(0,2) :- ka(0).");
  ASSERT_EQ(afterGrounding(), "");
  struct Case {
    const char* atom;
    bool fluent, action, cost;
  } cases[] = {
      {"kf(1)", true, false, false}, {"-kf(1)", true, false, false},
      {"ka(0)", false, true, false}, {"$costs_ka(0,2)", false, false, true},
      {"kn(0)", false, false, false}, {"$abs", false, false, false},
  };
  for (const Case& c : cases) {
    unsigned i = gatom(c.atom).getIndex();
    EXPECT_EQ(fluentGatoms->membership[i] != 0, c.fluent) << c.atom;
    EXPECT_EQ(actionGatoms->membership[i] != 0, c.action) << c.atom;
    EXPECT_EQ(costGatoms->membership[i] != 0, c.cost) << c.atom;
  }
  // The last constraint forbids $abs; a stratified program needs no causation rules.
  ASSERT_FALSE(GroundConstraints.empty());
  const GCONSTRAINT& last = GroundConstraints.back();
  ASSERT_EQ(last.size(), 1u);
  EXPECT_EQ(text(*last.begin()), "$abs");
  EXPECT_FALSE(last.begin()->isNegative());
  EXPECT_TRUE(causationRules.empty());
  EXPECT_TRUE(mutexLists.empty());
}

// Step 1 (fluents at time 1) has two rules that exclude each other; step 2 has a negative
// cycle between rules that can apply together.
constexpr const char* kTwoSteps =
    "mg(0) v -mg(0). mg(1) v -mg(1)."
    "mf(1) :- mg(0), not -mf(1). -mf(1) :- not mg(0), not mf(1). mh(1) :- -mg(0)."
    "mf(2) :- mg(1), not -mf(2). -mf(2) :- mg(1), not mf(2).";

TEST_F(PlanSecurityTest, MutexListsAndMuxStratification) {
  const std::string warning =
      "Warning: The domain is probably not mux-stratified, secure check might not work "
      "correctly.\n";
  struct Case {
    int plan;
    const char* program;
    std::string warnings;
    std::vector<std::string> step0, step1;  // mutex pairs
    std::size_t rules0;                    // causation rules of step 0
  } cases[] = {
      // The warning at step 1 ends the loop: step 0 gets no mutex entries.
      {1, kTwoSteps, warning, {}, {}, 3},
      {4, kTwoSteps, warning, {}, {}, 3},
      // Without a secure or interactive plan no test is made.
      // -mf(1) and mh(1) share no fluent of time 0 with opposite signs.
      {0, kTwoSteps, "", {"-mf(1)|mf(1)", "mf(1)|mh(1)"}, {}, 3},
      // Only the excluding pair: mux-stratified, no warning.
      {1, "mg(0) v -mg(0). mf(1) :- mg(0), not -mf(1). -mf(1) :- not mg(0), not mf(1).", "",
       {"-mf(1)|mf(1)"}, {}, 2},
      // Optimistic: the entries exist and stay empty.
      {2, kTwoSteps, "", {}, {}, 0},
  };
  for (const Case& c : cases) {
    SetUp();
    declare(fluents, {"mf", "mg", "mh"});
    maxPlanLength = 2;
    FPlan = c.plan;
    ground(c.program);
    EXPECT_EQ(afterGrounding(), c.warnings) << c.plan;
    ASSERT_EQ(causationRules.size(), 2u);
    ASSERT_EQ(mutexLists.size(), 2u);
    EXPECT_EQ(causationRules[0].size(), c.rules0) << c.plan;
    EXPECT_EQ(mutexLists[0].size(), c.rules0) << c.plan;
    EXPECT_EQ(mutexPairs(0), c.step0) << c.plan;
    EXPECT_EQ(mutexPairs(1), c.step1) << c.plan;
    SetUp();
  }
}

TEST_F(PlanSecurityTest, CacheEvictsATenthOfItsSizePlusOne) {
  declare(actions, {"ca"});
  for (int t = 0; t < 25; ++t) gatom("ca(" + std::to_string(t) + ")");
  freeze();
  struct Case {
    unsigned size, inserted, kept;
  } cases[] = {{20, 20, 20}, {20, 21, 18}, {20, 25, 19}, {0, 1, 0}, {0, 3, 0}, {5, 6, 5}};
  for (const Case& c : cases) {
    planCacheSize = c.size;
    collectedPlans[1] = PLAN_CACHE();
    for (unsigned k = 0; k < c.inserted; ++k)
      cachePlanVerdict(1, plan({"ca(" + std::to_string(k) + ")"}), k % 2 == 0);
    const PLAN_CACHE& cache = collectedPlans[1];
    EXPECT_EQ(cache.plans.size(), c.kept) << c.size << " " << c.inserted;
    EXPECT_EQ(cache.verdicts.size(), c.kept) << c.size << " " << c.inserted;
    // The newest plans stay, with their verdicts; the oldest went first.
    for (unsigned k = 0; k < c.inserted; ++k) {
      auto entry = cache.verdicts.find(plan({"ca(" + std::to_string(k) + ")"}));
      bool kept = k >= c.inserted - c.kept;
      ASSERT_EQ(entry != cache.verdicts.end(), kept) << c.size << " " << c.inserted << " " << k;
      if (kept) {
        EXPECT_EQ(entry->second, k % 2 == 0);
      }
    }
  }
  EXPECT_TRUE(collectedPlans[0].plans.empty());
}

TEST_F(PlanSecurityTest, CacheHitsIgnoreFluentsAndAreCounted) {
  declare(fluents, {"hf"});
  declare(actions, {"ha", "hb"});
  maxPlanLength = 1;
  ground("ha(0) v hb(0). hf(1) :- ha(0).");
  afterGrounding();
  cachePlanVerdict(0, plan({"ha(0)"}), true);
  cachePlanVerdict(1, plan({"ha(0)"}), false);
  GINTERPRET withFluent = model({"ha(0)", "hf(1)"});
  GINTERPRET without = model({"ha(0)"});
  EXPECT_TRUE(checkPlanSecurity(&withFluent, 0));
  EXPECT_TRUE(checkPlanSecurity(&without, 0));
  EXPECT_FALSE(checkPlanSecurity(&without, 1));
  EXPECT_EQ(planCheckCounter, 3u);
  EXPECT_EQ(planCacheHit, 3u);
  std::ostringstream line;
  printPlanCheckStatistics(line);
  EXPECT_EQ(line.str(), "Plan sec.checks/cache hits: 3/3\n");
}

TEST_F(PlanSecurityTest, CheckCallbackConsultsTheMethodsInOrder) {
  declare(actions, {"qa"});
  maxPlanLength = 1;
  ground("qa(0) v qb(0).");
  afterGrounding();
  GINTERPRET candidate = model({"qa(0)"});
  struct Case {
    int plan, sound, complete, check;
    bool secure0, secure1;
    bool accepted;
    unsigned checks;
  } cases[] = {
      {0, -1, -1, 0, false, false, true, 0},  // not secure planning: accepted unchecked
      {1, -1, -1, 0, false, true, false, 1},
      {1, -1, -1, 1, false, true, true, 1},
      {1, 0, 1, 1, true, false, true, 1},     // the sound method's "secure" suffices
      {1, 0, 1, 0, false, true, true, 2},     // the complete method's "secure" suffices
      {1, 0, 1, 0, false, false, false, 3},   // then the default method decides
  };
  for (const Case& c : cases) {
    for (PLAN_CACHE& cache : collectedPlans) cache = PLAN_CACHE();
    planCheckCounter = planCacheHit = 0;
    cachePlanVerdict(0, plan({"qa(0)"}), c.secure0);
    cachePlanVerdict(1, plan({"qa(0)"}), c.secure1);
    FPlan = c.plan;
    FPsoundcheck = c.sound;
    FPcompletecheck = c.complete;
    FPcheck = c.check;
    EXPECT_EQ(PlanCallbackCheck(nullptr, &I, &candidate), c.accepted) << c.plan << c.sound;
    EXPECT_EQ(planCheckCounter, c.checks);
    EXPECT_EQ(planCacheHit, c.checks);
  }
}


// "h1 v h2 :- l1, not l2" with the head atoms sorted; a constraint with an empty head.
std::string described(const TDISJUNCTION<GATOM>* head, const TCONJUNCTION<GLITERAL>* body) {
  std::vector<std::string> heads;
  if (head)
    for (const GATOM& a : *head) heads.push_back(text(a));
  std::sort(heads.begin(), heads.end());
  std::string out;
  for (const std::string& h : heads) out += (out.empty() ? "" : " v ") + h;
  if (body && body->begin() != body->end()) {
    out += " :-";
    bool first = true;
    for (const GLITERAL& l : *body) {
      out += std::string(first ? " " : ", ") + (l.isNegative() ? "not " : "") + text(l.getAtom());
      first = false;
    }
  }
  return out;
}

TEST_F(PlanSecurityTest, DerivedProgramFixesThePlansActions) {
  struct Case {
    const char* action;
    int method;
    std::vector<std::string> rules, constraints;
  } cases[] = {
      {"push(0)", 0,
       {"$abs :- not push(0)", "$abs :- push(0), pull(0)", "$goal :- open(1)",
        "-open(1) v open(1) :- push(0)", "push(0)"},
       {" :- $goal, not $abs"}},
      // Under method 1 the concurrency constraint binds only courses without $abs.
      {"push(0)", 1,
       {"$abs :- not push(0)", "$goal :- open(1)", "-open(1) v open(1) :- push(0)", "push(0)"},
       {" :- push(0), pull(0), not $abs", " :- $goal, not $abs"}},
      // The constraint's first action literal, push(0), is false: it is dropped.
      {"pull(0)", 0,
       {"$abs :- not pull(0)", "$goal :- open(1)", "open(1) :- pull(0)", "pull(0)"},
       {" :- $goal, not $abs"}},
  };
  FPlan = 1;
  loadDoorDomain("dv");
  for (const Case& c : cases) {
    GINTERPRET candidate = model({p(c.action), p("open(1)")});
    GRULES rules;
    GCONSTRAINTS constraints;
    ASSERT_TRUE(
        deriveCoursesOfEvents(plan({p(c.action)}), candidate, c.method, rules, constraints));
    std::vector<std::string> r, k;
    for (const GRULE& rule : rules) r.push_back(described(rule.getHead(), rule.getBody()));
    for (const GCONSTRAINT& constraint : constraints)
      k.push_back(" :-" + described(nullptr, &constraint.getBody()).substr(3));
    std::vector<std::string> expectedRules, expectedConstraints;
    for (const std::string& e : c.rules) expectedRules.push_back(p(e));
    for (const std::string& e : c.constraints) expectedConstraints.push_back(p(e));
    std::sort(r.begin(), r.end());
    std::sort(expectedRules.begin(), expectedRules.end());
    EXPECT_EQ(r, expectedRules) << c.action << c.method;
    EXPECT_EQ(k, expectedConstraints) << c.action << c.method;
  }
}

TEST_F(PlanSecurityTest, OptimisticPlanIsNotSecureAndSecurePlanIs) {
  struct Case {
    int method;
    const char* action;
    bool secure;
  } cases[] = {{0, "push(0)", false}, {0, "pull(0)", true}, {1, "push(0)", false},
               {1, "pull(0)", true}};
  FPlan = 1;
  loadDoorDomain("ds");
  for (const Case& c : cases) {
    for (PLAN_CACHE& cache : collectedPlans) cache = PLAN_CACHE();
    planCacheHit = 0;
    GINTERPRET candidate = model({p(c.action), p("open(1)")});
    EXPECT_EQ(checkPlanSecurity(&candidate, c.method), c.secure) << c.action << c.method;
    // The verdict is cached: asking again runs no search.
    EXPECT_EQ(checkPlanSecurity(&candidate, c.method), c.secure);
    EXPECT_EQ(planCacheHit, 1u);
    EXPECT_EQ(collectedPlans[c.method].plans.size(), 1u);
  }
}

TEST_F(PlanSecurityTest, ZeroCacheSizeChecksEveryTimeAgain) {
  FPlan = 1;
  planCacheSize = 0;
  loadDoorDomain("dz");
  GINTERPRET candidate = model({p("pull(0)"), p("open(1)")});
  EXPECT_TRUE(checkPlanSecurity(&candidate, 0));
  EXPECT_TRUE(checkPlanSecurity(&candidate, 0));
  EXPECT_EQ(planCheckCounter, 2u);
  EXPECT_EQ(planCacheHit, 0u);
  EXPECT_TRUE(collectedPlans[0].plans.empty());
}

}  // namespace
