// Tests of the terms, guards and range facts the grammar builds and of its checks on named
// constants, object names, list built-in outputs and name tokens.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "driver/parser_terms.h"
#include "model/complex_term.h"
#include "program_fixture.h"

namespace {

using ParserTermsTest = ProgramFixture;

// A variable gets the next free number when its name is first seen, and a repeated name gets its
// old number back: X, Y, X give 0, 1, 0 and a count of 2.
TEST_F(ParserTermsTest, NewTermNumbersVariablesAndInternsConstants) {
  std::unique_ptr<TERM> x(newTERM("X")), y(newTERM("Y")), x2(newTERM("X"));
  EXPECT_TRUE(x->isVar());
  EXPECT_EQ(x->getIndex(), 0u);
  EXPECT_EQ(y->getIndex(), 1u);
  EXPECT_EQ(x2->getIndex(), 0u);
  EXPECT_EQ(LocalVariables.getCount(), 2u);

  std::unique_ptr<TERM> a(newTERM("abc")), q(newTERM("\"Quoted\""));
  EXPECT_TRUE(a->isString());
  EXPECT_STREQ(a->getText(), "abc");
  EXPECT_TRUE(q->isString());
  // The quotes stay part of the stored text, so "Quoted" with quotes and Quoted without them are
  // different names.
  EXPECT_STREQ(q->getText(), "\"Quoted\"");
}

// The arguments are addresses of locals, so newTERMS must not take ownership of them; the returned
// vector belongs to the caller.
TEST_F(ParserTermsTest, NewTermsCopiesTheGivenTermsInOrder) {
  TERM a = str("a"), b = num(2), c = var(0);
  std::unique_ptr<std::vector<TERM> > one(newTERMS(&a));
  std::unique_ptr<std::vector<TERM> > three(newTERMS(&a, &b, &c));
  EXPECT_EQ(text(*one), "a");
  EXPECT_EQ(text(*three), "a,2,_0");
}

TEST_F(ParserTermsTest, FunctionTermsAndListsAreInterned) {
  std::unique_ptr<TERM> f(newFTERM("f", {str("a"), num(1)}, true));
  std::unique_ptr<TERM> g(newFTERM("f", {str("a"), num(1)}, true));
  ASSERT_TRUE(f->isComplex());
  // Equal indices show that the second, separately built f(a,1) found the first one in the table
  // instead of adding another.
  EXPECT_EQ(f->getIndex(), g->getIndex());
  EXPECT_EQ(text(*f), "f(a,1)");

  // [a | [b, c]] with ground parts becomes the plain list [a, b, c].
  std::unique_ptr<TERM> tail(newLTERM({str("b"), str("c")}, true, false));
  std::unique_ptr<TERM> flat(newLTERM({str("a"), *tail}, true, true));
  std::unique_ptr<TERM> plain(newLTERM({str("a"), str("b"), str("c")}, true, false));
  EXPECT_EQ(flat->getIndex(), plain->getIndex());
  EXPECT_FALSE(flat->getComplex().hasTail());

  // With a variable head the head-and-tail form stays.
  std::unique_ptr<TERM> open(newLTERM({var(0), *tail}, false, true));
  EXPECT_TRUE(open->getComplex().hasTail());
  // The two arguments are the head _0 and the whole list [b, c] as the tail; a flattened list
  // would have three.
  EXPECT_EQ(open->getComplex().getArgs().size(), 2u);
}

// The guard table, row by row, in the order the tests run.
TEST_F(ParserTermsTest, GuardsFollowTheTable) {
  struct Case {
    TERM guard;
    bool inclusive, isLower;
    const char* result;   // the printed guard term
    const char* message;  // the error, or null
  };
  // A strict numeric guard is turned into the inclusive one next to it: above 0 becomes at least
  // 1, below 5 becomes at most 4. The edges are where that step has no valid result: a strict
  // lower 2147483647 would overflow and a strict upper 0 would become -1. A strict upper -1 gets
  // the message for negative numbers, so that check comes before the one for 0.
  const Case cases[] = {
      {var(3), false, true, "_3", nullptr},
      {var(3), true, false, "_3", nullptr},
      {num(-1), true, true, "#invalid_guard#", "Lower guard should be greater-or-equal than 0"},
      {num(-1), false, false, "#invalid_guard#",
       "Upper guard should be greater-or-equal than 0"},
      {num(5), true, true, "5", nullptr},
      {num(5), true, false, "5", nullptr},
      {num(2147483647), false, true, "#invalid_guard#", "Lower guard should be less than MAXINT"},
      {num(0), false, true, "1", nullptr},
      {num(0), false, false, "#invalid_guard#", "Upper guard should be greater than 0"},
      {num(5), false, false, "4", nullptr},
      {str("a"), true, true, "#invalid_guard#", "A guard should be a number or a variable"},
      {TERM(COMPLEX_TERM::makeFunction("f", {num(1)}, true)), true, false, "#invalid_guard#",
       "A guard should be a number or a variable"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(text(c.guard) + (c.isLower ? " lower" : " upper") +
                 (c.inclusive ? " inclusive" : " strict"));
    // The error count adds up over calls, so each row starts again from 0.
    parser_errors = 0;
    testing::internal::CaptureStderr();
    std::unique_ptr<std::pair<TERM, bool> > g(standardizeGuard(&c.guard, c.inclusive, c.isLower));
    std::string err = testing::internal::GetCapturedStderr();
    EXPECT_EQ(text(g->first), c.result);
    if (c.message) {
      EXPECT_EQ(err, std::string("t.lp: line 7: ") + c.message + ".\n");
      EXPECT_EQ(parser_errors, 1);
      // A rejected guard still yields a usable pair, the #invalid_guard# term marked inclusive, so
      // the caller gets no null pointer.
      EXPECT_TRUE(g->second);
    } else {
      EXPECT_EQ(err, "");
      EXPECT_EQ(parser_errors, 0);
      // A variable has no value to shift yet, so it must keep its own strictness. A number has
      // already been shifted, which makes the result inclusive even when the input was strict.
      EXPECT_EQ(g->second, c.guard.isVar() ? c.inclusive : true);
    }
  }
}

// Both bounds belong to the range, so 1 to 3 gives three rules, in rising order.
TEST_F(ParserTermsTest, RangeFactsGiveOneFactPerValue) {
  std::unique_ptr<std::vector<RULE> > facts(handleRangeFact(false, "rng/1", num(1), num(3)));
  ASSERT_EQ(facts->size(), 3u);
  EXPECT_EQ(text((*facts)[0]), "rng(1).");
  EXPECT_EQ(text((*facts)[1]), "rng(2).");
  EXPECT_EQ(text((*facts)[2]), "rng(3).");
  for (const RULE& r : *facts) {
    EXPECT_FALSE(r.hasBody());
    EXPECT_EQ(r.getHead()->size(), 1u);
  }

  std::unique_ptr<std::vector<RULE> > negative(handleRangeFact(true, "rng/1", num(4), num(4)));
  ASSERT_EQ(negative->size(), 1u);
  EXPECT_EQ(text((*negative)[0]), "-rng(4).");
  // With the first argument true the head is the strongly negated atom, and its index must also be
  // recorded in NegativeAtoms.
  EXPECT_EQ(NegativeAtoms.count((*(*negative)[0].getHead())[0].getIndex()), 1u);
  EXPECT_EQ(parser_errors, 0);
}

TEST_F(ParserTermsTest, RangeFactsWithBadOrEmptyBounds) {
  testing::internal::CaptureStderr();
  std::unique_ptr<std::vector<RULE> > bad(handleRangeFact(false, "rng/1", str("a"), num(3)));
  EXPECT_EQ(testing::internal::GetCapturedStderr(),
            "t.lp: line 7: integer range boundaries must be numeric constants.\n");
  // After the error the caller still receives a vector to own, just without rules.
  EXPECT_TRUE(bad->empty());
  EXPECT_EQ(parser_errors, 1);

  testing::internal::CaptureStderr();
  std::unique_ptr<std::vector<RULE> > empty(handleRangeFact(false, "rng/1", num(3), num(1)));
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
  EXPECT_TRUE(empty->empty());
  // A lower bound above the upper one is an empty range and no error: the count of 1 is still the
  // one from the non-numeric bound.
  EXPECT_EQ(parser_errors, 1);

  // The largest integer as upper bound still ends the range.
  std::unique_ptr<std::vector<RULE> > top(
      handleRangeFact(false, "rng/1", num(2147483646), num(2147483647)));
  // Stepping an int past 2147483647 would overflow, so the loop over the values has to stop at the
  // bound itself. The two facts are for 2147483646 and 2147483647.
  EXPECT_EQ(top->size(), 2u);
}

TEST_F(ParserTermsTest, ConstantNamesAreChecked) {
  struct Case {
    const char* name;
    const char* messages;
  };
  // The variable is not read again; building the term is what makes the name known. For the same
  // reason cnst_fresh must not be used as a term before its row runs.
  TERM used("cnst_used");  // occurs in the input before the definition
  const Case cases[] = {
      {"Ab", "t.lp: line 7: a constant name cannot start with a capital letter.\n"},
      {"\"q\"", "t.lp: line 7: a constant name cannot be a quoted string.\n"},
      {"cnst_used", "t.lp: line 7: constant term 'cnst_used' already used.\n"},
      {"cnst_fresh", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    parser_errors = 0;
    testing::internal::CaptureStderr();
    checkConstantName(c.name);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), c.messages);
    // An empty message text marks a name that is accepted, so no error is counted for it.
    EXPECT_EQ(parser_errors, c.messages[0] ? 1 : 0);
  }
}

TEST_F(ParserTermsTest, RedefinedNamedConstantKeepsTheFirstValue) {
  NamedConstants.emplace(NAMES_ITEM("n"), num(3));
  // What the grammar does with a second "#const n = 4.": the insertion fails and is reported.
  if (!NamedConstants.emplace(NAMES_ITEM("n"), num(4)).second) {
    testing::internal::CaptureStderr();
    printRedefinitionError("n");
    EXPECT_EQ(testing::internal::GetCapturedStderr(),
              "t.lp: line 7: cannot redefine named constant 'n'.\n");
  }
  // This stands outside the if on purpose: had the second insertion succeeded, no error would have
  // been reported and the count would be 0.
  EXPECT_EQ(parser_errors, 1);
  EXPECT_EQ(NamedConstants.at(NAMES_ITEM("n")).getInt(), 3);
}

TEST_F(ParserTermsTest, ObjectNamesBecomeIndices) {
  unsigned a = addObject("obj_a", {});
  unsigned b = addObject("obj_b", {});
  addObject("obj_a", {});  // a second object of the same name is never found first

  std::vector<unsigned> parents;
  EXPECT_EQ(newOIDindex(&parents, "obj_b"), &parents);
  newOIDindex(&parents, "obj_a");
  // Each call appends to the vector it is given, so the order is that of the calls, b before a.
  // The entry for obj_a is the index from the first addObject, not the one from the duplicate.
  EXPECT_EQ(parents, (std::vector<unsigned>{b, a}));
  EXPECT_EQ(parser_errors, 0);

  // This makes the name a known constant without making it an object, so the lookup below must
  // tell that case from a name that is simply unknown.
  TERM notAnObject("obj_plain_constant");
  testing::internal::CaptureStderr();
  newOIDindex(&parents, "obj_plain_constant");
  newOIDindex(&parents, "obj_never_seen");
  newOIDindex(&parents, "#defaultobject");
  EXPECT_EQ(testing::internal::GetCapturedStderr(),
            "t.lp: line 7: Undefined object identifier.\n"
            "t.lp: line 7: Undefined object identifier.\n"
            "t.lp: line 7: Undefined object identifier.\n");
  EXPECT_EQ(parser_errors, 3);
  // A failed lookup appends nothing, so the two parents found earlier are all there is.
  EXPECT_EQ(parents.size(), 2u);
}

TEST_F(ParserTermsTest, ListBuiltinOutputMustNotBeOpenComplexTerm) {
  TERM openList = COMPLEX_TERM::makeList({var(0), str("a")}, false, false);
  TERM groundList = COMPLEX_TERM::makeList({str("a")}, true, false);
  testing::internal::CaptureStderr();
  // A ground list passes although the error text speaks of constants and variables: only a complex
  // term that still contains variables, such as [_0, a], is refused.
  checkTypeOfOutputArg(var(0), "#last");
  checkTypeOfOutputArg(str("a"), "#last");
  checkTypeOfOutputArg(groundList, "#last");
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
  EXPECT_EQ(parser_errors, 0);

  testing::internal::CaptureStderr();
  checkTypeOfOutputArg(openList, "#append");
  EXPECT_EQ(testing::internal::GetCapturedStderr(),
            "t.lp: line 7: The last argument of #append must be either a constant or a "
            "variable.\n");
  EXPECT_EQ(parser_errors, 1);
}

TEST_F(ParserTermsTest, TokensRenumberVariablesByFirstAppearance) {
  // The same object goes into every call, since it carries the numbering from one token to the
  // next.
  LOCAL_VARIABLES renumbering;
  std::string name = "aux";
  TERM f = COMPLEX_TERM::makeFunction("f", {str("b")}, true);
  // var(5) comes first and becomes _0, var(2) becomes _1, and the second var(5) is _0 again. The
  // loop adds the colons; identToToken only appends the token, and for the empty TERM() it appends
  // nothing, so the name ends in a colon.
  for (const TERM& t : {var(5), var(2), var(5), str("a"), num(-3), f, TERM()}) {
    name += ':';
    identToToken(t, name, renumbering);
  }
  // The prefixes $, # and & keep constants, numbers and complex terms apart, so an index cannot be
  // confused with an equal number. The indices depend on what was interned earlier in the process
  // and are therefore looked up, not written out.
  EXPECT_EQ(name, "aux:_0:_1:_0:$" + std::to_string(str("a").getIndex()) + ":#-3:&" +
                      std::to_string(f.getIndex()) + ":");
}

}  // namespace
