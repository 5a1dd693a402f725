// Tests of the grounder's body ordering: size-sorted placement, tail literals, the delta
// literal and its moves, binders, aggregate globals, selectivity statistics and reordering.
#include <gtest/gtest.h>

#include <memory>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "driver/options.h"
#include "driver/program.h"
#include "grounding/ordered_body.h"
#include "grounding/selectivity.h"
#include "model/aggregate.h"
#include "model/builtin.h"
#include "model/complex_term.h"

namespace {

using P = PREDICATE_NAMES;
using LIT = TLITERAL<ATOM>;
using BODY = TCONJUNCTION<LIT>;
using Args = std::vector<TERM>;

TERM var(unsigned n) { return TERM(TERM::KIND::VARIABLE, n); }
TERM num(int v) { return TERM(v, 0); }
TERM str(const char* s) { return TERM(s); }
TERM fn(const char* f, Args args) {
  bool ground = true;
  for (const TERM& a : args)
    if (a.isVar() || (a.isComplex() && !a.getComplex().isGround())) ground = false;
  return COMPLEX_TERM::makeFunction(f, std::move(args), ground);
}

// An atom of name/arity of the given type, as the parser names predicates.
ATOM atom(const std::string& name, Args args, P::TYPE type) {
  std::string full = name + "/" + std::to_string(args.size());
  return ATOM(full.c_str(), args.empty() ? nullptr : &args, type);
}
LIT edb(const std::string& name, Args args, bool negative = false) {
  return LIT(atom(name, std::move(args), P::typeEDB), negative);
}
LIT idb(const std::string& name, Args args, bool negative = false) {
  return LIT(atom(name, std::move(args), P::typeIDB), negative);
}

BODY bodyOf(const std::vector<LIT>& literals) {
  BODY b;
  for (const LIT& l : literals) b.add(l);
  return b;
}

template <class T>
std::string text(const T& value) {
  std::ostringstream out;
  out << value;
  return out.str();
}

// Written indices in position order.
std::vector<unsigned> orderOf(const OrderedBody& ob) {
  std::vector<unsigned> out;
  for (unsigned p = 0; p < ob.getLiteralCount(); ++p) out.push_back(ob.getOldIdxFromNewIdx(p));
  return out;
}

// The position maps are inverse permutations of each other and agree with the iterators.
void expectConsistentMaps(const OrderedBody& ob) {
  std::set<unsigned> seen;
  for (unsigned p = 0; p < ob.getLiteralCount(); ++p) {
    unsigned i = ob.getOldIdxFromNewIdx(p);
    seen.insert(i);
    EXPECT_EQ(ob.getNewIdxFromOldIdx(i), p);
    EXPECT_EQ(ob.getIteratorFromNewIdx(p), ob.getIteratorFromOldIdx(i));
    EXPECT_EQ(ob.getNewIdxFromIterator(ob.getIteratorFromOldIdx(i)), p);
    EXPECT_EQ(ob.getOldIdxFromIterator(ob.getIteratorFromNewIdx(p)), i);
    EXPECT_EQ(&ob.literalAt(p), &*ob.getIteratorFromNewIdx(p));
  }
  EXPECT_EQ(seen.size(), ob.getLiteralCount());
}

// The built-ins the tests registered, freed after each test.
std::vector<unsigned>& registered() {
  static std::vector<unsigned> indices;
  return indices;
}

// A built-in literal over the registered object of its name.
template <class B>
LIT builtin(const char* name, Args args, bool negative = false) {
  auto [index, fresh] = ATOM::Predicates.add(name, static_cast<unsigned>(args.size()),
                                             P::typeBuiltin);
  static_cast<void>(fresh);
  if (!BUILTIN_TYPE::index_builtin_map.count(index)) {
    BUILTIN_TYPE::index_builtin_map[index] = new B();
    registered().push_back(index);
  }
  return LIT(ATOM(index, &args), negative);
}

// lower = #count{aggregated : aux} (an assignment when asked), as the parser builds it.
LIT countAggregate(TERM lower, TERM upper, bool assignment, Args aggregated, LIT aux,
                   bool negative = false) {
  AGGREGATEPRED pred;
  pred.type = AGGREGATEFUNCTION::COUNT;
  pred.terms = std::move(aggregated);
  pred.conjunction.add(aux);
  AGGREGATEATOM payload(AGGREGATEFUNCTION(pred).newAggregateFunction(), {lower, true},
                        {upper, true}, assignment);
  ATOM a("#count", nullptr, P::typeAggregate);
  a.setAggregate(&payload);
  return LIT(std::move(a), negative);
}

// The grounder's side of an ordering: the per-predicate arrays sized by the predicate table,
// counts taken from EDB, I and the delta interpretation, every predicate solved and complete
// unless a test says otherwise, and a fresh statistics dictionary.
class OrderingTest : public ::testing::Test {
 protected:
  void SetUp() override {
    savedReorder = OptionGroundingReorder;
    savedSemiNaive = OptionGroundingSemiNaive;
    savedStats = OptionStatsGrounding;
    savedNumberVars = numberVars;
    OptionGroundingReorder = 2;
    OptionGroundingSemiNaive = true;
    OptionStatsGrounding = false;
    numberVars = 8;
    EDB.clear();
    I.clear();
  }
  void TearDown() override {
    OptionGroundingReorder = savedReorder;
    OptionGroundingSemiNaive = savedSemiNaive;
    OptionStatsGrounding = savedStats;
    numberVars = savedNumberVars;
    EDB.clear();
    I.clear();
    delete dictionary;
    dictionary = nullptr;
    for (unsigned index : registered()) {
      delete BUILTIN_TYPE::index_builtin_map[index];
      BUILTIN_TYPE::index_builtin_map.erase(index);
    }
    registered().clear();
  }

