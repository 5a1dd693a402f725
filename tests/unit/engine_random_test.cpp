// Propagation on random small programs against the brute-force oracle: sound values after
// every fixpoint, exact counters, exact undo of a level, and total assignments of programs
// without positive cycles that propagate without conflict being answer sets.
#include <gtest/gtest.h>

#include <memory>
#include <random>
#include <string>
#include <vector>

#include "tests/unit/brute_force.h"
#include "tests/unit/engine_fixture.h"

namespace {

std::string name(unsigned i) { return "r" + std::to_string(i); }

// A random program over n atoms r0..r(n-1) (interned in that order). With tight set, a
// positive body atom has a higher number than every head atom of its rule.
std::string randomProgram(std::mt19937& rng, unsigned n, bool tight) {
  auto pick = [&](unsigned lo) { return lo + rng() % (n - lo); };
  std::string text;
  unsigned rules = 2 + rng() % (n + 2);
  for (unsigned k = 0; k < rules; ++k) {
    unsigned heads = 1 + rng() % 2, positives = rng() % 3, negatives = rng() % 2;
    unsigned top = 0;
    std::string head, body;
    for (unsigned h = 0; h < heads; ++h) {
      unsigned a = pick(0);
      if (head.find(name(a) + " ") != std::string::npos || head == name(a)) continue;
      top = std::max(top, a);
      head += (head.empty() ? "" : " v ") + name(a);
    }
    for (unsigned p = 0; p < positives; ++p) {
      if (tight && top + 1 >= n) break;
      body += (body.empty() ? "" : ", ") + name(pick(tight ? top + 1 : 0));
    }
    for (unsigned q = 0; q < negatives; ++q) body += (body.empty() ? "not " : ", not ") + name(pick(0));
    text += head + (body.empty() ? "" : " :- " + body) + ". ";
  }
  unsigned constraints = rng() % 3;
  for (unsigned k = 0; k < constraints; ++k)
    text += ":- " + name(pick(0)) + ", not " + name(pick(0)) + ". ";
  return text;
}

// Everything that undoing a level has to restore.
struct Snapshot {
  std::vector<TruthValue> values;
  int mustBeTrue;
  std::vector<std::uint32_t> ruleCounters;
  std::vector<unsigned> support;
  std::size_t counterTrail, supportTrail, valueTrail, chosen;
};

class EngineRandom : public EngineFixture {
 protected:
  // The recorded changes of a trail, markers not counted (a level opens lazily).
  static std::size_t changes(const STACK<std::uint32_t>& trail) {
    std::size_t k = 0;
    for (const auto& e : trail.getEntries()) k += e.address != nullptr;
    return k;
  }
  Snapshot snapshot() const {
    Snapshot s;
    s.values.assign(interpretation->values.get(), interpretation->values.get() + GINTERPRET::SIZE);
    s.mustBeTrue = interpretation->mustBeTrueCount;
    for (const GRULE& r : program.rules)
      for (std::uint32_t f : {r.satisfied, r.openHead, r.openPosBody, r.undefinedNegBody,
                              r.mbtHead, r.mbtPosBody, r.supportedHead})
        s.ruleCounters.push_back(f);
    for (const GCONSTRAINT& c : program.constraints)
      for (std::uint32_t f : {c.satisfied, c.undefinedPos, c.undefinedNeg})
        s.ruleCounters.push_back(f);
    s.support = generator->potentiallySupportingRulesCounters;
    s.counterTrail = changes(generator->counterTrail);
    s.supportTrail = changes(generator->supportTrail);
    s.valueTrail = interpretation->undoTrail.size();
    s.chosen = generator->chosenTrue.size();
    return s;
  }

  // A fresh atom table with r0..r(n-1) interned in order, and the program of text alone.
  void reload(const std::string& text, unsigned n) {
    resetGroundAtoms();
    program = GroundProgram();
    for (unsigned i = 0; i < n; ++i) groundAtom(name(i));
    load(text);
  }

