// Tests of the built-in predicates: their flags, the registry, the comparison order, the
// integer operations with their bounds, #int and #rand, and the list operations.
#include <gtest/gtest.h>

#include <climits>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "model/builtin.h"
#include "model/complex_term.h"
#include "model/literal.h"

namespace {

using P = PREDICATE_NAMES;
using Args = std::vector<TERM>;

// The number is the variable's slot in the substitution. Subst has eight slots, so tests must stay
// within 0 to 7.
TERM var(unsigned n) { return TERM(TERM::KIND::VARIABLE, n); }
TERM str(const char* s) { return TERM(s); }
TERM num(int v) { return TERM(v, 0); }

// A nested compound answers through its own ground flag, so there is no recursion. An empty
// argument list counts as ground, which makes list({}) and fn("cmp_g", {}) ground terms.
bool groundTerms(const Args& args) {
  for (const TERM& a : args)
    if (a.isVar() || (a.isComplex() && !a.getComplex().isGround())) return false;
  return true;
}
TERM fn(const char* f, Args args) {
  // This must be computed before the call below, which moves args away.
  bool ground = groundTerms(args);
  return COMPLEX_TERM::makeFunction(f, std::move(args), ground);
}
TERM list(Args elements) {
  bool ground = groundTerms(elements);
  return COMPLEX_TERM::makeList(std::move(elements), ground, false);
}
// Builds the open list [head|tail]. The last flag marks the second element as the tail; list()
// passes false there, so its last element is an ordinary one.
TERM headTail(TERM head, TERM tail) {
  bool ground = groundTerms({head, tail});
  return COMPLEX_TERM::makeList({head, tail}, ground, true);
}

// Serves failure messages and also the expected values in ListOperations, so those tests depend on
// the printed form of terms.
std::string show(const TERM& t) {
  std::ostringstream out;
  out << t;
  return out.str();
}

// A substitution over variables 0..7, all unbound.
struct Subst {
  TERM slots[8];
  TERM* get() { return slots; }
  TERM& operator[](unsigned i) { return slots[i]; }
  // Used after a failed evaluation or a pure test to show that no slot was bound. It only makes
  // sense for a substitution that started out empty, since a slot bound by the test itself counts
  // as a change.
  bool unchanged() const {
    for (const TERM& t : slots)
      if (!t.isNull()) return false;
    return true;
  }
};

// Sets MaxInteger for the length of one test.
class MaxIntegerScope {
 public:
  // MaxInteger is global, so the old value is put back by the destructor. That also happens when a
  // failed ASSERT leaves the test early. The cases below use -1 for "no bound set".
  explicit MaxIntegerScope(int value) : saved(MaxInteger) { MaxInteger = value; }
  ~MaxIntegerScope() { MaxInteger = saved; }

 private:
  int saved;
};

// The numbers are the ids the classes report themselves, which FlagsOfEveryBuiltin checks. An
// unknown id gives null, and the result is a base pointer, so deletion goes through the base
// class.
std::unique_ptr<BUILTIN_TYPE> makeBuiltin(int id) {
  switch (id) {
    case 0: return std::make_unique<EQUALITY_BUILTIN>();
    case 1: return std::make_unique<INEQUALITY_BUILTIN>();
    case 2: return std::make_unique<LESS_BUILTIN>();
    case 3: return std::make_unique<GREATER_BUILTIN>();
    case 4: return std::make_unique<LESS_OR_EQ_BUILTIN>();
    case 5: return std::make_unique<GREATER_OR_EQ_BUILTIN>();
    case 6: return std::make_unique<INT_BUILTIN>();
    case 7: return std::make_unique<PREC_BUILTIN>();
    case 8: return std::make_unique<SUCC_BUILTIN>();
    case 9: return std::make_unique<MOD_BUILTIN>();
    case 10: return std::make_unique<ABSDIFF_BUILTIN>();
    case 11: return std::make_unique<RAND_BUILTIN>();
    case 12: return std::make_unique<ADD_BUILTIN>();
    case 13: return std::make_unique<MULT_BUILTIN>();
    case 14: return std::make_unique<SUBT_BUILTIN>();
    case 15: return std::make_unique<DIV_BUILTIN>();
    case 16: return std::make_unique<LAST_BUILTIN>();
    case 17: return std::make_unique<MEMBER_BUILTIN>();
    case 18: return std::make_unique<LENGTH_BUILTIN>();
    case 19: return std::make_unique<APPEND_BUILTIN>();
    case 20: return std::make_unique<INSNTH_BUILTIN>();
    case 21: return std::make_unique<GETNTH_BUILTIN>();
    case 22: return std::make_unique<DELNTH_BUILTIN>();
    case 23: return std::make_unique<INSLAST_BUILTIN>();
    case 24: return std::make_unique<REVERSE_BUILTIN>();
    case 25: return std::make_unique<SUBLIST_BUILTIN>();
    case 26: return std::make_unique<HEAD_BUILTIN>();
    case 27: return std::make_unique<TAIL_BUILTIN>();
    case 28: return std::make_unique<FLATTEN_BUILTIN>();
  }
  return nullptr;
}

using LITERAL = TLITERAL<ATOM>;

// A positive literal of the built-in's predicate with the given arguments.
LITERAL literal(const BUILTIN_TYPE& b, const Args& args) {
  return LITERAL(ATOM(b.getName(), &args, P::typeBuiltin), false);
}

// Evaluates a functional built-in on a literal of its predicate with the given arguments.
bool eval(const FUNCTIONAL_BUILTIN& b, Args args, TERM* subst) {
  return b.evaluate(literal(b, args), subst);
}
// Creates a fresh built-in for the call, so nothing kept in the object can carry over from one
// evaluation to the next.
bool eval(int id, Args args, TERM* subst) {
  std::unique_ptr<BUILTIN_TYPE> b = makeBuiltin(id);
  // The cast is unchecked, so id must name a functional built-in. Ids 6 and 11 are not functional;
  // their tests call evaluate directly with an ENUMERATION_STATE.
  return eval(static_cast<const FUNCTIONAL_BUILTIN&>(*b), std::move(args), subst);
}

}  // namespace

