// Tests of aggregate functions and aggregate atoms: bounds per kind, candidate values, the
// integer check, guards and their tests, the atom order, interning, copies and printing.
#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <deque>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "model/aggregate.h"
#include "model/aggregate_function.h"
#include "model/atom.h"
#include "model/gatom.h"

namespace {

using P = PREDICATE_NAMES;
using Args = std::vector<TERM>;
using F = AGGREGATEFUNCTION;

// Builds small aggregates by hand, drives them through the calls of grounding and solving, and
// compares bounds, candidate values, guards, order and text with worked numbers. The helpers run
// in a chain: makePred describes a set, makeFunction turns it into the kind's object, feed reports
// true and undefined elements, makeAtom puts the function between two guards, and aggregateAtom
// wraps the result as a plain atom. Ground atoms, sets and functions are interned in tables that
// outlive a test, so the interning test compares table sizes with those at its own start and uses
// its own predicate name.
TERM var(unsigned n) { return TERM(TERM::KIND::VARIABLE, n); }
TERM num(int v) { return TERM(v, 0); }

template <class T>
std::string show(const T& x) {
  std::ostringstream out;
  out << x;
  return out.str();
}

// The arguments come by value because ATOM is given their address, which a braced list at the call
// could not offer.
TLITERAL<ATOM> literal(const char* name, Args args, bool negative = false) {
  return TLITERAL<ATOM>(ATOM(name, &args, P::typeIDB), negative);
}

// The grammar's set {X : aggt_p(X)} of the given kind, or with the literals given.
AGGREGATEPRED makePred(unsigned type, Args variables = {var(0)},
                       std::vector<TLITERAL<ATOM> > literals = {}) {
  AGGREGATEPRED pred;
  pred.type = static_cast<int>(type);
  pred.terms = std::move(variables);
  // An empty list stands for the default literal, so a set without a condition cannot be made
  // here. The default literal uses variable 0 whatever the variables list holds.
  if (literals.empty()) literals.push_back(literal("aggt_p/1", {var(0)}));
  for (const TLITERAL<ATOM>& l : literals) pred.conjunction.add(l);
  return pred;
}

// The kind's object as the parser makes it: from the grammar's set, with initial bounds.
std::unique_ptr<F> makeFunction(unsigned type) {
  // The base object lives only for this expression. The object it returns belongs to the caller,
  // and the pointer is null for a kind without a class.
  return std::unique_ptr<F>(F(makePred(type)).newAggregateFunction());
}

// The ground atom predicate(value), interned.
GATOM element(const char* predicate, int value) {
  Args args{num(value)};
  return GATOM(ATOM(predicate, &args, P::typeIDB));
}

// The grounder's protocol: true elements enter the bounds only, undefined ones the set too.
void feed(F& f, const std::vector<int>& trueValues, const std::vector<int>& undefinedValues,
          const char* predicate = "aggt_e/1") {
  // Both resets come before the first element, so one function can be fed again from a fresh
  // state; LargeValuesDoNotWrap feeds the same sum four times.
  f.initBounds();
  f.clearSet();
  for (int v : trueValues) f.notifyTrueTerm(num(v));
  // Repeated values are added again, not merged: {1, 1, 2} gives three elements, which is how a
  // sum of 4 can appear among the candidates.
  for (int v : undefinedValues) {
    f.addElement(num(v), element(predicate, v));
    f.notifyUndefinedTerm(num(v));
  }
  // Comes last, once the function has been told of all elements; the expected bounds in the tables
  // below hold after this call.
  f.finishBounds();
}

// One row of the bounds table: the elements to feed and the bounds expected after finishBounds.
struct BoundsCase {
  const char* what;
  unsigned type;
  std::vector<int> trueValues, undefinedValues;
  int min, max;
};

}  // namespace

// The bounds enclose the values the aggregate can take while the undefined elements are open. For
// a sum with true 3 and undefined 2 and -1, min is 3 - 1 = 2 and max is 3 + 2 = 5.
TEST(AggregateFunction, BoundsPerKind) {
  // Products need both signs followed: true 2 with undefined -3 and -4 can give 2, -6, -8 or 24,
  // hence -8 and 24. The two rows with 3 and 0 in either order check that a zero leaves the same
  // bounds wherever it comes.
  const BoundsCase cases[] = {
      {"count 2 true 3 undefined", F::COUNT, {1, 2}, {3, 4, 5}, 2, 5},
      {"count empty", F::COUNT, {}, {}, 0, 0},
      {"sum true 3, undefined 2 -1", F::SUM, {3}, {2, -1}, 2, 5},
      {"sum true -4 alone", F::SUM, {-4}, {}, -4, -4},
      {"max true 3, undefined 5 2", F::MAX, {3}, {5, 2}, 3, 5},
      {"max undefined only", F::MAX, {}, {5}, INT_MIN, 5},
      {"max empty", F::MAX, {}, {}, INT_MIN, INT_MIN},
      {"min empty", F::MIN, {}, {}, INT_MIN, INT_MIN},
      {"min true 3 alone", F::MIN, {3}, {}, 3, 3},
      {"min true 4, undefined 2 7", F::MIN, {4}, {2, 7}, 2, 4},
      {"min undefined only", F::MIN, {}, {5, 2}, 2, INT_MAX},
      {"times true 2, undefined 3 0", F::TIMES, {2}, {3, 0}, 0, 6},
      {"times true 2, undefined 0 3", F::TIMES, {2}, {0, 3}, 0, 6},
      {"times true 2, undefined -3", F::TIMES, {2}, {-3}, -6, 2},
      {"times true 2, undefined -3 -4", F::TIMES, {2}, {-3, -4}, -8, 24},
      {"times true -2 3", F::TIMES, {-2, 3}, {}, -6, -6},
      {"times true 0, undefined 5", F::TIMES, {0}, {5}, 0, 0},
      {"times empty", F::TIMES, {}, {}, 1, 1},
  };
  for (const BoundsCase& c : cases) {
    // Adds the row's name to a failure message, since the expectations below are shared by all
    // rows.
    SCOPED_TRACE(c.what);
    std::unique_ptr<F> f = makeFunction(c.type);
    feed(*f, c.trueValues, c.undefinedValues);
    EXPECT_EQ(f->min, c.min);
    EXPECT_EQ(f->max, c.max);
  }
}