  // n facts name(1), ..., name(n) (or of two arguments, the second constant a).
  void facts(const std::string& name, int n, bool binary = false) {
    for (int i = 1; i <= n; ++i)
      EDB.add(binary ? atom(name, {num(i), str("a")}, P::typeEDB)
                     : atom(name, {num(i)}, P::typeEDB));
  }
  // n true atoms name(1), ... of a rule-defined predicate in the given interpretation.
  static void derived(INTERPRET& into, const std::string& name, int n, int from = 1) {
    for (int i = from; i < from + n; ++i) into.positive.add(atom(name, {num(i)}, P::typeIDB));
  }

  static unsigned indexOf(const LIT& literal) { return literal.getIndex(); }

  // Sizes the grounder's arrays once every predicate of the test exists.
  void prepare() {
    unsigned n = ATOM::Predicates.size();
    countsI.assign(n, 0);
    solved.reset(new bool[n]);
    complete.reset(new bool[n]);
    for (unsigned p = 0; p < n; ++p) {
      solved[p] = true;
      complete[p] = true;
      if (p < EDB.size()) countsI[p] += static_cast<unsigned>(EDB[p].size());
      if (p < I.positive.size()) countsI[p] += static_cast<unsigned>(I.positive[p].size());
      if (p < I.undefined.size()) countsI[p] += static_cast<unsigned>(I.undefined[p].size());
    }
    delete dictionary;
    dictionary = new DBDICTIONARY();
  }

  std::unique_ptr<OrderedBody> order(const BODY& body, bool noRecursion = true,
                                     unsigned iteration = 1) {
    return std::make_unique<OrderedBody>(body, countsI.data(), solved.get(), complete.get(),
                                         noRecursion, iteration, &delta);
  }

  INTERPRET delta;
  std::vector<unsigned> countsI;
  std::unique_ptr<bool[]> solved;
  std::unique_ptr<bool[]> complete;

