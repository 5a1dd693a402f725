// Tests of the lookahead and the choice of branching literals: the threshold of two-literal
// occurrences, the order of the candidate cache, failed lookaheads asserting complements,
// the literals the rule-order scan offers, and exact undo of every lookahead.
#include <gtest/gtest.h>

#include <map>
#include <random>
#include <string>
#include <vector>

#include "driver/options.h"
#include "engine/heuristic_pt.h"
#include "tests/unit/brute_force.h"
#include "tests/unit/engine_fixture.h"

namespace {

class Lookahead : public EngineFixture {
 protected:
  void TearDown() override {
    EngineFixture::TearDown();
    resetOptions();
  }

  // Loads text, starts a generator, makes the atoms that head no rule false and propagates,
  // as the well-founded stage begins, and opens the root level. False on a conflict.
  bool startAtRoot(const std::string& text) {
    load(text);
    if (!start()) return false;
    for (unsigned i = 0; i < GATOMSET::SIZE; ++i)
      if (generator->supportCount(GATOM(i)) == 0 && interpretation->values[i] == UNDEFINED)
        generator->Propagate_Derive_False(GATOM(i), *interpretation);
    if (!generator->Propagate(*interpretation)) return false;
    openLevel();
    return true;
  }

  // "x=F y=T z=M": F false, T true, M must-be-true, U undefined.
  void expectValues(const std::string& expected) {
    for (std::size_t at = 0; at < expected.size();) {
      std::size_t eq = expected.find('=', at), end = expected.find(' ', eq);
      std::string atom = expected.substr(at, eq - at);
      char v = expected[eq + 1];
      TruthValue actual = value(atom);
      bool ok = v == 'F'   ? actual == FALSE
                : v == 'T' ? isTrueValue(actual)
                : v == 'M' ? actual == MUST_BE_TRUE
                           : actual == UNDEFINED;
      EXPECT_TRUE(ok) << atom << " is " << int(actual) << ", expected " << v;
      at = end == std::string::npos ? expected.size() : end + 1;
    }
  }
};

TEST_F(Lookahead, ThresholdIsTheAverageOfTwoLiteralOccurrencesBelowTheRoot) {
  struct Case {
    unsigned n;
    unsigned long long s;
    unsigned level, expected;
  } cases[] = {
      {7, 4, 2, 1},  {7, 20, 2, 2}, {7, 20, 1, 0}, {7, 0, 3, 0},
      {0, 5, 3, 0},  {3, 3, 5, 1},  {2, 9, 2, 4},
  };
  for (const Case& c : cases)
    EXPECT_EQ(MODEL_GENERATOR::HeuristicPT::lookaheadThreshold(c.n, c.s, c.level), c.expected)
        << c.n << " " << c.s << " " << c.level;
}

// d and e occur in one two-literal rule each, a, b and c in none: five candidates, a sum
// of 2, so below the root only d is looked ahead, and e is cached without a lookahead as
// the other atom of d's single supporting two-atom rule.
TEST_F(Lookahead, BelowTheRootOnlyFrequentLiteralsAreLookedAhead) {
  struct Case {
    unsigned level;
    const char* considered;
    unsigned lookaheads, cached;
  } cases[] = {{1, "abcde", 8, 5}, {2, "de", 2, 2}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.level);
    resetGroundAtoms();
    program = GroundProgram();
    ASSERT_TRUE(startAtRoot("a v b v c. d v e. f :- d. g :- e."));
    while (generator->level < c.level) openLevel();
    MODEL_GENERATOR::HeuristicPT pt(*generator, *interpretation, 5);
    ASSERT_TRUE(pt.init());
    EXPECT_FALSE(pt.exhausted);
    std::string considered;
    for (const char* atom : {"a", "b", "c", "d", "e", "f", "g"}) {
      if (generator->isAlreadyConsideredAsPT(at(atom), false)) considered += atom;
      EXPECT_FALSE(generator->isAlreadyConsideredAsPT(at(atom), true)) << atom;
    }
    EXPECT_EQ(considered, c.considered);
    EXPECT_EQ(generator->lookaheads, c.lookaheads);
    EXPECT_EQ(pt.cache.size(), c.cached);
    EXPECT_EQ(generator->choicePoints, 1u);
    EXPECT_EQ(generator->inconsistentLookaheads, 0u);
  }
}