TEST(AggregateFunction, KindMembers) {
  std::unique_ptr<F> sum = makeFunction(F::SUM);
  feed(*sum, {3}, {2, -1, -5});
  // The total holds the size of the negative undefined values, 1 + 5 = 6; the undefined 2 does not
  // enter it.
  EXPECT_EQ(static_cast<SUMFUNCTION&>(*sum).negativeUndefinedTotal, 6);

  std::unique_ptr<F> max = makeFunction(F::MAX);
  feed(*max, {3}, {5, 2});
  EXPECT_EQ(max->getMaxTrue(), 3);
  EXPECT_EQ(max->getMaxUndef(), 5);
  EXPECT_EQ(max->getMinUndef(), 0);  // the base getters of another kind

  std::unique_ptr<F> min = makeFunction(F::MIN);
  feed(*min, {4}, {2, 7});
  EXPECT_EQ(min->getMinTrue(), 4);
  EXPECT_EQ(min->getMinUndef(), 2);

  std::unique_ptr<F> times = makeFunction(F::TIMES);
  feed(*times, {2, 5}, {3});
  // Only the true factors 2 and 5 are multiplied; the undefined 3 shows in max but not here.
  EXPECT_EQ(static_cast<TIMESFUNCTION&>(*times).trueProduct, 10);

  // The kinds without a class give no function.
  EXPECT_EQ(F(makePred(F::ANY)).newAggregateFunction(), nullptr);
  EXPECT_EQ(F(makePred(F::AVG)).newAggregateFunction(), nullptr);
}

// No initBounds call is made here, so these are the values straight from construction. They differ
// from those of an empty feed: #times starts at 0 and 1, while feeding it nothing gives 1 and 1.
TEST(AggregateFunction, InitialBoundsAsTheParserMakesThem) {
  struct {
    unsigned type;
    int min, max;
  } cases[] = {{F::COUNT, 0, 0}, {F::SUM, 0, 0}, {F::MAX, INT_MIN, INT_MIN},
               {F::MIN, INT_MIN, INT_MIN}, {F::TIMES, 0, 1}};
  for (const auto& c : cases) {
    SCOPED_TRACE(F::kindName(c.type));
    std::unique_ptr<F> f = makeFunction(c.type);
    EXPECT_EQ(f->type, c.type);
    EXPECT_EQ(f->min, c.min);
    EXPECT_EQ(f->max, c.max);
    // An assertion rather than an expectation, because the next line dereferences the pointer.
    ASSERT_NE(f->set, nullptr);
    EXPECT_TRUE(f->set->empty());
  }
  // The least true value starts at the top of the range, so that the first true element can lower
  // it, although max itself starts at INT_MIN.
  EXPECT_EQ(makeFunction(F::MIN)->getMinTrue(), INT_MAX);
  EXPECT_EQ(static_cast<TIMESFUNCTION&>(*makeFunction(F::TIMES)).trueProduct, 1);
}

// The engine's updates: an element that became true or false.
TEST(AggregateFunction, EngineUpdates) {
  std::unique_ptr<F> count = makeFunction(F::COUNT);
  feed(*count, {1}, {2, 3});
  // After the feed the bounds are 1 and 3. An element turning true raises min to 2, and one
  // turning false lowers max to 2, so they meet once nothing is open.
  count->updateBounds(num(2), true);
  count->updateBounds(num(3), false);
  EXPECT_EQ(count->min, 2);
  EXPECT_EQ(count->max, 2);

  std::unique_ptr<F> sum = makeFunction(F::SUM);
  feed(*sum, {3}, {4, 5});
  // The bounds go from 3 and 12 to 7 and 12 when 4 turns true, then to 7 and 7 when 5 turns false.
  sum->updateBounds(num(4), true);
  sum->updateBounds(num(5), false);
  EXPECT_EQ(sum->min, 7);
  EXPECT_EQ(sum->max, 7);

  std::unique_ptr<F> max = makeFunction(F::MAX);
  feed(*max, {3}, {5, 2});
  // The greatest value still undefined has to be set before the update, which then brings max down
  // to the greater of the true 3 and the undefined 2.
  max->setMaxUndef(2);  // the engine's search after 5 became false
  max->updateBounds(num(5), false);
  EXPECT_EQ(max->min, 3);
  EXPECT_EQ(max->max, 3);

  std::unique_ptr<F> min = makeFunction(F::MIN);
  feed(*min, {}, {5, 2});
  // A true 5 caps the minimum at 5, down from INT_MAX, while the undefined 2 can still pull it
  // lower, so min stays 2.
  min->updateBounds(num(5), true);
  EXPECT_EQ(min->min, 2);
  EXPECT_EQ(min->max, 5);

  std::unique_ptr<F> times = makeFunction(F::TIMES);
  feed(*times, {2}, {3, 4});
  // The bounds start at 2 and 2 * 3 * 4 = 24. A true 3 lifts min to 6, and a false 4 is divided
  // out of max, leaving 24 / 4 = 6.
  times->updateBounds(num(3), true);
  EXPECT_EQ(times->min, 6);
  times->updateBounds(num(4), false);
  EXPECT_EQ(times->max, 6);
}

