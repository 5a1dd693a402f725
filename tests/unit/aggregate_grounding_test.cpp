// Tests of aggregates during instantiation: ground sets and bounds, the literal test by
// guards and sign, assignment candidates and their undoing, recursion and the delta role.
#include <gtest/gtest.h>

#include <climits>
#include <deque>
#include <initializer_list>
#include <memory>
#include <string>
#include <vector>

#include "driver/options.h"
#include "driver/program.h"
#include "grounding/grounding.h"
#include "grounding/ordered_body.h"
#include "model/aggregate.h"
#include "model/aggregate_function.h"
#include "model/depgraph.h"

namespace {

using P = PREDICATE_NAMES;
using LIT = TLITERAL<ATOM>;
using BODY = TCONJUNCTION<LIT>;
using HEAD = TDISJUNCTION<ATOM>;
using KIND = AGGREGATEFUNCTION::KIND;

TERM num(int v) { return TERM(v, 0); }
TERM var(unsigned n) { return TERM(TERM::KIND::VARIABLE, n); }

ATOM at(const std::string& name, std::vector<TERM> args, P::TYPE type = P::typeIDB) {
  std::string full = name + "/" + std::to_string(args.size());
  ATOM a(full.c_str(), args.empty() ? nullptr : &args, P::typeUndef);
  ATOM::Predicates.setType(a.getIndex(), type);
  return a;
}

// lower <= kind{aggregated[0], ... : set} <= upper as the parser builds it; an assignment
// when both guards are the same variable.
LIT aggregate(KIND kind, AGGREGATEATOM::GUARD lower, AGGREGATEATOM::GUARD upper,
              std::vector<TERM> aggregated, const ATOM& set, bool negative = false) {
  AGGREGATEPRED pred;
  pred.type = kind;
  pred.terms = std::move(aggregated);
  pred.conjunction.add(LIT(set, false));
  bool assignment = lower.first.isVar() && lower == upper;
  AGGREGATEATOM payload(AGGREGATEFUNCTION(pred).newAggregateFunction(), lower, upper, assignment);
  ATOM a(AGGREGATEFUNCTION::kindName(kind), nullptr, P::typeAggregate);
  a.setAggregate(&payload);
  return LIT(std::move(a), negative);
}

AGGREGATEATOM::GUARD incl(TERM t) { return {t, true}; }
AGGREGATEATOM::GUARD excl(TERM t) { return {t, false}; }
// The guards a missing lower and upper guard get.
AGGREGATEATOM::GUARD noLower() { return incl(num(0)); }
AGGREGATEATOM::GUARD noUpper() { return incl(num(INT_MAX)); }

// A grounder without a graph whose I holds the true atoms p(1), p(2) and, undefined,
// p(3), p(4), p(5) (unless a test fills I itself), with counts and membership as the
// component loop leaves them.
class AggregateGroundingTest : public ::testing::Test {
 protected:
  void SetUp() override {
    reset();
    numberVars = 4;
    p = [](TERM t) { return at("ag_p", {t}); };
  }
  void TearDown() override {
    delete grounder;
    reset();
  }
  static void reset() {
    EDB.clear();
    IDB.clear();
    I.clear();
    resetOptions();
  }

  void start(std::initializer_list<int> trueValues = {1, 2},
             std::initializer_list<int> undefinedValues = {3, 4, 5}) {
    // The grounder's arrays cover the predicates known when it starts.
    for (const char* name : {"ag_p", "ag_q", "ag_none"}) at(name, {num(0)});
    at("ag_q", {num(0), num(0)});
    testing::internal::CaptureStdout();
    grounder = new GROUNDING(nullptr);
    grounder->init();
    testing::internal::GetCapturedStdout();
    subst = const_cast<TERM*>(grounder->getSubstitution());
    INTERPRET delta;
    for (int v : trueValues) delta.positive.add(p(num(v)));
    for (int v : undefinedValues) delta.undefined.add(p(num(v)));
    INDEX_TABLE none(ATOM::Predicates.size(), nullptr);
    grounder->UpdateI(delta, none);
  }

  // The values of a set's elements, in order.
  static std::vector<int> elementValues(const AGGREGATEATOM& a) {
    std::vector<int> values;
    if (const AGGREGATESET* set = a.getFunction()->getSet())
      for (const AGGREGATESET::ELEMENT& e : set->elements) values.push_back(e.first.getInt());
    return values;
  }

