// Aggregates in the model generator: bounds, the derivations from must-be-true and false
// aggregate atoms, undo, and a search over small programs checked against brute force.
#include <gtest/gtest.h>

#include <climits>
#include <functional>
#include <map>
#include <random>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "tests/unit/engine_fixture.h"

namespace {

using MG = MODEL_GENERATOR;
using ATOMS = std::vector<unsigned>;  // the true ordinary atoms, ascending

bool isAggregate(unsigned i) { return GATOM(i).getTheRealOne().isAggregate(); }

// The value of a ground aggregate atom in the set M of true atoms.
bool aggregateHolds(unsigned i, const std::vector<bool>& M) {
  const AGGREGATEATOM& A = *GATOM(i).getTheRealOne().getAggregate();
  const AGGREGATEFUNCTION& F = *A.getFunction();
  long long count = 0, sum = 0, max = INT_MIN, min = INT_MAX, product = 1;
  for (const AGGREGATESET::ELEMENT& e : F.getSet()->elements) {
    if (!M[e.second.getIndex()]) continue;
    long long v = e.first.getInt();
    ++count;
    sum += v;
    product *= v;
    max = std::max(max, v);
    min = std::min(min, v);
  }
  long long value = F.type == AGGREGATEFUNCTION::COUNT ? count
                    : F.type == AGGREGATEFUNCTION::SUM ? sum
                    : F.type == AGGREGATEFUNCTION::MAX ? max
                    : F.type == AGGREGATEFUNCTION::TIMES ? product
                                                       : min;
  // A #min or #max over an empty set fails, as grounding decides it.
  bool extreme = F.type == AGGREGATEFUNCTION::MIN || F.type == AGGREGATEFUNCTION::MAX;
  if (extreme && count == 0) return false;
  return A.lowerGuard.first.getInt() <= value && value <= A.upperGuard.first.getInt();
}

// Brute force over the ordinary atoms: M is an answer set when it satisfies every rule and
// constraint and no proper subset satisfies the reduct (aggregates, all non-recursive here,
// and negative literals evaluated on M).
class Oracle {
 public:
  explicit Oracle(const GroundProgram& p) : program(p), size(GINTERPRET::SIZE) {
    for (unsigned i = 0; i < size; ++i)
      if (!isAggregate(i)) ordinary.push_back(i);
  }

  std::set<ATOMS> answerSets() const {
    std::set<ATOMS> result;
    for (unsigned long bits = 0; bits < (1ul << ordinary.size()); ++bits) {
      std::vector<bool> M = fromBits(bits);
      if (!isModel(M, M) || !minimal(M)) continue;
      ATOMS atoms;
      for (unsigned i : ordinary)
        if (M[i]) atoms.push_back(i);
      result.insert(atoms);
    }
    return result;
  }
  bool isAnswerSet(const std::vector<bool>& M) const { return isModel(M, M) && minimal(M); }

 private:
  std::vector<bool> fromBits(unsigned long bits) const {
    std::vector<bool> M(size, false);
    for (std::size_t k = 0; k < ordinary.size(); ++k)
      if (bits >> k & 1) M[ordinary[k]] = true;
    return M;
  }
  // The literal's value: aggregates and negative literals read in context, positive ordinary
  // atoms in N.
  bool holds(const GLITERAL& l, const std::vector<bool>& N, const std::vector<bool>& context) const {
    unsigned i = l.getAtom().getIndex();
    bool v = isAggregate(i) ? aggregateHolds(i, context) : (l.isNegative() ? context[i] : N[i]);
    return l.isNegative() ? !v : v;
  }
  bool bodyHolds(const TCONJUNCTION<GLITERAL>* body, const std::vector<bool>& N,
                 const std::vector<bool>& context) const {
    if (body)
      for (const GLITERAL& l : *body)
        if (!holds(l, N, context)) return false;
    return true;
  }
  // N satisfies the rules (and, when N is the context, the constraints) read in context.
  bool isModel(const std::vector<bool>& N, const std::vector<bool>& context) const {
    for (const GRULE& r : program.rules) {
      if (!bodyHolds(r.getBody(), N, context)) continue;
      bool head = false;
      for (const GATOM& h : *r.getHead()) head = head || N[h.getIndex()];
      if (!head) return false;
    }
    if (&N == &context)
      for (const GCONSTRAINT& c : program.constraints)
        if (bodyHolds(&c, N, context)) return false;
    return true;
  }
  bool minimal(const std::vector<bool>& M) const {
    std::vector<unsigned> in;
    for (unsigned i : ordinary)
      if (M[i]) in.push_back(i);
    for (unsigned long bits = 0; bits + 1 < (1ul << in.size()); ++bits) {
      std::vector<bool> N(size, false);
      for (std::size_t k = 0; k < in.size(); ++k)
        if (bits >> k & 1) N[in[k]] = true;
      if (isModel(N, M)) return false;
    }
    return true;
  }

