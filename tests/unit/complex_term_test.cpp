// Tests of function terms and lists: flattening, instantiation, order, nesting level,
// the variable walks and the printed form.
#include <gtest/gtest.h>

#include <sstream>

#include "model/complex_term.h"

namespace {

// Builds terms through small helpers and checks how COMPLEX_TERM interns, binds, orders, walks and
// prints them. The helpers work out the ground flag themselves, since makeFunction and makeList
// take it as an argument. Equal structure is interned to one entry, so the tests compare terms by
// getIndex. For binding, a Subst supplies an array in which slot i holds the value of variable i.
TERM var(unsigned n) { return TERM(TERM::KIND::VARIABLE, n); }
TERM str(const char* s) { return TERM(s); }
TERM num(int v) { return TERM(v, 0); }

TERM fn(const char* f, std::vector<TERM> args) {
  // The flag looks one level down and relies on the flag stored in nested terms: f(a, g(X)) is not
  // ground because g(X) is not, while f() is.
  bool ground = true;
  for (const TERM& a : args)
    if (a.isVar() || (a.isComplex() && !a.getComplex().isGround())) ground = false;
  return COMPLEX_TERM::makeFunction(f, std::move(args), ground);
}

TERM list(std::vector<TERM> elements) {
  bool ground = true;
  for (const TERM& a : elements)
    if (a.isVar() || (a.isComplex() && !a.getComplex().isGround())) ground = false;
  // The last argument says that the final element is an ordinary one and not a tail.
  return COMPLEX_TERM::makeList(std::move(elements), ground, false);
}

TERM headTail(TERM head, TERM tail) {
  bool ground = !head.isVar() && !tail.isVar() &&
                (!head.isComplex() || head.getComplex().isGround()) &&
                (!tail.isComplex() || tail.getComplex().isGround());
  // Just two elements are passed, and the flag true marks the second one as the tail, so [H|T] has
  // two arguments however long T is.
  return COMPLEX_TERM::makeList({head, tail}, ground, true);
}

std::string show(const TERM& t) {
  std::ostringstream out;
  out << t;
  return out.str();
}

// A substitution over variables 0..7, all unbound.
struct Subst {
  // A default-constructed TERM counts as unbound, so a test fills just the slots it needs.
  TERM slots[8];
  TERM* get() { return slots; }
};

}  // namespace

TEST(ComplexTerm, HeadTailListsAndPrinting) {
  TERM flat = headTail(str("a"), list({str("b"), str("c")}));
  // A closed list as tail is merged into its head: [a|[b,c]] becomes the very entry of [a,b,c] and
  // no longer has a tail.
  EXPECT_EQ(flat.getIndex(), list({str("a"), str("b"), str("c")}).getIndex());
  EXPECT_FALSE(flat.getComplex().hasTail());
  EXPECT_EQ(show(flat), "[a,b,c]");

  TERM open = headTail(str("a"), var(0));
  EXPECT_TRUE(open.getComplex().hasTail());
  EXPECT_EQ(open.getComplex().getArgs().size(), 2u);
  EXPECT_FALSE(open.getComplex().isGround());
  EXPECT_EQ(show(open), "[a|_0]");

  struct Case {
    TERM term;
    const char* printed;
  } cases[] = {
      {fn("f", {}), "f()"},
      {list({}), "[]"},
      {fn("f", {str("a"), fn("g", {num(-2)}), list({var(1)})}), "f(a,g(-2),[_1])"},
      {headTail(var(0), headTail(var(1), var(2))), "[_0|[_1|_2]]"},
  };
  // Empty functions and lists keep their brackets, and a tail that is itself open is not merged
  // but printed nested, as in [_0|[_1|_2]].
  for (const Case& c : cases) EXPECT_EQ(show(c.term), c.printed);
}

TEST(ComplexTerm, InterningSharesStructure) {
  TERM f1 = fn("f", {str("a"), num(1)});
  TERM f2 = fn("f", {str("a"), num(1)});
  EXPECT_TRUE(f1.isComplex());
  EXPECT_EQ(f1.getIndex(), f2.getIndex());
  EXPECT_NE(f1.getIndex(), fn("f", {str("a"), num(2)}).getIndex());
  EXPECT_NE(fn("f", {}).getIndex(), list({}).getIndex());
  // Entries stay in place while the table grows.
  const COMPLEX_TERM* entry = &f1.getComplex();
  for (int i = 0; i < 1000; ++i) fn("grow", {num(i)});
  // The reference taken before the 1000 insertions must still be the same address, since callers
  // hold on to references from getComplex.
  EXPECT_EQ(entry, &f1.getComplex());
}