TEST_F(Lookahead, GeneratorWithoutComparisonSequenceUsesTheDefault) {
  load("a v b.");
  GATOM::frozen = true;
  GATOMSET::SIZE = GINTERPRET::SIZE = static_cast<unsigned>(GATOM::h2iTable.size());
  COST bound(0, COST::NO_BOUND), zero(0, 0);
  unsigned wanted = 0;
  MODEL_GENERATOR g(program.rules, program.constraints, program.weakConstraints, nullptr,
                    nullptr, nullptr, wanted, &bound, MODEL_GENERATOR::FLAG_MODEL_CHECKS, nullptr,
                    nullptr, false, &zero, false, false, false, false, 0, 0, {}, {});
  EXPECT_EQ(g.heuristicSequence, (std::vector<unsigned>{0, 2, 4, 15, 37, 7, 8, 9, 10, 11}));
}

TEST_F(Lookahead, CacheKeepsTheBestCandidatesBestFirst) {
  struct Case {
    const char* what;
    unsigned capacity;
    std::vector<int> own;         // mbtEliminated of the candidates 0, 1, ... in order
    std::vector<int> complement;  // empty: looked ahead without the complement
    std::vector<unsigned> expected;
  } cases[] = {
      {"increasing quality", 2, {1, 2, 3, 4}, {}, {3, 2}},
      {"decreasing quality", 2, {4, 3, 2, 1}, {}, {0, 1}},
      {"mixed", 5, {3, 1, 2}, {}, {0, 2, 1}},
      {"a tie goes before", 3, {1, 1, 1}, {}, {2, 1, 0}},
      {"capacity 0 taken as 1", 0, {1, 2}, {}, {1}},
      {"complements combined", 2, {2, 1}, {0, 5}, {1, 0}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    resetGroundAtoms();
    program = GroundProgram();
    ASSERT_TRUE(startAtRoot("a0 v a1 v a2 v a3."));
    MODEL_GENERATOR::HeuristicPT pt(*generator, *interpretation, c.capacity);
    for (std::size_t k = 0; k < c.own.size(); ++k) {
      HeuristicCounters own(0), complement(0);
      own.mbtEliminated = c.own[k];
      if (!c.complement.empty()) complement.mbtEliminated = c.complement[k];
      pt.insertIntoCache(GATOM(static_cast<unsigned>(k)), false, &own,
                         c.complement.empty() ? nullptr : &complement);
    }
    std::vector<unsigned> order;
    for (const HeuristicItem& item : pt.cache) order.push_back(item.atom.getIndex());
    EXPECT_EQ(order, c.expected);
    for (const HeuristicItem& item : pt.cache)
      EXPECT_EQ(item.complement != nullptr, !c.complement.empty());
  }
}

// A lookahead that fails proves the complement: it is queued, asserted and propagated.
TEST_F(Lookahead, FailedLookaheadAssertsTheComplement) {
  struct Case {
    const char* program;
    const char* literal;  // "x" or "not x"
    bool handled;         // HandlePT's result: false when the complement conflicts too
    const char* after;    // the values after HandlePT
    bool initResult;      // init on a fresh start: also exhausted when true
  } cases[] = {
      {"x v y. w :- x. :- x, w.", "x", true, "x=F y=T w=F", true},
      {"x v y. u :- y. :- y, u.", "x", true, "x=T y=F u=F", true},
      {"x :- not y. y :- not x. z :- y. :- y, z.", "not x", true, "x=T y=F z=F", true},
      {"x v y. w :- x. :- x, w. u :- y. :- y, u.", "x", false, "", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.program);
    for (bool viaInit : {false, true}) {
      resetGroundAtoms();
      program = GroundProgram();
      ASSERT_TRUE(startAtRoot(c.program));
      MODEL_GENERATOR::HeuristicPT pt(*generator, *interpretation);
      if (viaInit) {
        EXPECT_EQ(pt.init(), c.initResult);
        if (c.initResult) {
          EXPECT_TRUE(pt.exhausted);
        }
      } else {
        bool negative = std::string(c.literal).rfind("not ", 0) == 0;
        GATOM a = at(negative ? c.literal + 4 : c.literal);
        unsigned consistent = 0, failed = 0;
        EXPECT_EQ(pt.HandlePT(a, negative, consistent, failed), c.handled);
        EXPECT_EQ(consistent, 0u);
        EXPECT_EQ(failed, 1u);
        EXPECT_TRUE(pt.cache.empty());
        EXPECT_EQ(generator->inconsistentLookaheads, 1u);
        if (c.handled) {
          expectValues(c.after);
          EXPECT_FALSE(generator->RecomputeCounters(*interpretation, true));
        }
      }
      EXPECT_TRUE(generator->failedLookaheadQueue.empty());
      EXPECT_TRUE(generator->propagationQueue.empty());
      undoToLevel(0);
    }
  }
}

// Cost records hold the interpretation's 64-bit cost and the 64-bit sum of the weights of
// the weak constraints a lookahead satisfies.
TEST_F(Lookahead, CostRecordsAreSixtyFourBitsWide) {
  ASSERT_TRUE(startAtRoot(
      "x v y. :~ x. [2000000:1] :~ x. [2000000:1] :~ x, not y. [2000000:1]"));
  interpretation->cost.sums[0] = 5000000000ull;
  MODEL_GENERATOR::HeuristicPT pt(*generator, *interpretation);
  unsigned consistent = 0, failed = 0;
  ASSERT_TRUE(pt.HandlePT(at("x"), false, consistent, failed));
  const HeuristicCounters& falseX = generator->complementLookaheadCounters;
  ASSERT_TRUE(falseX.cost && falseX.eliminatedCost);
  EXPECT_EQ(falseX.cost->sums[0], 5000000000ull);
  EXPECT_EQ(falseX.eliminatedCost->sums[0], 6000000000ull);
}

TEST_F(Lookahead, RuleScanOffersOnlyUndefinedLiteralsOfTheRule) {
  struct Case {
    const char* values;  // of h1 h2 h3 p n1 n2, each U, F, M or T
    bool negativeFirst;
    const char* expected;  // the literals offered in turn: "" none, "b1 b2" body, "h0 h2" head
  } cases[] = {
      {"UUUUUU", true, ""},            // the positive body is open
      {"UUUTUU", true, "b1 b2"},       // negative body literals first
      {"UUUTFU", true, "b2"},
      {"UUUTUU", false, "h0 h1 h2"},   // head atoms only
      {"FMUTFF", true, "h2"},
      {"FMFTFF", true, ""},            // the only open head atom is must-be-true
      {"MMMTFF", false, ""},
      {"TUUTUU", true, ""},            // satisfied
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.values);
    resetGroundAtoms();
    program = GroundProgram();
    load("h1 v h2 v h3 :- p, not n1, not n2.");
    ASSERT_TRUE(start());
    const char* names[] = {"h1", "h2", "h3", "p", "n1", "n2"};
    std::map<char, TruthValue> byLetter = {
        {'U', UNDEFINED}, {'F', FALSE}, {'M', MUST_BE_TRUE}, {'T', TRUE_FROM_UNDEFINED}};
    for (int k = 0; k < 6; ++k)
      interpretation->values[at(names[k]).getIndex()] = byLetter[c.values[k]];
    generator->RecomputeCounters(*interpretation, false);
    const GRULE& r = program.rules[0];
    std::string offered;
    bool inHead = false;
    std::size_t position = 0;
    bool more = generator->firstPTLiteralOfRule(r, *interpretation, c.negativeFirst, inHead,
                                                position);
    while (more) {
      offered += (offered.empty() ? "" : " ") + std::string(inHead ? "h" : "b") +
                 std::to_string(position);
      more = generator->nextPTLiteralOfRule(r, *interpretation, inHead, position);
    }
    EXPECT_EQ(offered, c.expected);
  }
}