TEST(Builtin, FlagsOfEveryBuiltin) {
  // CMP has no base class of its own to test for: its rows must be functional while belonging to
  // neither the arithmetic nor the list class.
  enum FAMILY { CMP, ARITH, LIST, NONF };
  struct Case {
    int id;
    const char* name;
    // The number of arguments that must be bound. Where output is true, the result is one further
    // argument after them: "#insnth" needs 3 and is used with 4.
    int bound;
    bool output, grows, arithmetic, functional;
    FAMILY family;
  };
  const Case cases[] = {
      {0, "==", 2, false, false, false, true, CMP},
      {1, "!=", 2, false, false, false, true, CMP},
      {2, "<", 2, false, false, false, true, CMP},
      {3, ">", 2, false, false, false, true, CMP},
      {4, "<=", 2, false, false, false, true, CMP},
      {5, ">=", 2, false, false, false, true, CMP},
      {6, "#int", 2, true, false, false, false, NONF},
      {7, "#prec", 1, true, false, true, true, ARITH},
      {8, "#succ", 1, true, true, true, true, ARITH},
      {9, "#mod", 2, true, false, true, true, ARITH},
      {10, "#absdiff", 2, true, false, true, true, ARITH},
      {11, "#rand", 2, true, false, false, false, NONF},
      {12, "+", 2, true, true, true, true, ARITH},
      {13, "*", 2, true, true, true, true, ARITH},
      {14, "-", 2, true, false, true, true, ARITH},
      {15, "/", 2, true, false, true, true, ARITH},
      {16, "#last", 1, true, false, false, true, LIST},
      {17, "#member", 2, false, false, false, true, LIST},
      {18, "#length", 1, true, false, false, true, LIST},
      {19, "#append", 2, true, true, false, true, LIST},
      {20, "#insnth", 3, true, true, false, true, LIST},
      {21, "#getnth", 2, true, false, false, true, LIST},
      {22, "#delnth", 2, true, false, false, true, LIST},
      {23, "#insLast", 2, true, true, false, true, LIST},
      {24, "#reverse", 1, true, false, false, true, LIST},
      {25, "#subList", 2, false, false, false, true, LIST},
      {26, "#head", 1, true, false, false, true, LIST},
      {27, "#tail", 1, true, false, false, true, LIST},
      {28, "#flatten", 1, true, false, false, true, LIST},
  };
  for (const Case& c : cases) {
    std::unique_ptr<BUILTIN_TYPE> b = makeBuiltin(c.id);
    // Stops the test here, as the lines below dereference the pointer.
    ASSERT_TRUE(b) << c.id;
    EXPECT_EQ(b->getId(), c.id);
    EXPECT_STREQ(b->getName(), c.name);
    EXPECT_EQ(b->getNeedToBeBound(), c.bound) << c.name;
    EXPECT_EQ(b->canProduceOutput(), c.output) << c.name;
    EXPECT_EQ(b->couldGrowUnlimited(), c.grows) << c.name;
    EXPECT_EQ(b->isArithmetic(), c.arithmetic) << c.name;
    EXPECT_EQ(b->isFunctional(), c.functional) << c.name;
    // The casts compare the class hierarchy with the virtual flags. Code that picks an evaluate
    // signature from isFunctional() and then casts relies on the two agreeing.
    EXPECT_EQ(dynamic_cast<FUNCTIONAL_BUILTIN*>(b.get()) != nullptr, c.functional) << c.name;
    EXPECT_EQ(dynamic_cast<NON_FUNCTIONAL_BUILTIN*>(b.get()) != nullptr, c.family == NONF);
    EXPECT_EQ(dynamic_cast<ARITHMETIC_BUILTIN*>(b.get()) != nullptr, c.family == ARITH);
    EXPECT_EQ(dynamic_cast<LIST_TERM_BUILTIN*>(b.get()) != nullptr, c.family == LIST);
  }
}

