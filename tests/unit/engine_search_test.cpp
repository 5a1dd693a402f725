// The model generator's search: answer sets of small programs and of random ones against the
// brute-force oracle, optimisation in two runs, the stop, the forward check, deep searches.
#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <string>
#include <vector>

#include "driver/options.h"
#include "engine/answer_sets.h"
#include "grounding/collecting_builder.h"
#include "model/predicates.h"
#include "tests/unit/brute_force.h"
#include "tests/unit/engine_fixture.h"
#include "tests/unit/engine_reports.h"
#include "tests/unit/ground_fixture.h"

namespace {

// The search settings a program is solved under.
struct Setting {
  bool heuristics;
  bool oldPTs;
  MODEL_GENERATOR::FLAGS flags;
};
const Setting settings[] = {{true, true, 2}, {false, true, 2}, {false, false, 2}, {true, true, 3},
                            {false, false, 3}};

class EngineSearch : public EngineReportsFixture {
 protected:
  // Builds the generator over the loaded program and solves it to the optimum.
  void solve(const Setting& s, unsigned wanted = 0) {
    OptionUseHeuristics = s.heuristics;
    OptionUseOldPTs = s.oldPTs;
    reports.clear();
    build(s.flags, wanted);
    generator->modelCallback = collect;
    runToOptimum(*generator, COST(program.levels, 0));
  }
  std::vector<bool> setOf(const std::vector<std::string>& names) const {
    std::vector<bool> set(GATOM::h2iTable.size(), false);
    for (const std::string& n : names) set[at(n).getIndex()] = true;
    return set;
  }
};

TEST_F(EngineSearch, SmallProgramsHaveTheirAnswerSets) {
  struct Case {
    const char* text;
    std::vector<std::vector<std::string> > answerSets;
  } cases[] = {
      {"a v b.", {{"a"}, {"b"}}},
      {"a :- not b. b :- not a.", {{"a"}, {"b"}}},
      {"a v b. a :- b. b :- a.", {{"a", "b"}}},
      {"", {{}}},
      {"c. a :- c, not b.", {{"a", "c"}}},
      {"a. :- a.", {}},
      {"a :- not a.", {}},
  };
  for (const Case& c : cases) {
    for (const Setting& s : settings) {
      SCOPED_TRACE(std::string(c.text) + " flags " + std::to_string(s.flags) + " heuristics " +
                   std::to_string(s.heuristics) + " oldPTs " + std::to_string(s.oldPTs));
      resetGroundAtoms();
      program = GroundProgram();
      for (const char* n : {"a", "b", "c"}) groundAtom(n);
      load(c.text);
      if ((s.flags & MODEL_GENERATOR::FLAG_HCF) && !isHcf()) continue;
      solve(s);
      std::vector<std::vector<bool> > expected;
      for (const auto& names : c.answerSets) expected.push_back(setOf(names));
      EXPECT_EQ(reportedSets(), sorted(expected));
      EXPECT_EQ(reportedSets(), setsOf(bruteForceAnswerSets(program)));
      EXPECT_EQ(generator->computed, c.answerSets.size());
      if (std::string(c.text) == "a. :- a.") {
        EXPECT_TRUE(generator->wfInconsistent);
      }
    }
  }
}

TEST_F(EngineSearch, PositiveCandidatesOnlyStillReachMustBeTrueAtomsSupport) {
  load("a :- not b. a :- c. b v d :- c. c :- b. c :- d. :- not a.");
  ASSERT_EQ(setsOf(bruteForceAnswerSets(program)), (std::vector<std::vector<bool> >{setOf({"a"})}));
  // By the rule-order scan and by the lookahead's candidates.
  for (bool heuristics : {false, true})
    for (MODEL_GENERATOR::FLAGS flags : {2u, 6u}) {
      solve({heuristics, false, flags});
      EXPECT_EQ(reportedSets(), (std::vector<std::vector<bool> >{setOf({"a"})}))
          << heuristics << " " << flags;
    }
}

TEST_F(EngineSearch, ModelCallbackStoppingLeavesOneReportedAndUnwinds) {
  load("a v b. c v d. e :- not a.");
  stopAfterFirst = true;
  for (const Setting& s : settings) {
    solve(s);
    EXPECT_EQ(reports.size(), 1u);
    EXPECT_EQ(generator->mode, MODEL_GENERATOR::MODE_STOP);
    // Unwound and cleaned up: no trail entries, no chosen atoms, counters as initialised.
    EXPECT_TRUE(generator->counterTrail.empty());
    EXPECT_TRUE(generator->supportTrail.empty());
    EXPECT_TRUE(generator->chosenTrue.empty());
    EXPECT_FALSE(generator->chosenTrueSet);
    EXPECT_TRUE(generator->headRules.empty());
    for (const GRULE& r : program.rules) EXPECT_EQ(r.satisfied, 0u);
  }
}

TEST_F(EngineSearch, ModelsWantedStopsTheSearch) {
  load("a v b. c v d.");
  build(MODEL_GENERATOR::FLAG_MODEL_CHECKS, 2);
  generator->modelCallback = [](MODEL_GENERATOR* g, const INTERPRET* i, const GINTERPRET* m) {
    collect(g, i, m);
    g->reportedAnswerSet();
    return true;
  };
  generator->run();
  EXPECT_EQ(reports.size(), 2u);
  EXPECT_EQ(generator->printed, 2u);
}

TEST_F(EngineSearch, CheckCallbackRejectsCandidates) {
  load("a v b. c v d :- a. e :- b.");
  for (const Setting& s : settings) {
    reports.clear();
    OptionUseHeuristics = s.heuristics;
    OptionUseOldPTs = s.oldPTs;
    build(s.flags);
    generator->modelCallback = collect;
    // Rejects every candidate with d true.
    generator->checkCallback = [](MODEL_GENERATOR*, const INTERPRET*, const GINTERPRET* m) {
      return !isTrueValue(m->values[GATOM(ATOM("d/0", nullptr, PREDICATE_NAMES::typeUndef)).getIndex()]);
    };
    generator->run();
    EXPECT_EQ(reportedSets(), sorted({setOf({"a", "c"}), setOf({"b", "e"})}));
  }
}

TEST_F(EngineSearch, ForwardCheckRunsAThirdOfTheWayToTheLastCandidate) {
  struct Case {
    unsigned lastCheck, candidate, level;
    unsigned checks;
  } cases[] = {{4, 10, 6, 1}, {4, 10, 5, 0}, {4, 5, 4, 0}, {0, 9, 3, 0}, {7, 4, 7, 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.lastCheck) + " " + std::to_string(c.candidate) + " at " +
                 std::to_string(c.level));
    resetGroundAtoms();
    program = GroundProgram();
    load("a v b. a :- b. b :- a.");
    OptionUseHeuristics = false;
    ASSERT_TRUE(start());
    ASSERT_TRUE(generator->ComputeWellFounded(*interpretation));
    // Everything decided: the node at that level is a model candidate at once.
    ASSERT_TRUE(assume("a", TRUE_FROM_UNDEFINED));
    generator->chosenTrue.push_back(at("a"));
    generator->lastCheckLevel = c.lastCheck;
    generator->candidateLevel = c.candidate;
    generator->level = c.level;
    generator->findModelsContaining(*interpretation);
    EXPECT_EQ(generator->forwardChecks, c.checks);
  }
}

