// Tests of backjumping: binders and closest binders of an ordered body, output variables by
// clause kind and predicate state, positions without alternatives, and the jump targets.
#include <gtest/gtest.h>

#include <memory>
#include <set>
#include <string>
#include <unordered_set>
#include <vector>

#include "driver/options.h"
#include "driver/program.h"
#include "grounding/backjumping.h"
#include "grounding/ordered_body.h"
#include "grounding/selectivity.h"
#include "model/aggregate.h"
#include "model/aggregate_function.h"
#include "model/builtin.h"

namespace {

using P = PREDICATE_NAMES;
using LIT = TLITERAL<ATOM>;
using BODY = TCONJUNCTION<LIT>;
using Args = std::vector<TERM>;

TERM var(unsigned n) { return TERM(TERM::KIND::VARIABLE, n); }
TERM num(int v) { return TERM(v, 0); }

LIT lit(const std::string& name, Args args, bool negative = false) {
  std::string full = name + "/" + std::to_string(args.size());
  return LIT(ATOM(full.c_str(), args.empty() ? nullptr : &args, P::typeEDB), negative);
}

BODY bodyOf(const std::vector<LIT>& literals) {
  BODY b;
  for (const LIT& l : literals) b.add(l);
  return b;
}

// The built-ins the tests registered, freed after each test.
std::vector<unsigned>& registered() {
  static std::vector<unsigned> indices;
  return indices;
}

template <class B>
LIT builtin(const char* name, Args args) {
  auto [index, fresh] = ATOM::Predicates.add(name, static_cast<unsigned>(args.size()),
                                             P::typeBuiltin);
  static_cast<void>(fresh);
  if (!BUILTIN_TYPE::index_builtin_map.count(index)) {
    BUILTIN_TYPE::index_builtin_map[index] = new B();
    registered().push_back(index);
  }
  return LIT(ATOM(index, &args), false);
}

// lower = #count{aggregated : aux}, an assignment, as the parser builds it.
LIT countAssignment(TERM lower, Args aggregated, LIT aux) {
  AGGREGATEPRED pred;
  pred.type = AGGREGATEFUNCTION::COUNT;
  pred.terms = std::move(aggregated);
  pred.conjunction.add(aux);
  AGGREGATEATOM payload(AGGREGATEFUNCTION(pred).newAggregateFunction(), {lower, true},
                        {lower, true}, true);
  ATOM a("#count", nullptr, P::typeAggregate);
  a.setAggregate(&payload);
  return LIT(std::move(a), false);
}

// Bodies keep their written order; every predicate has atoms, is solved and is complete
// unless a test says otherwise.
class BackjumpingTest : public ::testing::Test {
 protected:
  void SetUp() override {
    savedReorder = OptionGroundingReorder;
    savedNumberVars = numberVars;
    OptionGroundingReorder = 0;
    numberVars = 8;
  }
  void TearDown() override {
    OptionGroundingReorder = savedReorder;
    numberVars = savedNumberVars;
    delete dictionary;
    dictionary = nullptr;
    for (unsigned index : registered()) {
      delete BUILTIN_TYPE::index_builtin_map[index];
      BUILTIN_TYPE::index_builtin_map.erase(index);
    }
    registered().clear();
  }

  void prepare() {
    unsigned n = ATOM::Predicates.size();
    counts.assign(n, 1);
    solved.reset(new bool[n]);
    complete.reset(new bool[n]);
    for (unsigned p = 0; p < n; ++p) solved[p] = complete[p] = true;
    delete dictionary;
    dictionary = new DBDICTIONARY();
  }
  std::unique_ptr<OrderedBody> order(const BODY& body) {
    return std::make_unique<OrderedBody>(body, counts.data(), solved.get(), complete.get(), true,
                                         1, nullptr);
  }
  std::unique_ptr<BACKJUMPING> structures(const OrderedBody& ob, const std::unordered_set<int>* head,
                                          TYPECLAUSE kind = CLAUSE_RULE) {
    auto bj = std::make_unique<BACKJUMPING>(ob, head);
    bj->computeStructures(ob, complete.get(), solved.get(), kind);
    return bj;
  }

  std::vector<unsigned> counts;
  std::unique_ptr<bool[]> solved;
  std::unique_ptr<bool[]> complete;

