// Tests of terms and the interning tables: interning, the three-way orders, hashing,
// printing, list comparison, variable numbering and negative names.
#include <gtest/gtest.h>

#include <climits>
#include <sstream>

#include "model/complex_term.h"
#include "model/term.h"

namespace {

// Terms are printed through their stream operator, so the result follows the current
// TERM::varPrefix.
std::string show(const TERM& t) {
  std::ostringstream out;
  out << t;
  return out.str();
}

// Comparison results may have any magnitude, so they are reduced to -1, 0 or 1 before being
// compared with an expected sign.
int sign(int v) { return v < 0 ? -1 : (v > 0 ? 1 : 0); }

TERM var(unsigned n) { return TERM(TERM::KIND::VARIABLE, n); }

}  // namespace

TEST(NamesTable, InterningIsDenseAndRepeatable) {
  // A table of its own makes the indices start at 0, whatever other tests have interned.
  NAMESTABLE<NAMES_ITEM> table;
  EXPECT_EQ(table.add("b"), std::make_pair(0u, true));
  EXPECT_EQ(table.add("a"), std::make_pair(1u, true));
  EXPECT_EQ(table.add("b"), std::make_pair(0u, false));
  EXPECT_EQ(table.add(std::string("c")), std::make_pair(2u, true));
  EXPECT_EQ(table.size(), 3u);
  EXPECT_STREQ(table.getItem(1).getName(), "a");
  EXPECT_EQ(table.find("c"), std::make_pair(2u, true));
  // The index of a failed search is 0, which is also the index of "b". Only the flag tells the two
  // apart.
  EXPECT_EQ(table.find("d"), std::make_pair(0u, false));
  EXPECT_EQ(table.size(), 3u);  // find never interns

  // Entries stay where they are while the table grows.
  const char* text = table.getItem(0).getName();
  for (int i = 0; i < 1000; ++i) table.add(("n" + std::to_string(i)).c_str());
  // Both sides are character pointers, so this compares addresses and not texts.
  EXPECT_EQ(text, table.getItem(0).getName());
}

TEST(NamesTable, NamesCompareByteWise) {
  // Byte order, not signed-char order: 0xC3 sorts after 'z'.
  EXPECT_TRUE(NAMES_ITEM("z") < NAMES_ITEM("\xC3\xA9"));
  // The byte values decide: 'B' is 66 and 'a' is 97. In the next line the shorter name comes first
  // because it is a prefix of the other.
  EXPECT_TRUE(NAMES_ITEM("B") < NAMES_ITEM("a"));
  EXPECT_TRUE(NAMES_ITEM("p") < NAMES_ITEM("p/2"));
  EXPECT_TRUE(NAMES_ITEM("ab") == NAMES_ITEM(std::string("ab")));
}

TEST(NamesTable, NegativeNameAndHash) {
  EXPECT_EQ(NAMES_ITEM("p/2").getNegativeName(), "-p/2");
  // A name that already begins with a minus sign is returned unchanged, so negating twice does not
  // restore the positive name.
  EXPECT_EQ(NAMES_ITEM("-p/2").getNegativeName(), "-p/2");
  NAMES_ITEM_hasher h;
  EXPECT_EQ(h(NAMES_ITEM("")), 0u);
  // The hash so far is multiplied by 5 before the next character is added: 5 * 97 + 98 = 583.
  EXPECT_EQ(h(NAMES_ITEM("ab")), 5u * 'a' + 'b');
}