TEST_F(EngineSearch, DeterministicConsequencesAndWellFoundedModel) {
  load("c. a :- not b. b :- not a.");
  for (bool wellFounded : {false, true}) {
    build();
    testing::internal::CaptureStdout();
    generator->detcons(wellFounded);
    std::string out = testing::internal::GetCapturedStdout();
    EXPECT_EQ(out, wellFounded ? "True: {c}\nUndefined: {a, b}\n" : "{c}\n");
    EXPECT_TRUE(generator->counterTrail.empty());
  }
  resetGroundAtoms();
  program = GroundProgram();
  load("a. :- a.");
  build();
  testing::internal::CaptureStdout();
  generator->detcons(true);
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
  EXPECT_TRUE(generator->wfInconsistent);
}

TEST_F(EngineSearch, ChainOfDecisionLevelsRunsWithoutRecursion) {
  // Each pair is decided on a level of its own, after the pair before it, either way.
  const unsigned n = 100000;
  std::string text = "p0 v q0.";
  for (unsigned i = 1; i < n; ++i) {
    std::string pair = "p" + std::to_string(i) + " v q" + std::to_string(i);
    text += pair + " :- p" + std::to_string(i - 1) + ". " + pair + " :- q" + std::to_string(i - 1) + ".";
  }
  load(text);
  stopAfterFirst = true;
  // The rule-order choice: a lookahead over all atoms at each of the levels would make this
  // quadratic, and the depth of the search is the point here.
  solve({false, true, MODEL_GENERATOR::FLAG_MODEL_CHECKS});
  ASSERT_EQ(reports.size(), 1u);
  EXPECT_EQ(generator->maxLevel, n + 1);
  EXPECT_TRUE(generator->counterTrail.empty());
}