// Atoms find their built-in through a static map keyed by predicate index. The map holds raw
// pointers from new, so the test must end with clearIndexBuiltinMap: an entry left behind would be
// seen by later tests in the same process.
TEST(Builtin, RegistryServesAtomsAndIsClearedWhole) {
  Args args = {var(0), var(1), var(2)};
  ATOM add("+", &args, P::typeBuiltin);
  ATOM range("#int", &args, P::typeBuiltin);
  BUILTIN_TYPE::index_builtin_map[add.getIndex()] = new ADD_BUILTIN;
  BUILTIN_TYPE::index_builtin_map[range.getIndex()] = new INT_BUILTIN;
  EXPECT_EQ(add.getBuiltinID(), 12);
  EXPECT_TRUE(add.isFunctionalBuiltin());
  // Only the last argument counts as output: in +(X0, X1, X2) that is X2, not X1.
  EXPECT_TRUE(add.isBuiltinOutputVar(var(2)));
  EXPECT_FALSE(add.isBuiltinOutputVar(var(1)));
  EXPECT_EQ(range.getBuiltinID(), 6);
  EXPECT_FALSE(range.isFunctionalBuiltin());

  // The objects go through their virtual destructors (the sanitizer build checks the leak).
  BUILTIN_TYPE::clearIndexBuiltinMap();
  EXPECT_TRUE(BUILTIN_TYPE::index_builtin_map.empty());
  // Puts a different class under the key of "+". The id changes from 12 to 8, which shows that the
  // atom looks the map up on each query and does not remember the earlier object.
  BUILTIN_TYPE::index_builtin_map[add.getIndex()] = new SUCC_BUILTIN;
  EXPECT_EQ(add.getBuiltinID(), 8);
  BUILTIN_TYPE::clearIndexBuiltinMap();
  EXPECT_TRUE(BUILTIN_TYPE::index_builtin_map.empty());
}

// The order of the comparisons, which is not the term order: strings by text, integers by
// value, compound terms by interning index, kinds strings < integers < compounds.
TEST(Builtin, ComparisonOrder) {
  // Interned before "cmp_a", so the term order (by index) puts it first.
  TERM b = str("cmp_b");
  TERM a = str("cmp_a");
  // Checks the premise of the test. If the term order already agreed with the text order, the rows
  // for a and b could not tell the two apart.
  ASSERT_LT(b, a);
  // The interning order is the reverse of the text order on purpose, so the row {fb, fa, -1} fails
  // if compounds are compared by their arguments.
  TERM fb = fn("cmp_f", {str("b")});  // interned before f(a)
  TERM fa = fn("cmp_f", {str("a")});
  // Against -999999999 the difference is 2999999997, beyond the int range. A comparison done by
  // subtracting would overflow, as it would for INT_MIN against INT_MAX.
  TERM big = num(1999999998);  // 999999999 + 999999999
  struct Case {
    TERM x, y;
    int order;  // -1, 0, 1
  };
  // The last rows place the null term: equal to itself, above integers and below compounds, so 3 <
  // null < []. The empty list counts as a compound and therefore lies above 5.
  const Case cases[] = {
      {a, b, -1},
      {b, a, 1},
      {a, a, 0},
      {str("\"cmp_a\""), a, -1},  // a quoted constant's text starts with its quote
      {str("zzz"), num(-1000000), -1},
      {num(INT_MAX), str("a"), 1},
      {num(INT_MIN), num(INT_MAX), -1},
      {num(INT_MAX), num(INT_MIN), 1},
      {big, num(-999999999), 1},
      {num(7), num(7), 0},
      {num(INT_MAX), fn("cmp_g", {}), -1},
      {list({}), num(5), 1},
      {fb, fa, -1},
      {fa, fa, 0},
      {TERM(), TERM(), 0},
      {num(3), TERM(), -1},
      {TERM(), list({}), -1},
  };
  for (const Case& c : cases) {
    Subst s;
    std::string what = show(c.x) + " vs " + show(c.y);
    // The six operators are checked on the same pair, so they must agree on a single order. A pair
    // of order 0 satisfies "==", "<=" and ">=" and none of the others.
    EXPECT_EQ(eval(0, {c.x, c.y}, s.get()), c.order == 0) << what;
    EXPECT_EQ(eval(1, {c.x, c.y}, s.get()), c.order != 0) << what;
    EXPECT_EQ(eval(2, {c.x, c.y}, s.get()), c.order < 0) << what;
    EXPECT_EQ(eval(3, {c.x, c.y}, s.get()), c.order > 0) << what;
    EXPECT_EQ(eval(4, {c.x, c.y}, s.get()), c.order <= 0) << what;
    EXPECT_EQ(eval(5, {c.x, c.y}, s.get()), c.order >= 0) << what;
  }
}