// A product followed step by step: elements reported undefined one by one, then decided.
// The bounds must hold every product that the elements still undefined can give; the
// expected ones are what the steps can know without the element set.
TEST(AggregateFunction, ProductBoundsFollowDecisions) {
  struct Step {
    int value;
    bool becameTrue;
  };
  struct Case {
    const char* what;
    std::vector<int> undefinedValues;
    std::vector<Step> steps;
    int min, max;
  };
  const Case cases[] = {
      {"open zero, negative factor", {-2, 0, 3}, {{3, true}}, -6, 3},
      {"open zero turns false, a negative factor left", {2, 0, -1}, {{2, true}, {0, false}}, -2, 2},
      {"zero turns true", {5, 0, -3}, {{0, true}}, 0, 0},
      {"negative turns true", {2, -3, 4}, {{2, true}, {-3, true}}, -24, 8},
      {"negative turns true, then the rest false", {2, -3, 4},
       {{2, true}, {-3, true}, {4, false}}, -6, 2},
      {"negative turns false", {-2, 3}, {{-2, false}}, -1, 3},
      {"positives decided", {2, 3, 4}, {{2, true}, {3, true}, {4, false}}, 0, 6},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::unique_ptr<F> times = makeFunction(F::TIMES);
    times->initBounds();
    // Called without a truth value, updateBounds reports the element as undefined and widens the
    // bounds.
    for (int v : c.undefinedValues) times->updateBounds(num(v));
    std::vector<int> open = c.undefinedValues;
    // Holds the product of the elements decided true, kept in 64 bits apart from the function's
    // own arithmetic.
    long long decided = 1;
    for (const Step& s : c.steps) {
      times->updateBounds(num(s.value), s.becameTrue);
      // Each step must name a value that is still open, since erase may not be given the end
      // iterator that a failed search returns. Of equal values, one is removed.
      open.erase(std::find(open.begin(), open.end(), s.value));
      if (s.becameTrue) decided *= s.value;
    }
    EXPECT_EQ(times->min, c.min);
    EXPECT_EQ(times->max, c.max);
    // Each bit of subset chooses whether one open element turns true. With 3 decided and -2 and 0
    // open, the four masks give 3, -6, 0 and 0, all inside the bounds -6 and 3.
    for (unsigned subset = 0; subset < (1u << open.size()); ++subset) {
      long long product = decided;
      for (std::size_t k = 0; k < open.size(); ++k)
        if (subset >> k & 1) product *= open[k];
      EXPECT_LE(times->min, product);
      EXPECT_GE(times->max, product);
    }
  }
}