// ---- Every lookahead leaves the state exactly as it found it, on random programs.

std::string atomName(unsigned i) { return "q" + std::to_string(i); }

// Rules of one or two head atoms and up to two positive and one negative body literal,
// some constraints and weak constraints over n atoms.
std::string randomProgram(std::mt19937& rng, unsigned n) {
  auto any = [&] { return atomName(rng() % n); };
  std::string text;
  for (unsigned k = 0, rules = 3 + rng() % n; k < rules; ++k) {
    std::string head = any();
    if (rng() % 2) {
      std::string other = any();
      if (other != head) head += " v " + other;
    }
    std::vector<std::string> body;
    for (unsigned p = rng() % 3; p > 0; --p) body.push_back(any());
    if (rng() % 2) body.push_back("not " + any());
    text += head;
    for (std::size_t b = 0; b < body.size(); ++b) text += (b ? ", " : " :- ") + body[b];
    text += ". ";
  }
  for (unsigned k = rng() % 3; k > 0; --k) text += ":- " + any() + ", " + any() + ". ";
  for (unsigned k = rng() % 3; k > 0; --k)
    text += ":~ " + any() + ", not " + any() + ". [" + std::to_string(1 + rng() % 3) + ":" +
            std::to_string(1 + rng() % 2) + "] ";
  return text;
}