TEST(ComplexTerm, BindVars) {
  Subst s;
  s.slots[0] = num(1);
  s.slots[1] = list({num(2), num(3)});
  TERM bound = headTail(var(0), var(1)).getComplex().bindVars(s.get());
  // Binding the tail to the closed list [2,3] flattens the result, so it shares the entry of the
  // list [1,2,3] built directly.
  EXPECT_EQ(bound.getIndex(), list({num(1), num(2), num(3)}).getIndex());
  EXPECT_TRUE(bound.getComplex().isGround());
  EXPECT_EQ(show(bound), "[1,2,3]");

  Subst t;
  t.slots[0] = str("a");
  t.slots[1] = num(2);
  TERM g = fn("f", {var(0), fn("g", {var(1)})}).getComplex().bindVars(t.get());
  EXPECT_EQ(show(g), "f(a,g(2))");
  EXPECT_TRUE(g.getComplex().isGround());
  EXPECT_EQ(g.getComplex().getArgs()[1].getIndex(), fn("g", {num(2)}).getIndex());

  // Partly bound: unbound variables stay variables and the result is not ground.
  Subst u;
  u.slots[1] = str("b");
  TERM partial = fn("h", {var(0), var(1)}).getComplex().bindVars(u.get());
  EXPECT_EQ(show(partial), "h(_0,b)");
  EXPECT_FALSE(partial.getComplex().isGround());
  TERM partial2 = fn("h", {var(0), str("b")});
  EXPECT_EQ(partial.getIndex(), partial2.getIndex());

  // [H|T] keeps its form while the tail is open; the head may be bound.
  TERM openTail = headTail(var(0), var(1)).getComplex().bindVars(u.get());
  EXPECT_TRUE(openTail.getComplex().hasTail());
  EXPECT_FALSE(openTail.getComplex().isGround());
  // A tail bound to a constant is not a list that could be merged, so the form with the bar
  // remains.
  EXPECT_EQ(show(openTail), "[_0|b]");
  Subst v;
  v.slots[0] = num(7);
  TERM headBound = headTail(var(0), var(1)).getComplex().bindVars(v.get());
  EXPECT_TRUE(headBound.getComplex().hasTail());
  EXPECT_EQ(show(headBound), "[7|_1]");

  // A tail bound to an open [H|T] list stays a tail.
  Subst w;
  w.slots[1] = headTail(num(2), var(2));
  TERM chained = headTail(var(0), var(1)).getComplex().bindVars(w.get());
  EXPECT_TRUE(chained.getComplex().hasTail());
  EXPECT_EQ(show(chained), "[_0|[2|_2]]");
}

TEST(ComplexTerm, Order) {
  // Functors compare by the order in which their names were first interned, so order_f has to be
  // made before order_g. The names are used by no other test here, which keeps that order under
  // this test's control.
  TERM fb = fn("order_f", {str("b")});
  TERM faa = fn("order_f", {str("a"), str("a")});
  TERM g = fn("order_g", {});
  TERM emptyList = list({});
  TERM la = list({str("a")});
  TERM laT = headTail(str("a"), var(0));
  struct Case {
    const char* what;
    TERM left, right;
  } before[] = {
      {"fewer arguments first", fb, faa},
      {"functor by interning order", faa, g},
      {"function terms before lists", g, emptyList},
      {"function term with many args before list", faa, la},
      {"list without tail before list with tail", la, laT},
      {"shorter list first", emptyList, la},
  };
  // The pairs show which criterion outranks which: order_f(b) precedes order_f(a,a) although b
  // follows a, and order_f(a,a) precedes order_g() although it has more arguments.
  for (const Case& c : before) {
    EXPECT_LT(COMPLEX_TERM::compareTo(c.left.getComplex(), c.right.getComplex()), 0) << c.what;
    EXPECT_GT(COMPLEX_TERM::compareTo(c.right.getComplex(), c.left.getComplex()), 0) << c.what;
  }
  EXPECT_EQ(COMPLEX_TERM::compareTo(fb.getComplex(), fb.getComplex()), 0);
}

