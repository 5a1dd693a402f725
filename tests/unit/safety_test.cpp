// Tests of the safety check: which literals bind a variable, the fixpoint over bodies with
// built-ins, negative literals and aggregates, rule heads, and weights.
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "driver/safety.h"
#include "model/aggregate.h"
#include "model/builtin.h"
#include "model/complex_term.h"
#include "program_fixture.h"

namespace {

using P = PREDICATE_NAMES;

class SafetyTest : public ProgramFixture {
 protected:
  void TearDown() override {
    // builtin() fills this static map with objects keyed by predicate index. Left in place, an
    // entry could be found by a later test under the same index.
    BUILTIN_TYPE::clearIndexBuiltinMap();
    ProgramFixture::TearDown();
  }
};

// A built-in that needs nothing bound, like an ordinary atom.
class FREE_BUILTIN final : public FUNCTIONAL_BUILTIN {
 public:
  int getId() const override { return 99; }
  const char* getName() const override { return "sf_free"; }
  // With no argument that must be bound beforehand, the built-in can bind its variables by itself.
  int getNeedToBeBound() const override { return 0; }
  bool canProduceOutput() const override { return true; }
  bool evaluate(const TLITERAL<ATOM>&, TERM*) const override { return true; }
};

// The second argument of LIT is the negation flag.
LIT pos(ATOM a) { return LIT(std::move(a), false); }
LIT neg(ATOM a) { return LIT(std::move(a), true); }

template <class B>
LIT builtin(const char* name, std::vector<TERM> args, bool negative = false) {
  // Adding a name again yields its existing index, so a table may use the same built-in in many
  // rows.
  auto [index, fresh] = ATOM::Predicates.add(name, static_cast<unsigned>(args.size()),
                                             P::typeBuiltin);
  // The flag is not needed, and the cast keeps the compiler from warning about an unused binding.
  static_cast<void>(fresh);
  // One object serves all literals with this index; making another each time would overwrite the
  // pointer to the first.
  if (!BUILTIN_TYPE::index_builtin_map.count(index))
    BUILTIN_TYPE::index_builtin_map[index] = new B();
  return LIT(ATOM(index, &args), negative);
}
// Stands for a + b = c. The third argument is the output that the literal can bind, the first two
// are inputs.
LIT plus(TERM a, TERM b, TERM c, bool negative = false) {
  return builtin<ADD_BUILTIN>("+", {a, b, c}, negative);
}
LIT less(TERM a, TERM b) { return builtin<LESS_BUILTIN>("<", {a, b}); }
LIT eq(TERM a, TERM b, bool negative = false) {
  return builtin<EQUALITY_BUILTIN>("==", {a, b}, negative);
}

// lower <= #count{aggregated : set} <= upper, as a literal.
LIT count(TERM lower, std::vector<TERM> aggregated, std::vector<LIT> set, TERM upper,
          bool assignment = false, bool negative = false) {
  // Passing the same variable as both guards with assignment set gives the form N = #count{...},
  // which can bind N. Without that flag the guards are only compared.
  AGGREGATEPRED pred;
  pred.type = AGGREGATEFUNCTION::COUNT;
  pred.terms = std::move(aggregated);
  for (const LIT& l : set) pred.conjunction.add(l);
  AGGREGATEATOM aggregate(AGGREGATEFUNCTION(pred).newAggregateFunction(), {lower, true},
                          {upper, true}, assignment);
  ATOM a("#count", nullptr, P::typeAggregate);
  a.setAggregate(&aggregate);
  return LIT(std::move(a), negative);
}

TERM f(std::vector<TERM> args) { return COMPLEX_TERM::makeFunction("f", args, false); }

TEST_F(SafetyTest, WhatBindsAVariable) {
  const TERM X = var(0), Y = var(1);
  // The largest 32-bit integer serves as an upper guard that holds no variable, so it has no
  // influence on safety.
  const TERM top = num(2147483647);
  struct Case {
    const char* what;
    LIT literal;
    bool saves;  // whether the literal binds X
  };
  // Negation stops an atom or an aggregate from binding, but not a built-in's output or an
  // equality with a constant. Equality binds X only against an integer or a constant: f(1) is
  // ground, yet it does not count.
  const Case cases[] = {
      {"ordinary atom", pos(atom("sf_q", {Y, X})), true},
      {"inside a function term", pos(atom("sf_q", {f({Y, f({X})})})), true},
      {"other variable only", pos(atom("sf_q", {Y})), false},
      {"negated atom", neg(atom("sf_q", {X})), false},
      {"built-in output", plus(Y, num(1), X), true},
      {"negated built-in output", plus(Y, num(1), X, true), true},
      {"built-in input", plus(X, num(1), Y), false},
      {"comparison", less(X, num(5)), false},
      {"built-in needing nothing bound", builtin<FREE_BUILTIN>("sf_free", {X}), true},
      {"equality with an integer", eq(X, num(3)), true},
      {"equality with a constant, reversed", eq(str("c"), X), true},
      {"negated equality with a constant", eq(X, num(3), true), true},
      {"equality with a variable", eq(X, Y), false},
      {"equality with a function term", eq(X, f({num(1)})), false},
      {"assigning aggregate", count(X, {Y}, {pos(atom("sf_r", {Y}))}, X, true), true},
      {"aggregate without assignment", count(X, {Y}, {pos(atom("sf_r", {Y}))}, X), false},
      {"negated assigning aggregate", count(X, {Y}, {pos(atom("sf_r", {Y}))}, X, true, true),
       false},
      {"set literals bind nothing outside", count(num(0), {Y}, {pos(atom("sf_r", {X}))}, top),
       false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Saves asks only whether a literal is able to bind X, not whether its inputs are bound. Y + 1
    // = X therefore passes although nothing binds Y; the test of whole bodies covers that
    // condition.
    EXPECT_EQ(Saves(bodyOf({c.literal}), X), c.saves);
  }
}

// Safety must not depend on the order of the literals. In the body Z < 9, Y + 1 = Z, X + 1 = Y,
// sf_q(X), the atom at the end binds X, which frees Y, then Z, and at last the comparison. A
// single pass from left to right would stop at the first literal.
TEST_F(SafetyTest, BodiesReachTheirFixpoint) {
  const TERM X = var(0), Y = var(1), Z = var(2), N = var(3);
  const TERM top = num(2147483647);
  const LIT q = pos(atom("sf_q", {X}));
  struct Case {
    const char* what;
    std::vector<LIT> body;
    bool safe;
  };
  // Guards that are not assigned must be bound by the body. Variables in negative set literals and
  // set built-ins may be bound by the positive set atoms or by the body. A function term must get
  // its variables from one side: in f(Y, Z), with Y from the set and Z from the body, the result
  // is unsafe, but it is safe once sf_r(Y, Z) binds both within the set.
  const Case cases[] = {
      {"sum feeds a comparison", {q, plus(X, num(1), Y), less(Y, num(5))}, true},
      {"in any order", {less(Y, num(5)), plus(X, num(1), Y), q}, true},
      {"chain of outputs", {less(Z, num(9)), plus(Y, num(1), Z), plus(X, num(1), Y), q}, true},
      {"input never bound", {plus(Y, num(1), Z), less(Z, num(5))}, false},
      {"negative literal with an unbound variable", {q, neg(atom("sf_r", {X, Y}))}, false},
      {"negative literal inside a function term", {q, neg(atom("sf_r", {f({X, Y})}))}, false},
      {"negated propositional atom", {neg(atom("sf_t"))}, true},
      {"equality waits for both sides", {q, eq(X, Y)}, false},
      {"assigning aggregate binds its guard",
       {count(N, {Y}, {pos(atom("sf_r", {Y}))}, N, true), less(N, num(3))}, true},
      {"guard bound by the body", {q, count(X, {Y}, {pos(atom("sf_r", {Y}))}, top)}, true},
      {"guard bound by nothing", {count(num(0), {Y}, {pos(atom("sf_r", {Y}))}, N)}, false},
      {"negated aggregate waits for its guard",
       {q, count(X, {Y}, {pos(atom("sf_r", {Y}))}, top, true, true)}, true},
      {"aggregate without assignment binds nothing",
       {count(X, {Y}, {pos(atom("sf_r", {Y}))}, X), less(X, num(3))}, false},
      {"set variable bound by the set",
       {count(num(2), {Y}, {pos(atom("sf_r", {Y, Z})), neg(atom("sf_s", {Y, Z}))}, top)}, true},
      {"set variable bound by nothing",
       {count(num(2), {Y}, {pos(atom("sf_r", {Y})), neg(atom("sf_s", {Y, Z}))}, top)}, false},
      {"set variable bound by the body",
       {pos(atom("sf_u", {Z})),
        count(num(2), {Y}, {pos(atom("sf_r", {Y})), neg(atom("sf_s", {Y, Z}))}, top)},
       true},
      {"set built-in", {count(num(2), {Y}, {pos(atom("sf_r", {Y})), less(Y, Z)}, top)}, false},
      {"function term split between set and body",
       {pos(atom("sf_u", {Z})),
        count(num(2), {Y}, {pos(atom("sf_r", {Y})), neg(atom("sf_s", {f({Y, Z})}))}, top)},
       false},
      {"function term bound by the set",
       {count(num(2), {Y}, {pos(atom("sf_r", {Y, Z})), neg(atom("sf_s", {f({Y, Z})}))}, top)},
       true},
      {"positive set atoms are not examined",
       {count(num(2), {Y}, {pos(atom("sf_r", {Y, Z}))}, top)}, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // No head is involved here, so the answer rests on the body's own literals.
    EXPECT_EQ(bodyOf(c.body).isSafe(), c.safe);
  }
}

TEST_F(SafetyTest, RuleHeadsAreBoundByTheWholeBody) {
  const TERM X = var(0), Y = var(1);
  const LIT q = pos(atom("sf_q", {X}));
  struct Case {
    const char* what;
    std::vector<ATOM> head;
    std::vector<LIT> body;
    // False makes the rule with a null body pointer, which is how a fact is built, instead of with
    // an empty body.
    bool hasBody;
    bool safe;
  };
  // Both sides have to pass: a bound head does not make up for an unsafe body, and all the head
  // atoms count, not just the first. In f(g(X), Y) the search has to come back from g(X) to find
  // Y, which sf_q(X) leaves unbound.
  const Case cases[] = {
      {"bound head", {atom("sf_p", {X})}, {q}, true, true},
      {"only a negative literal", {atom("sf_p", {X})}, {neg(atom("sf_q", {X}))}, true, false},
      {"variable after a nested term",
       {atom("sf_p", {f({COMPLEX_TERM::makeFunction("g", {X}, false), Y})})}, {q}, true, false},
      {"second head atom", {atom("sf_p", {X}), atom("sf_p2", {Y})}, {q}, true, false},
      {"negated built-in output", {atom("sf_p", {Y})}, {q, plus(X, num(1), Y, true)}, true, true},
      {"bound head, unsafe body", {atom("sf_p", {X})}, {q, neg(atom("sf_r", {Y}))}, true, false},
      {"fact with a variable", {atom("sf_p", {X})}, {}, false, false},
      {"ground fact", {atom("sf_p", {num(1)})}, {}, false, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    HEAD h = headOf(c.head);
    BODY b = bodyOf(c.body);
    // The rule is built from the addresses of h and b, so both are named locals that live through
    // the check.
    EXPECT_EQ(RULE(&h, c.hasBody ? &b : nullptr).isSafe(), c.safe);
  }
}

TEST_F(SafetyTest, WeightsAndLevelsMustBeBound) {
  // The atom binds variable 0 and the sum 0 + 1 binds variable 1, while variable 2 occurs nowhere.
  // It makes the pair unsafe as a weight and equally as a level.
  const BODY body = bodyOf({pos(atom("sf_q", {var(0)})), plus(var(0), num(1), var(1))});
  EXPECT_TRUE(safeWeights({num(1000), num(1)}, body));
  EXPECT_TRUE(safeWeights({var(0), var(1)}, body));
  EXPECT_FALSE(safeWeights({var(2), num(1)}, body));
  EXPECT_FALSE(safeWeights({var(0), var(2)}, body));
}

}  // namespace