TEST(Builtin, ComparisonsReadVariablesAndInstantiateCompounds) {
  Subst s;
  s[0] = str("a");
  s[1] = num(4);
  EXPECT_TRUE(eval(0, {var(0), str("a")}, s.get()));
  EXPECT_TRUE(eval(2, {var(1), num(5)}, s.get()));
  // The variable sits inside a compound here, so cmp_h(X0) has to be instantiated to cmp_h(a)
  // before the two sides are compared.
  EXPECT_TRUE(eval(0, {fn("cmp_h", {var(0)}), fn("cmp_h", {str("a")})}, s.get()));
  // [X|T] with T bound to a list is the flat list.
  s[2] = list({num(1)});
  // With X1 = 4 and X2 = [1], the term [X1|X2] becomes [4,1] and must equal the list built
  // directly.
  EXPECT_TRUE(eval(0, {headTail(var(1), var(2)), list({num(4), num(1)})}, s.get()));

  // A tail bound to a constant or a function term has no instance: false, never a crash.
  for (TERM tail : {str("c"), fn("cmp_k", {num(1)}), TERM()}) {
    s[2] = tail;
    TERM open = headTail(var(1), var(2));
    // Even a term compared with itself is false here, because there is no value to compare.
    EXPECT_FALSE(eval(0, {open, open}, s.get())) << show(tail);
    // "!=" fails as well, so it is not simply the negation of "==" once an operand has no
    // instance.
    EXPECT_FALSE(eval(1, {open, num(1)}, s.get())) << show(tail);
  }
}

TEST(Builtin, ArithmeticComputesWithinBounds) {
  const int none = -1;
  struct Case {
    int maxInteger;
    int id;
    Args inputs;
    bool holds;
    int result;
  };
  // A set MaxInteger caps sums, successors and products: 60 + 50 = 110 fails at 100, while 50 + 50
  // passes. Without it a product may reach 999999999, yet a sum may go on to 1999999998, as it
  // only has to fit an int. Results outside the int range fail: INT_MIN / -1 would be 2147483648.
  // Division truncates towards zero, so -7 / 2 is -3 and the remainder is -1. INT_MIN modulo -1 is
  // still 0, although the matching division fails.
  const Case cases[] = {
      {100, 12, {num(60), num(50)}, false, 0},
      {100, 12, {num(50), num(50)}, true, 100},
      {100, 8, {num(100)}, false, 0},
      {100, 8, {num(99)}, true, 100},
      {100, 13, {num(10), num(10)}, true, 100},
      {100, 13, {num(11), num(10)}, false, 0},
      {100, 13, {num(-50), num(50)}, true, -2500},  // negative products are not bounded
      {100, 14, {num(1000), num(1)}, true, 999},    // nor are differences
      {none, 13, {num(100000), num(100000)}, false, 0},
      {none, 13, {num(-5), num(3)}, true, -15},
      {none, 13, {num(999999999), num(1)}, true, 999999999},
      {none, 13, {num(-100000), num(100000)}, false, 0},  // below the int range
      {none, 15, {num(7), num(2)}, true, 3},
      {none, 15, {num(-7), num(2)}, true, -3},
      {none, 15, {num(7), num(0)}, false, 0},
      {none, 15, {num(INT_MIN), num(-1)}, false, 0},
      {none, 9, {num(-7), num(2)}, true, -1},
      {none, 9, {num(7), num(-2)}, true, 1},
      {none, 9, {num(7), num(0)}, false, 0},
      {none, 9, {num(INT_MIN), num(-1)}, true, 0},
      {none, 7, {num(0)}, false, 0},
      {none, 7, {num(1)}, true, 0},
      {none, 8, {num(INT_MAX)}, false, 0},
      {none, 12, {num(999999999), num(999999999)}, true, 1999999998},
      {none, 12, {num(INT_MAX), num(1)}, false, 0},
      {none, 14, {num(3), num(10)}, true, -7},
      {none, 14, {num(INT_MIN), num(1)}, false, 0},
      {none, 10, {num(3), num(10)}, true, 7},
      {none, 10, {num(10), num(3)}, true, 7},
      {none, 10, {num(INT_MIN), num(INT_MAX)}, false, 0},
      {none, 10, {num(INT_MIN), num(0)}, false, 0},
  };
  for (const Case& c : cases) {
    // Scoped to the loop body, so the bound of one case is undone before the next case sets its
    // own.
    MaxIntegerScope scope(c.maxInteger);
    std::unique_ptr<BUILTIN_TYPE> b = makeBuiltin(c.id);
    Args args = c.inputs;
    // The output goes to slot 3, which no input uses. The inputs are constants, so a failed
    // evaluation must leave the whole substitution empty.
    args.push_back(var(3));
    Subst s;
    std::string what = std::string(b->getName()) + " " + show(list(c.inputs)) +
                       " MaxInteger " + std::to_string(c.maxInteger);
    EXPECT_EQ(eval(c.id, args, s.get()), c.holds) << what;
    if (c.holds)
      EXPECT_EQ(s[3], num(c.result)) << what;
    else
      EXPECT_TRUE(s.unchanged()) << what;
  }
}