TEST_F(EngineSearch, MillionGroundAtomsGroundedAndSolved) {
  // A guess per number that the constraints decide: a million ground atoms, all settled by
  // propagation, so size is all that is at stake.
  const unsigned n = 500000;
  CollectingOutputBuilder builder;
  groundText("num(1.." + std::to_string(n) + ").\np(X) v q(X) :- num(X).\n:- q(X).", &builder);
  ASSERT_EQ(GATOM::h2iTable.size(), 2u * n);
  program.rules.assign(GroundIDB.begin(), GroundIDB.end());
  program.constraints.assign(GroundConstraints.begin(), GroundConstraints.end());
  clearGroundProgram();
  solve({true, true, MODEL_GENERATOR::FLAG_MODEL_CHECKS | MODEL_GENERATOR::FLAG_HCF});
  ASSERT_EQ(reports.size(), 1u);
  const std::vector<bool>& model = reports.front().atoms;
  const unsigned p = ATOM::Predicates.find("p/1").first;
  unsigned trueAtoms = 0, trueP = 0;
  for (unsigned i = 0; i < model.size(); ++i) {
    if (!model[i]) continue;
    ++trueAtoms;
    if (GATOM(i).getTheRealOne().getIndex() == p) ++trueP;
  }
  EXPECT_EQ(trueAtoms, n);
  EXPECT_EQ(trueP, n);
}