// A minimum or maximum over nothing has no value, whereas an empty count or sum is 0 and an empty
// product is 1. One element, true or undefined, is enough to make the answer false for #max and
// #min.
TEST(AggregateFunction, UndefinedOnEmptySet) {
  struct {
    unsigned type;
    std::vector<int> trueValues, undefinedValues;
    bool undefined;
  } cases[] = {
      {F::MAX, {}, {}, true},    {F::MIN, {}, {}, true},     {F::MAX, {3}, {}, false},
      {F::MIN, {3}, {}, false},  {F::MAX, {}, {1}, false},   {F::COUNT, {}, {}, false},
      {F::SUM, {}, {}, false},   {F::TIMES, {}, {}, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(F::kindName(c.type));
    std::unique_ptr<F> f = makeFunction(c.type);
    feed(*f, c.trueValues, c.undefinedValues);
    EXPECT_EQ(f->isUndefinedOnEmptySet(), c.undefined);
  }
}

// The order of the candidates is checked too. A sum lists its true total first, then the subsets
// depth first with each element taken before it is left out: true 3 with 2 and -1 gives 3, 3 + 2 -
// 1 = 4, 3 + 2 = 5 and 3 - 1 = 2. Count and times list the whole range from min to max, so the
// product case includes 4 and 5, which no choice of elements gives.
TEST(AggregateFunction, AssignmentValues) {
  struct {
    const char* what;
    unsigned type;
    std::vector<int> trueValues, undefinedValues;
    std::deque<int> expected;
  } cases[] = {
      {"count 2 true 3 undefined", F::COUNT, {1, 2}, {3, 4, 5}, {2, 3, 4, 5}},
      {"sum true 3, undefined 2 -1", F::SUM, {3}, {2, -1}, {3, 4, 5, 2}},
      {"sum without undefined elements", F::SUM, {3, 4}, {}, {7}},
      {"sum repeated subset sums once", F::SUM, {}, {1, 1, 2}, {0, 4, 2, 3, 1}},
      {"max true 3, undefined 5 2", F::MAX, {3}, {5, 2}, {3, 5, 2}},
      {"max undefined only", F::MAX, {}, {5, 2, 5}, {5, 2}},
      {"max empty", F::MAX, {}, {}, {INT_MIN}},
      {"min true 4, undefined 2 7 2", F::MIN, {4}, {2, 7, 2}, {2, 7}},
      {"times true 2, undefined 3", F::TIMES, {2}, {3}, {2, 3, 4, 5, 6}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    std::unique_ptr<F> f = makeFunction(c.type);
    feed(*f, c.trueValues, c.undefinedValues);
    std::deque<int> out{-99};  // values are appended
    // The start value leads the list for #max and #min, followed by undefined values not listed
    // yet. For #min with true 4 and undefined 2, 7 and 2, the start is 2, so the list is 2 and 7.
    f->computeAssignmentValues(out, f->min);
    std::deque<int> expected = c.expected;
    expected.push_front(-99);
    EXPECT_EQ(out, expected);
  }

  // The base range: nothing when start is above max, and it ends at INT_MAX.
  std::unique_ptr<F> count = makeFunction(F::COUNT);
  feed(*count, {1}, {2});
  std::deque<int> none;
  // With one true and one undefined element max is 2, so a start of 3 leaves the output untouched.
  count->computeAssignmentValues(none, 3);
  EXPECT_TRUE(none.empty());
  count->max = INT_MAX;
  std::deque<int> top;
  // The last value equals INT_MAX, where stepping an int counter once more would overflow; the
  // range has to stop before that step.
  count->computeAssignmentValues(top, INT_MAX - 2);
  EXPECT_EQ(top, (std::deque<int>{INT_MAX - 2, INT_MAX - 1, INT_MAX}));
}

// Totals beyond the int range: exact 64-bit arithmetic, bounds held at the range's ends, and
// no candidate value outside the range.
TEST(AggregateFunction, LargeValuesDoNotWrap) {
  std::unique_ptr<F> sum = makeFunction(F::SUM);
  // The running total reaches 4000000000, beyond INT_MAX, before the negative values bring it back
  // to 1000000000. Clamping at each step would lose the excess.
  feed(*sum, {2000000000, 2000000000, -2000000000, -1000000000}, {});
  EXPECT_EQ(sum->min, 1000000000);
  EXPECT_EQ(sum->max, 1000000000);

  // The exact min is 2147483647 - 4294967296 = -2147483649, one below the range, so it is held at
  // INT_MIN. The negative total, 4294967296, is held at INT_MAX.
  feed(*sum, {INT_MAX}, {INT_MIN, INT_MIN});
  EXPECT_EQ(sum->min, INT_MIN);
  EXPECT_EQ(static_cast<SUMFUNCTION&>(*sum).negativeUndefinedTotal, INT_MAX);

  // The subset sums are 2000000000, 3999999900, 4000000000 and 1999999900; the two that do not fit
  // an int are dropped. The true total still leads the list, although the start passed in is the
  // smaller min.
  feed(*sum, {2000000000}, {2000000000, -100});
  std::deque<int> out;
  sum->computeAssignmentValues(out, sum->min);
  EXPECT_EQ(out, (std::deque<int>{2000000000, 1999999900}));

  // The exact total survives a saturated min: true 2e9 + 2e9 - 3e9 with an undefined -1.
  feed(*sum, {2000000000, 2000000000}, {-1});
  // The exact value here is 4000000000 - 1. Only the stored int is clamped, which is what lets
  // later true values be subtracted from the real total.
  EXPECT_EQ(sum->min, INT_MAX);
  sum->notifyTrueTerm(num(-1500000000));
  sum->notifyTrueTerm(num(-1500000000));
  EXPECT_EQ(sum->min, 999999999);
  std::deque<int> exact;
  sum->computeAssignmentValues(exact, sum->min);
  EXPECT_EQ(exact, (std::deque<int>{1000000000, 999999999}));

  std::unique_ptr<F> count = makeFunction(F::COUNT);
  // Puts max at the top of the range by hand, so that one more undefined element would wrap it if
  // the increment were not limited.
  count->max = INT_MAX;
  count->updateBounds(num(1));
  EXPECT_EQ(count->max, INT_MAX);

  std::unique_ptr<F> times = makeFunction(F::TIMES);
  // The true product is 10000000000, already past INT_MAX, and the undefined positive factor
  // cannot bring it back.
  feed(*times, {100000, 100000}, {100000});
  EXPECT_EQ(static_cast<TIMESFUNCTION&>(*times).trueProduct, INT_MAX);
  EXPECT_EQ(times->min, INT_MAX);
  EXPECT_EQ(times->max, INT_MAX);
  feed(*times, {-100000, 100000}, {-1});
  EXPECT_EQ(times->min, INT_MIN);
  EXPECT_EQ(times->max, INT_MAX);  // INT_MIN * -1
  // A clamped product no longer tells the real one, so the factor -1 cannot be divided out and
  // both ends stay where they are.
  times->updateBounds(num(-1), false);  // ends at the range's ends bound nothing
  EXPECT_EQ(times->min, INT_MIN);
  EXPECT_EQ(times->max, INT_MAX);
}

// Each statement runs in a child process, which must exit with status 1 and write text matching
// the pattern to its error stream. The #sum cases match the whole message for a true and an
// undefined element; the others search for the part that names the kind.
TEST(AggregateFunctionDeathTest, StringValuesEndTheRun) {
  const char* sumText =
      "Error: free variables inside the #sum aggregate must only be instantiated with integer "
      "values.\n";
  EXPECT_EXIT(makeFunction(F::SUM)->notifyTrueTerm(TERM("a")), testing::ExitedWithCode(1),
              sumText);
  EXPECT_EXIT(makeFunction(F::SUM)->notifyUndefinedTerm(TERM("a")), testing::ExitedWithCode(1),
              sumText);
  EXPECT_EXIT(makeFunction(F::MAX)->notifyUndefinedTerm(TERM("a")), testing::ExitedWithCode(1),
              "inside the #max aggregate");
  EXPECT_EXIT(makeFunction(F::TIMES)->notifyTrueTerm(TERM("a")), testing::ExitedWithCode(1),
              "inside the #times aggregate");
}

TEST(AggregateFunction, CountAndFalseUpdatesReadNoValue) {
  std::unique_ptr<F> count = makeFunction(F::COUNT);
  // Without a feed the bounds start at 0 and 0. The true element lifts both to 1, and the
  // undefined one lifts only max, to 2.
  count->notifyTrueTerm(TERM("a"));
  count->notifyUndefinedTerm(TERM("b"));
  EXPECT_EQ(count->min, 1);
  EXPECT_EQ(count->max, 2);
  std::unique_ptr<F> min = makeFunction(F::MIN);
  feed(*min, {3}, {});
  // An element turned false does not make #min read its value, so a string passes and the true 3
  // still sets max.
  min->updateBounds(TERM("a"), false);
  EXPECT_EQ(min->max, 3);
}

namespace {

// lower <= #kind{X : aggt_p(X)} <= upper over the function given.
AGGREGATEATOM makeAtom(F* function, AGGREGATEATOM::GUARD lower, AGGREGATEATOM::GUARD upper,
                       bool assignment = false) {
  return AGGREGATEATOM(function, lower, upper, assignment);
}

ATOM aggregateAtom(const AGGREGATEATOM& payload) {
  // getFunction is used instead of the function member because an interned payload has a null
  // pointer there and is reached through its index.
  ATOM atom(F::kindName(payload.getFunction()->type), nullptr, P::typeAggregate);
  // Callers pass temporaries here and use the atom afterwards, so the atom has to hold its own
  // copy of the payload.
  atom.setAggregate(&payload);
  return atom;
}

}  // namespace

// The instantiating constructor turns exclusive integer guards into inclusive ones: a lower 2
// becomes 3 and an upper 5 becomes 4. INT_MAX cannot be raised nor INT_MIN lowered, so those
// guards stay exclusive.
TEST(AggregateAtom, GuardsBecomeInclusive) {
  struct {
    const char* what;
    AGGREGATEATOM::GUARD lower, upper;
    std::string printed;
  } cases[] = {
      {"2 exclusive, 5 inclusive", {num(2), false}, {num(5), true},
       "3 <= #count{_0 : aggt_p(_0)} <= 5"},
      {"variables bound to 2 and 5, exclusive", {var(1), false}, {var(2), false},
       "3 <= #count{_0 : aggt_p(_0)} <= 4"},
      {"inclusive variables", {var(1), true}, {var(2), true}, "2 <= #count{_0 : aggt_p(_0)} <= 5"},
      {"unbound variable stays", {var(3), true}, {num(5), true},
       "_3 <= #count{_0 : aggt_p(_0)} <= 5"},
      {"exclusive at the int range's end", {num(INT_MAX), false}, {num(INT_MIN), false},
       "2147483647 < #count{_0 : aggt_p(_0)} < -2147483648"},
  };
  // The position is the variable's number: _1 is 2 and _2 is 5. The default terms at 0 and 3 bind
  // nothing, which is why _0 and _3 are still printed.
  TERM subst[4] = {TERM(), num(2), num(5), TERM()};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    AGGREGATEATOM source = makeAtom(makeFunction(F::COUNT).release(), c.lower, c.upper);
    AGGREGATEATOM instance(source, subst);
    EXPECT_EQ(show(instance), c.printed);
  }

  AGGREGATEATOM source =
      makeAtom(makeFunction(F::COUNT).release(), {num(2), false}, {num(5), true});
  AGGREGATEATOM instance(source, subst);
  // The bounds are set by hand to test the guards alone: 3 to 5 lies wholly within them, while 0
  // to 2 below lies wholly under the lower guard 3.
  instance.function->min = 3;
  instance.function->max = 5;
  EXPECT_TRUE(instance.isSatisfied());
  EXPECT_FALSE(instance.isViolated(subst));
  instance.function->min = 0;
  instance.function->max = 2;
  EXPECT_FALSE(instance.isSatisfied());
  EXPECT_TRUE(instance.isViolated(subst));

  // A guard beyond the int range can never hold.
  AGGREGATEATOM never = makeAtom(makeFunction(F::COUNT).release(), {num(INT_MAX), false},
                                 {num(INT_MAX), true});
  AGGREGATEATOM neverInstance(never, subst);
  // Even with the widest possible max, no int is greater than INT_MAX, so the literal is already
  // violated.
  neverInstance.function->max = INT_MAX;
  EXPECT_TRUE(neverInstance.isViolated(subst));
  EXPECT_FALSE(neverInstance.isSatisfied());
}

// Satisfied means that the whole interval from min to max lies within the guards, violated that no
// value in it can. Between the two both are false: with 3 < count and bounds 3 to 5, the count may
// still end at 3 or at 4. Guards 5 < count < 6 leave no integer, so they are violated whatever the
// bounds.
TEST(AggregateAtom, SatisfiedAndViolated) {
  struct {
    int L;
    bool li;
    int U;
    bool ui;
    int min, max;
    bool satisfied, violated;
  } cases[] = {
      {3, true, 5, true, 3, 5, true, false},    // bounds on the inclusive guards
      {3, false, 5, true, 3, 5, false, false},  // exclusive lower guard at min
      {2, false, 6, false, 3, 5, true, false},  // strictly inside
      {3, true, 5, false, 3, 5, false, false},  // exclusive upper guard at max
      {0, true, 2, true, 3, 5, false, true},    // hi < min
      {6, true, 9, true, 3, 5, false, true},    // max < lo
      {5, false, 6, false, 0, 9, false, true},  // hi < lo
      {4, true, 4, true, 4, 4, true, false},
  };
  // The guards in the table are numbers, so nothing needs binding and both forms of isSatisfied
  // must agree.
  TERM subst[3] = {TERM(), TERM(), TERM()};
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.L << (c.li ? "<=" : "<") << "[" << c.min << "," << c.max
                                    << "]" << (c.ui ? "<=" : "<") << c.U);
    AGGREGATEATOM atom =
        makeAtom(makeFunction(F::COUNT).release(), {num(c.L), c.li}, {num(c.U), c.ui});
    atom.function->min = c.min;
    atom.function->max = c.max;
    EXPECT_EQ(atom.isSatisfied(subst), c.satisfied);
    EXPECT_EQ(atom.isSatisfied(), c.satisfied);
    EXPECT_EQ(atom.isViolated(subst), c.violated);
  }

  // Variable guards read the substitution; a guard without an integer value never holds.
  AGGREGATEATOM atom = makeAtom(makeFunction(F::COUNT).release(), {var(1), true}, {var(2), true});
  atom.function->min = 1;
  atom.function->max = 1;
  subst[1] = num(1);
  subst[2] = num(1);
  EXPECT_TRUE(atom.isSatisfied(subst));
  // The form without a substitution cannot resolve the variable guards, so it answers false
  // although the bound values fit.
  EXPECT_FALSE(atom.isSatisfied());
  subst[2] = TERM("a");
  EXPECT_FALSE(atom.isSatisfied(subst));
  EXPECT_TRUE(atom.isViolated(subst));
}