// A test holds exactly when computing the last argument would give its value: the bounds
// of computing apply, so the result does not depend on which arguments the body bound.
TEST(Builtin, ArithmeticTestsTheRelationWithinTheBounds) {
  struct Case {
    int maxInteger;  // -1: not set
    int id;
    Args args;
    bool holds;
  };
  // Several rows pick the value that 32-bit wrap-around would give: 65536 * 65536 = 2^32 wraps to
  // 0, and INT_MAX + 1 wraps to INT_MIN. Both must be false. 31622 * 31622 = 999950884 stays just
  // under the product limit of 999999999, while 40000 * 40000 = 1600000000 fits an int but exceeds
  // that limit.
  const Case cases[] = {
      {100, 7, {num(0), num(-1)}, false},  // 0 has no predecessor
      {100, 7, {num(5), num(4)}, true},
      {100, 7, {num(5), num(5)}, false},
      {100, 8, {num(100), num(101)}, false},  // above the integer bound
      {100, 8, {num(99), num(100)}, true},
      {100, 12, {num(60), num(50), num(110)}, false},
      {100, 12, {num(50), num(50), num(100)}, true},
      {-1, 12, {num(60), num(50), num(110)}, true},
      {-1, 13, {num(40000), num(40000), num(1600000000)}, false},  // above 999999999
      {-1, 13, {num(31622), num(31622), num(999950884)}, true},
      {100, 13, {num(11), num(10), num(110)}, false},
      {100, 13, {num(-50), num(3), num(-150)}, true},  // negative products are not bounded
      {-1, 13, {num(65536), num(65536), num(0)}, false},  // no wrap-around
      {-1, 12, {num(INT_MAX), num(1), num(INT_MIN)}, false},
      {-1, 15, {num(7), num(2), num(4)}, false},
      {-1, 15, {num(7), num(0), num(0)}, false},
      {-1, 9, {num(7), num(0), num(7)}, false},
      {-1, 10, {num(-3), num(4), num(7)}, true},
      {-1, 14, {num(3), num(10), num(-7)}, true},
  };
  for (const Case& c : cases) {
    MaxIntegerScope scope(c.maxInteger);
    Subst s;
    bool tested = eval(c.id, c.args, s.get());
    EXPECT_EQ(tested, c.holds) << c.id << " " << show(list(c.args));
    EXPECT_TRUE(s.unchanged());
    // Computing the last argument agrees.
    Args open = c.args;
    // Slot 0 is free to use because the arguments in the table are all constants.
    open.back() = var(0);
    Subst computed;
    bool bound = eval(c.id, open, computed.get());
    // Computing agrees with a failed test in two ways: it binds nothing, or it binds another
    // value. The predecessor of 5 computes 4, so the test with 5 is false although the computation
    // succeeds.
    EXPECT_EQ(bound && computed[0].isInt() && computed[0].getInt() == c.args.back().getInt(),
              c.holds)
        << c.id << " computed " << show(list(c.args));
  }
  // Bound variables count as their values.
  MaxIntegerScope scope(100);
  Subst s;
  s[0] = num(50);
  s[1] = num(100);
  // 50 + 50 = 100 is exactly at the bound and matches slot 1. The next line fails because 50 - 50
  // = 0 is not 100.
  EXPECT_TRUE(eval(12, {var(0), var(0), var(1)}, s.get()));
  EXPECT_FALSE(eval(14, {var(0), var(0), var(1)}, s.get()));
}

// The negation flag is the grounder's business: a negative literal evaluates like its atom.
TEST(Builtin, NegationFlagIsNotRead) {
  ADD_BUILTIN add;
  Args args = {num(2), num(3), var(0)};
  // Built by hand because the helper literal() always makes positive literals.
  LITERAL negative(ATOM("+", &args, P::typeBuiltin), true);
  Subst s;
  EXPECT_TRUE(add.evaluate(negative, s.get()));
  EXPECT_EQ(s[0], num(5));
  s[0] = num(6);
  // 2 + 3 is not 6, so the atom is false. If evaluate applied the negation itself, this call would
  // return true.
  EXPECT_FALSE(add.evaluate(negative, s.get()));
}

