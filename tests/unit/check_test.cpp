// Tests of the stability checker: the fixed cases of each model-check mode, the transformed
// rules and the unfounded-set test, and every mode against exhaustive search.
#include <gtest/gtest.h>

#include <memory>
#include <random>
#include <string>
#include <vector>

#include "driver/options.h"
#include "engine/check.h"
#include "tests/unit/brute_force.h"
#include "tests/unit/engine_fixture.h"

namespace {

const unsigned allModes[] = {0, 1, 5, 9};

class StabilityChecker : public EngineFixture {
 protected:
  void TearDown() override {
    OptionModelCheckMode = 0;
    graph.reset();
    candidate.reset();
    chosen.reset();
    reported.reset();
    program = GroundProgram();
    EngineFixture::TearDown();
  }

  // Loads the program, freezes the atoms and builds its ground graph.
  void program_(const std::string& text) {
    load(text);
    GATOM::frozen = true;
    GATOMSET::SIZE = GINTERPRET::SIZE = static_cast<unsigned>(GATOM::h2iTable.size());
    graph = std::make_unique<GDEPGRAPH>(program.rules, GCONSTRAINTS(), 0);
    candidate = std::make_unique<GINTERPRET>(0, FALSE);
    chosen = std::make_unique<GATOMSET>();
    reported = std::make_unique<GATOMSET>();
  }
  // The named atoms become true (every other one false) and chosen.
  void candidateOf(const std::vector<std::string>& trueAtoms) {
    for (unsigned i = 0; i < GINTERPRET::SIZE; ++i) candidate->values[i] = FALSE;
    chosen->reset();
    for (const std::string& a : trueAtoms) {
      candidate->values[at(a).getIndex()] = TRUE_FROM_UNDEFINED;
      chosen->membership[at(a).getIndex()] = 1;
    }
  }
  GATOMSET setOf(const std::vector<std::string>& atoms) const {
    GATOMSET X;
    for (const std::string& a : atoms) X.membership[at(a).getIndex()] = 1;
    return X;
  }
  // IsStable in the mode; global_max_rwiplus starts from 0, so that it tells afterwards
  // whether an inner check ran over any atom.
  bool stable(unsigned mode, bool hcf = false) {
    OptionModelCheckMode = mode;
    global_max_rwiplus = 0;
    reported->reset();
    reportedValid = false;
    return IsStable(*candidate, program.rules, hcf, graph.get(), *chosen, reported.get(),
                    &reportedValid);
  }
  std::vector<std::string> reportedAtoms() const {
    std::vector<std::string> atoms;
    for (unsigned i = 0; i < GATOMSET::SIZE; ++i)
      if (reported->membership[i]) {
        std::string full = GATOM(i).getTheRealOne().getName();
        atoms.push_back(full.substr(0, full.find('/')));
      }
    return atoms;
  }