  const GroundProgram& program;
  unsigned size;
  std::vector<unsigned> ordinary;
};

class EngineAggregate : public EngineFixture {
 protected:
  // The index-th aggregate atom in atom order.
  GATOM aggregate(unsigned index = 0) const {
    for (unsigned i = 0; i < GINTERPRET::SIZE; ++i)
      if (isAggregate(i) && index-- == 0) return GATOM(i);
    throw std::runtime_error("no such aggregate atom");
  }
  TruthValue valueOf(const GATOM& a) const { return interpretation->values[a.getIndex()]; }
  AGGREGATEFUNCTION& functionOf(const GATOM& a) const {
    return *generator->aggregateFunctions[generator->functionOf(a)];
  }
  void reload(const std::string& text) {
    resetGroundAtoms();
    program = GroundProgram();
    load(text);
  }

  // Every total assignment that propagation accepts, branching on the ordinary atoms that
  // are undefined or must-be-true; the ones that are answer sets are collected. At each leaf
  // every aggregate atom must be decided, as it evaluates on the leaf.
  void search(const Oracle& oracle, std::set<ATOMS>& found) {
    GINTERPRET& I = *interpretation;
    for (unsigned i = 0; i < GINTERPRET::SIZE; ++i) {
      if (isAggregate(i) || (I.values[i] != UNDEFINED && I.values[i] != MUST_BE_TRUE)) continue;
      bool mbt = I.values[i] == MUST_BE_TRUE;
      for (TruthValue choice : {TRUE_FROM_UNDEFINED, FALSE}) {
        if (mbt && choice == FALSE) continue;
        openLevel();
        if (choice == FALSE)
          generator->Propagate_Derive_False(GATOM(i), I);
        else
          generator->Propagate_Derive_True(GATOM(i), I);
        if (generator->Propagate(I)) search(oracle, found);
        undoToLevel(generator->level - 1);
      }
      return;
    }
    std::vector<bool> M(GINTERPRET::SIZE, false);
    ATOMS atoms;
    for (unsigned i = 0; i < GINTERPRET::SIZE; ++i)
      if (!isAggregate(i) && isTrueValue(I.values[i])) {
        M[i] = true;
        atoms.push_back(i);
      }
    for (unsigned i = 0; i < GINTERPRET::SIZE; ++i)
      if (isAggregate(i) && generator->functionOf(GATOM(i)) != MG::NO_FUNCTION) {
        ASSERT_NE(I.values[i], UNDEFINED) << "aggregate atom " << i << " left undefined";
        EXPECT_EQ(isTrueOrMustBeTrue(I.values[i]), aggregateHolds(i, M)) << "aggregate atom " << i;
      }
    if (oracle.isAnswerSet(M)) found.insert(atoms);
  }