 private:
  unsigned savedReorder = 2;
  unsigned savedNumberVars = 0;
};

TEST_F(BackjumpingTest, FailureRightAfterReachingALiteralJumpsToTheBinderOfItsVariables) {
  // p(X) :- q(X), r(Y), s(X).
  BODY body = bodyOf({lit("bj_q", {var(0)}), lit("bj_r", {var(1)}), lit("bj_s", {var(0)})});
  prepare();
  auto ob = order(body);
  std::unordered_set<int> head = {0};
  auto bj = structures(*ob, &head);
  EXPECT_EQ(bj->getVariableCount(), 2);
  EXPECT_EQ(bj->getBinder(0), 0);
  EXPECT_EQ(bj->getBinder(1), 1);
  EXPECT_EQ(bj->getClosestBinder(0), -1);
  EXPECT_EQ(bj->getClosestBinder(1), -1);
  EXPECT_EQ(bj->getClosestBinder(2), 0);
  // s(X) fails as soon as it is reached: straight back to q, skipping r(Y).
  EXPECT_EQ(bj->targetAfterForwardFailure(*ob, 2), 0);
  EXPECT_TRUE(bj->inConflictSet(0));
  EXPECT_FALSE(bj->inConflictSet(1));
  // q matches again: X leaves the conflict set.
  bj->deleteFromConflictSet(*ob, 0);
  EXPECT_FALSE(bj->inConflictSet(0));
  // A failure at the first position has no target.
  EXPECT_EQ(bj->targetAfterForwardFailure(*ob, 0), -1);
}

TEST_F(BackjumpingTest, AfterAnInstanceOnlyOutputVariablesKeepTheSearchAtTheirBinders) {
  // p(X) :- q(X), r(Y), s(X): Y matters only when r is not complete.
  BODY body = bodyOf({lit("bj_q", {var(0)}), lit("bj_r", {var(1)}), lit("bj_s", {var(0)})});
  std::unordered_set<int> head = {0};
  prepare();
  {
    auto ob = order(body);
    auto bj = structures(*ob, &head);
    EXPECT_EQ(bj->getOutputVariables(), (std::set<int>{0}));
    EXPECT_EQ(bj->computeGreatestBinderOV(), 0);
    int last = -1;
    EXPECT_EQ(bj->targetAfterSolution(*ob, last), 0);
    EXPECT_EQ(last, -1);
  }
  complete[body[1].getIndex()] = false;
  {
    auto ob = order(body);
    auto bj = structures(*ob, &head);
    EXPECT_EQ(bj->getOutputVariables(), (std::set<int>{0, 1}));
    EXPECT_EQ(bj->getClosestBinderOV(2), 1);
    int last = -1;
    EXPECT_EQ(bj->targetAfterSolution(*ob, last), 1);  // every atom of r gives its own rule
    EXPECT_EQ(last, 0);
    // Once r is exhausted, the lower bound sends the search to q, whose other values give
    // other rules, although no conflict variable is bound there.
    EXPECT_EQ(bj->targetAfterBackwardFailure(*ob, 1, last), 0);
    EXPECT_EQ(last, -1);
  }
}

TEST_F(BackjumpingTest, ConstraintsAndWeakConstraintsChooseTheirOutputVariables) {
  // q(X), r(Y): no head; a constraint over solved complete predicates stops after its first
  // instance, a weak constraint keeps every variable.
  BODY body = bodyOf({lit("bj_q", {var(0)}), lit("bj_r", {var(1)})});
  prepare();
  auto ob = order(body);
  auto constraint = structures(*ob, nullptr, CLAUSE_CONSTRAINT);
  EXPECT_TRUE(constraint->getOutputVariables().empty());
  int last = -1;
  EXPECT_EQ(constraint->targetAfterSolution(*ob, last), -1);
  auto weak = structures(*ob, nullptr, CLAUSE_WEAK_CONSTRAINT);
  EXPECT_EQ(weak->getOutputVariables(), (std::set<int>{0, 1}));
  EXPECT_EQ(weak->targetAfterSolution(*ob, last), 1);
}

TEST_F(BackjumpingTest, BuiltinsOtherThanIntAreNeverJumpTargets) {
  // p(X) :- q(Y), +(Y, 1, X), r(X)   and   p(X) :- q(Y), #int(1, Y, X), r(X).
  BODY plus = bodyOf({lit("bj_q", {var(1)}), builtin<ADD_BUILTIN>("+", {var(1), num(1), var(0)}),
                      lit("bj_r", {var(0)})});
  BODY enumerate = bodyOf({lit("bj_q", {var(1)}),
                           builtin<INT_BUILTIN>("#int", {num(1), var(1), var(0)}),
                           lit("bj_r", {var(0)})});
  prepare();
  std::unordered_set<int> head = {0};
  auto obPlus = order(plus);
  auto bjPlus = structures(*obPlus, &head);
  EXPECT_EQ(bjPlus->getBinder(0), 1);  // a positive built-in binds its output
  EXPECT_TRUE(bjPlus->hasNoAlternatives(*obPlus, 1));
  EXPECT_EQ(bjPlus->targetAfterForwardFailure(*obPlus, 2), 0);
  int last = -1;
  EXPECT_EQ(bjPlus->targetAfterSolution(*obPlus, last), 0);

  auto obInt = order(enumerate);
  auto bjInt = structures(*obInt, &head);
  EXPECT_FALSE(bjInt->hasNoAlternatives(*obInt, 1));
  EXPECT_EQ(bjInt->targetAfterForwardFailure(*obInt, 2), 1);
}

TEST_F(BackjumpingTest, AggregateAssignmentIsATargetOnlyWithPendingValues) {
  // p(X, C) :- q(X), C = #count{Y : a(X, Y)}, s(C).
  BODY body = bodyOf({lit("bj_q", {var(0)}),
                      countAssignment(var(1), {var(2)}, lit("bj_a", {var(0), var(2)})),
                      lit("bj_s", {var(1)})});
  prepare();
  std::unordered_set<int> head = {0, 1};
  auto ob = order(body);
  auto bj = structures(*ob, &head);
  EXPECT_EQ(bj->getBinder(1), 1);
  EXPECT_EQ(bj->getBinder(2), -1);  // local to the aggregate
  EXPECT_EQ(bj->getClosestBinder(1), 0);
  EXPECT_EQ(bj->targetAfterForwardFailure(*ob, 2), 0);
  body[1].getAggregate()->assignmentValues.push_back(4);
  EXPECT_FALSE(bj->hasNoAlternatives(*ob, 1));
  EXPECT_EQ(bj->targetAfterForwardFailure(*ob, 2), 1);
}

TEST_F(BackjumpingTest, BodyWithoutVariablesHasNoJumpTargets) {
  // p :- q, r, not s.
  BODY body = bodyOf({lit("bj_pq", {}), lit("bj_pr", {}), lit("bj_ps", {}, true)});
  prepare();
  auto ob = order(body);
  std::unordered_set<int> head;
  auto bj = structures(*ob, &head);
  EXPECT_EQ(bj->getVariableCount(), 1);
  for (int i = 0; i < 3; ++i) {
    EXPECT_EQ(bj->getClosestBinder(i), -1);
    EXPECT_EQ(bj->getClosestBinderOV(i), -1);
    EXPECT_EQ(bj->targetAfterForwardFailure(*ob, i), -1) << i;
    int last = -1;
    EXPECT_EQ(bj->targetAfterBackwardFailure(*ob, i, last), -1) << i;
  }
  int last = -1;
  EXPECT_EQ(bj->targetAfterSolution(*ob, last), -1);
}

TEST_F(BackjumpingTest, ResetAndRecomputeGiveTheSameStructures) {
  // p(X, Y) :- q(X), r(X, Y), not s(Y).
  BODY body = bodyOf({lit("bj_q", {var(0)}), lit("bj_r2", {var(0), var(1)}),
                      lit("bj_s", {var(1)}, true)});
  prepare();
  std::unordered_set<int> head = {0, 1};
  auto ob = order(body);
  auto bj = structures(*ob, &head);
  EXPECT_EQ(bj->getClosestBinder(2), 1);  // a negative literal binds nothing
  bj->addToConflictSet(*ob, 2);
  bj->resetStructures(&head);
  EXPECT_FALSE(bj->inConflictSet(1));
  EXPECT_EQ(bj->getBinder(0), -1);
  EXPECT_EQ(bj->computeGreatestBinderOV(), -1);
  bj->computeStructures(*ob, complete.get(), solved.get(), CLAUSE_RULE);
  EXPECT_EQ(bj->getBinder(0), 0);
  EXPECT_EQ(bj->getBinder(1), 1);
  EXPECT_EQ(bj->getClosestBinder(2), 1);
  EXPECT_EQ(bj->getOutputBinders(), (std::set<int>{0, 1}));
  EXPECT_EQ(bj->computeGreatestBinderOV(), 1);
}

}  // namespace