  std::unique_ptr<GDEPGRAPH> graph;
  std::unique_ptr<GINTERPRET> candidate;
  std::unique_ptr<GATOMSET> chosen;
  std::unique_ptr<GATOMSET> reported;
  bool reportedValid = false;
};

TEST_F(StabilityChecker, NoTrueOrdinaryAtomIsStableWithoutInnerCheck) {
  program_("a :- b. b :- a. c v d :- a. p :- #count{a, b} <= 1.");
  candidateOf({});
  // The aggregate atom is true, yet never a candidate atom.
  for (unsigned i = 0; i < GINTERPRET::SIZE; ++i)
    if (GATOM(i).getTheRealOne().getType() == PREDICATE_NAMES::typeAggregate)
      candidate->values[i] = TRUE_FROM_UNDEFINED;
  for (unsigned mode : allModes) {
    EXPECT_TRUE(stable(mode)) << mode;
    EXPECT_EQ(global_max_rwiplus, 0u) << mode;
    EXPECT_FALSE(reportedValid) << mode;
  }
}

TEST_F(StabilityChecker, FoundedCandidatesNeedNoInnerCheckButMode9) {
  // f's rule repeats f: the repetition is no other true head atom.
  program_("a. b :- a. c v e :- b, not d. d :- not c. f v f :- a.");
  candidateOf({"a", "b", "c", "f"});
  for (unsigned mode : {0u, 1u, 5u}) {
    EXPECT_TRUE(stable(mode)) << mode;
    EXPECT_EQ(global_max_rwiplus, 0u) << mode;
  }
  // Without the fixpoint the SAT procedure runs over all three and finds no model.
  EXPECT_TRUE(stable(9));
  EXPECT_EQ(global_max_rwiplus, 4u);
  EXPECT_FALSE(reportedValid);
}

// The fixpoint follows support through the rules whatever their order; it leaves exactly
// the atoms without founded support.
TEST_F(StabilityChecker, FoundedAtomFixpointLeavesTheUnfoundedAtoms) {
  std::string reversedChain;
  for (unsigned i = 300; i > 1; --i)
    reversedChain += "c" + std::to_string(i) + " :- c" + std::to_string(i - 1) + ". ";
  reversedChain += "c1 :- x. x v y.";
  std::vector<std::string> chainAtoms{"x"};
  for (unsigned i = 1; i <= 300; ++i) chainAtoms.push_back("c" + std::to_string(i));
  struct Case {
    std::string program;
    std::vector<std::string> candidate;
    std::vector<std::string> left;
    const char* undefined = nullptr;  // an atom neither true nor false
  } cases[] = {
      {reversedChain, chainAtoms, {}},
      {"c :- b. b :- a, a. a.", {"a", "b", "c"}, {}},
      {"a :- b. b :- a. c :- a. d.", {"a", "b", "c", "d"}, {"a", "b", "c"}},
      // Two true head atoms found neither; a repeated one is no other atom.
      {"a v b. b :- a. c v c.", {"a", "b", "c"}, {"a", "b"}},
      // A true negative or a false positive body atom blocks a rule for good.
      {"a :- not b. b. c :- z. z v d.", {"a", "b", "c", "d"}, {"a", "c"}},
      // A body atom outside the set that is not false passes.
      {"a :- u. u v w.", {"a"}, {}, "u"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.program.substr(0, 60));
    program_(c.program);
    candidateOf(c.candidate);
    if (c.undefined) candidate->values[at(c.undefined).getIndex()] = UNDEFINED;
    GATOMSET X = setOf(c.candidate);
    unsigned count = static_cast<unsigned>(c.candidate.size());
    foundedAtomFixpoint(program.rules, *candidate, X, count);
    std::vector<std::string> left;
    for (const std::string& a : c.candidate)
      if (X.membership[at(a).getIndex()]) left.push_back(a);
    EXPECT_EQ(left, c.left);
    EXPECT_EQ(count, c.left.size());
    TearDown();
  }
}

TEST_F(StabilityChecker, MutualSupportIsUnfounded) {
  program_("a :- b. b :- a.");
  candidateOf({"a", "b"});
  chosen->membership[at("b").getIndex()] = 0;  // only a was chosen
  for (unsigned mode : {0u, 1u, 5u}) {
    EXPECT_FALSE(stable(mode)) << mode;
    // The head-cycle-free graph decides; nothing is reported.
    EXPECT_FALSE(reportedValid) << mode;
    EXPECT_EQ(global_max_rwiplus, 0u) << mode;
  }
  EXPECT_FALSE(stable(9));
  EXPECT_TRUE(reportedValid);
  EXPECT_EQ(reportedAtoms(), (std::vector<std::string>{"a", "b"}));
}

TEST_F(StabilityChecker, DisjunctiveCycleGoesToSatInEveryMode) {
  // Clauses (a), (¬a ∨ ¬b), (b ∨ ¬a), (a ∨ ¬b): unsatisfiable, so {a, b} is stable.
  program_("a v b. a :- b. b :- a.");
  candidateOf({"a", "b"});
  GRULES rules;
  GCONSTRAINTS constraints;
  EXPECT_EQ(TransformAllRules(program.rules, *candidate, *chosen, setOf({"a", "b"}), rules,
                              constraints),
            3u);
  EXPECT_EQ(rules.size(), 3u);        // the non-emptiness rule, b :- a. and a :- b.
  EXPECT_EQ(constraints.size(), 1u);  // :- a, b.
  for (unsigned mode : allModes) {
    EXPECT_TRUE(stable(mode)) << mode;
    EXPECT_FALSE(reportedValid) << mode;
  }
  EXPECT_EQ(global_max_rwiplus, 2u);
  // A caller that wrongly believes the program head-cycle-free gets the SAT check.
  EXPECT_TRUE(stable(0, true));
  EXPECT_EQ(global_max_rwiplus, 2u);
  // Without a graph the caller's word decides; without either the SAT check runs.
  EXPECT_FALSE(IsStable(*candidate, program.rules, true, nullptr, *chosen, nullptr, nullptr));
  EXPECT_TRUE(IsStable(*candidate, program.rules, false, nullptr, *chosen, nullptr, nullptr));
  // Mode 1 builds the graph it was not given.
  OptionModelCheckMode = 1;
  EXPECT_TRUE(IsStable(*candidate, program.rules, false, nullptr, *chosen, nullptr, nullptr));
}

TEST_F(StabilityChecker, SatModelIsReportedOnlyWhenOneExists) {
  // {b} lacks support (its rule needs b itself); {a} is founded by the fact.
  program_("a. b :- a, b. c v b :- a.");
  candidateOf({"a", "b", "c"});
  EXPECT_FALSE(stable(9));
  EXPECT_TRUE(reportedValid);
  EXPECT_EQ(reportedAtoms(), (std::vector<std::string>{"b"}));
  // No rule is transformed: the report is the lowest atom of the non-emptiness rule.
  TearDown();
  program_("y :- x, y.");
  candidateOf({"x", "y"});
  EXPECT_FALSE(stable(9));
  EXPECT_TRUE(reportedValid);
  EXPECT_EQ(reportedAtoms(), (std::vector<std::string>{"y"}));
  // The inner generator is not even built when no rule was transformed.
  EXPECT_FALSE(isUNSAT_MG(program.rules, *candidate, *chosen, setOf({"x", "y"})));
  // Nothing chosen or must-be-true: an empty non-emptiness rule, nothing to report.
  chosen->reset();
  EXPECT_FALSE(stable(9));
  EXPECT_FALSE(reportedValid);
}

// The inner generator's answer on the encoding is the SAT procedure's.
TEST_F(StabilityChecker, InnerGeneratorAgreesWithTheSatCheck) {
  struct Case {
    const char* program;
    std::vector<std::string> candidate;
    bool stable;
  } cases[] = {
      {"a :- b. b :- a.", {"a", "b"}, false},
      {"a v b. a :- b. b :- a.", {"a", "b"}, true},
      {"a. b :- a, b. c v b :- a.", {"a", "b", "c"}, false},
      {"a. c v b :- a.", {"a", "c"}, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.program);
    program_(c.program);
    candidateOf(c.candidate);
    GATOMSET X = setOf(c.candidate);
    unsigned count = static_cast<unsigned>(c.candidate.size());
    // No report wanted: IsStable sets these for its own calls.
    global_ufset = nullptr;
    global_ufsetInitialized = nullptr;
    EXPECT_EQ(ExecuteInnerMCAlgorithm(program.rules, *candidate, *chosen, X, count,
                                      MCM_MODEL_GENERATOR),
              c.stable);
    EXPECT_EQ(ExecuteInnerMCAlgorithm(program.rules, *candidate, *chosen, X, count, MCM_SAT),
              c.stable);
    TearDown();
  }
}

// The inner generator only has to tell whether a model exists: it stops at the first.
TEST_F(StabilityChecker, InnerGeneratorStopsAtTheFirstModel) {
  struct Case {
    const char* program;
    unsigned models;
  } cases[] = {
      {"a1 v b1. a2 v b2. a3 v b3. a4 v b4.", 1},
      {"a v b. :- a. :- b.", 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.program);
    program_(c.program);
    EXPECT_EQ(innerGeneratorModels(program.rules, program.constraints), c.models);
    TearDown();
  }
}

TEST_F(StabilityChecker, TransformedRules) {
  program_("a v b :- a. a v b :- c, d, not e. b :- c, x. a :- d, not c. a v b :- not x.");
  // a, b, c, d true; e, x false; X = {a, b, c} (d is outside the set).
  candidateOf({"a", "b", "c", "d"});
  GATOMSET X = setOf({"a", "b", "c"});
  struct Case {
    std::size_t rule;
    bool flipped, kept;
    std::size_t heads, bodies, constraints;
  } cases[] = {
      {0, true, false, 0, 0, 0},   // the positive body atom is also a head atom
      {1, true, true, 1, 2, 0},    // c :- a, b.
      {1, false, true, 2, 1, 0},   // a v b :- c.
      {2, true, false, 0, 0, 0},   // x is false
      {3, true, false, 0, 0, 0},   // not c is false
      {4, true, true, 0, 2, 1},    // :- a, b.
      {4, false, true, 2, 0, 0},   // a v b.
  };
  for (const Case& c : cases) {
    GRULES rules;
    GCONSTRAINTS constraints;
    RULE_FACTORY factory(&rules, &constraints);
    EXPECT_EQ(addTransformedRule(program.rules[c.rule], *candidate, X, factory, c.flipped),
              c.kept)
        << c.rule;
    EXPECT_EQ(constraints.size(), c.constraints) << c.rule;
    if (c.constraints) {
      EXPECT_EQ(constraints[0].size(), c.bodies);
    } else if (c.kept) {
      ASSERT_EQ(rules.size(), 1u) << c.rule;
      EXPECT_EQ(rules[0].getHead()->size(), c.heads) << c.rule;
      EXPECT_EQ(rules[0].hasBody() ? rules[0].getBody()->size() : 0, c.bodies) << c.rule;
    } else {
      EXPECT_TRUE(rules.empty()) << c.rule;
    }
  }
  // A true head atom outside X: the rule contributes nothing.
  GRULES rules;
  GCONSTRAINTS constraints;
  RULE_FACTORY factory(&rules, &constraints);
  EXPECT_FALSE(addTransformedRule(program.rules[1], *candidate, setOf({"a", "c"}), factory,
                                  true));
  EXPECT_TRUE(rules.empty());
}

TEST_F(StabilityChecker, UnknownModeEndsTheProcess) {
  program_("a.");
  candidateOf({"a"});
  for (unsigned mode : {2u, 3u, 10u})
    EXPECT_EXIT(stable(mode), ::testing::ExitedWithCode(99), "model check") << mode;
  GATOMSET X = setOf({"a"});
  EXPECT_EXIT(ExecuteInnerMCAlgorithm(program.rules, *candidate, *chosen, X, 1, 3),
              ::testing::ExitedWithCode(99), "model check");
  TearDown();
  program_("a v b. a :- b. b :- a.");
  candidateOf({"a", "b"});
  EXPECT_TRUE(IsComponentStable(graph.get(), *candidate, *chosen, 0, MCM_SAT));
  EXPECT_EXIT(IsComponentStable(graph.get(), *candidate, *chosen, 0, MCM_MODE(3)),
              ::testing::ExitedWithCode(99), "model check");
}

TEST_F(StabilityChecker, UnfoundedSetTest) {
  program_("a. b :- a. c :- d. d :- c. e v f. g :- not h.");
  candidateOf({"a", "b", "c", "d", "e", "f", "g"});
  struct Case {
    std::vector<std::string> set;
    bool unfounded;
  } cases[] = {
      {{}, true},
      {{"a"}, false},           // a fact's head meets X
      {{"b"}, false},           // body a true outside X
      {{"a", "b"}, false},
      {{"c", "d"}, true},       // support only from each other
      {{"c"}, false},
      {{"e"}, true},            // f is true outside X
      {{"e", "f"}, false},
      {{"h"}, true},            // no rule for h
      {{"g"}, false},
  };
  for (const Case& c : cases) {
    GATOMSET X = setOf(c.set);
    std::vector<GRULE*> collected;
    EXPECT_EQ(IsUnfoundedSet(X, *candidate, program.rules, &collected), c.unfounded)
        << testing::PrintToString(c.set);
    if (c.unfounded) {
      EXPECT_TRUE(IsUnfoundedSet(X, *candidate, collected)) << testing::PrintToString(c.set);
    }
  }
  // The collected rules are those whose head meets X and that passed, in rule order.
  GATOMSET X = setOf({"c", "d", "e"});
  std::vector<GRULE*> collected;
  EXPECT_TRUE(IsUnfoundedSet(X, *candidate, program.rules, &collected));
  EXPECT_EQ(collected, (std::vector<GRULE*>{&program.rules[2], &program.rules[3],
                                             &program.rules[4]}));
  // Once f is false, e v f supports e: the collected rules alone show it.
  candidate->values[at("f").getIndex()] = FALSE;
  EXPECT_FALSE(IsUnfoundedSet(X, *candidate, collected));
}

// Reference: whether U is unfounded for I (every rule whose head meets U has a true head
// atom outside U, a positive body atom in U or false, or a negative body atom true).
bool unfoundedByDefinition(const std::vector<bool>& U, const GINTERPRET& I, const GRULES& rules) {
  auto isTrue = [&](unsigned a) { return isTrueOrMustBeTrue(I.values[a]); };
  for (const GRULE& r : rules) {
    if (!r.hasHead()) continue;
    bool meets = false, passes = false;
    for (const GATOM& h : *r.getHead()) {
      meets = meets || U[h.getIndex()];
      passes = passes || (!U[h.getIndex()] && isTrue(h.getIndex()));
    }
    if (!meets) continue;
    if (r.hasBody())
      for (const GLITERAL& l : *r.getBody()) {
        unsigned a = l.getAtom().getIndex();
        passes = passes || (l.isNegative() ? isTrue(a) : (U[a] || I.values[a] == FALSE));
      }
    if (!passes) return false;
  }
  return true;
}

std::string name(unsigned i) { return "r" + std::to_string(i); }

std::string randomProgram(std::mt19937& rng, unsigned n) {
  std::string text;
  unsigned rules = 2 + rng() % (n + 3);
  for (unsigned k = 0; k < rules; ++k) {
    unsigned heads = 1 + rng() % 3, positives = rng() % 3, negatives = rng() % 2;
    std::string head, body;
    for (unsigned h = 0; h < heads; ++h) head += (h ? " v " : "") + name(rng() % n);
    for (unsigned p = 0; p < positives; ++p) body += (body.empty() ? "" : ", ") + name(rng() % n);
    for (unsigned q = 0; q < negatives; ++q)
      body += (body.empty() ? "not " : ", not ") + name(rng() % n);
    text += head + (body.empty() ? "" : " :- " + body) + ". ";
  }
  return text;
}

TEST_F(StabilityChecker, ModesAgreeWithExhaustiveSearch) {
  std::mt19937 rng(34);
  unsigned unstable = 0, answerSets = 0;
  for (unsigned round = 0; round < 3000; ++round) {
    TearDown();
    SetUp();
    const unsigned n = 3 + rng() % 5;
    for (unsigned i = 0; i < n; ++i) groundAtom(name(i));  // r0..r(n-1) in index order
    std::string text = randomProgram(rng, n);
    program_(text);
    std::vector<BruteForceAnswerSet> expected = bruteForceAnswerSets(program);
    // Atoms of no rule are no nodes of the graph, so the per-component mode never sees
    // them; a generator never makes them true.
    unsigned inRules = 0;
    for (const GRULE& r : program.rules) {
      for (const GATOM& h : *r.getHead()) inRules |= 1u << h.getIndex();
      if (r.hasBody())
        for (const GLITERAL& l : *r.getBody()) inRules |= 1u << l.getAtom().getIndex();
    }
    for (unsigned mask = 0; mask < (1u << n); ++mask) {
      if (mask & ~inRules) continue;
      // Candidate: the atoms of mask true (some of them must-be-true), all chosen.
      std::vector<unsigned> members;
      std::vector<bool> M(n, false);
      chosen->reset();
      for (unsigned i = 0; i < n; ++i) {
        bool in = (mask >> i) & 1;
        M[i] = in;
        candidate->values[i] = !in ? FALSE : (rng() % 4 ? TRUE_FROM_UNDEFINED : MUST_BE_TRUE);
        chosen->membership[i] = in;
        if (in) members.push_back(i);
      }
      bool reference = true;
      for (unsigned sub = 1; sub < (1u << members.size()) && reference; ++sub) {
        std::vector<bool> U(n, false);
        for (std::size_t j = 0; j < members.size(); ++j) U[members[j]] = (sub >> j) & 1;
        if (unfoundedByDefinition(U, *candidate, program.rules)) reference = false;
      }
      unstable += reference ? 0 : 1;
      bool model = true;
      for (const GRULE& r : program.rules) {
        bool sat = false;
        for (const GATOM& h : *r.getHead()) sat = sat || M[h.getIndex()];
        if (r.hasBody())
          for (const GLITERAL& l : *r.getBody())
            sat = sat || (l.isNegative() == M[l.getAtom().getIndex()]);
        model = model && sat;
      }
      bool isAnswerSet = false;
      for (const BruteForceAnswerSet& s : expected) isAnswerSet = isAnswerSet || s.atoms == M;
      answerSets += isAnswerSet ? 1 : 0;
      if (model) {
        ASSERT_EQ(reference, isAnswerSet) << text << " mask " << mask;
      }
      for (unsigned mode : allModes) {
        ASSERT_EQ(stable(mode), reference) << text << " mask " << mask << " mode " << mode;
        if (!reportedValid) continue;
        // A reported set is a non-empty unfounded set of true atoms.
        std::vector<bool> U(n, false);
        bool empty = true;
        for (unsigned i = 0; i < n; ++i) {
          U[i] = reported->membership[i] != 0;
          empty = empty && !U[i];
          ASSERT_TRUE(!U[i] || M[i]) << text << " mask " << mask;
        }
        ASSERT_FALSE(empty) << text << " mask " << mask;
        ASSERT_TRUE(unfoundedByDefinition(U, *candidate, program.rules)) << text;
        ASSERT_TRUE(IsUnfoundedSet(*reported, *candidate, program.rules, nullptr)) << text;
      }
    }
  }
  // The programs are varied enough to give both answers many times.
  EXPECT_GT(unstable, 1000u);
  EXPECT_GT(answerSets, 100u);
}

TEST_F(StabilityChecker, SatEncodingHoldsTheClausesOfTheTransformedRules) {
  // The SAT check encodes straight into clauses; they must be those of the transformed
  // rules and constraints, in order, on partial candidates too.
  const TruthValue values[] = {UNDEFINED, FALSE, MUST_BE_TRUE, TRUE_FROM_UNDEFINED};
  std::mt19937 rng(71);
  SAT_CLAUSES direct, viaRules;
  unsigned withConstraints = 0;
  for (unsigned round = 0; round < 400; ++round) {
    TearDown();
    SetUp();
    const unsigned n = 3 + rng() % 6;
    for (unsigned i = 0; i < n; ++i) groundAtom(name(i));
    std::string text = randomProgram(rng, n);
    program_(text);
    GATOMSET X;
    for (unsigned i = 0; i < n; ++i) {
      candidate->values[i] = values[rng() % 4];
      bool isTrue = isTrueOrMustBeTrue(candidate->values[i]);
      chosen->membership[i] = isTrue && rng() % 2;
      X.membership[i] = isTrue && rng() % 4 != 0;
    }
    GRULES rules;
    GCONSTRAINTS constraints;
    unsigned transformed =
        TransformAllRules(program.rules, *candidate, *chosen, X, rules, constraints);
    satClausesOf(rules, constraints, viaRules);
    ASSERT_EQ(encodeForSat(program.rules, *candidate, *chosen, X, direct), transformed) << text;
    EXPECT_EQ(direct.literals, viaRules.literals) << text;
    EXPECT_EQ(direct.ends, viaRules.ends) << text;
    withConstraints += constraints.empty() ? 0 : 1;
  }
  EXPECT_GT(withConstraints, 20u);
}

TEST_F(StabilityChecker, StatisticsLines) {
  global_worst_time = 0.5;
  global_worst_inner_time = 0.25;
  global_max_rwiplus = 7;
  testing::internal::CaptureStderr();
  ModelCheckerStats();
  EXPECT_EQ(testing::internal::GetCapturedStderr(),
            "Worst single MC time      : 0.5s\n"
            "Worst single inner MC time: 0.25s\n"
            "Max. atoms for inner MC   : 7\n");
  global_max_rwiplus = 0;
}

}  // namespace