// Everything a lookahead has to restore.
struct State {
  std::vector<int> values;
  std::vector<std::uint64_t> cost;
  std::vector<std::uint32_t> ruleCounters;
  std::vector<unsigned> support;
  std::vector<std::pair<const void*, std::uint64_t> > trails;  // markers left out
  std::vector<std::pair<unsigned, std::uint64_t> > valueTrails;
  std::vector<unsigned> chosen;
  std::vector<int> scalars;  // level, must-be-true count, chosen-true marks, queue sizes
  bool operator==(const State&) const = default;
};

class LookaheadRandom : public Lookahead {
 protected:
  State state() const {
    const MODEL_GENERATOR& g = *generator;
    const GINTERPRET& I = *interpretation;
    State s;
    s.values.assign(I.values.get(), I.values.get() + GINTERPRET::SIZE);
    s.cost.assign(I.cost.sums.get(), I.cost.sums.get() + I.cost.levelCount);
    for (const GRULE& r : program.rules)
      for (std::uint32_t f : {r.satisfied, r.openHead, r.openPosBody, r.undefinedNegBody,
                              r.mbtHead, r.mbtPosBody, r.supportedHead})
        s.ruleCounters.push_back(f);
    for (const GCONSTRAINT& c : program.constraints)
      for (std::uint32_t f : {c.satisfied, c.undefinedPos, c.undefinedNeg}) s.ruleCounters.push_back(f);
    for (const GWEAKCONSTRAINT& w : program.weakConstraints)
      for (std::uint32_t f : {w.satisfied, w.undefinedPos, w.undefinedNeg}) s.ruleCounters.push_back(f);
    s.support = g.potentiallySupportingRulesCounters;
    for (const auto& e : g.counterTrail.getEntries())
      if (e.address) s.trails.emplace_back(e.address, e.oldValue);
    for (const auto& e : g.supportTrail.getEntries())
      if (e.address) s.trails.emplace_back(e.address, e.oldValue);
    for (const auto& e : g.intTrail.getEntries())
      if (e.address) s.trails.emplace_back(e.address, static_cast<std::uint64_t>(e.oldValue));
    for (const auto& e : I.undoTrail) s.valueTrails.emplace_back(e.first, e.second);
    for (const auto& e : I.costUndoTrail) s.valueTrails.emplace_back(e.first, e.second);
    for (const GATOM& a : g.chosenTrue) s.chosen.push_back(a.getIndex());
    s.scalars = {static_cast<int>(g.level), I.mustBeTrueCount,
                 static_cast<int>(g.propagationQueue.size())};
    for (unsigned i = 0; i < GATOMSET::SIZE; ++i) s.scalars.push_back(g.chosenTrueSet->membership[i]);
    return s;
  }

  // Whether answer set M agrees with every choice made and with the literal.
  static bool agrees(const BruteForceAnswerSet& M,
                     const std::vector<std::pair<unsigned, bool> >& choices) {
    for (const auto& [atom, truth] : choices)
      if (M.atoms[atom] != truth) return false;
    return true;
  }
  bool someAnswerSetAgrees(const std::vector<BruteForceAnswerSet>& answers,
                           const std::vector<std::pair<unsigned, bool> >& choices) const {
    for (const BruteForceAnswerSet& M : answers)
      if (agrees(M, choices)) return true;
    return false;
  }
};