TEST(ComplexTerm, NestingLevel) {
  struct Case {
    TERM term;
    unsigned level;
  } cases[] = {
      {fn("f", {str("a")}), 1},
      {fn("f", {}), 1},
      {fn("f", {fn("g", {str("a")})}), 2},
      {fn("f", {fn("g", {})}), 2},
      {fn("f", {fn("g", {str("a")}), fn("h", {fn("i", {str("b")})})}), 3},
      {list({str("a"), list({str("b"), list({str("c")})})}), 3},
  };
  // Constants add nothing and a complex term counts one more than its deepest argument:
  // f(g(a),h(i(b))) has level 3 through h and i.
  for (const Case& c : cases) EXPECT_EQ(c.term.getComplex().getNestingLevel(), c.level) << show(c.term);
}

TEST(ComplexTerm, IncludesTermAndVariables) {
  TERM gx = fn("g", {var(0)});
  TERM f = fn("f", {str("a"), gx});
  const COMPLEX_TERM& c = f.getComplex();
  EXPECT_TRUE(c.includesTerm(var(0)));
  EXPECT_TRUE(c.includesTerm(gx));
  EXPECT_TRUE(c.includesTerm(str("a")));
  // A term does not include itself; the search covers what lies below it.
  EXPECT_FALSE(c.includesTerm(f));
  EXPECT_FALSE(c.includesTerm(var(1)));
  EXPECT_FALSE(c.includesTerm(TERM()));

  TERM h = fn("h", {var(3), list({var(1), fn("k", {var(3)})}), num(4)});
  std::set<TERM> vars;
  h.getComplex().getComplexVars(vars);
  // The set holds a repeated variable once, while foreachVar below reports each occurrence from
  // left to right, so variable 3 comes twice.
  EXPECT_EQ(vars, (std::set<TERM>{var(1), var(3)}));

  std::vector<unsigned> seen;
  h.getComplex().foreachVar([&seen](const TERM& v) { seen.push_back(v.getIndex()); });
  EXPECT_EQ(seen, (std::vector<unsigned>{3, 1, 3}));
}

TEST(ComplexTerm, IsUnbound) {
  TERM fx = fn("f", {var(0)});
  // Variable 0 has position 2. It is bound for the limit 3 and unbound for the limit 2, so the
  // limit itself is excluded.
  int positions[] = {2, 0};
  EXPECT_FALSE(fx.getComplex().isUnbound(positions, 3));
  EXPECT_TRUE(fx.getComplex().isUnbound(positions, 2));

  TERM nested = fn("f", {str("a"), fn("g", {var(1)})});
  // Variable 1 sits inside g, so its entry decides; the false entry of variable 0, which does not
  // occur, has no effect.
  bool bound[] = {false, true};
  EXPECT_FALSE(nested.getComplex().isUnbound(bound));
  bound[1] = false;
  EXPECT_TRUE(nested.getComplex().isUnbound(bound));
  EXPECT_FALSE(fn("f", {str("a")}).getComplex().isUnbound(bound));

  Subst s;
  EXPECT_TRUE(nested.getComplex().isUnbound(s.get()));
  s.slots[1] = num(1);
  EXPECT_FALSE(nested.getComplex().isUnbound(s.get()));
}

TEST(ComplexTerm, AreListsProperlyBound) {
  // The same tail variable is tried at the top and inside a function term, to show that the check
  // descends into arguments.
  TERM ht = headTail(var(0), var(1));
  TERM nested = fn("f", {headTail(str("a"), var(1))});
  struct Case {
    const char* what;
    TERM tailValue;
    bool ok;
  } cases[] = {
      {"unbound", TERM(), false},
      {"constant", str("c"), false},
      {"integer", num(3), false},
      {"function term", fn("g", {}), false},
      {"empty list", list({}), true},
      {"list", list({num(1), num(2)}), true},
      {"open list", headTail(num(1), var(2)), true},
  };
  for (const Case& c : cases) {
    Subst s;
    s.slots[1] = c.tailValue;
    EXPECT_EQ(ht.getComplex().areListsProperlyBound(s.get()), c.ok) << c.what;
    EXPECT_EQ(nested.getComplex().areListsProperlyBound(s.get()), c.ok) << c.what << " (nested)";
  }
  Subst none;
  // Without a list in the term there is no tail to check, so an unbound variable does no harm.
  EXPECT_TRUE(fn("f", {var(1)}).getComplex().areListsProperlyBound(none.get()));
}