TEST(Term, ConstantsAreInterned) {
  TERM a1("term_test_a"), a2("term_test_a");
  EXPECT_TRUE(a1.isString());
  EXPECT_EQ(a1.getIndex(), a2.getIndex());
  // The string table is shared by the whole process, so the expected index is its size just before
  // the new text is interned.
  auto next = TERM::Strings.size();
  EXPECT_EQ(TERM("term_test_fresh").getIndex(), next);
  EXPECT_EQ(TERM::Strings.add("term_test_fresh"), std::make_pair(next, false));

  // The constructor with two arguments makes an integer term. Equal integers share one index, as
  // equal texts do.
  TERM seven(7, 0), sevenAgain(7, 0);
  EXPECT_TRUE(seven.isInt());
  EXPECT_EQ(seven.getIndex(), sevenAgain.getIndex());
  EXPECT_EQ(seven.getInt(), 7);
  EXPECT_STREQ(TERM("\"quoted\"").getText(), "\"quoted\"");
}

TEST(Term, ThreeWayOrder) {
  // Strings order by first interning, not by text.
  TERM b("term_order_b");
  TERM a("term_order_a");
  TERM complexTerm = COMPLEX_TERM::makeFunction("term_order_f", {a}, true);
  // The cases fix the order of the kinds: variable, string, integer, null, complex term. The pairs
  // with INT_MIN and INT_MAX would go wrong if integers were compared by subtraction, since
  // INT_MAX - INT_MIN does not fit an int.
  struct Case {
    const char* what;
    TERM left, right;
    int expected;
  } cases[] = {
      {"-3 before 2", TERM(-3, 0), TERM(2, 0), -1},
      {"INT_MIN before INT_MAX", TERM(INT_MIN, 0), TERM(INT_MAX, 0), -1},
      {"INT_MAX after INT_MIN", TERM(INT_MAX, 0), TERM(INT_MIN, 0), 1},
      {"INT_MAX after -1", TERM(INT_MAX, 0), TERM(-1, 0), 1},
      {"equal integers", TERM(5, 0), TERM(5, 0), 0},
      {"variable before string", var(99), b, -1},
      {"variable before integer", var(0), TERM(INT_MIN, 0), -1},
      {"variables by number", var(1), var(2), -1},
      {"string before integer", a, TERM(INT_MIN, 0), -1},
      {"strings by interning index", b, a, -1},
      {"integer before null", TERM(INT_MAX, 0), TERM(), -1},
      {"integer before complex", TERM(INT_MAX, 0), complexTerm, -1},
      {"null before complex", TERM(), complexTerm, -1},
      {"two nulls equal", TERM(), TERM(TERM::KIND::NULLCONST, 0), 0},
  };
  for (const Case& c : cases) {
    // For terms, != is a three-way comparison and not a test for inequality: it gives a negative
    // number, zero or a positive number. The reversed pair must give the opposite sign.
    EXPECT_EQ(sign(c.left != c.right), c.expected) << c.what;
    EXPECT_EQ(sign(c.right != c.left), -c.expected) << c.what << " (reversed)";
    EXPECT_EQ(c.left == c.right, c.expected == 0) << c.what;
    EXPECT_EQ(c.left < c.right, c.expected < 0) << c.what;
  }
}

TEST(Term, Hash) {
  TERM_hasher h;
  TERM five(5, 0);
  TERM s("term_hash_s");
  TERM c = COMPLEX_TERM::makeFunction("term_hash_f", {s}, true);
  // Integers use the complement of their index and strings the index itself, which keeps an
  // integer and a string with the same index apart. Variables and the null term share the value 0.
  EXPECT_EQ(h(five), static_cast<std::size_t>(~five.getIndex()));
  EXPECT_EQ(h(s), s.getIndex());
  EXPECT_EQ(h(c), static_cast<std::size_t>(c.getIndex() + 2147483647u));
  EXPECT_EQ(h(var(7)), 0u);
  EXPECT_EQ(h(TERM()), 0u);
}