// A #min or #max is certain only with a true element: without one its set may still end
// empty, which makes the literal fail.
TEST(AggregateAtom, ExtremeWithoutTrueElementIsNeverCertain) {
  struct {
    const char* what;
    unsigned type;
    std::vector<int> trueValues, undefinedValues;
    bool mayEndEmpty;
  } cases[] = {
      {"min undefined only", F::MIN, {}, {1, 3}, true},
      {"min with a true element", F::MIN, {3}, {1}, false},
      {"max undefined only", F::MAX, {}, {4}, true},
      {"max with a true element", F::MAX, {2}, {4}, false},
      {"count undefined only", F::COUNT, {}, {4}, false},
      // True values at the ends of the int range, where the bounds of none lie.
      {"min true INT_MAX", F::MIN, {INT_MAX}, {}, false},
      {"max true INT_MIN", F::MAX, {INT_MIN}, {}, false},
  };
  TERM subst[1] = {TERM()};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // Guards wide enough for every value: only the emptiness of the set is in question.
    AGGREGATEATOM atom = makeAtom(makeFunction(c.type).release(), {num(INT_MIN), true},
                                  {num(INT_MAX), true});
    feed(*atom.function, c.trueValues, c.undefinedValues);
    EXPECT_EQ(atom.mayEndEmpty(), c.mayEndEmpty);
    EXPECT_EQ(atom.isSatisfied(subst), !c.mayEndEmpty);
    // An undefined element may still turn true and give a value within the guards, so the literal
    // is neither satisfied nor violated.
    EXPECT_FALSE(atom.isViolated(subst));
    // Each row has at least one element, so the set is not empty now even where it may end so. The
    // function is read before interning, which leaves the atom's own pointer null.
    EXPECT_FALSE(atom.function->isUndefinedOnEmptySet());
    // Interning keeps the atom's own answer.
    atom.moveToHashes();
    EXPECT_EQ(atom.mayEndEmpty(), c.mayEndEmpty);
  }
}