  // Whether answer set M agrees with every choice made.
  static bool agrees(const BruteForceAnswerSet& M, const std::vector<std::pair<unsigned, bool> >& choices) {
    for (const auto& [atom, truth] : choices)
      if (M.atoms[atom] != truth) return false;
    return true;
  }
};

TEST_F(EngineRandom, PropagationIsSoundExactAndUndoable) {
  const unsigned n = 8;
  for (unsigned seed = 1; seed <= 1500; ++seed) {
    std::mt19937 rng(seed);
    bool tight = seed % 2 == 0;
    std::string text = randomProgram(rng, n, tight);
    SCOPED_TRACE("seed " + std::to_string(seed) + ": " + text);
    reload(text, n);
    // Every third program with the component queue, whose lists put same-component rules first.
    ASSERT_TRUE(start(seed % 3 ? MODEL_GENERATOR::FLAG_MODEL_CHECKS : MODEL_GENERATOR::FLAG_GUS));
    std::vector<BruteForceAnswerSet> answers = bruteForceAnswerSets(program);
    // As the well-founded start does first: atoms that head no rule are false.
    for (unsigned i = 0; i < n; ++i)
      if (generator->supportCount(GATOM(i)) == 0)
        generator->Propagate_Derive_False(GATOM(i), *interpretation);
    if (!generator->Propagate(*interpretation)) {
      EXPECT_TRUE(answers.empty());
      continue;
    }

    std::vector<std::pair<unsigned, bool> > choices;
    std::vector<Snapshot> before;
    std::vector<std::unique_ptr<std::vector<unsigned> > > savedSupport;
    bool conflict = false;
    while (!conflict) {
      std::vector<unsigned> open;
      for (unsigned i = 0; i < n; ++i)
        if (interpretation->values[i] == UNDEFINED || interpretation->values[i] == MUST_BE_TRUE)
          open.push_back(i);
      if (open.empty()) break;
      unsigned a = open[rng() % open.size()];
      bool truth = interpretation->values[a] == MUST_BE_TRUE || rng() % 2;
      before.push_back(snapshot());
      savedSupport.emplace_back(generator->createPotentiallySupportingRulesCounters());
      openLevel();
      choices.emplace_back(a, truth);
      if (truth) {
        generator->Propagate_Derive_True(GATOM(a), *interpretation);
        generator->chosenTrueSet->membership[a] = 1;
        generator->chosenTrue.push_back(GATOM(a));
      } else {
        generator->Propagate_Derive_False(GATOM(a), *interpretation);
      }
      conflict = !generator->Propagate(*interpretation);
      bool someAgrees = false;
      for (const BruteForceAnswerSet& M : answers) {
        if (!agrees(M, choices)) continue;
        someAgrees = true;
        ASSERT_FALSE(conflict) << "conflict though an answer set agrees";
        for (unsigned i = 0; i < n; ++i) {
          TruthValue v = interpretation->values[i];
          if (v == FALSE) {
            ASSERT_FALSE(M.atoms[i]) << name(i) << " derived false";
          }
          if (isTrueOrMustBeTrue(v)) {
            ASSERT_TRUE(M.atoms[i]) << name(i) << " derived true";
          }
        }
      }
      if (conflict) break;
      ASSERT_FALSE(generator->RecomputeCounters(*interpretation, true)) << "counters drifted";
      if (tight && !someAgrees) {
        bool total = true;
        for (unsigned i = 0; i < n; ++i)
          if (interpretation->values[i] == UNDEFINED || interpretation->values[i] == MUST_BE_TRUE)
            total = false;
        ASSERT_FALSE(total) << "a total assignment without conflict is no answer set";
      }
    }
    // Undo level by level; each step restores the state before its choice exactly.
    while (!before.empty()) {
      undoToLevel(generator->level - 1);
      Snapshot now = snapshot(), then = before.back();
      ASSERT_EQ(now.values, then.values);
      ASSERT_EQ(now.mustBeTrue, then.mustBeTrue);
      ASSERT_EQ(now.ruleCounters, then.ruleCounters);
      ASSERT_EQ(now.support, then.support);
      ASSERT_EQ(now.counterTrail, then.counterTrail);
      ASSERT_EQ(now.supportTrail, then.supportTrail);
      ASSERT_EQ(now.valueTrail, then.valueTrail);
      ASSERT_EQ(now.chosen, then.chosen);
      ASSERT_FALSE(generator->checkPotentiallySupportingRulesCounters(*savedSupport.back()));
      before.pop_back();
      savedSupport.pop_back();
    }
    EXPECT_FALSE(generator->RecomputeCounters(*interpretation, true));
    // A drifted counter is found, and recounting in rewrite mode puts it right.
    for (GRULE& r : program.rules) {
      if (r.satisfied != 0) continue;
      r.openHead += 5;
      EXPECT_TRUE(generator->RecomputeCounters(*interpretation, true));
      EXPECT_TRUE(generator->RecomputeCounters(*interpretation, false));
      EXPECT_FALSE(generator->RecomputeCounters(*interpretation, true));
      break;
    }
    generator->done();
    generator.reset();
  }
}

// The atoms of cyclic head-cycle-free component c that are unfounded for I but not false, in
// member order: founded are those that a rule derives whose body is not false, whose head
// atoms outside c are neither true nor must-be-true, and whose positive body atoms in c are
// founded. Computed from the values alone, from scratch.
std::vector<unsigned> unfoundedButNotFalse(const DEPGRAPH<GATOM>& graph, const GRULES& rules,
                                           const GINTERPRET& I, unsigned c) {
  auto inC = [&](const GATOM& a) { return graph.getAtomComponent(a) == c; };
  std::vector<bool> founded(GINTERPRET::SIZE, false);
  for (bool changed = true; changed;) {
    changed = false;
    for (const GRULE& r : rules) {
      bool usable = true;
      const GATOM* h = nullptr;
      for (const GATOM& x : *r.getHead()) {
        if (inC(x)) h = &x;
        else if (isTrueOrMustBeTrue(I.values[x.getIndex()])) usable = false;
      }
      if (!h || founded[h->getIndex()] || I.values[h->getIndex()] == FALSE) continue;
      if (r.hasBody())
        for (const GLITERAL& l : *r.getBody()) {
          TruthValue v = I.values[l.getAtom().getIndex()];
          if (l.isNegative() ? isTrueOrMustBeTrue(v) : v == FALSE) usable = false;
          if (!l.isNegative() && inC(l.getAtom()) && !founded[l.getAtom().getIndex()])
            usable = false;
        }
      if (usable) founded[h->getIndex()] = changed = true;
    }
  }
  std::vector<unsigned> open;
  for (unsigned i : graph.getComponentMembers(c))
    if (I.values[i] != FALSE && !founded[i]) open.push_back(i);
  return open;
}

// The unfounded-set computation keeps its founding from one run to the next; whenever it
// runs, on any level reached down, after conflicts and after going back up any number of
// levels, it must find what a computation from scratch finds: the unfounded atoms made false
// in member order, or a conflict when one of them is true or must-be-true.
TEST_F(EngineRandom, UnfoundedSetsMatchAFreshComputationOnEveryLevel) {
  const unsigned n = 10;
  unsigned compared = 0, derived = 0;
  for (unsigned seed = 1; seed <= 600; ++seed) {
    std::mt19937 rng(seed);
    std::string text = randomProgram(rng, n, false);
    SCOPED_TRACE("seed " + std::to_string(seed) + ": " + text);
    reload(text, n);
    ASSERT_TRUE(start(MODEL_GENERATOR::FLAG_GUS));
    if (!generator->ComputeWellFounded(*interpretation)) continue;
    const DEPGRAPH<GATOM>& graph = *generator->graph;
    auto compare = [&](unsigned step) {
      for (unsigned c = 0; c < graph.getComponentCount(); ++c) {
        if (!graph.isCyclic(c) || !graph.isHCF(c)) continue;
        std::vector<unsigned> open = unfoundedButNotFalse(graph, program.rules, *interpretation, c);
        bool conflict = false;
        std::vector<unsigned> expected;
        for (unsigned a : open) {
          if (isTrueOrMustBeTrue(interpretation->values[a])) conflict = true;
          if (!conflict) expected.push_back(a);
        }
        openLevel();
        bool ok = generator->computeGUS(c, *interpretation);
        std::vector<unsigned> made;
        for (; !generator->propagationQueue.empty(); generator->propagationQueue.pop())
          made.push_back(generator->propagationQueue.front().second.getIndex());
        undoToLevel(generator->level - 1);
        ASSERT_EQ(ok, !conflict) << "component " << c << ", step " << step;
        if (ok) {
          ASSERT_EQ(made, expected) << "component " << c << ", step " << step;
        }
        ++compared;
        derived += made.size();
      }
    };
    compare(0);
    for (unsigned step = 1; step <= 40; ++step) {
      std::vector<unsigned> open;
      for (unsigned i = 0; i < n; ++i)
        if (interpretation->values[i] == UNDEFINED || interpretation->values[i] == MUST_BE_TRUE)
          open.push_back(i);
      if (generator->level > 0 && (open.empty() || rng() % 3 == 0)) {
        undoToLevel(rng() % generator->level);
      } else if (!open.empty()) {
        unsigned a = open[rng() % open.size()];
        openLevel();
        switch (rng() % 3) {
          case 0: generator->Propagate_Derive_True(GATOM(a), *interpretation); break;
          case 1: generator->Propagate_Derive_False(GATOM(a), *interpretation); break;
          default:
            if (interpretation->values[a] == UNDEFINED)
              generator->Propagate_Derive_MustBeTrue(GATOM(a), *interpretation);
            else
              generator->Propagate_Derive_True(GATOM(a), *interpretation);
        }
        if (!generator->Propagate(*interpretation)) undoToLevel(generator->level - 1);
      }
      compare(step);
    }
    undoToLevel(0);
    generator->done();
    generator.reset();
  }
  // The walks reach computations that make atoms false.
  EXPECT_GT(compared, 1000u);
  EXPECT_GT(derived, 0u);
}

}  // namespace