 private:
  unsigned savedReorder = 2;
  bool savedSemiNaive = true;
  bool savedStats = false;
  unsigned savedNumberVars = 0;
};

// ---------------------------------------------------------------------------------------
// Placement by size

TEST_F(OrderingTest, SortsPositiveLiteralsBySizeStably) {
  OptionGroundingReorder = 1;
  facts("ob_p", 2);
  facts("ob_q", 5);
  facts("ob_r", 2);
  BODY body = bodyOf({edb("ob_q", {var(0)}), edb("ob_p", {var(0)}), edb("ob_r", {var(0)})});
  prepare();
  auto ob = order(body);
  EXPECT_EQ(orderOf(*ob), (std::vector<unsigned>{1, 2, 0}));  // p, r, q
  EXPECT_FALSE(ob->noGround());
  EXPECT_EQ(ob->getTailCount(), 0u);
  expectConsistentMaps(*ob);
}

TEST_F(OrderingTest, WrittenOrderWithoutReordering) {
  OptionGroundingReorder = 0;
  facts("ob_p", 2);
  facts("ob_q", 5);
  BODY body = bodyOf({edb("ob_q", {var(0)}), edb("ob_p", {var(0)}), edb("ob_p", {var(1)}),
                      edb("ob_q", {var(0)}, true)});
  prepare();
  auto ob = order(body);
  // p(Y) is isolated but there are no tail literals without reordering.
  EXPECT_EQ(orderOf(*ob), (std::vector<unsigned>{0, 1, 2, 3}));
  EXPECT_EQ(ob->getTailCount(), 0u);
}

TEST_F(OrderingTest, IsolatedLiteralsGoToTheTailFirstOneLast) {
  OptionGroundingReorder = 1;
  facts("ob_p", 3);
  facts("ob_q", 1);
  facts("ob_r", 3);
  // p(X), q(Y), r(X), s(Z), not p(X): q(Y) and s(Z) are tail literals, the first of them last.
  facts("ob_s", 1);
  BODY body = bodyOf({edb("ob_p", {var(0)}), edb("ob_q", {var(1)}), edb("ob_r", {var(0)}),
                      edb("ob_s", {var(2)}), edb("ob_p", {var(0)}, true)});
  prepare();
  auto ob = order(body);
  EXPECT_EQ(orderOf(*ob), (std::vector<unsigned>{0, 2, 3, 1, 4}));
  EXPECT_EQ(ob->getTailCount(), 2u);
  expectConsistentMaps(*ob);
}

TEST_F(OrderingTest, IsolatedTest) {
  OptionGroundingReorder = 1;
  facts("ob_p", 1);
  facts("ob_q", 1, true);
  EDB.add(atom("ob_f", {fn("ob_g", {num(1)}), num(1)}, P::typeEDB));
  // X once, Y twice, Z once, W once.
  BODY body = bodyOf({
      edb("ob_q", {var(0), str("a")}),                       // constant stops the test
      edb("ob_f", {fn("ob_g", {var(2)}), var(1)}),           // f(Z) decides alone
      edb("ob_p", {var(1)}),                                 // Y twice
      edb("ob_f", {fn("ob_g", {str("a")}), var(1)}),         // ground function term: isolated
      edb("ob_f", {fn("ob_g", {var(1)}), var(3)}),           // Y inside f: not isolated
      edb("ob_q", {var(3), var(4)}),                         // W twice
  });
  prepare();
  auto ob = order(body);
  const std::vector<bool> expected{false, true, false, true, false, false};
  for (unsigned i = 0; i < body.size(); ++i)
    EXPECT_EQ(ob->isIsolated(body[i]), expected[i]) << "literal " << i;
}

TEST_F(OrderingTest, BuiltinsAreSmallAggregatesLargeTailLiteralsLast) {
  OptionGroundingReorder = 1;
  facts("ob_p", 2);
  facts("ob_q", 3);
  facts("ob_a", 4, true);
  // p(X), q(W), #count{Z : a(Z, X)} = X ... with a built-in X < 5 and the isolated q(W).
  BODY body = bodyOf({
      edb("ob_p", {var(0)}),
      edb("ob_q", {var(3)}),
      countAggregate(num(1), num(3), false, {var(2)}, edb("ob_a", {var(2), var(0)})),
      builtin<LESS_BUILTIN>("<", {var(0), num(5)}),
  });
  prepare();
  auto ob = order(body);
  // Built-in (1), p (2), aggregate (4294967295), then the tail literal q(W).
  EXPECT_EQ(orderOf(*ob), (std::vector<unsigned>{3, 0, 2, 1}));
  EXPECT_EQ(ob->getSize(body[2]), 4294967295u);
  EXPECT_EQ(ob->getSize(body[3]), 1u);
  EXPECT_EQ(ob->getBuiltinStatus(), 1);
  EXPECT_EQ(ob->getAggregateStatus(), 1);
}

TEST_F(OrderingTest, EmptyLiteralExhaustsTheBody) {
  OptionGroundingReorder = 1;
  facts("ob_p", 2);
  atom("ob_e", {num(0)}, P::typeEDB);  // a facts-only predicate without facts
  BODY body = bodyOf({edb("ob_p", {var(0)}), edb("ob_e", {var(0)})});
  prepare();
  auto ob = order(body);
  EXPECT_TRUE(ob->noGround());
  EXPECT_TRUE(ob->isExhausted());
  EXPECT_TRUE(ob->atEnd());
  EXPECT_EQ(ob->getBinders(), nullptr);
  expectConsistentMaps(*ob);
}

// ---------------------------------------------------------------------------------------
// The delta literal

class RecursiveOrderingTest : public OrderingTest {
 protected:
  // e(X), r1(X), r2(X) with r1, r2 rule-defined and not solved; e has 10 facts.
  void build(int r1InI, int r1InDelta, int r2InI, int r2InDelta) {
    facts("ob_e", 10);
    derived(I, "ob_r1", r1InI);
    derived(delta, "ob_r1", r1InDelta, 100);
    derived(I, "ob_r2", r2InI);
    derived(delta, "ob_r2", r2InDelta, 100);
    body = bodyOf({edb("ob_e", {var(0)}), idb("ob_r1", {var(0)}), idb("ob_r2", {var(0)})});
    prepare();
    solved[indexOf(body[1])] = false;
    solved[indexOf(body[2])] = false;
  }
  BODY body;
};

TEST_F(RecursiveOrderingTest, ConfigurationsGoThroughTheRecursiveLiterals) {
  build(4, 3, 4, 2);
  auto ob = order(body, false, 1);
  EXPECT_TRUE(ob->isRecursive(1) && ob->isRecursive(2) && !ob->isRecursive(0));
  EXPECT_EQ(ob->getDeltaLiteral(), 1);
  EXPECT_EQ(ob->getLastRecursive(), 2);
  EXPECT_EQ(ob->getConsiderOf(0), CONSIDER_I);
  EXPECT_EQ(ob->getConsiderOf(1), CONSIDER_DELTA);
  EXPECT_EQ(ob->getConsiderOf(2), CONSIDER_BOTH);
  EXPECT_EQ(ob->getDeltaSize(), 3u);
  EXPECT_FALSE(ob->atEnd());
  ob->setCurrent(0);
  EXPECT_EQ(ob->getConsiderInterpret(), ob->getConsiderOf(ob->getOldIdxFromNewIdx(0)));

  ob->setCurrent(2);
  ob->Reorder();
  EXPECT_EQ(ob->getCurrent(), 0);
  EXPECT_EQ(ob->getConsiderOf(1), CONSIDER_I);
  EXPECT_EQ(ob->getConsiderOf(2), CONSIDER_DELTA);
  EXPECT_EQ(ob->getDeltaSize(), 2u);
  EXPECT_FALSE(ob->noGround());
  EXPECT_TRUE(ob->atEnd());
  expectConsistentMaps(*ob);
}

TEST_F(RecursiveOrderingTest, FirstIterationDeltaLiteralReadsBothParts) {
  build(4, 3, 4, 2);
  auto ob = order(body, false, 0);
  EXPECT_EQ(ob->getConsiderOf(1), CONSIDER_BOTH);
  EXPECT_EQ(ob->getDeltaSize(), 7u);
}

TEST_F(RecursiveOrderingTest, WithoutSemiNaiveEvaluationNoDeltaLiteral) {
  OptionGroundingSemiNaive = false;
  build(4, 3, 4, 2);
  auto ob = order(body, false, 1);
  EXPECT_EQ(ob->getDeltaLiteral(), -1);
  EXPECT_EQ(ob->getConsiderOf(1), CONSIDER_BOTH);
  EXPECT_EQ(ob->getConsiderOf(2), CONSIDER_BOTH);
  EXPECT_TRUE(ob->atEnd());
}

TEST_F(RecursiveOrderingTest, ExitRulesHaveNoRecursiveLiterals) {
  build(4, 3, 4, 2);
  auto ob = order(body, true, 1);
  EXPECT_EQ(ob->getDeltaLiteral(), -1);
  EXPECT_EQ(ob->getLastRecursive(), -1);
  for (unsigned i = 0; i < 3; ++i) EXPECT_EQ(ob->getConsiderOf(i), CONSIDER_I);
  EXPECT_TRUE(ob->atEnd());
}

TEST_F(RecursiveOrderingTest, EmptyDeltaMovesOnToTheNextRecursiveLiteral) {
  build(4, 0, 4, 2);
  OptionGroundingReorder = 1;
  auto ob = order(body, false, 1);
  EXPECT_TRUE(ob->noGround());
  EXPECT_FALSE(ob->isExhausted());
  EXPECT_FALSE(ob->atEnd());
  EXPECT_EQ(ob->getOldIdxFromNewIdx(0), 1u);  // the empty delta literal went to the front
  ob->Reorder();
  EXPECT_FALSE(ob->noGround());
  EXPECT_EQ(ob->getDeltaLiteral(), 2);
  EXPECT_TRUE(ob->atEnd());
  // r2 (delta, 2 atoms) first, then r1 (4 in I), then e (10).
  EXPECT_EQ(orderOf(*ob), (std::vector<unsigned>{2, 1, 0}));
  expectConsistentMaps(*ob);
}

TEST_F(RecursiveOrderingTest, EmptyDeltaOfTheLastRecursiveLiteralEndsTheIteration) {
  build(4, 3, 4, 0);
  auto ob = order(body, false, 1);
  EXPECT_FALSE(ob->noGround());
  ob->Reorder();
  EXPECT_TRUE(ob->noGround());
  EXPECT_TRUE(ob->atEnd());
  EXPECT_FALSE(ob->isExhausted());
}

TEST_F(RecursiveOrderingTest, OldDeltaLiteralWithoutAtomsInIExhausts) {
  build(0, 3, 4, 2);
  auto ob = order(body, false, 1);
  EXPECT_FALSE(ob->noGround());
  ob->Reorder();
  EXPECT_TRUE(ob->noGround());
  EXPECT_TRUE(ob->isExhausted());
  EXPECT_TRUE(ob->atEnd());
}

TEST_F(RecursiveOrderingTest, ReorderMovesTheOldAndTheNewDeltaLiteral) {
  OptionGroundingReorder = 1;
  build(20, 3, 4, 2);
  auto ob = order(body, false, 1);
  // r1 (3 delta), r2 (4 + 2), e (10).
  EXPECT_EQ(orderOf(*ob), (std::vector<unsigned>{1, 2, 0}));
  ob->Reorder();
  // r1 now reads I (20 atoms) and moves behind everything smaller; r2 (delta, 2) leads.
  EXPECT_EQ(orderOf(*ob), (std::vector<unsigned>{2, 0, 1}));
  expectConsistentMaps(*ob);
}

// ---------------------------------------------------------------------------------------
// Binders, occurrences and aggregate globals

TEST_F(OrderingTest, BindersAreFirstPositionsNegativeAndBuiltinLiteralsIncluded) {
  OptionGroundingReorder = 0;
  facts("ob_p", 2);
  facts("ob_q", 2, true);
  // p(X), X < Y, q(X, f(Z)), not p(W): Y is first seen in the built-in, W in the negation.
  BODY body = bodyOf({edb("ob_p", {var(0)}), builtin<LESS_BUILTIN>("<", {var(0), var(1)}),
                      edb("ob_q", {var(0), fn("ob_f", {var(2)})}), edb("ob_p", {var(4)}, true)});
  prepare();
  auto ob = order(body);
  ASSERT_NE(ob->getBinders(), nullptr);
  EXPECT_EQ(ob->getMaxVariable(), 4u);
  const int* binders = ob->getBinders();
  EXPECT_EQ(std::vector<int>(binders, binders + 5), (std::vector<int>{0, 1, 2, -1, 3}));
}

TEST_F(OrderingTest, AggregateGlobalsAndBinders) {
  OptionGroundingReorder = 1;
  facts("ob_p", 2);
  facts("ob_a", 3, true);
  // p(Y), X = #count{Z : a(Z, Y)}, 1 <= #count{Z : a(Z, W)} <= V with W and V elsewhere.
  BODY body = bodyOf({
      edb("ob_p", {var(1)}),
      countAggregate(var(0), var(0), true, {var(2)}, edb("ob_a", {var(2), var(1)})),
      countAggregate(num(1), var(4), false, {var(2)}, edb("ob_a", {var(2), var(3)})),
      edb("ob_a", {var(3), var(4)}),
  });
  prepare();
  auto ob = order(body);
  EXPECT_EQ(ob->getGlobalVariables(0), std::set<unsigned>{});
  EXPECT_EQ(ob->getGlobalVariables(1), (std::set<unsigned>{0, 1}));
  EXPECT_EQ(ob->getGlobalVariables(2), (std::set<unsigned>{3, 4}));
  // p, a(W, V) (3 atoms), then the two aggregates; X is bound by its assignment.
  EXPECT_EQ(orderOf(*ob), (std::vector<unsigned>{0, 3, 1, 2}));
  const int* binders = ob->getBinders();
  EXPECT_EQ(std::vector<int>(binders, binders + 5), (std::vector<int>{2, 0, -1, 1, 1}));
}

// ---------------------------------------------------------------------------------------
// Selectivity statistics

class SelectivityTest : public OrderingTest {
 protected:
  // p(1,a), p(2,a), p(2,b).
  void SetUp() override {
    OrderingTest::SetUp();
    EDB.add(atom("ob_sel", {num(1), str("a")}, P::typeEDB));
    EDB.add(atom("ob_sel", {num(2), str("a")}, P::typeEDB));
    EDB.add(atom("ob_sel", {num(2), str("b")}, P::typeEDB));
    prepare();
  }
  static double at(const LIT& literal, unsigned i, bool considerDelta = false,
                   const INTERPRET* from = nullptr) {
    return dictionary->getSelectivity(literal, considerDelta, i, from);
  }
};

TEST_F(SelectivityTest, DistinctValuesPerPosition) {
  LIT pXY = edb("ob_sel", {var(0), var(1)});
  EXPECT_FALSE(dictionary->isComputed(pXY.getIndex()));
  EXPECT_EQ(at(pXY, 0), 2.0);
  EXPECT_EQ(at(pXY, 1), 2.0);
  EXPECT_TRUE(dictionary->isComputed(pXY.getIndex()));
}

TEST_F(SelectivityTest, ConstantPositionsAreNotCountedAndTheResultIsCached) {
  LIT pXa = edb("ob_sel", {var(0), str("a")});
  LIT pXY = edb("ob_sel", {var(0), var(1)});
  EXPECT_EQ(at(pXa, 0), 2.0);
  EXPECT_EQ(at(pXa, 1), 0.0);
  EXPECT_EQ(at(pXY, 1), 0.0);  // cached until marked stale
  dictionary->clear(pXY.getIndex());
  EXPECT_FALSE(dictionary->isComputed(pXY.getIndex()));
  EXPECT_EQ(at(pXY, 1), 2.0);
  EXPECT_EQ(at(pXY, 0), 2.0);  // recomputed from 0.0, not added to the old count
  dictionary->clear();
  EXPECT_FALSE(dictionary->isComputed(pXY.getIndex()));
}

TEST_F(SelectivityTest, PredicateWithoutAtoms) {
  LIT empty = idb("ob_sel_none", {var(0), var(1)});
  prepare();
  EXPECT_EQ(at(empty, 0), 0.0);
  EXPECT_EQ(at(empty, 1), 0.0);
  EXPECT_TRUE(dictionary->isComputed(empty.getIndex()));
  EXPECT_EQ(at(empty, 5), 0.0);  // beyond the arity
}

TEST_F(SelectivityTest, ValuesAreSharedAcrossIAndDelta) {
  LIT r = idb("ob_sel_r", {var(0)});
  I.undefined.add(atom("ob_sel_r", {num(1)}, P::typeIDB));
  delta.positive.add(atom("ob_sel_r", {num(1)}, P::typeIDB));
  delta.undefined.add(atom("ob_sel_r", {num(2)}, P::typeIDB));
  prepare();
  EXPECT_EQ(at(r, 0, true, &delta), 2.0);
  dictionary->clear(r.getIndex());
  EXPECT_EQ(at(r, 0, false, &delta), 1.0);
}

TEST_F(SelectivityTest, OrderingMarksStatisticsOfUnsolvedRulePredicatesStale) {
  LIT r = idb("ob_sel_r", {var(0)});
  LIT pXY = edb("ob_sel", {var(0), var(1)});
  I.positive.add(atom("ob_sel_r", {num(1)}, P::typeIDB));
  prepare();
  solved[r.getIndex()] = false;
  at(r, 0);
  at(pXY, 0);
  BODY body = bodyOf({r});
  auto ob = order(body);
  EXPECT_FALSE(dictionary->isComputed(r.getIndex()));
  EXPECT_TRUE(dictionary->isComputed(pXY.getIndex()));
  solved[r.getIndex()] = true;
  at(r, 0);
  auto again = order(body);
  EXPECT_TRUE(dictionary->isComputed(r.getIndex()));
}

// ---------------------------------------------------------------------------------------
// Priority-driven reordering

TEST_F(OrderingTest, ComparisonIsPlacedOnceItsVariableIsBound) {
  facts("ob_rq", 2);
  facts("ob_rp", 4, true);
  BODY body = bodyOf({edb("ob_rq", {var(0)}), edb("ob_rp", {var(0), var(1)}),
                      builtin<GREATER_BUILTIN>(">", {var(0), num(2)})});
  prepare();
  OptionStatsGrounding = true;
  testing::internal::CaptureStderr();
  auto ob = order(body);
  std::string printed = testing::internal::GetCapturedStderr();
  EXPECT_EQ(orderOf(*ob), (std::vector<unsigned>{0, 2, 1}));  // q(X), X > 2, p(X, Y)
  EXPECT_EQ(printed, "               Ordered Body:\n               " + text(body[0].getAtom()) +
                         ", " + text(body[2].getAtom()) + ", " + text(body[1].getAtom()) + "\n");
  EXPECT_FALSE(ob->invalidBuiltin());
  const int* binders = ob->getBinders();
  EXPECT_EQ(std::vector<int>(binders, binders + 2), (std::vector<int>{0, 2}));
  expectConsistentMaps(*ob);
}

TEST_F(OrderingTest, BuiltinWhoseInputsNothingBindsIsRejected) {
  facts("ob_rq", 2);
  BODY body = bodyOf({edb("ob_rq", {var(0)}), builtin<LESS_BUILTIN>("<", {var(0), var(1)})});
  prepare();
  testing::internal::CaptureStderr();
  auto ob = order(body);
  EXPECT_EQ(testing::internal::GetCapturedStderr(),
            "Cyclic dependency among aggregates and builtins \n");
  EXPECT_TRUE(ob->invalidBuiltin());
  EXPECT_FALSE(ob->invalidAggregate());
  EXPECT_EQ(ob->getBuiltinStatus(), 2);
}

TEST_F(OrderingTest, SingleOrdinaryLiteralIsNotReordered) {
  OptionStatsGrounding = true;
  facts("ob_rq", 2);
  facts("ob_rp", 4, true);
  // q(X) and the tail literal p(Y, Z): one literal that is not a tail literal.
  BODY one = bodyOf({edb("ob_rq", {var(0)})});
  BODY withTail = bodyOf({edb("ob_rp", {var(1), var(2)}), edb("ob_rq", {var(0)})});
  prepare();
  testing::internal::CaptureStderr();
  auto a = order(one);
  auto b = order(withTail);
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
  EXPECT_EQ(orderOf(*b), (std::vector<unsigned>{1, 0}));
}

TEST_F(OrderingTest, BoundNegativeLiteralIsPlacedAheadOfPartiallyBoundOnes) {
  facts("ob_ra", 2);
  facts("ob_rp", 4, true);
  facts("ob_rn", 1);
  BODY body = bodyOf({edb("ob_ra", {var(0)}), edb("ob_rp", {var(0), var(1)}),
                      edb("ob_rn", {var(0)}, true)});
  prepare();
  auto ob = order(body);
  EXPECT_EQ(orderOf(*ob), (std::vector<unsigned>{0, 2, 1}));  // a(X), not n(X), p(X, Y)
  OptionGroundingReorder = 1;
  EXPECT_EQ(orderOf(*order(body)), (std::vector<unsigned>{0, 1, 2}));
}

TEST_F(OrderingTest, CyclicAssignmentsAreRejectedOverFinalExtensions) {
  facts("ob_ra", 2, true);
  facts("ob_rb", 2, true);
  // X = #count{Z : a(Z, Y)}, Y = #count{Z : b(Z, X)}.
  BODY body = bodyOf({
      countAggregate(var(0), var(0), true, {var(2)}, edb("ob_ra", {var(2), var(1)})),
      countAggregate(var(1), var(1), true, {var(2)}, edb("ob_rb", {var(2), var(0)})),
  });
  prepare();
  testing::internal::CaptureStderr();
  auto ob = order(body);
  EXPECT_EQ(testing::internal::GetCapturedStderr(),
            "Cyclic assignment dependency for _0 in " + text(body[0]) + "\n");
  EXPECT_TRUE(ob->invalidAggregate());

  // Over a set that is not final yet the pass stops silently.
  complete[body[0].getAggregate()->getFunction()->conjunction[0].getIndex()] = false;
  testing::internal::CaptureStderr();
  auto silent = order(body);
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
  EXPECT_FALSE(silent->invalidAggregate());
  EXPECT_FALSE(silent->invalidBuiltin());
}

TEST_F(OrderingTest, AssignmentIsPlacedOnceItsSetVariablesAreBound) {
  facts("ob_rq", 2);
  facts("ob_ra", 3, true);
  // X < 3, X = #count{Z : a(Z, Y)}, q(Y).
  BODY body = bodyOf({
      builtin<LESS_BUILTIN>("<", {var(0), num(3)}),
      countAggregate(var(0), var(0), true, {var(2)}, edb("ob_ra", {var(2), var(1)})),
      edb("ob_rq", {var(1)}),
  });
  prepare();
  auto ob = order(body);
  EXPECT_EQ(orderOf(*ob), (std::vector<unsigned>{2, 1, 0}));
  EXPECT_FALSE(ob->invalidAggregate());
  EXPECT_FALSE(ob->invalidBuiltin());
  // Binders: X by the assignment, Y by q.
  const int* binders = ob->getBinders();
  EXPECT_EQ(std::vector<int>(binders, binders + 2), (std::vector<int>{1, 0}));
}

TEST_F(OrderingTest, Priorities) {
  OptionGroundingReorder = 1;
  facts("ob_rp", 1, true);
  facts("ob_rq", 1);
  facts("ob_ra", 1, true);
  Args none;
  // Variables: 0, 1 bound; 2, 3 unbound; 4 and 5 occur once.
  std::vector<LIT> literals{
      builtin<LESS_BUILTIN>("<", {var(0), var(1)}),                    // 0 fully bound
      builtin<LESS_BUILTIN>("<", {var(0), var(2)}),                    // 8
      builtin<SUCC_BUILTIN>("#succ", {var(0), var(2)}),                // 0 enough bound
      builtin<SUCC_BUILTIN>("#succ", {var(3), var(2)}),                // 8
      builtin<INT_BUILTIN>("#int", {num(1), num(3), var(0)}),          // 0 fully bound
      builtin<INT_BUILTIN>("#int", {num(1), num(3), var(2)}),          // 5
      builtin<RAND_BUILTIN>("#rand", {num(1), var(1), var(2)}),        // 7
      builtin<RAND_BUILTIN>("#rand", {var(3), num(3), var(2)}),        // 8
      edb("ob_rp", {var(0), var(1)}),                                  // 1
      edb("ob_rp", {var(0), var(2)}),                                  // 3
      edb("ob_rp", {var(4), var(5)}),                                  // 6 isolated
      LIT(atom("ob_rz", {}, P::typeIDB), false),                       // 1 no arguments
      LIT(ATOM("ob_re/0", &none, P::typeIDB), false),                  // 6 empty arguments
      edb("ob_rq", {var(0)}, true),                                    // 2
      edb("ob_rp", {var(0), var(3)}, true),                            // 9
      countAggregate(num(1), var(1), false, {var(2)}, edb("ob_ra", {var(2), var(0)})),  // 4
      countAggregate(num(1), var(3), false, {var(2)}, edb("ob_ra", {var(2), var(0)})),  // 10
  };
  const std::vector<int> expected{0, 8, 0, 8, 0, 5, 7, 8, 1, 3, 6, 1, 6, 2, 9, 4, 10};
  I.positive.add(literals[11].getAtom());
  I.positive.add(literals[12].getAtom());
  BODY body = bodyOf(literals);
  prepare();
  auto ob = order(body);
  ASSERT_FALSE(ob->noGround());
  bool bound[8] = {true, true, false, false, false, false, false, false};
  // The body holds the positive literals first, each sign in the order given.
  std::vector<unsigned> written;
  for (bool negative : {false, true})
    for (unsigned i = 0; i < literals.size(); ++i)
      if (literals[i].isNegative() == negative) written.push_back(i);
  for (unsigned i = 0; i < body.size(); ++i)
    EXPECT_EQ(ob->assignPriority(body[i], bound), expected[written[i]]) << "literal " << written[i];
}

TEST_F(OrderingTest, TiesBetweenPartiallyBoundLiterals) {
  OptionGroundingReorder = 1;
  facts("ob_rq", 2);
  facts("ob_rp", 4, true);
  facts("ob_rs", 2, true);
  facts("ob_rt", 2, true);
  // p(X, W) of 4 atoms and q(X) of 2; s(Y, V) and t(1, U) of 2 each.
  BODY body = bodyOf({edb("ob_rp", {var(0), var(1)}), edb("ob_rq", {var(0)}),
                      edb("ob_rs", {var(2), var(3)}), edb("ob_rt", {num(1), var(4)})});
  prepare();
  auto ob = order(body);
  const LIT &p = body[0], &q = body[1], &s = body[2], &t = body[3];
  bool bound[5] = {false, false, false, false, false};
  unsigned occurrences[5] = {2, 2, 1, 1, 1};
  const PRIORITY three = PRIORITY_POSITIVE_PARTIAL;
  {
    // Equal estimates 4 * 2/4 * 2/4 = 2 * 2/4: the smaller size wins.
    double domains[5] = {2.0, 2.0, 1.0, 1.0, 1.0};
    EXPECT_FALSE(ob->precede(p, q, three, three, bound, domains, domains, occurrences));
    EXPECT_TRUE(ob->precede(q, p, three, three, bound, domains, domains, occurrences));
    // Equal estimates and sizes: more unbound arguments first.
    EXPECT_TRUE(ob->precede(s, t, three, three, bound, domains, domains, occurrences));
    EXPECT_FALSE(ob->precede(t, s, three, three, bound, domains, domains, occurrences));
  }
  {
    // A zero domain gives NaN estimates, which never compare.
    double domains[5] = {0.0, 0.0, 1.0, 1.0, 1.0};
    EXPECT_FALSE(ob->precede(p, q, three, three, bound, domains, domains, occurrences));
    EXPECT_FALSE(ob->precede(q, p, three, three, bound, domains, domains, occurrences));
  }
  {
    // Estimates: size, times domain / initial domain squared for a shared variable, times
    // selectivity / initial domain squared for a bound one (q has 2 distinct values).
    double domains[5] = {1.0, 2.0, 4.0, 4.0, 4.0};
    double initial[5] = {2.0, 2.0, 4.0, 4.0, 4.0};
    EXPECT_EQ(ob->priorityPosStdLiteral(t, 2, bound, domains, initial, occurrences), 2.0);
    EXPECT_EQ(ob->priorityPosStdLiteral(q, 2, bound, domains, initial, occurrences), 0.5);
    bool xBound[5] = {true, false, false, false, false};
    EXPECT_EQ(ob->priorityPosStdLiteral(q, 2, xBound, domains, initial, occurrences), 0.25);
  }
  double domains[5] = {1.0, 1.0, 1.0, 1.0, 1.0};
  EXPECT_TRUE(ob->precede(p, q, PRIORITY_NEGATIVE_BOUND, PRIORITY_INT_UNBOUND, bound, domains,
                          domains, occurrences));
  EXPECT_FALSE(ob->precede(p, q, PRIORITY_INT_UNBOUND, PRIORITY_NEGATIVE_BOUND, bound, domains,
                           domains, occurrences));
  EXPECT_TRUE(ob->precede(p, q, PRIORITY_AGGREGATE, PRIORITY_AGGREGATE, bound, domains, domains,
                          occurrences));
}

}  // namespace

