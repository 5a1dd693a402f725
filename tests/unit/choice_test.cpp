// Tests of choice constructs: the initial guards, variable collection from atoms, conditions
// and guards, and duplicate elements under addUnique.
#include <gtest/gtest.h>

#include <climits>
#include <set>
#include <string>
#include <vector>

#include "model/choice.h"
#include "model/complex_term.h"

namespace {

using P = PREDICATE_NAMES;
using LIT = TLITERAL<ATOM>;
using CHOICE = TCHOICE<ATOM, LIT>;
using CONDITION = CHOICE::CONDITION;

// Variables by number: X 0, Y 1, Z 2, W 3, N 4.
enum { X, Y, Z, W, N };
TERM var(unsigned n) { return TERM(TERM::KIND::VARIABLE, n); }

// The name carries the arity, as in "p/1". A propositional atom passes a pointer to an empty list.
ATOM atom(const char* name, std::vector<TERM> args) {
  std::string full = std::string(name) + "/" + std::to_string(args.size());
  return ATOM(full.c_str(), &args, P::typeUndef);
}
ATOM unary(const char* name, unsigned v) { return atom(name, {var(v)}); }

// A condition of literals given as (predicate, variable, negative).
struct L {
  const char* name;
  unsigned v;
  bool negative;
};
// Literals are added in the order given, but the condition may store them differently, since it
// keeps positive ones in front.
CONDITION condition(std::initializer_list<L> literals) {
  CONDITION c;
  for (const L& l : literals) c.add(LIT(unary(l.name, l.v), l.negative));
  return c;
}

// Collecting into a set hides order and repetition, so these tests show which variables are
// present but not whether one is listed twice.
std::set<unsigned> varNumbers(const CHOICE& choice) {
  std::set<unsigned> numbers;
  for (const TERM& t : choice.getVariables()) {
    EXPECT_TRUE(t.isVar());
    numbers.insert(t.getIndex());
  }
  return numbers;
}

// The untouched guards are 0 and INT_MAX, both with their flag true.
TEST(Choice, StartsEmptyWithFullRange) {
  CHOICE choice;
  EXPECT_TRUE(choice.getAtoms().empty());
  EXPECT_TRUE(choice.getConditions().empty());
  EXPECT_TRUE(choice.getVariables().empty());
  EXPECT_TRUE(choice.getLowerGuard().first.isInt());
  EXPECT_EQ(choice.getLowerGuard().first.getInt(), 0);
  EXPECT_TRUE(choice.getLowerGuard().second);
  EXPECT_EQ(choice.getUpperGuard().first.getInt(), INT_MAX);
  EXPECT_TRUE(choice.getUpperGuard().second);
  EXPECT_FALSE(choice.isInequality());
}

TEST(Choice, AddCollectsVariablesOfAtomAndCondition) {
  struct Case {
    const char* name;
    ATOM element;
    CONDITION cond;
    std::set<unsigned> vars;
  };
  // The cases cover variables from negative literals, from inside function terms, and from a
  // condition whose atom has none.
  const Case cases[] = {
      {"condition of both signs", unary("p", X),
       condition({{"q2", Y, false}, {"r", Z, true}}), {X, Y, Z}},
      {"nested function term", atom("p", {COMPLEX_TERM::makeFunction("f", {var(X), var(W)}, false)}),
       CONDITION(), {X, W}},
      {"constants and no arguments", atom("s", {TERM("c"), TERM(3, 0)}),
       condition({{"q", X, true}}), {X}},
      {"propositional", atom("t", {}), CONDITION(), {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    CHOICE choice;
    choice.add(c.element, c.cond);
    EXPECT_EQ(varNumbers(choice), c.vars);
    ASSERT_EQ(choice.getAtoms().size(), 1u);
    // The comparison goes through operator!=, so 0 means that the atoms are equal.
    EXPECT_EQ(choice.getAtoms()[0] != c.element, 0);
    EXPECT_EQ(choice.getConditions()[0].size(), c.cond.size());
  }
  // The condition is held with its split, positives first.
  CHOICE choice;
  // The negative literal is given first on purpose: afterwards q must stand at position 0 and r
  // behind it.
  choice.add(unary("p", X), condition({{"r", Z, true}, {"q", X, false}}));
  EXPECT_EQ(choice.getConditions()[0].positiveCount(), 1u);
  EXPECT_FALSE(choice.getConditions()[0][0].isNegative());
}

// Two elements are equal when their atoms agree and their conditions hold the same literals
// equally often, in any order.
TEST(Choice, AddUniqueSkipsOnlyEqualElements) {
  struct Case {
    const char* name;
    ATOM firstAtom;
    CONDITION first;
    ATOM secondAtom;
    CONDITION second;
    std::size_t elements;
  };
  // The last case guards against a one-way test: every literal of {q, q} occurs in {q, r} and the
  // sizes match, yet the conditions differ.
  const Case cases[] = {
      {"same literals in another order", unary("p", X), condition({{"r", X, false}, {"q", X, false}}),
       unary("p", X), condition({{"q", X, false}, {"r", X, false}}), 1},
      {"mixed signs in another order", unary("p", X),
       condition({{"r", X, true}, {"q", X, false}, {"s", X, true}}), unary("p", X),
       condition({{"s", X, true}, {"r", X, true}, {"q", X, false}}), 1},
      {"different literal count", unary("p", X), condition({{"q", X, false}}), unary("p", X),
       condition({{"q", X, false}, {"r", X, false}}), 2},
      {"different atom", unary("p", Y), condition({{"r", X, false}, {"q", X, false}}),
       unary("p", X), condition({{"q", X, false}, {"r", X, false}}), 2},
      {"different negative flag", unary("p", X), condition({{"q", X, true}}), unary("p", X),
       condition({{"q", X, false}}), 2},
      {"both without condition", unary("p", X), CONDITION(), unary("p", X), CONDITION(), 1},
      {"repeated literal is not the same multiset", unary("p", X),
       condition({{"q", X, false}, {"q", X, false}}), unary("p", X),
       condition({{"q", X, false}, {"r", X, false}}), 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    CHOICE choice;
    choice.add(c.firstAtom, c.first);
    choice.addUnique(c.secondAtom, c.second);
    EXPECT_EQ(choice.getAtoms().size(), c.elements);
    // Atoms and conditions are parallel lists, so a skipped element must be missing from both.
    EXPECT_EQ(choice.getConditions().size(), c.elements);
    // The first of two equal elements remains, with its own literal order.
    if (!c.first.empty()) {
      // The first case decides this: r, q is stored before q, r is offered, so r must still lead.
      // Cases without a condition are left out because they have no literal to index.
      EXPECT_EQ(choice.getConditions()[0][0] != c.first[0], 0);
    }
  }
  // Every earlier element is compared, not only the last one.
  CHOICE choice;
  // The third element equals the first but not the second, so comparing with the latest element
  // alone would leave three.
  choice.add(unary("p", X), condition({{"q", X, false}}));
  choice.addUnique(unary("p", Y), CONDITION());
  choice.addUnique(unary("p", X), condition({{"q", X, false}}));
  EXPECT_EQ(choice.getAtoms().size(), 2u);
}

TEST(Choice, GuardsAddVariablesAndNeverRemoveThem) {
  CHOICE choice;
  // A variable that is itself the guard term joins the choice's variables.
  choice.setLowerGuard({var(N), false});
  EXPECT_EQ(varNumbers(choice), std::set<unsigned>{N});
  EXPECT_FALSE(choice.getLowerGuard().second);
  // Replacing the guard by the integer 2 keeps N in the set. Variables are only ever added, so
  // getVariables can name some that no longer occur in the choice.
  choice.setLowerGuard({TERM(2, 0), true});
  EXPECT_EQ(varNumbers(choice), std::set<unsigned>{N});
  EXPECT_EQ(choice.getLowerGuard().first.getInt(), 2);
  EXPECT_TRUE(choice.getLowerGuard().second);

  // Y is found inside the function term, while N remains from the replaced lower guard.
  choice.setUpperGuard({COMPLEX_TERM::makeFunction("g", {var(Y)}, false), true});
  EXPECT_EQ(varNumbers(choice), (std::set<unsigned>{Y, N}));
  EXPECT_TRUE(choice.getUpperGuard().first.isComplex());

  // An inequality guard holds the same term on both sides.
  choice.setLowerGuard({var(Z), true});
  // Z now stands on both sides and replaces the last guard that contained Y. The final set still
  // holds Y and N beside Z.
  choice.setUpperGuard({var(Z), true});
  choice.setInequality(true);
  EXPECT_TRUE(choice.isInequality());
  EXPECT_EQ(varNumbers(choice), (std::set<unsigned>{Y, Z, N}));
}

}  // namespace