TEST(AggregateAtom, OrderOfSymbolicSets) {
  auto atomOf = [](AGGREGATEPRED pred) {
    return aggregateAtom(
        makeAtom(F(pred).newAggregateFunction(), {num(0), true}, {num(INT_MAX), true}));
  };
  ATOM oneVariable = atomOf(makePred(F::COUNT, {var(0)}));
  ATOM twoVariables = atomOf(makePred(F::COUNT, {var(0), var(1)}));
  // Only the variables list differs from the first atom; the set literal still uses variable 0.
  ATOM otherVariable = atomOf(makePred(F::COUNT, {var(1)}));
  ATOM oneLiteral = atomOf(makePred(F::COUNT, {var(0)}, {literal("aggt_p/1", {var(0)})}));
  ATOM twoLiterals = atomOf(makePred(
      F::COUNT, {var(0)}, {literal("aggt_p/1", {var(0)}), literal("aggt_q/1", {var(0)}, true)}));
  ATOM sameAsOne = atomOf(makePred(F::COUNT, {var(0)}));
  // In each pair the lesser comes first: fewer variables, then a lower variable number, then fewer
  // literals.
  const ATOM* pairs[][2] = {{&oneVariable, &twoVariables},
                            {&oneVariable, &otherVariable},
                            {&oneLiteral, &twoLiterals}};
  for (const auto& pair : pairs) {
    // On atoms != is a three-way comparison: negative when the left side orders first, zero when
    // they are equal and positive otherwise. Swapping the sides must flip the sign.
    int ab = *pair[0] != *pair[1], ba = *pair[1] != *pair[0];
    EXPECT_LT(ab, 0) << show(*pair[0]) << " vs " << show(*pair[1]);
    EXPECT_GT(ba, 0);
  }
  EXPECT_EQ(oneVariable != sameAsOne, 0);
  EXPECT_TRUE(oneVariable == sameAsOne);
}