  // The answer sets that the well-founded start and the search find.
  std::set<ATOMS> solve(MG::FLAGS flags) {
    std::set<ATOMS> found;
    if (!start(flags)) return found;
    if (!generator->ComputeWellFounded(*interpretation)) return found;
    search(Oracle(program), found);
    return found;
  }
};

// Each case: a program (the aggregate atom is number 0), values given and propagated one by
// one, and values expected afterwards, "A" standing for the aggregate atom. Each element x
// has two rules, so that it stays must-be-true once made so.
TEST_F(EngineAggregate, DerivationsFromMustBeTrueAndFalseAggregates) {
  std::string choices;
  for (std::string x : {"a", "b", "c", "d"})
    choices += x + " :- " + x + "1. " + x + " :- " + x + "2. " + x + "1 v " + x + "3. " + x +
               "2 v " + x + "4. ";
  struct Case {
    const char* program;
    std::vector<std::pair<const char*, TruthValue> > given;
    std::map<std::string, TruthValue> expected;
  } cases[] = {
      // Must-be-true #count with both guards 1 and one true element: the others false.
      {":- not 1 <= #count{a, b, c} <= 1.", {{"a", TRUE_FROM_UNDEFINED}},
       {{"A", TRUE_FROM_MUST_BE_TRUE}, {"b", FALSE}, {"c", FALSE}}},
      // False #count, guards 2 and 3: two true (min 2), two undefined (max 4).
      {":- 2 <= #count{a, b, c, d} <= 3.", {{"a", TRUE_FROM_UNDEFINED}, {"b", TRUE_FROM_UNDEFINED}},
       {{"A", FALSE}, {"c", MUST_BE_TRUE}, {"d", MUST_BE_TRUE}}},
      // False #count, guards 2 and 3, min 1 and max 3: the undefined elements false.
      {":- 2 <= #count{a, b, c, d} <= 3.", {{"a", TRUE_FROM_UNDEFINED}, {"d", FALSE}},
       {{"b", FALSE}, {"c", FALSE}}},
      // Must-be-true #max, guards 1 and 5, undefined 3 and 4: only 7 (above U) is false.
      {":- not 1 <= #max{7:c, 4:b, 3:a} <= 5.", {},
       {{"A", MUST_BE_TRUE}, {"c", FALSE}, {"a", UNDEFINED}, {"b", UNDEFINED}}},
      // The same #min derives nothing.
      {":- not 1 <= #min{7:c, 4:b, 3:a} <= 5.", {},
       {{"A", MUST_BE_TRUE}, {"c", UNDEFINED}, {"a", UNDEFINED}, {"b", UNDEFINED}}},
      // Only the undefined 3 lies in [1, 5]: 7 false, 3 must-be-true.
      {":- not 1 <= #max{7:c, 3:a} <= 5.", {}, {{"c", FALSE}, {"a", MUST_BE_TRUE}}},
      // Unsorted set: after 7 goes, the largest undefined value is 5, not the last one's 3.
      {"p :- 4 <= #max{5:a, 3:c, 7:d}.", {{"d", FALSE}}, {{"A", UNDEFINED}, {"p", UNDEFINED}}},
      {"p :- 4 <= #max{5:a, 3:c, 7:d}.", {{"d", FALSE}, {"a", FALSE}}, {{"A", FALSE}, {"p", FALSE}}},
      {"p :- #min{5:a, 1:c, 3:d} <= 4.", {{"c", FALSE}}, {{"A", UNDEFINED}, {"p", UNDEFINED}}},
      {"p :- #min{5:a, 1:c, 3:d} <= 4.", {{"c", FALSE}, {"d", FALSE}}, {{"A", FALSE}, {"p", FALSE}}},
      // Must-be-true #sum: an element too large for U false, one needed for L must-be-true.
      {":- not 4 <= #sum{1:a, 3:b, 6:c} <= 5.", {},
       {{"c", FALSE}, {"b", MUST_BE_TRUE}, {"a", MUST_BE_TRUE}}},
      // False #sum with the true part inside the guards: the remaining element must help.
      {":- 2 <= #sum{2:a, 3:b} <= 4.", {{"a", TRUE_FROM_UNDEFINED}}, {{"b", MUST_BE_TRUE}}},
      // Satisfied and violated by the bounds, with the rule they are a body of.
      {"p :- 2 <= #count{a, b, c}.", {{"a", TRUE_FROM_UNDEFINED}, {"c", MUST_BE_TRUE}},
       {{"A", TRUE_FROM_UNDEFINED}, {"p", TRUE_FROM_UNDEFINED}}},
      {"p :- 2 <= #count{a, b, c}.", {{"a", FALSE}, {"c", FALSE}}, {{"A", FALSE}, {"p", FALSE}}},
      // A negative #sum value: false raises the lower bound, true lowers the upper one.
      {"p :- 0 <= #sum{-5:a} <= 0.", {{"a", FALSE}}, {{"A", TRUE_FROM_UNDEFINED}, {"p", TRUE_FROM_UNDEFINED}}},
      {"p :- 0 <= #sum{-5:a} <= 0.", {{"a", TRUE_FROM_UNDEFINED}}, {{"A", FALSE}, {"p", FALSE}}},
      {"p :- -2 <= #sum{-3:a, 2:b} <= 0.", {{"b", FALSE}, {"a", TRUE_FROM_UNDEFINED}},
       {{"A", FALSE}}},
      {"p :- -2 <= #sum{-3:a, 2:b} <= 0.", {{"a", TRUE_FROM_UNDEFINED}, {"b", TRUE_FROM_UNDEFINED}},
       {{"A", TRUE_FROM_UNDEFINED}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.program);
    reload(choices + c.program);
    ASSERT_TRUE(start());
    ASSERT_TRUE(generator->ComputeWellFounded(*interpretation));
    for (const auto& [name, v] : c.given) ASSERT_TRUE(assume(name, v)) << name;
    for (const auto& [name, v] : c.expected)
      EXPECT_EQ(int(name == "A" ? valueOf(aggregate()) : value(name)), int(v)) << name;
  }
}

// The values are queued together before one propagation, "A" being the aggregate atom.
TEST_F(EngineAggregate, ConflictsOfDecidedAggregateAtoms) {
  struct Case {
    const char* guards;
    std::vector<std::pair<const char*, TruthValue> > given;
  } cases[] = {
      // Must-be-true, then violated.
      {"2 <= #count{a, b}", {{"A", MUST_BE_TRUE}, {"a", FALSE}}},
      // True, then violated.
      {"2 <= #count{a, b}", {{"A", TRUE_FROM_UNDEFINED}, {"a", FALSE}}},
      // False, then satisfied.
      {"1 <= #count{a, b}", {{"A", FALSE}, {"a", TRUE_FROM_UNDEFINED}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.guards);
    reload(std::string("a v na. b v nb. p :- ") + c.guards + ".");
    ASSERT_TRUE(start());
    ASSERT_TRUE(generator->ComputeWellFounded(*interpretation));
    for (const auto& [name, v] : c.given) {
      GATOM atom = std::string(name) == "A" ? aggregate() : at(name);
      if (v == FALSE) generator->Propagate_Derive_False(atom, *interpretation);
      else if (v == MUST_BE_TRUE) generator->Propagate_Derive_MustBeTrue(atom, *interpretation);
      else generator->Propagate_Derive_True(atom, *interpretation);
    }
    EXPECT_FALSE(generator->Propagate(*interpretation));
  }
}

// b is made must-be-true and promoted to true by its rule: counted once, as true. Undoing
// the levels restores every bound and the trail.
TEST_F(EngineAggregate, MustBeTrueElementCountsOnceAndUndoRestoresBounds) {
  struct Case {
    const char* rule;
    int min, max;  // after b
  } cases[] = {
      {"p :- 1 <= #count{a, b, c} <= 2.", 1, 3},
      {"p :- 2 <= #min{3:a, 1:b, 2:c} <= 2.", 1, 1},
      {"p :- 2 <= #max{3:a, 1:b, 2:c} <= 2.", 1, 3},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.rule);
    reload(std::string("a v na. b v nb. c v nc. ") + c.rule);
    ASSERT_TRUE(start());
    ASSERT_TRUE(generator->ComputeWellFounded(*interpretation));
    AGGREGATEFUNCTION& F = functionOf(aggregate());
    auto bounds = [&F]() {
      return std::vector<int>{F.min, F.max, F.getMaxUndef(), F.getMaxTrue(), F.getMinUndef(),
                              F.getMinTrue()};
    };
    const std::vector<int> before = bounds();
    auto recorded = [this]() {
      std::size_t n = 0;
      for (const auto& e : generator->intTrail.getEntries()) n += e.address != nullptr;
      return n;
    };
    const std::size_t trail = recorded();
    openLevel();
    ASSERT_TRUE(assume("b", MUST_BE_TRUE));
    EXPECT_EQ(value("b"), TRUE_FROM_MUST_BE_TRUE);
    EXPECT_EQ(F.min, c.min);
    EXPECT_EQ(F.max, c.max);
    const std::vector<int> afterB = bounds();
    openLevel();
    ASSERT_TRUE(assume("a", FALSE));
    undoToLevel(1);
    EXPECT_EQ(bounds(), afterB);
    undoToLevel(0);
    EXPECT_EQ(bounds(), before);
    EXPECT_EQ(recorded(), trail);
    EXPECT_EQ(generator->intTrail.level(), 0);
    EXPECT_EQ(value("b"), UNDEFINED);
  }
}

TEST_F(EngineAggregate, WellFoundedOnlyLeavesAggregatesUndecided) {
  load("a v na. b v nb. p :- 1 <= #count{a, b}. :- not 2 <= #count{a, b}.");
  ASSERT_TRUE(start());
  generator->wellFoundedOnly = true;
  ASSERT_TRUE(generator->ComputeWellFounded(*interpretation));
  ASSERT_TRUE(assume("a", TRUE_FROM_UNDEFINED));
  EXPECT_EQ(valueOf(aggregate(0)), UNDEFINED);
  EXPECT_EQ(valueOf(aggregate(1)), UNDEFINED);
  EXPECT_EQ(value("b"), UNDEFINED);
}

// An element that heads no rule is false from the start; its aggregate follows it.
TEST_F(EngineAggregate, ElementWithoutRulesDecidesItsAggregate) {
  load("b v nb. p :- 1 <= #count{a, b}. q :- #count{a} <= 0.");
  ASSERT_TRUE(start());
  ASSERT_TRUE(generator->ComputeWellFounded(*interpretation));
  EXPECT_EQ(value("a"), FALSE);
  EXPECT_EQ(value("q"), TRUE_FROM_UNDEFINED);
  EXPECT_EQ(value("p"), UNDEFINED);
}

// The search never loses an answer set: sums with negative values, unsorted sets, and
// aggregates in constraints.
TEST_F(EngineAggregate, SearchFindsEveryAnswerSet) {
  struct Case {
    const char* program;
    std::vector<std::vector<const char*> > answerSets;
  } cases[] = {
      {"x v y. p :- 0 <= #sum{-5:x} <= 0.", {{"x"}, {"y", "p"}}},
      {"x v nx. y v ny. p :- -1 <= #sum{-3:x, 2:y} <= 0.",
       {{"nx", "ny", "p"}, {"x", "y", "p"}, {"x", "ny"}, {"nx", "y"}}},
      {"x v nx. y v ny. p :- 4 <= #max{5:x, 3:y}. :- not p.", {{"x", "y", "p"}, {"x", "ny", "p"}}},
      {"x v nx. y v ny. :- #min{5:x, 1:y} <= 2.", {{"x", "ny"}, {"nx", "ny"}}},
      // A #min or #max over a set that ends empty fails, as grounding has it: p needs x, and
      // with x false the negated literal holds and q can have no answer set either way.
      {"x v nx. p :- #min{1:x} >= 0.", {{"x", "p"}, {"nx"}}},
      {"x v nx. p :- #max{1:x} <= 5.", {{"x", "p"}, {"nx"}}},
      {"x v nx. q :- not q, not #min{1:x} >= 2.", {}},
      // An element listed twice counts twice: x false lifts the lower bound by both.
      {"x v nx. p :- #sum{-1:x, 0:x, -1:x} <= 2.", {{"x"}, {"nx", "p"}}},
      // A product with one zero left open can still be 0, and a negative factor that
      // becomes false does not divide the upper bound.
      {"x v nx. y v ny. p :- 1 <= #times{0:x, 0:y} <= 1.",
       {{"x", "y"}, {"x", "ny"}, {"nx", "y"}, {"nx", "ny", "p"}}},
      {"x v nx. y v ny. p :- -6 <= #times{-2:x, 3:y} <= -1.",
       {{"x", "y", "p"}, {"x", "ny", "p"}, {"nx", "y"}, {"nx", "ny"}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.program);
    reload(c.program);
    std::set<ATOMS> found = solve(MG::FLAG_MODEL_CHECKS);
    std::set<ATOMS> expected;
    for (const auto& names : c.answerSets) {
      ATOMS atoms;
      for (const char* n : names) atoms.push_back(at(n).getIndex());
      std::sort(atoms.begin(), atoms.end());
      expected.insert(atoms);
    }
    EXPECT_EQ(found, expected);
  }
}

// Random small programs with aggregates over chosen atoms and a positive loop among the
// derived ones, with and without unfounded-set propagation, against brute force.
TEST_F(EngineAggregate, RandomProgramsAgreeWithBruteForce) {
  std::mt19937 random(33);
  auto pick = [&random](int lo, int hi) {
    return std::uniform_int_distribution<int>(lo, hi)(random);
  };
  const char* kinds[] = {"count", "sum", "max", "min", "times"};
  for (int round = 0; round < 150; ++round) {
    std::string text = "b0 v n0. b1 v n1. b2 v n2. b3 v n3. ";
    auto aggregateText = [&]() {
      std::string kind = kinds[pick(0, 4)];
      std::string s = std::to_string(pick(-3, 3)) + " <= #" + kind + "{";
      // Distinct element atoms, as grounding gives them.
      int n = pick(1, 4), first = pick(0, 7);
      for (int k = 0; k < n; ++k) {
        if (k) s += ", ";
        // Products of positive values.
        if (kind != "count") s += std::to_string(pick(kind == "times" ? 1 : -4, 5)) + ":";
        int atom = (first + 3 * k) % 8;
        s += (atom < 4 ? "b" : "n") + std::to_string(atom % 4);
      }
      return s + "} <= " + std::to_string(pick(-2, 6));
    };
    auto literal = [&]() {
      return std::string(pick(0, 1) ? "not " : "") + "b" + std::to_string(pick(0, 3));
    };
    text += "d0 :- " + aggregateText() + ". ";
    text += "d1 :- " + aggregateText() + ", " + literal() + ". ";
    text += "d0 :- d1. d1 :- d0, " + literal() + ". d2 :- not d0, " + literal() + ". ";
    if (pick(0, 1)) text += ":- " + std::string(pick(0, 1) ? "not " : "") + aggregateText() + ". ";
    SCOPED_TRACE(text);
    for (MG::FLAGS flags : {MG::FLAG_MODEL_CHECKS, MG::FLAG_MODEL_CHECKS | MG::FLAG_GUS}) {
      reload(text);
      std::set<ATOMS> found = solve(flags);
      GATOM::frozen = true;
      EXPECT_EQ(found, Oracle(program).answerSets()) << "flags " << flags;
    }
  }
}

}  // namespace