TEST_F(LookaheadRandom, EveryLookaheadIsUndoneExactly) {
  const unsigned n = 7;
  for (unsigned seed = 1; seed <= 1000; ++seed) {
    std::mt19937 rng(seed);
    std::string text = randomProgram(rng, n);
    SCOPED_TRACE("seed " + std::to_string(seed) + ": " + text);
    resetGroundAtoms();
    program = GroundProgram();
    for (unsigned i = 0; i < n; ++i) groundAtom(atomName(i));
    OptionUseOldPTs = seed % 4 != 0;
    OptionHeuristicsConsiderComplementaryPT = seed % 3 != 0;
    if (!startAtRoot(text)) continue;
    std::vector<BruteForceAnswerSet> answers = bruteForceAnswerSets(program);
    std::vector<std::pair<unsigned, bool> > choices;

    for (bool conflict = false; !conflict;) {
      // Every literal of every undefined atom, in both ways of making a positive one true.
      for (unsigned i = 0; i < n; ++i) {
        if (interpretation->values[i] != UNDEFINED) continue;
        for (int way = 0; way < 3; ++way) {
          bool negative = way == 2, fromUndefined = way == 0;
          State before = state();
          bool failed = generator->Lookahead(GATOM(i), negative, fromUndefined, *interpretation);
          ASSERT_TRUE(state() == before) << atomName(i) << " way " << way;
          ASSERT_EQ(generator->failedLookaheadQueue.size(), failed ? 1u : 0u);
          generator->failedLookaheadQueue.clear();
          if (failed) {
            choices.emplace_back(i, !negative);
            ASSERT_FALSE(someAnswerSetAgrees(answers, choices))
                << "a lookahead of " << (negative ? "not " : "") << atomName(i)
                << " failed though an answer set has it";
            choices.pop_back();
          }
        }
        State before = state();
        generator->CalculateHeuristicValue(GATOM(i), false, *interpretation,
                                           &generator->lookaheadCounters,
                                           &generator->complementLookaheadCounters);
        ASSERT_TRUE(state() == before) << atomName(i);
        generator->failedLookaheadQueue.clear();
      }

      // A computation of candidates changes the state only by asserting complements.
      MODEL_GENERATOR::HeuristicPT pt(*generator, *interpretation);
      unsigned inconsistent = generator->inconsistentLookaheads;
      State before = state();
      bool consistent = pt.init();
      if (!consistent) {
        ASSERT_FALSE(someAnswerSetAgrees(answers, choices)) << "init conflict";
        break;
      }
      if (generator->inconsistentLookaheads == inconsistent) {
        ASSERT_TRUE(state() == before) << "init without a failed lookahead changed the state";
      }
      ASSERT_FALSE(generator->RecomputeCounters(*interpretation, true)) << "counters drifted";
      if (pt.exhausted) {
        for (unsigned i = 0; i < n; ++i)
          for (bool negative : {false, true})
            ASSERT_FALSE(pt.possiblyTrue(GATOM(i), negative)) << atomName(i);
        break;
      }
      ASSERT_FALSE(pt.cache.empty());
      const HeuristicItem& best = pt.cache.front();
      ASSERT_TRUE(pt.possiblyTrue(best.atom, best.negative));
      EXPECT_EQ(best.complement != nullptr, OptionHeuristicsConsiderComplementaryPT);

      // Branch on the best candidate as the search does, at a new level.
      openLevel();
      unsigned a = best.atom.getIndex();
      choices.emplace_back(a, !best.negative);
      if (best.negative) {
        generator->Propagate_Derive_False(best.atom, *interpretation);
      } else {
        generator->Propagate_Derive_TrueFromUndefined(best.atom, *interpretation);
        generator->chosenTrueSet->membership[a] = 1;
        generator->chosenTrue.push_back(best.atom);
      }
      conflict = !generator->Propagate(*interpretation);
    }
    undoToLevel(0);
    generator->done();
    generator.reset();
  }
}

}  // namespace