TEST(Builtin, ArithmeticRejectsNonIntegers) {
  Subst s;
  s[0] = str("a");
  const Args cases[] = {
      {str("a"), num(1), var(3)},
      {var(0), num(1), var(3)},
      {fn("ar_f", {num(1)}), num(1), var(3)},  // not instantiated: simply no integer
      {num(1), num(2), str("c")},
      {num(1), var(5), var(3)},  // an input left unbound
  };
  for (const Args& args : cases) {
    EXPECT_FALSE(eval(12, args, s.get())) << show(list(args));
    // Only slot 3 is examined, since slot 0 was bound by the test and unchanged() would be false
    // from the start.
    EXPECT_TRUE(s[3].isNull());
  }
  // A built-in atom of the wrong arity is false, not read beyond its arguments.
  Args two = {num(1), num(2)};
  // The predicate is registered with arity 3, but the atom gets a vector of two arguments.
  // Evaluation therefore has to go by the arguments present, not by the declared arity.
  LITERAL shortAtom(ATOM(ATOM::Predicates.add("+", 3, P::typeBuiltin).first, &two), false);
  EXPECT_FALSE(ADD_BUILTIN().evaluate(shortAtom, s.get()));
}

TEST(Builtin, IntEnumeratesEachValueOncePerCell) {
  struct Case {
    int lower, upper;
    std::vector<int> values;
  };
  // Bounds are inclusive, so 7..7 gives one value and 5..2 gives none. The row ending at INT_MAX
  // needs the enumeration to stop without stepping to a value above it, which would overflow.
  const Case cases[] = {
      {0, 3, {0, 1, 2, 3}},
      {-2, 1, {-2, -1, 0, 1}},
      {5, 2, {}},
      {7, 7, {7}},
      {INT_MAX - 1, INT_MAX, {INT_MAX - 1, INT_MAX}},
  };
  INT_BUILTIN b;
  for (const Case& c : cases) {
    Args args = {num(c.lower), num(c.upper), var(2)};
    LITERAL atom = literal(b, args);
    // The state carries the position of one enumeration between calls, so each case needs its own.
    // The built-in object itself is shared by the cases.
    ENUMERATION_STATE state;
    std::vector<int> got;
    Subst s;
    while (b.evaluate(atom, s.get(), state)) {
      ASSERT_TRUE(s[2].isInt());
      got.push_back(s[2].getInt());
      s[2] = TERM();  // the search resets what the literal bound
      // Ends the test if the enumeration never stops. The longest case has four values.
      ASSERT_LE(got.size(), 10u);
    }
    EXPECT_EQ(got, c.values) << c.lower << ".." << c.upper;
    // Exhausted for good.
    EXPECT_FALSE(b.evaluate(atom, s.get(), state));
    EXPECT_TRUE(s[2].isNull());
  }
}

TEST(Builtin, IntTestsOncePerCell) {
  INT_BUILTIN b;
  Subst s;
  Args in = {num(0), num(5), num(3)};
  LITERAL inside = literal(b, in);
  ENUMERATION_STATE state;
  // With the third argument given, the atom is a membership test that succeeds once per state: 3
  // lies in 0..5, so the first call holds and the second reports that there are no more solutions.
  // A new state starts over.
  EXPECT_TRUE(b.evaluate(inside, s.get(), state));
  EXPECT_FALSE(b.evaluate(inside, s.get(), state));
  ENUMERATION_STATE fresh;
  EXPECT_TRUE(b.evaluate(inside, s.get(), fresh));

  Args out = {num(0), num(5), num(9)};
  LITERAL outside = literal(b, out);
  ENUMERATION_STATE other;
  EXPECT_FALSE(b.evaluate(outside, s.get(), other));

  // The bounds come through variables; a non-integer bound is false.
  s[0] = num(1);
  s[1] = str("x");
  Args vars = {var(0), var(1), var(2)};
  LITERAL unbounded = literal(b, vars);
  ENUMERATION_STATE third;
  // The lower bound resolves to 1 but the upper one to the constant x, so there is no range to
  // enumerate and slot 2 stays unbound.
  EXPECT_FALSE(b.evaluate(unbounded, s.get(), third));
  EXPECT_TRUE(s[2].isNull());
}