// Without heuristics the first open rule is branched on; a rule opened by propagation (its
// last positive body atom became true) and a rule given back by leaving a level are found
// again, so the answer sets come in the order of the rules.
TEST_F(EngineSearch, RuleOrderScanFindsRulesThatOpenAgain) {
  struct Case {
    const char* text;
    std::vector<std::vector<std::string> > order;
  } cases[] = {
      {"a v b :- c. e v f :- a. c v d.", {{"a", "c", "e"}, {"a", "c", "f"}, {"b", "c"}, {"d"}}},
      {"a v b. c v d.", {{"a", "c"}, {"a", "d"}, {"b", "c"}, {"b", "d"}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    resetGroundAtoms();
    program = GroundProgram();
    load(c.text);
    solve({false, true, MODEL_GENERATOR::FLAG_MODEL_CHECKS});
    std::vector<std::vector<bool> > order;
    for (const Report& r : reports) order.push_back(r.atoms);
    std::vector<std::vector<bool> > expected;
    for (const auto& names : c.order) expected.push_back(setOf(names));
    EXPECT_EQ(order, expected);
  }
}

TEST_F(EngineSearch, WeakConstraintsGiveTheOptimumInTwoRuns) {
  struct Case {
    const char* text;
  } cases[] = {
      {"a v b. :~ a. [1:1]"},
      {"a v b. c v d. :~ a. [1:2] :~ b, c. [2:1] :~ d. [1:1]"},
      {"a v b. c v d. :~ a. [1:1] :~ b. [1:1] :~ c. [1:3] :~ d. [1:3]"},
      {"a :- not b. b :- not a. c v d :- a. :~ c. [2:1] :~ b. [1:2] :~ d. [1:1]"},
  };
  for (const Case& c : cases) {
    for (const Setting& s : settings) {
      SCOPED_TRACE(c.text);
      resetGroundAtoms();
      program = GroundProgram();
      load(c.text);
      solve(s);
      std::vector<BruteForceAnswerSet> best = optimalAnswerSets(program);
      EXPECT_EQ(reportedSets(), setsOf(best));
      for (const Report& r : reports) {
        EXPECT_TRUE(r.final);
        EXPECT_EQ(r.costs, best.front().costs);
      }
    }
  }
  // The first: exactly {b} at cost 0 on level 1.
  resetGroundAtoms();
  program = GroundProgram();
  load("a v b. :~ a. [1:1]");
  solve(settings[0], 1);
  ASSERT_EQ(reports.size(), 1u);
  EXPECT_EQ(reports[0].atoms, setOf({"b"}));
  EXPECT_EQ(reports[0].costs, std::vector<COST::Sum>{0});
}

// Random head-cycle-free programs over n atoms: rules with disjunction, negation and
// positive bodies, constraints, and weak constraints on up to three levels when wanted.
std::string randomProgram(std::mt19937& rng, unsigned n, bool weak) {
  auto atom = [&] { return "r" + std::to_string(rng() % n); };
  std::string text;
  unsigned rules = 1 + rng() % (n + 3);
  for (unsigned k = 0; k < rules; ++k) {
    std::string head = atom(), body;
    if (rng() % 3 == 0) {
      std::string other = atom();
      if (other != head) head += " v " + other;
    }
    for (unsigned p = rng() % 3; p > 0; --p) body += (body.empty() ? "" : ", ") + atom();
    for (unsigned q = rng() % 2; q > 0; --q) body += (body.empty() ? "not " : ", not ") + atom();
    text += head + (body.empty() ? "" : " :- " + body) + ". ";
  }
  for (unsigned k = rng() % 3; k > 0; --k)
    text += ":- " + atom() + (rng() % 2 ? ", not " : ", ") + atom() + ". ";
  for (unsigned k = weak ? 1 + rng() % 4 : 0; k > 0; --k)
    text += ":~ " + std::string(rng() % 3 ? "" : "not ") + atom() + ". [" +
            std::to_string(1 + rng() % 3) + ":" + std::to_string(1 + rng() % 3) + "] ";
  return text;
}

class EngineSearchRandom : public EngineSearch {
 protected:
  // Loads a random head-cycle-free program; false when the one drawn is not.
  bool loadRandom(unsigned seed, bool weak) {
    std::mt19937 rng(seed);
    unsigned n = 3 + rng() % 10;
    resetGroundAtoms();
    program = GroundProgram();
    for (unsigned i = 0; i < n; ++i) groundAtom("r" + std::to_string(i));
    text = randomProgram(rng, n, weak);
    load(text);
    return isHcf();
  }
  std::string text;
};

TEST_F(EngineSearchRandom, AnswerSetsAgreeWithTheBruteForce) {
  unsigned tested = 0;
  for (unsigned seed = 1; tested < 3000; ++seed) {
    if (!loadRandom(seed, false)) continue;
    ++tested;
    std::vector<std::vector<bool> > expected = setsOf(bruteForceAnswerSets(program));
    const Setting& s = settings[seed % 5];
    SCOPED_TRACE("seed " + std::to_string(seed) + " setting " + std::to_string(seed % 5) + ": " + text);
    solve(s);
    ASSERT_EQ(reportedSets(), expected);
    ASSERT_EQ(generator->computed, expected.size());
  }
}

TEST_F(EngineSearchRandom, OptimumAgreesWithTheBruteForce) {
  unsigned tested = 0;
  for (unsigned seed = 1; tested < 2000; ++seed) {
    if (!loadRandom(seed, true)) continue;
    ++tested;
    std::vector<BruteForceAnswerSet> best = optimalAnswerSets(program);
    const Setting& s = settings[seed % 5];
    SCOPED_TRACE("seed " + std::to_string(seed) + " setting " + std::to_string(seed % 5) + ": " + text);
    solve(s);
    ASSERT_EQ(reportedSets(), setsOf(best));
    for (const Report& r : reports) ASSERT_EQ(r.costs, best.front().costs);
  }
}

}  // namespace