TEST(Term, Printing) {
  EXPECT_EQ(show(var(3)), "_3");
  TERM::varPrefix = 'X';
  EXPECT_EQ(show(var(3)), "X3");
  // The prefix is a static member, so it has to be put back before the checks below and the tests
  // that run later.
  TERM::varPrefix = '_';
  EXPECT_EQ(show(TERM(-42, 0)), "-42");
  // INT_MIN has no positive counterpart in an int, so printing it by negation would overflow.
  EXPECT_EQ(show(TERM(INT_MIN, 0)), "-2147483648");
  EXPECT_EQ(show(TERM("\"a b\"")), "\"a b\"");
  EXPECT_EQ(show(TERM()), "NullConst");

  std::ostringstream out;
  out << std::vector<TERM>{TERM("a"), TERM(1, 0), var(0)};
  EXPECT_EQ(out.str(), "a,1,_0");
  std::ostringstream empty;
  empty << std::vector<TERM>{};
  EXPECT_EQ(empty.str(), "");
}

TEST(Term, CompareLists) {
  std::vector<TERM> none, a{TERM("a")}, ab{TERM("a"), TERM("b")}, b{TERM("b")};
  std::vector<TERM> four{TERM(1, 0), TERM(2, 0), TERM(3, 0), TERM(4, 0)};
  EXPECT_EQ(compare(nullptr, &none), 0);
  EXPECT_EQ(compare(nullptr, nullptr), 0);
  EXPECT_EQ(compare(&a, &ab), -1);
  // The lengths are compared first and their difference is the result: 4 - 1 = 3. A null list
  // counts as length 0, hence -4 against four terms. Only lists of equal length are compared term
  // by term.
  EXPECT_EQ(compare(&four, &a), 3);
  EXPECT_EQ(compare(nullptr, &four), -4);
  EXPECT_EQ(compare(&a, &a), 0);
  EXPECT_LT(compare(&a, &b), 0);  // a interned before b
  EXPECT_GT(compare(&b, &a), 0);
}

TEST(Term, GetMaxVar) {
  // The starting value 2 shows that terms without variables return false and leave the maximum
  // alone.
  unsigned max = 2;
  EXPECT_FALSE(TERM(3, 0).getMaxVar(max));
  EXPECT_FALSE(COMPLEX_TERM::makeFunction("f", {TERM("a")}, true).getMaxVar(max));
  EXPECT_EQ(max, 2u);
  TERM g = COMPLEX_TERM::makeFunction("g", {var(5)}, false);
  TERM f = COMPLEX_TERM::makeFunction("f", {var(0), g}, false);
  // The search enters nested terms: in f(_0, g(_5)) the 5 lies inside g and raises the maximum
  // from 2 to 5.
  EXPECT_TRUE(f.getMaxVar(max));
  EXPECT_EQ(max, 5u);
  unsigned zero = 0;
  // The maximum stays 0 although a variable was found, so the return value is needed to tell this
  // from a term without variables.
  EXPECT_TRUE(var(0).getMaxVar(zero));
  EXPECT_EQ(zero, 0u);
  EXPECT_TRUE(var(1).getMaxVar(max));
  EXPECT_EQ(max, 5u);  // only ever raised
}

TEST(LocalVariables, RecordAndClear) {
  LOCAL_VARIABLES vars;
  EXPECT_EQ(vars.record("X"), 0u);
  EXPECT_EQ(vars.record("Y"), 1u);
  EXPECT_EQ(vars.record(std::string("X")), 0u);
  // A fresh variable takes the next number without a name, so "Z" gets 3 and the count of 4
  // includes it.
  EXPECT_EQ(vars.fresh(), 2u);
  EXPECT_EQ(vars.record("Z"), 3u);
  EXPECT_EQ(vars.getCount(), 4u);
  // The copy must not share its contents with the original: after the clear "Y" is numbered 0, and
  // after restoring the copy it is 1 again.
  LOCAL_VARIABLES saved = vars;
  vars.clear();
  EXPECT_EQ(vars.getCount(), 0u);
  EXPECT_EQ(vars.record("Y"), 0u);
  vars = saved;
  EXPECT_EQ(vars.record("Y"), 1u);
}
