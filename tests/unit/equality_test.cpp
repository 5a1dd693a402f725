// Tests of equality elimination: unification of the two sides, the substitution into
// heads, bodies and aggregates, the normal form of substituted terms, and the removal of
// the equalities.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "driver/equality.h"
#include "model/aggregate.h"
#include "model/builtin.h"
#include "model/complex_term.h"
#include "program_fixture.h"

namespace {

// Checks equality elimination by building small rules from numbered variables, rewriting them in
// place and comparing their printed text, in which variable n appears as _n. The helpers at the
// top make literals and terms; eq registers the builtin predicate "==" on first use, in a static
// map that TearDown clears. Two tests run bindTermOfBuiltinEquality on whole rules and
// constraints, one calls substitute directly on terms, and the last follows a substitution into an
// aggregate.
class EqualityTest : public ProgramFixture {
 protected:
  void TearDown() override {
    BUILTIN_TYPE::clearIndexBuiltinMap();
    ProgramFixture::TearDown();
  }
};

LIT pos(ATOM a) { return LIT(std::move(a), false); }
LIT neg(ATOM a) { return LIT(std::move(a), true); }

// B is the builtin class to instantiate; the predicate itself is identified by name and number of
// arguments.
template <class B>
LIT builtin(const char* name, std::vector<TERM> args, bool negative = false) {
  auto [index, fresh] = ATOM::Predicates.add(name, static_cast<unsigned>(args.size()),
                                             PREDICATE_NAMES::typeBuiltin);
  static_cast<void>(fresh);
  // One object serves every literal of the predicate. Creating another for an index already in the
  // map would overwrite the pointer and lose the first object.
  if (!BUILTIN_TYPE::index_builtin_map.count(index))
    BUILTIN_TYPE::index_builtin_map[index] = new B();
  return LIT(ATOM(index, &args), negative);
}
LIT eq(TERM a, TERM b, bool negative = false) {
  return builtin<EQUALITY_BUILTIN>("==", {a, b}, negative);
}

// The last argument is the ground flag. It is false here even for constant arguments, as in
// f({str("a")}), so the table also unifies ground terms that are not marked as such.
TERM f(std::vector<TERM> args) { return COMPLEX_TERM::makeFunction("f", args, false); }
TERM g(std::vector<TERM> args) { return COMPLEX_TERM::makeFunction("g", args, false); }
TERM list(std::vector<TERM> elements) { return COMPLEX_TERM::makeList(elements, false, false); }
// The last flag makes this [head|tail]; without it the same two terms would be the two-element
// list [head,tail].
TERM headTail(TERM head, TERM tail) { return COMPLEX_TERM::makeList({head, tail}, false, true); }

TEST_F(EqualityTest, EqualitiesAreUnifiedIntoTheRuleAndRemoved) {
  const TERM X = var(0), Y = var(1), Z = var(2), W = var(3);
  struct Case {
    const char* what;
    std::vector<ATOM> head;
    std::vector<LIT> body;
    const char* result;  // the rule afterwards; null when an equality can never hold
  };
  // Several cases depend on the order of bindings. For f(X,Y) == f(Y,1), the first pair replaces Y
  // by X, so the second compares X with 1 and both variables end as 1. For g(f(X),X) == g(Y,1), Y
  // first becomes f(X), and the later binding of X must reach inside it to give f(1). For f(X,X)
  // == f(1,2), X is already 1 when it meets 2, so the equality fails. A list [1] against [X|Y]
  // leaves the empty list for Y, while [] has no head to give X.
  const Case cases[] = {
      {"larger variable gives way", {atom("eq_p", {X, Y})}, {pos(atom("eq_q", {X})), eq(X, Y)},
       "eq_p(_0,_0) :- eq_q(_0)."},
      {"either order", {atom("eq_p", {X, Y})}, {pos(atom("eq_q", {Y})), eq(Y, X)},
       "eq_p(_0,_0) :- eq_q(_0)."},
      {"constant", {atom("eq_p", {X})}, {pos(atom("eq_q", {X})), eq(X, num(3))},
       "eq_p(3) :- eq_q(3)."},
      {"negative literal sees it", {atom("eq_p", {X})},
       {pos(atom("eq_q", {X})), eq(X, Y), neg(atom("eq_r", {Y}))},
       "eq_p(_0) :- eq_q(_0), not eq_r(_0)."},
      {"negated equality stays", {atom("eq_p", {X})},
       {pos(atom("eq_q", {X, Y})), eq(X, Y, true)}, "eq_p(_0) :- eq_q(_0,_1), not ==(_0,_1)."},
      {"argument by argument", {atom("eq_p", {X})},
       {pos(atom("eq_q", {X})), eq(f({X}), f({str("a")}))}, "eq_p(a) :- eq_q(a)."},
      {"a pair sees the earlier pairs", {atom("eq_p", {X, Y})},
       {pos(atom("eq_q", {X})), eq(f({X, Y}), f({Y, num(1)}))}, "eq_p(1,1) :- eq_q(1)."},
      {"nested terms", {atom("eq_p", {Y})},
       {pos(atom("eq_q", {X})), eq(g({f({X}), X}), g({Y, num(1)}))}, "eq_p(f(1)) :- eq_q(1)."},
      {"later equality sees the earlier", {atom("eq_p", {X, Y})},
       {pos(atom("eq_q", {X})), eq(X, Y), eq(Y, num(2))}, "eq_p(2,2) :- eq_q(2)."},
      {"lists of one form", {atom("eq_p", {Z, W})},
       {pos(atom("eq_q", {X})), eq(headTail(Z, W), headTail(X, list({num(2)})))},
       "eq_p(_0,[2]) :- eq_q(_0)."},
      {"true equality of constants", {atom("eq_p")}, {pos(atom("eq_q")), eq(num(1), num(1))},
       "eq_p :- eq_q."},
      {"different integers", {atom("eq_p")}, {pos(atom("eq_q")), eq(num(1), num(2))}, nullptr},
      {"different constants", {atom("eq_p")}, {pos(atom("eq_q")), eq(str("a"), str("b"))},
       nullptr},
      {"different kinds", {atom("eq_p")}, {pos(atom("eq_q")), eq(str("a"), num(1))}, nullptr},
      {"different functors", {atom("eq_p", {X})}, {pos(atom("eq_q", {X})), eq(f({X}), g({num(1)}))},
       nullptr},
      {"different arities", {atom("eq_p", {X})},
       {pos(atom("eq_q", {X})), eq(f({X}), f({X, num(1)}))}, nullptr},
      {"different lengths", {atom("eq_p", {X})},
       {pos(atom("eq_q", {X})), eq(list({X, num(1)}), list({X}))}, nullptr},
      {"head and tail against elements", {atom("eq_p", {X, Y})},
       {pos(atom("eq_q", {X})), eq(headTail(X, Y), list({num(1), num(2), num(3)}))},
       "eq_p(1,[2,3]) :- eq_q(1)."},
      {"elements against head and tail", {atom("eq_p", {X, Y})},
       {pos(atom("eq_q", {X})), eq(list({num(1)}), headTail(X, Y))}, "eq_p(1,[]) :- eq_q(1)."},
      {"the rest keeps its variables", {atom("eq_p", {Z, W})},
       {pos(atom("eq_q", {X, Y})), eq(headTail(Z, W), list({X, f({Y})}))},
       "eq_p(_0,[f(_1)]) :- eq_q(_0,_1)."},
      {"head and tail against the empty list", {atom("eq_p", {X})},
       {pos(atom("eq_q", {X})), eq(headTail(X, Y), list({}))}, nullptr},
      {"function term against list", {atom("eq_p", {X})},
       {pos(atom("eq_q", {X})), eq(f({X}), list({X}))}, nullptr},
      {"occurs check", {atom("eq_p", {X})}, {pos(atom("eq_q", {X})), eq(f({g({X})}), X)},
       nullptr},
      {"repeated variable with two values", {atom("eq_p", {X})},
       {pos(atom("eq_q", {X})), eq(f({X, X}), f({num(1), num(2)}))}, nullptr},
      {"unbound marker", {atom("eq_p", {X})}, {pos(atom("eq_q", {X})), eq(X, TERM())}, nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // The cases are const and the elimination rewrites its arguments, so each case gets a head and
    // body of its own.
    HEAD h = headOf(c.head);
    BODY b = bodyOf(c.body);
    bool held = bindTermOfBuiltinEquality(&h, b);
    EXPECT_EQ(held, c.result != nullptr);
    // After a failed unification the head and body are not examined; only the returned false
    // matters.
    if (held && c.result) {
      EXPECT_EQ(text(RULE(&h, &b)), c.result);
      // Removing an equality must keep the body's layout: positive literals first, negative ones
      // after, with matching counts. In "negative literal sees it" three literals become two, so
      // b[0] must be positive and b[1] negative.
      EXPECT_EQ(b.positiveCount() + b.negativeCount(), b.size());
      for (std::size_t i = 0; i < b.size(); ++i) EXPECT_EQ(b[i].isNegative(), i >= b.positiveCount());
    }
  }
}

TEST_F(EqualityTest, ConstraintsHaveNoHead) {
  // The larger variable is on the left this time and still gives way: _1 becomes _0 in the
  // negative literal.
  BODY b = bodyOf({pos(atom("eq_q", {var(0)})), eq(var(1), var(0)), neg(atom("eq_r", {var(1)}))});
  // A constraint passes a null head, so the substitution has only the body to rewrite.
  ASSERT_TRUE(bindTermOfBuiltinEquality(nullptr, b));
  EXPECT_EQ(text(RULE(nullptr, &b)), " :- eq_q(_0), not eq_r(_0).");
}

// A term that becomes ground by a substitution is the same interned term as one written
// ground: marked ground, and [H|T] flattened once its tail is a list.
TEST_F(EqualityTest, SubstitutedTermsTakeTheNormalForm) {
  // The four terms cover a variable at two depths, a list with an open tail, a bare variable, and
  // a ground term that no substitution should touch.
  std::vector<TERM> terms{f({var(0), g({var(0)})}), headTail(num(1), var(1)), var(0),
                          COMPLEX_TERM::makeFunction("h", {num(5)}, true)};
  // f(_0,g(_0)) becomes f(7,g(7)): the inner g turns ground as well as the outer f.
  substitute(terms, num(7), var(0));
  // [1|_1] receives the list [2] as its tail and must come out as the plain list [1,2], not as a
  // head and tail pair.
  substitute(terms, COMPLEX_TERM::makeList({num(2)}, true, false), var(1));
  TERM g7 = COMPLEX_TERM::makeFunction("g", {num(7)}, true);
  EXPECT_EQ(terms[0], COMPLEX_TERM::makeFunction("f", {num(7), g7}, true));
  EXPECT_TRUE(terms[0].getComplex().isGround());
  EXPECT_EQ(terms[1], COMPLEX_TERM::makeList({num(1), num(2)}, true, false));
  EXPECT_EQ(terms[2], num(7));
  EXPECT_EQ(terms[3], COMPLEX_TERM::makeFunction("h", {num(5)}, true));

  // A variable left inside keeps the term non-ground.
  std::vector<TERM> open{f({var(2), var(3)})};
  // Only _2 is replaced, so f(_2,_3) still holds _3 and must not be marked ground.
  substitute(open, num(1), var(2));
  EXPECT_FALSE(open[0].getComplex().isGround());
  EXPECT_EQ(text(open[0]), "f(1,_3)");
}

// An aggregate literal takes the substitution in every literal of its set and in its
// guards; its aggregated variables stay.
TEST_F(EqualityTest, AggregatesTakeTheSubstitutionInSetAndGuards) {
  // The aggregate counts _2 over eq_s(_2,_1), not eq_t(_1), with _1 in both guards. Variable 1
  // thus occurs in each place the substitution has to reach, while variable 2 is the aggregated
  // one.
  AGGREGATEPRED pred;
  pred.type = AGGREGATEFUNCTION::COUNT;
  pred.terms = {var(2)};
  pred.conjunction.add(pos(atom("eq_s", {var(2), var(1)})));
  pred.conjunction.add(neg(atom("eq_t", {var(1)})));
  AGGREGATEATOM aggregate(AGGREGATEFUNCTION(pred).newAggregateFunction(), {var(1), true},
                          {var(1), true}, false);
  ATOM aggregateAtom("#count", nullptr, PREDICATE_NAMES::typeAggregate);
  aggregateAtom.setAggregate(&aggregate);
  HEAD h = headOf({atom("eq_p")});
  // The equality stands before the aggregate, so its removal moves the aggregate literal from
  // position 2 to position 1, where it is read below.
  BODY b = bodyOf({pos(atom("eq_q", {var(0)})), eq(var(0), var(1)), pos(aggregateAtom)});
  ASSERT_TRUE(bindTermOfBuiltinEquality(&h, b));
  ASSERT_EQ(b.size(), 2u);
  // The result is taken from the rewritten body, not from the local aggregate the literal was
  // built with.
  const AGGREGATEATOM* result = b[1].getAggregate();
  ASSERT_NE(result, nullptr);
  EXPECT_EQ(result->lowerGuard.first, var(0));
  EXPECT_EQ(result->upperGuard.first, var(0));
  const AGGREGATEFUNCTION* function = result->getFunction();
  EXPECT_EQ(function->variables, std::vector<TERM>{var(2)});
  // One literal shows both effects: _2 stays in the first argument while _1 becomes _0 in the
  // second.
  EXPECT_EQ(text(function->conjunction[0]), "eq_s(_2,_0)");
  EXPECT_EQ(text(function->conjunction[1]), "not eq_t(_0)");
}

}  // namespace