// An ordering kept and rebuilt for new counts orders like a fresh one: whether priorities
// alone decide (one stored literal and built-ins) or estimates do (two partly bound
// literals), and whichever order the sizes give the reordering to start from.
TEST_F(OrderingTest, RebuiltOrderingOrdersLikeAFreshOne) {
  BODY single = bodyOf({edb("ob_kq", {var(0)}), builtin<ADD_BUILTIN>("+", {var(0), num(1), var(1)}),
                        builtin<LESS_BUILTIN>("<", {var(1), num(5)})});
  BODY two = bodyOf({edb("ob_kq", {var(0)}), edb("ob_kp", {var(1), var(0)}),
                     builtin<LESS_BUILTIN>("<", {var(0), var(1)})});
  facts("ob_kq", 2);
  facts("ob_kp", 3, true);
  prepare();
  std::unique_ptr<OrderedBody> keptSingle = order(single);
  std::unique_ptr<OrderedBody> keptTwo = order(two);
  for (int extra : {0, 4, 0, 1}) {
    for (int i = 0; i < extra; ++i) EDB.add(atom("ob_kq", {num(100 + extra * 10 + i)}, P::typeEDB));
    prepare();
    for (auto [body, kept] : {std::pair{&single, keptSingle.get()}, std::pair{&two, keptTwo.get()}}) {
      kept->rebuild(*body, countsI.data(), solved.get(), complete.get(), true, 1, &delta);
      auto fresh = order(*body);
      EXPECT_EQ(orderOf(*kept), orderOf(*fresh)) << "after " << extra << " more atoms";
      const unsigned n = kept->getMaxVariable() + 1;
      EXPECT_EQ(std::vector<int>(kept->getBinders(), kept->getBinders() + n),
                std::vector<int>(fresh->getBinders(), fresh->getBinders() + n));
      expectConsistentMaps(*kept);
    }
  }
}