// The draws are random, so the test asserts only the inclusive limits, never a particular value.
TEST(Builtin, RandDrawsInsideTheRange) {
  RAND_BUILTIN b;
  ENUMERATION_STATE unused;
  struct Case {
    int lower, upper;
  };
  // -4..-4 leaves a single possible value. INT_MIN..INT_MAX holds 2^32 values, so the size of the
  // range does not fit an int and has to be computed in a wider type.
  for (const Case& c : {Case{3, 5}, Case{-4, -4}, Case{0, INT_MAX}, Case{INT_MIN, INT_MAX}}) {
    Args args = {num(c.lower), num(c.upper), var(2)};
    LITERAL atom = literal(b, args);
    for (int i = 0; i < 20; ++i) {
      // A new substitution for each draw: with slot 2 still bound, the call would be a test of the
      // old value and not a draw.
      Subst s;
      ASSERT_TRUE(b.evaluate(atom, s.get(), unused));
      ASSERT_TRUE(s[2].isInt());
      EXPECT_GE(s[2].getInt(), c.lower);
      EXPECT_LE(s[2].getInt(), c.upper);
    }
  }
  Subst s;
  // A given third argument is checked against the range, not against a draw. A draw from 3..5
  // could give 3 or 4, and the two calls below would then fail at random.
  Args inside = {num(3), num(5), num(5)};
  LITERAL test = literal(b, inside);
  EXPECT_TRUE(b.evaluate(test, s.get(), unused));
  EXPECT_TRUE(b.evaluate(test, s.get(), unused));  // every call, no cell state
  Args outside = {num(3), num(5), num(6)};
  LITERAL miss = literal(b, outside);
  EXPECT_FALSE(b.evaluate(miss, s.get(), unused));
  // The range 5..3 is empty, so there is nothing to draw and the output stays unbound.
  Args empty = {num(5), num(3), var(2)};
  LITERAL none = literal(b, empty);
  EXPECT_FALSE(b.evaluate(none, s.get(), unused));
  EXPECT_TRUE(s.unchanged());
}

TEST(Builtin, ListOperations) {
  TERM a = str("a"), b = str("b"), c = str("c"), d = str("d");
  TERM empty = list({});
  TERM abc = list({a, b, c});
  const char* fail = nullptr;
  struct Case {
    int id;
    Args inputs;  // the output variable _7 is appended for built-ins with an output
    const char* result;  // printed output, "true" for a test, null for false
  };
  // Positions count from 1. "#insnth" also accepts length + 1, so inserting c at 3 into [a,b]
  // gives [a,b,c] and 4 fails. "#append" joins two lists, whereas "#insLast" adds its argument as
  // one element: [a] and [b] give [a,[b]]. "#flatten" dissolves nested lists at any depth and
  // drops empty ones, but leaves a list inside a function term alone, as in f([d]). "#subList"
  // wants a contiguous run: [a,c] is not one in [a,b,c], and [c,d] runs past the end.
  const Case cases[] = {
      {21, {abc, num(1)}, "a"},
      {21, {abc, num(3)}, "c"},
      {21, {abc, num(0)}, fail},
      {21, {abc, num(4)}, fail},
      {21, {abc, str("x")}, fail},
      {20, {list({a, b}), c, num(3)}, "[a,b,c]"},
      {20, {list({a, b}), c, num(1)}, "[c,a,b]"},
      {20, {list({a, b}), c, num(4)}, fail},
      {20, {list({a, b}), c, num(0)}, fail},
      {22, {list({a}), num(1)}, "[]"},
      {22, {abc, num(2)}, "[a,c]"},
      {22, {list({a}), num(2)}, fail},
      {26, {abc}, "a"},
      {26, {empty}, fail},
      {27, {abc}, "[b,c]"},
      {27, {list({a})}, "[]"},
      {27, {empty}, fail},
      {16, {abc}, "c"},
      {16, {empty}, fail},
      {18, {abc}, "3"},
      {18, {empty}, "0"},
      {18, {fn("lf", {a})}, fail},
      {18, {a}, fail},
      {24, {abc}, "[c,b,a]"},
      {24, {empty}, "[]"},
      {19, {list({a}), list({b, c})}, "[a,b,c]"},
      {19, {empty, empty}, "[]"},
      {19, {list({a}), b}, fail},
      {23, {list({a}), list({b})}, "[a,[b]]"},
      {23, {empty, a}, "[a]"},
      {28, {list({a, list({b, list({c, empty})}), fn("f", {list({d})})})}, "[a,b,c,f([d])]"},
      {28, {list({empty, list({empty})})}, "[]"},
      {17, {b, list({a, b})}, "true"},
      {17, {c, list({a, b})}, fail},
      {17, {list({a}), list({list({a})})}, "true"},
      {17, {a, fn("lf", {a})}, fail},
      {25, {empty, abc}, "true"},
      {25, {empty, empty}, "true"},
      {25, {list({b, c}), abc}, "true"},
      {25, {list({a, c}), abc}, fail},
      {25, {list({c, d}), abc}, fail},
      {25, {abc, list({b, c})}, fail},
  };
  for (const Case& k : cases) {
    std::unique_ptr<BUILTIN_TYPE> builtin = makeBuiltin(k.id);
    Args args = k.inputs;
    // Tests such as "#member" and "#subList" get no extra argument; one more would change their
    // arity.
    if (builtin->canProduceOutput()) args.push_back(var(7));
    Subst s;
    std::string what = std::string(builtin->getName()) + "(" + show(list(k.inputs)) + ")";
    bool holds = eval(k.id, args, s.get());
    EXPECT_EQ(holds, k.result != nullptr) << what;
    if (!holds) {
      // A failing list operation must not leave a partial result in the output slot.
      EXPECT_TRUE(s.unchanged()) << what;
    } else if (builtin->canProduceOutput()) {
      EXPECT_EQ(show(s[7]), k.result) << what;
      // The same literal with the result in place holds again; another value does not.
      Args bound = k.inputs;
      bound.push_back(s[7]);
      // A fresh substitution, because the result is now a constant in the literal. Neither the
      // matching call nor the failing one may bind anything.
      Subst t;
      EXPECT_TRUE(eval(k.id, bound, t.get())) << what;
      // The constant "other" is not the result of any case above, so it is always a wrong value.
      bound.back() = str("other");
      EXPECT_FALSE(eval(k.id, bound, t.get())) << what;
      EXPECT_TRUE(t.unchanged()) << what;
    }
  }
}