namespace {

// The oracle itself on programs whose answer sets are known.
TEST_F(EngineRandom, OracleKnowsSmallPrograms) {
  struct Case {
    const char* program;
    std::vector<std::vector<const char*> > answerSets;  // in the oracle's order
    std::vector<std::uint64_t> optimalCost;
    std::size_t optimal;
  } cases[] = {
      {"a v b.", {{"a"}, {"b"}}, {}, 2},
      {"a :- not b. b :- not a. :- a.", {{"b"}}, {}, 1},
      {"a :- a. b :- not a.", {{"b"}}, {}, 1},
      {"a v b. a :- b. b :- a.", {{"a", "b"}}, {}, 1},
      {"a v b. c :- #count{a, b} >= 1. :~ a. [2:1] :~ b. [1:2]", {{"a", "c"}, {"b", "c"}},
       {2000, 0}, 1},
      {"a v b. c :- 2 <= #sum{2:a, 3:b} <= 2.", {{"b"}, {"a", "c"}}, {}, 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.program);
    resetGroundAtoms();
    program = GroundProgram();
    load(c.program);
    std::vector<BruteForceAnswerSet> all = bruteForceAnswerSets(program);
    ASSERT_EQ(all.size(), c.answerSets.size());
    for (std::size_t k = 0; k < all.size(); ++k) {
      std::vector<bool> expected(GATOM::h2iTable.size(), false);
      for (const char* a : c.answerSets[k]) expected[groundAtom(a).getIndex()] = true;
      EXPECT_EQ(all[k].atoms, expected) << k;
    }
    std::vector<BruteForceAnswerSet> best = optimalAnswerSets(program);
    EXPECT_EQ(best.size(), c.optimal);
    if (!c.optimalCost.empty()) {
      EXPECT_EQ(best[0].costs, c.optimalCost);
    }
  }
}

}  // namespace