TEST(AggregateAtom, OrderOfGuardsSetsAndMin) {
  auto atomWith = [](AGGREGATEATOM::GUARD lower, AGGREGATEATOM::GUARD upper, bool assignment,
                     std::vector<int> undefined, int min) {
    std::unique_ptr<F> f = makeFunction(F::COUNT);
    feed(*f, {}, undefined, "aggt_order/1");
    // Overwrites the bound after the feed, so two atoms can differ in min while their elements
    // stay the same.
    f->min = min;
    return aggregateAtom(makeAtom(f.release(), lower, upper, assignment));
  };
  const AGGREGATEATOM::GUARD zero{num(0), true}, top{num(INT_MAX), true};
  ATOM base = atomWith(zero, top, false, {1}, 0);
  struct {
    const char* what;
    ATOM other;
  } cases[] = {
      {"inclusive lower guard after exclusive", atomWith({num(0), false}, top, false, {1}, 0)},
      {"greater lower guard term", atomWith({num(1), true}, top, false, {1}, 0)},
      {"exclusive upper guard after inclusive",
       atomWith(zero, {num(INT_MAX), false}, false, {1}, 0)},
      {"assignment after none", atomWith(zero, top, true, {1}, 0)},
      {"more elements", atomWith(zero, top, false, {1, 2}, 0)},
      {"greater min", atomWith(zero, top, false, {1}, 1)},
  };
  // Every difference decides, and both directions agree.
  for (auto& c : cases) {
    SCOPED_TRACE(c.what);
    int ab = base != c.other, ba = c.other != base;
    EXPECT_NE(ab, 0);
    EXPECT_EQ(ab < 0, ba > 0);
  }
  EXPECT_GT(base != cases[0].other, 0);  // exclusive (false) first
  EXPECT_LT(base != cases[1].other, 0);
  EXPECT_GT(base != cases[2].other, 0);
  EXPECT_LT(base != cases[3].other, 0);
  EXPECT_LT(base != cases[4].other, 0);
  EXPECT_LT(base != cases[5].other, 0);

  // Same count and values: the larger ground atom index orders first.
  std::unique_ptr<F> f1 = makeFunction(F::COUNT), f2 = makeFunction(F::COUNT);
  // This element is interned before the next one and so gets the lower index. Swapping these two
  // lines would reverse the expected order below.
  f1->addElement(num(1), element("aggt_idx/1", 1));
  f2->addElement(num(1), element("aggt_idx/1", 2));
  ATOM lowIndex = aggregateAtom(makeAtom(f1.release(), zero, top));
  ATOM highIndex = aggregateAtom(makeAtom(f2.release(), zero, top));
  EXPECT_LT(highIndex != lowIndex, 0);
  EXPECT_GT(lowIndex != highIndex, 0);
}

TEST(AggregateAtom, InterningSharesFunctionsBySet) {
  const AGGREGATEATOM::GUARD zero{num(0), true}, top{num(INT_MAX), true};
  auto instance = [&](unsigned type, std::vector<int> trueValues, std::vector<int> undefined) {
    std::unique_ptr<F> f = makeFunction(type);
    feed(*f, trueValues, undefined, "aggt_intern/1");
    return makeAtom(f.release(), zero, top);
  };
  // Taken before the first moveToHashes, since the tables may already hold entries. The predicate
  // aggt_intern/1 must stay unique to this test: a set interned earlier would make the growth
  // smaller than expected.
  unsigned sets = static_cast<unsigned>(F::i2hAggregateSetTable.size());
  unsigned functions = AGGREGATEATOM::aggregateFunctionsCount;

  AGGREGATEATOM a = instance(F::COUNT, {}, {1, 2});
  AGGREGATEATOM b = instance(F::COUNT, {7}, {1, 2});  // same set, other true part
  AGGREGATEATOM c = instance(F::SUM, {}, {1, 2});
  // The elements are the same but in another order, which counts as a different set.
  AGGREGATEATOM d = instance(F::COUNT, {}, {2, 1});
  a.moveToHashes();
  b.moveToHashes();
  c.moveToHashes();
  d.moveToHashes();

  EXPECT_EQ(a.function, nullptr);
  EXPECT_EQ(a.functionIndex, b.functionIndex);
  EXPECT_NE(a.functionIndex, c.functionIndex);
  EXPECT_NE(a.functionIndex, d.functionIndex);
  EXPECT_EQ(a.getFunction()->setIndex, c.getFunction()->setIndex);
  EXPECT_NE(a.getFunction()->setIndex, d.getFunction()->setIndex);
  // The first three atoms share the set 1, 2 and the fourth adds 2, 1, making two new sets. A
  // function is told apart by kind and set, so the two counts over the same set share one and
  // three are added.
  EXPECT_EQ(F::i2hAggregateSetTable.size(), sets + 2);
  EXPECT_EQ(AGGREGATEATOM::aggregateFunctionsCount, functions + 3);
  EXPECT_EQ(AGGREGATEATOM::i2hAggregateFunctionTable.size(),
            AGGREGATEATOM::aggregateFunctionsCount);

  // The shared function keeps the first atom's bounds; each atom keeps its own.
  EXPECT_EQ(a.getFunction(), b.getFunction());
  EXPECT_EQ(a.getMin(), 0);
  EXPECT_EQ(a.getMax(), 2);
  // One true and two undefined elements give 1 to 3. These bounds belong to the atom, since the
  // shared function still holds those of the atom interned first.
  EXPECT_EQ(b.getMin(), 1);
  EXPECT_EQ(b.getMax(), 3);
  EXPECT_EQ(b.getFunction()->min, 0);

  // Interned atoms print their elements through the tables and stay apart as ground atoms.
  EXPECT_EQ(show(a), "0 <= #count{<1:aggt_intern(1)>,<2:aggt_intern(2)>} <= 2147483647");
  ATOM groundA = aggregateAtom(a), groundB = aggregateAtom(b);
  EXPECT_EQ(groundA.getAggregate()->getMin(), 0);
  EXPECT_EQ(groundB.getAggregate()->getMin(), 1);
  // The function index is equal for both, so it is their own min and max that keep the ground
  // atoms apart.
  EXPECT_NE(GATOM(groundA).getIndex(), GATOM(groundB).getIndex());
  EXPECT_EQ(GATOM(groundA).getIndex(), GATOM(aggregateAtom(a)).getIndex());

  // Interning twice changes nothing.
  unsigned index = a.functionIndex;
  a.moveToHashes();
  EXPECT_EQ(a.functionIndex, index);
  EXPECT_EQ(AGGREGATEATOM::aggregateFunctionsCount, functions + 3);
}