TEST(Builtin, ListResultsAreInternedGroundLists) {
  Subst s;
  ASSERT_TRUE(eval(19, {list({str("a")}), list({str("b")}), var(0)}, s.get()));
  // Compares terms, not printed text: the list made by the built-in must be the same interned term
  // as the one built by the helper. Otherwise equal lists would not match in later comparisons.
  EXPECT_EQ(s[0], list({str("a"), str("b")}));
  EXPECT_TRUE(s[0].getComplex().isGround());
  // The result has to be stored flat as [a,b], not as an open list with [b] as its tail.
  EXPECT_FALSE(s[0].getComplex().hasTail());
  // An output variable already bound is compared.
  Subst t;
  t[0] = num(2);
  EXPECT_TRUE(eval(18, {list({str("a"), str("b")}), var(0)}, t.get()));
  t[0] = num(3);
  EXPECT_FALSE(eval(18, {list({str("a"), str("b")}), var(0)}, t.get()));
  // The length is 2, so the call fails, and the value bound earlier must not be overwritten.
  EXPECT_EQ(t[0], num(3));
}

TEST(Builtin, ListArgumentsAreInstantiated) {
  Subst s;
  s[0] = str("a");
  s[1] = list({str("b"), str("c")});
  s[2] = num(2);
  // [X0,X0] becomes [a,a], so a repeated variable counts once per occurrence and the length is 2.
  EXPECT_TRUE(eval(18, {list({var(0), var(0)}), var(5)}, s.get()));
  EXPECT_EQ(s[5], num(2));
  // Each call writes to an output slot of its own (5, 6, 7). A slot bound by an earlier call would
  // turn the next one into a comparison.
  EXPECT_TRUE(eval(19, {list({var(0)}), var(1), var(6)}, s.get()));
  EXPECT_EQ(show(s[6]), "[a,b,c]");
  // [X0|X1] is [a|[b,c]], that is [a,b,c]. Position 2 comes from X2 and selects b, so the tail has
  // to be merged before elements are counted.
  EXPECT_TRUE(eval(21, {headTail(var(0), var(1)), var(2), var(7)}, s.get()));
  EXPECT_EQ(s[7], str("b"));
  // Both arguments hold compounds: li(X0) must be instantiated to li(a) before it is looked up
  // among the elements.
  EXPECT_TRUE(eval(17, {fn("li", {var(0)}), list({fn("li", {str("a")})})}, s.get()));
}

// [H|T] with T bound to a constant, a function term or nothing is no list: false, no crash.
TEST(Builtin, ImproperlyBoundListsAreFalse) {
  for (TERM tail : {str("c"), num(4), fn("lt", {str("a")}), TERM()}) {
    Subst s;
    s[0] = str("a");
    s[1] = tail;
    TERM open = headTail(var(0), var(1));
    std::string what = show(tail);
    EXPECT_FALSE(eval(18, {open, var(5)}, s.get())) << what;
    EXPECT_FALSE(eval(26, {open, var(5)}, s.get())) << what;
    // Here the bad list is only an element of a proper one. The failure of the inner instance must
    // reach the outer list rather than yield a list with a hole.
    EXPECT_FALSE(eval(28, {list({open}), var(5)}, s.get())) << what;
    EXPECT_FALSE(eval(17, {str("a"), open}, s.get())) << what;
    // The open term is the element looked for, not the list searched, so instantiation can fail in
    // either argument.
    EXPECT_FALSE(eval(17, {open, list({str("a")})}, s.get())) << what;
    EXPECT_FALSE(eval(23, {list({str("a")}), open, var(5)}, s.get())) << what;
    EXPECT_FALSE(eval(25, {open, list({str("a")})}, s.get())) << what;
    // Checked once after the calls above: slot 5 is their shared output, and a stray binding by
    // one of them would remain visible here.
    EXPECT_TRUE(s[5].isNull()) << what;
  }
  // An element left unbound is no value to insert.
  Subst s;
  // Slot 0 is null in this new substitution. Accepting it would put a null element into an
  // interned list.
  EXPECT_FALSE(eval(23, {list({str("a")}), var(0), var(5)}, s.get()));
  EXPECT_FALSE(eval(17, {var(0), list({str("a")})}, s.get()));
  EXPECT_TRUE(s.unchanged());
}