  ATOM (*p)(TERM) = nullptr;
  GROUNDING* grounder = nullptr;
  TERM* subst = nullptr;
};

TEST_F(AggregateGroundingTest, TrueElementsMoveTheBoundsAndUndefinedOnesFormTheSet) {
  start();
  struct Case {
    KIND kind;
    int min, max;
  } cases[] = {
      {AGGREGATEFUNCTION::COUNT, 2, 5},  {AGGREGATEFUNCTION::SUM, 3, 15},
      {AGGREGATEFUNCTION::MAX, 2, 5},    {AGGREGATEFUNCTION::MIN, 1, 1},
      {AGGREGATEFUNCTION::TIMES, 2, 120},
  };
  for (const Case& c : cases) {
    LIT l = aggregate(c.kind, noLower(), noUpper(), {var(1)}, p(var(1)));
    ASSERT_TRUE(grounder->MatchAggregate(l, subst)) << c.kind;
    const AGGREGATEATOM& a = *l.getAggregate();
    EXPECT_EQ(a.getMin(), c.min) << c.kind;
    EXPECT_EQ(a.getMax(), c.max) << c.kind;
    EXPECT_EQ(elementValues(a), (std::vector<int>{3, 4, 5})) << c.kind;
    EXPECT_TRUE(subst[1].isNull()) << c.kind;
    // A second visit computes the same set afresh.
    ASSERT_TRUE(grounder->MatchAggregate(l, subst));
    EXPECT_EQ(elementValues(a), (std::vector<int>{3, 4, 5})) << c.kind;
  }
}

TEST_F(AggregateGroundingTest, BoundGlobalsSelectElementsAndStayBound) {
  // #count{X : q(Y, X)} with Y = 1 bound: only q(1, _) counts; Y keeps its value, X is
  // free again after the scan.
  start({}, {});
  ATOM q11 = at("ag_q", {num(1), num(1)}), q12 = at("ag_q", {num(1), num(2)});
  ATOM q21 = at("ag_q", {num(2), num(1)});
  INTERPRET delta;
  delta.positive.add(q11);
  delta.undefined.add(q12);
  delta.undefined.add(q21);
  INDEX_TABLE none(ATOM::Predicates.size(), nullptr);
  grounder->UpdateI(delta, none);

  LIT l = aggregate(AGGREGATEFUNCTION::COUNT, noLower(), noUpper(), {var(1)},
                    at("ag_q", {var(2), var(1)}));
  subst[2] = num(1);
  for (int visit = 0; visit < 2; ++visit) {  // the second visit reads the index it made
    ASSERT_TRUE(grounder->MatchAggregate(l, subst));
    EXPECT_EQ(l.getAggregate()->getMin(), 1);
    EXPECT_EQ(l.getAggregate()->getMax(), 2);
    EXPECT_EQ(elementValues(*l.getAggregate()), std::vector<int>{2});
    EXPECT_EQ(subst[2], num(1));
    EXPECT_TRUE(subst[1].isNull());
  }
}

TEST_F(AggregateGroundingTest, PredicateWithoutAtomsGivesTheEmptySet) {
  start();
  LIT count = aggregate(AGGREGATEFUNCTION::COUNT, incl(var(0)), incl(var(0)), {var(1)},
                        at("ag_none", {var(1)}));
  ASSERT_TRUE(grounder->MatchAggregateLiteral(count, ~0u));
  EXPECT_EQ(subst[0], num(0));
  // #max of nothing has no value: the literal fails with either sign.
  for (bool negative : {false, true}) {
    LIT max = aggregate(AGGREGATEFUNCTION::MAX, noLower(), noUpper(), {var(1)},
                        at("ag_none", {var(1)}), negative);
    EXPECT_FALSE(grounder->MatchAggregateLiteral(max, ~0u)) << negative;
  }
}

TEST_F(AggregateGroundingTest, GuardsAndSignDecideTheLiteral) {
  // The count has min 2 and max 5.
  start();
  struct Case {
    const char* what;
    AGGREGATEATOM::GUARD lower, upper;
    bool positiveHolds, negativeHolds;
  } cases[] = {
      {"certainly true", noLower(), noUpper(), true, false},
      {"2 <= count <= 5", incl(num(2)), incl(num(5)), true, false},
      {"undecided", incl(num(3)), incl(num(4)), true, true},
      {"count > 5", excl(num(5)), noUpper(), false, true},
      {"count < 2", noLower(), excl(num(2)), false, true},
      {"empty range", incl(num(4)), incl(num(3)), false, true},
      {"guard bound to a string", incl(var(2)), noUpper(), false, false},
  };
  subst[2] = TERM("a");
  for (const Case& c : cases)
    for (bool negative : {false, true}) {
      LIT l = aggregate(AGGREGATEFUNCTION::COUNT, c.lower, c.upper, {var(1)}, p(var(1)), negative);
      EXPECT_EQ(grounder->MatchAggregateLiteral(l, ~0u),
                negative ? c.negativeHolds : c.positiveHolds)
          << c.what << (negative ? " negated" : "");
    }
}

TEST_F(AggregateGroundingTest, BoundLowerGuardMakesTheAssignmentAComparison) {
  start();
  LIT l = aggregate(AGGREGATEFUNCTION::COUNT, incl(var(0)), incl(var(0)), {var(1)}, p(var(1)));
  subst[0] = num(7);
  EXPECT_FALSE(grounder->MatchAggregateLiteral(l, ~0u));  // 7 is beyond max 5
  EXPECT_FALSE(l.getAggregate()->assignment);
  EXPECT_TRUE(l.getAggregate()->assignmentValues.empty());
  EXPECT_EQ(subst[0], num(7));
  subst[0] = num(4);
  EXPECT_TRUE(grounder->MatchAggregateLiteral(l, ~0u));
  EXPECT_EQ(subst[0], num(4));
}

TEST_F(AggregateGroundingTest, CandidatesThatFailGiveWayToTheNextOnes) {
  // #max with p(3) true and p(2), p(5) undefined: the candidates 3, 2, 5; 2 lies below the
  // true maximum and is passed over within the same visit.
  start({3}, {2, 5});
  LIT l = aggregate(AGGREGATEFUNCTION::MAX, incl(var(0)), incl(var(0)), {var(1)}, p(var(1)));
  AGGREGATEATOM& a = *l.getAggregate();
  ASSERT_TRUE(grounder->MatchAggregateLiteral(l, ~0u));
  EXPECT_EQ(subst[0], num(3));
  EXPECT_EQ(a.assignmentValues, (std::deque<int>{2, 5}));
  ASSERT_TRUE(grounder->MatchAggregateLiteral(l, ~0u));
  EXPECT_EQ(subst[0], num(5));
  EXPECT_TRUE(a.assignmentValues.empty());
}

TEST_F(AggregateGroundingTest, PendingValuesServeOnlyAReturnToTheirPosition) {
  // q(Y), N = #count{X : p(X)}: after a visit N is 2 and 3, 4, 5 are pending.
  start();
  BODY body;
  body.add(LIT(at("ag_q", {var(2)}), false));
  body.add(aggregate(AGGREGATEFUNCTION::COUNT, incl(var(0)), incl(var(0)), {var(1)}, p(var(1))));
  std::vector<unsigned> sizes(ATOM::Predicates.size(), 1);
  OptionGroundingReorder = 0;  // the written order
  OrderedBody ordering(body, sizes.data(), grounder->getSolved(), grounder->getComplete(), true,
                       1, nullptr);
  ASSERT_EQ(ordering.getNewIdxFromOldIdx(1), 1u);
  const LIT& literal = ordering.literalAt(1);
  AGGREGATEATOM& a = *const_cast<LIT&>(literal).getAggregate();
  std::vector<cell> cells;
  ASSERT_TRUE(grounder->MatchAggregateLiteral(literal, ~0u));
  ASSERT_EQ(subst[0], num(2));
  ASSERT_EQ(a.assignmentValues, (std::deque<int>{3, 4, 5}));

  // Back to the aggregate itself: the next visit takes the next value.
  int current = 1;
  grounder->backToLit(ordering, current, 1, cells, subst);
  EXPECT_EQ(a.assignmentValues, (std::deque<int>{3, 4, 5}));
  ASSERT_TRUE(grounder->MatchAggregateLiteral(literal, ~0u));
  EXPECT_EQ(subst[0], num(3));

  // A jump below it: values, set, bounds and the binding go.
  current = 1;
  grounder->backToLit(ordering, current, 0, cells, subst);
  EXPECT_EQ(current, 0);
  EXPECT_TRUE(a.assignmentValues.empty());
  EXPECT_TRUE(elementValues(a).empty());
  EXPECT_EQ(a.getMax(), 0);
  EXPECT_TRUE(subst[0].isNull());
}

TEST_F(AggregateGroundingTest, RecursiveAggregatesByComponent) {
  // a(X) :- e(X). b(X) :- a(X). puts a before b; f has no rule at all.
  ATOM aX = at("ag_a", {var(0)}), bX = at("ag_b", {var(0)});
  ATOM eX = at("ag_e", {var(0)}, P::typeEDB);
  HEAD h1, h2;
  h1.add(aX);
  h2.add(bX);
  BODY b1, b2;
  b1.add(LIT(eX, false));
  b2.add(LIT(aX, false));
  IDB.emplace_back(&h1, &b1);
  IDB.emplace_back(&h2, &b2);
  DEPGRAPH<ATOM> graph(IDB, {}, DG_PREDICATE_LEVEL | DG_SPECIAL_ORDERING);
  testing::internal::CaptureStdout();
  grounder = new GROUNDING(&graph);
  grounder->init();
  testing::internal::GetCapturedStdout();
  unsigned ca = graph.getAtomComponent(aX), cb = graph.getAtomComponent(bX);
  ASSERT_LT(ca, cb);

  LIT overA = aggregate(AGGREGATEFUNCTION::COUNT, noLower(), noUpper(), {var(0)}, aX);
  EXPECT_TRUE(grounder->isRecursiveAggregate(*overA.getAggregate(), ca));
  EXPECT_FALSE(grounder->isRecursiveAggregate(*overA.getAggregate(), cb));
  EXPECT_FALSE(grounder->isRecursiveAggregate(*overA.getAggregate(), ~0u));

  // Ground element sets: every element's predicate must lie in an earlier component.
  auto groundSet = [](std::initializer_list<ATOM> atoms) {
    AGGREGATEPRED pred;
    pred.type = AGGREGATEFUNCTION::COUNT;
    pred.set = std::make_unique<AGGREGATESET>();
    int v = 0;
    for (const ATOM& atom : atoms) pred.set->add(num(++v), GATOM(atom));
    return AGGREGATEATOM(AGGREGATEFUNCTION(pred).newAggregateFunction(), noLower(), noUpper(),
                         false);
  };
  ATOM a1 = at("ag_a", {num(1)}), b1g = at("ag_b", {num(1)}), f1 = at("ag_f", {num(1)});
  EXPECT_FALSE(grounder->isRecursiveAggregate(groundSet({a1}), cb));
  EXPECT_TRUE(grounder->isRecursiveAggregate(groundSet({a1, b1g}), cb));
  EXPECT_TRUE(grounder->isRecursiveAggregate(groundSet({a1, f1}), cb));
  EXPECT_FALSE(grounder->isRecursiveAggregate(groundSet({a1, f1}), ~0u));
}

TEST(AggregateOrderingTest, AggregateLiteralsNeverTakeTheDeltaRole) {
  // In a recursive rule the aggregate, written first, is not recursive: r(X) is the delta
  // literal, and there is no second configuration.
  ATOM set = at("ag_s", {var(1)}, P::typeEDB);
  ATOM r = at("ag_r", {var(0)});
  BODY body;
  body.add(aggregate(AGGREGATEFUNCTION::COUNT, incl(num(1)), noUpper(), {var(1)}, set));
  body.add(LIT(r, false));
  std::size_t n = ATOM::Predicates.size();
  std::vector<unsigned> sizes(n, 2);
  std::unique_ptr<bool[]> solved(new bool[n]), complete(new bool[n]);
  for (std::size_t i = 0; i < n; ++i) solved[i] = complete[i] = false;
  unsigned saved = numberVars;
  numberVars = 2;
  OptionGroundingReorder = 1;
  {
    OrderedBody ordering(body, sizes.data(), solved.get(), complete.get(), false, 1, nullptr);
    EXPECT_FALSE(ordering.isRecursive(0));
    EXPECT_TRUE(ordering.isRecursive(1));
    EXPECT_EQ(ordering.getDeltaLiteral(), 1);
    EXPECT_TRUE(ordering.atEnd());
    EXPECT_EQ(ordering.getConsiderOf(0), CONSIDER_I);
  }
  numberVars = saved;
  resetOptions();
}

}  // namespace