TEST(AggregateAtom, CopyInstantiateAndPrint) {
  // 1 < #count{X : aggt_r(X, Y)} <= 3, Y global.
  AGGREGATEPRED pred = makePred(F::COUNT, {var(0)}, {literal("aggt_r/2", {var(0), var(1)})});
  AGGREGATEATOM source = makeAtom(F(pred).newAggregateFunction(), {num(1), false}, {num(3), true});
  ATOM atom = aggregateAtom(source);
  EXPECT_EQ(show(atom), "1 < #count{_0 : aggt_r(_0,_1)} <= 3");

  // Copies print and compare the same and own their function.
  ATOM copy(atom);
  EXPECT_EQ(show(copy), show(atom));
  EXPECT_EQ(copy != atom, 0);
  // Different pointers show that the copy can be changed or destroyed without touching the
  // original.
  EXPECT_NE(copy.getAggregate()->function, atom.getAggregate()->function);

  // The instance binds Y in the set literal and normalises the guards; X stays.
  TERM subst[2] = {TERM(), TERM("b")};
  ATOM instance(atom, subst);
  EXPECT_EQ(show(instance), "2 <= #count{_0 : aggt_r(_0,b)} <= 3");
  EXPECT_EQ(show(atom), "1 < #count{_0 : aggt_r(_0,_1)} <= 3");
  EXPECT_NE(instance != atom, 0);

  // Elements replace the symbolic set in the printed form, and copies keep them.
  AGGREGATEFUNCTION& f = *instance.getAggregate()->function;
  // Feeds through a reference into the instance, so the atom changes in place. The true element 1
  // enters the bounds but not the set, and so is absent from the printed elements.
  feed(f, {1}, {2, 3}, "aggt_s/1");
  EXPECT_EQ(show(instance), "2 <= #count{<2:aggt_s(2)>,<3:aggt_s(3)>} <= 3");
  ATOM instanceCopy(instance);
  EXPECT_EQ(show(instanceCopy), show(instance));
  EXPECT_EQ(instanceCopy.getAggregate()->getMin(), 1);
  EXPECT_EQ(instanceCopy.getAggregate()->getMax(), 3);

  // Assignment guards print as variables.
  AGGREGATEATOM assign =
      makeAtom(makeFunction(F::SUM).release(), {var(2), true}, {var(2), true}, true);
  EXPECT_EQ(show(assign), "_2 <= #sum{_0 : aggt_p(_0)} <= _2");
  AGGREGATEATOM assignCopy(assign);
  EXPECT_TRUE(assignCopy.assignment);
  assign.assignmentValues = {4, 5};
  TERM none[3];
  AGGREGATEATOM assignInstance(assign, none);
  EXPECT_TRUE(assignInstance.assignment);
  EXPECT_EQ(assignInstance.assignmentValues, (std::deque<int>{4, 5}));
  // Index 0 goes with a function that is not interned and is still held by the atom itself.
  EXPECT_EQ(assignInstance.functionIndex, 0u);
}

TEST(AggregateAtom, ClonesByKind) {
  std::unique_ptr<F> max = makeFunction(F::MAX);
  feed(*max, {3}, {5});
  // Called on a kind's own object, newAggregateFunction makes a clone with the bounds and extremes
  // reached so far, not a fresh start.
  std::unique_ptr<F> maxCopy(max->newAggregateFunction());
  EXPECT_NE(dynamic_cast<MAXFUNCTION*>(maxCopy.get()), nullptr);
  EXPECT_EQ(maxCopy->getMaxTrue(), 3);
  EXPECT_EQ(maxCopy->getMaxUndef(), 5);
  EXPECT_EQ(maxCopy->min, 3);
  EXPECT_EQ(maxCopy->max, 5);
  ASSERT_NE(maxCopy->set, nullptr);
  EXPECT_EQ(maxCopy->set->count, 1u);
  // The clone has a set of its own with the same number of elements, so clearing one leaves the
  // other intact.
  EXPECT_NE(maxCopy->set, max->set);

  std::unique_ptr<F> min = makeFunction(F::MIN);
  feed(*min, {4}, {2});
  std::unique_ptr<F> minCopy(min->newAggregateFunction());
  EXPECT_EQ(minCopy->getMinTrue(), 4);
  EXPECT_EQ(minCopy->getMinUndef(), 2);

  std::unique_ptr<F> times = makeFunction(F::TIMES);
  feed(*times, {2, 3}, {});
  std::unique_ptr<F> timesCopy(times->newAggregateFunction());
  EXPECT_EQ(static_cast<TIMESFUNCTION&>(*timesCopy).trueProduct, 6);

  // A copy of #sum starts its negative total afresh.
  std::unique_ptr<F> sum = makeFunction(F::SUM);
  feed(*sum, {3}, {-2});
  std::unique_ptr<F> sumCopy(sum->newAggregateFunction());
  // The bounds are copied as they stand, 3 - 2 = 1 and 3, even though the negative total of 2 is
  // not carried over.
  EXPECT_EQ(sumCopy->min, 1);
  EXPECT_EQ(sumCopy->max, 3);
  EXPECT_EQ(static_cast<SUMFUNCTION&>(*sumCopy).negativeUndefinedTotal, 0);

  // The instantiating copy takes only the first set literal, positive.
  AGGREGATEPRED pred = makePred(
      F::COUNT, {var(0)}, {literal("aggt_p/1", {var(0)}), literal("aggt_q/1", {var(0)}, true)});
  F base(pred);
  EXPECT_EQ(base.conjunction.size(), 2u);
  TERM subst[1] = {num(7)};
  // Binding variable 0 to 7 changes the literal to aggt_p(7), while the variables list keeps
  // variable 0 unbound.
  std::unique_ptr<F> instance(base.newAggregateFunction(subst));
  ASSERT_EQ(instance->conjunction.size(), 1u);
  EXPECT_FALSE(instance->conjunction[0].isNegative());
  EXPECT_EQ(show(instance->conjunction[0]), "aggt_p(7)");
  EXPECT_EQ(instance->variables, Args{var(0)});
}
