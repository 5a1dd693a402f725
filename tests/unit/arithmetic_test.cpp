// Tests of arithmetic inside terms: folding of integer operations, the auxiliary variables
// and pending built-in literals of the others, and the registry of built-in objects.
#include <gtest/gtest.h>

#include <climits>
#include <memory>
#include <string>
#include <vector>

#include "driver/arithmetic.h"
#include "model/complex_term.h"
#include "program_fixture.h"

namespace {

class ArithmeticTest : public ProgramFixture {
 protected:
  void SetUp() override {
    ProgramFixture::SetUp();
    auxLiteralsForExpressions.clear();
  }
  void TearDown() override {
    auxLiteralsForExpressions.clear();
    BUILTIN_TYPE::clearIndexBuiltinMap();
    ProgramFixture::TearDown();
  }

  static TERM apply(TERM left, BUILTIN_TYPE* operation, TERM right) {
    std::unique_ptr<TERM> result(createAuxLiteralForExpression(&left, operation, &right));
    return *result;
  }
};

BUILTIN_TYPE* op(char name) {
  switch (name) {
    case '+': return new ADD_BUILTIN;
    case '-': return new SUBT_BUILTIN;
    case '*': return new MULT_BUILTIN;
    case '/': return new DIV_BUILTIN;
    case '%': return new MOD_BUILTIN;
    default: return new ABSDIFF_BUILTIN;
  }
}

TEST_F(ArithmeticTest, IntegerOperandsAreFolded) {
  struct Case {
    int a;
    char op;  // '%' #mod, 'a' #absdiff
    int b;
    int value;
  };
  const Case cases[] = {
      {3, '+', 4, 7},     {3, '-', 4, -1},          {3, '*', 4, 12},
      {7, '/', 2, 3},     {-7, '/', 2, -3},         {7, '/', -2, -3},
      {7, '%', 2, 1},     {-7, '%', 2, -1},         {7, '%', -2, 1},
      {2, 'a', 5, 3},     {5, 'a', 2, 3},           {INT_MAX, '-', INT_MAX, 0},
      {46340, '*', 46340, 2147395600}, {INT_MIN, '%', -1, 0}, {INT_MIN + 1, 'a', 0, INT_MAX},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.a) + " " + c.op + " " + std::to_string(c.b));
    TERM result = apply(num(c.a), op(c.op), num(c.b));
    ASSERT_TRUE(result.isInt());
    EXPECT_EQ(result.getInt(), c.value);
  }
  EXPECT_TRUE(auxLiteralsForExpressions.empty());
  EXPECT_EQ(LocalVariables.getCount(), 0u);
  EXPECT_EQ(parser_errors, 0);
}

// A zero divisor and a result outside the int range stay operations for the grounder,
// without a message.
TEST_F(ArithmeticTest, ZeroDivisorsAndOverflowsAreNotFolded) {
  struct Case {
    int a;
    char op;
    int b;
  };
  const Case cases[] = {{7, '/', 0},       {7, '%', 0},      {0, '/', 0},
                        {INT_MAX, '+', 1}, {INT_MIN, '-', 1}, {999999999, '*', 9},
                        {INT_MIN, '/', -1}, {INT_MIN, 'a', 1}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.a) + " " + c.op + " " + std::to_string(c.b));
    auxLiteralsForExpressions.clear();
    LocalVariables.clear();
    TERM result = apply(num(c.a), op(c.op), num(c.b));
    EXPECT_EQ(result, var(0));
    ASSERT_EQ(auxLiteralsForExpressions.size(), 1u);
    const TERMS& params = *auxLiteralsForExpressions[0].getParams();
    EXPECT_EQ(std::vector<TERM>(params.begin(), params.end()),
              (std::vector<TERM>{num(c.a), num(c.b), var(0)}));
  }
  EXPECT_EQ(parser_errors, 0);
}

// Each pending operation gets the variable EcAzzOnE_n, n the length of the pending list,
// numbered with the statement's own variables.
TEST_F(ArithmeticTest, OtherOperandsGetAuxiliaryVariablesAndPendingLiterals) {
  TERM x = var(LocalVariables.record("X"));
  TERM first = apply(x, new ADD_BUILTIN, num(1));
  TERM f = COMPLEX_TERM::makeFunction("f", {x}, false);
  TERM second = apply(first, new MULT_BUILTIN, f);
  TERM third = apply(str("a"), new SUBT_BUILTIN, num(2));

  EXPECT_EQ(first, var(1));
  EXPECT_EQ(second, var(2));
  EXPECT_EQ(third, var(3));
  EXPECT_EQ(LocalVariables.record("EcAzzOnE_0"), 1u);
  EXPECT_EQ(LocalVariables.record("EcAzzOnE_1"), 2u);
  EXPECT_EQ(LocalVariables.record("EcAzzOnE_2"), 3u);
  ASSERT_EQ(auxLiteralsForExpressions.size(), 3u);
  EXPECT_EQ(text(auxLiteralsForExpressions[0]), "+(_0,1,_1)");
  EXPECT_EQ(text(auxLiteralsForExpressions[1]), "*(_1,f(_0),_2)");
  EXPECT_EQ(text(auxLiteralsForExpressions[2]), "-(a,2,_3)");
  for (const LIT& literal : auxLiteralsForExpressions) {
    EXPECT_FALSE(literal.isNegative());
    EXPECT_EQ(literal.getType(), PREDICATE_NAMES::typeBuiltin);
  }
}

// The first object of a built-in predicate serves for the whole run; later ones are
// deleted (the sanitiser build sees a leak or a double free otherwise).
TEST_F(ArithmeticTest, FirstBuiltinObjectOfAPredicateIsKept) {
  std::vector<TERM> args{var(0), num(1), var(1)};
  BUILTIN_TYPE* first = new ADD_BUILTIN;
  std::unique_ptr<ATOM> a(newBuiltinATOM(first, &args));
  std::unique_ptr<ATOM> b(newBuiltinATOM(new ADD_BUILTIN, &args));
  EXPECT_EQ(a->getIndex(), b->getIndex());
  EXPECT_EQ(BUILTIN_TYPE::index_builtin_map.at(a->getIndex()), first);
  EXPECT_EQ(std::vector<TERM>(a->getParams()->begin(), a->getParams()->end()), args);
  EXPECT_EQ(a->getType(), PREDICATE_NAMES::typeBuiltin);
}

}  // namespace
