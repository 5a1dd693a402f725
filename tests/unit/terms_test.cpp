// Tests of the inline argument block of atoms: copies, sharing between atom copies with
// copy-on-write, null versus empty lists, and an order equal to that of term vectors.
#include <gtest/gtest.h>

#include <sstream>
#include <vector>

#include "model/atom.h"
#include "model/terms.h"

namespace {

// Exercises TERMS lists first on their own, then inside atoms, and last against plain vectors of
// TERM. A list obtained from make is handed back with release by the test that made it, while
// lists held by atoms are left to the atoms. The helper num keeps the second TERM argument at 0,
// so test terms differ only in their number.
TERM num(int v) { return TERM(v, 0); }

}  // namespace

TEST(Terms, MakeCopiesAndReads) {
  std::vector<TERM> source{num(1), TERM("terms_a"), TERM(TERM::KIND::VARIABLE, 2)};
  TERMS* list = TERMS::make(source);
  ASSERT_EQ(list->size(), 3u);
  EXPECT_FALSE(list->empty());
  EXPECT_NE(list->data(), source.data());
  EXPECT_EQ(std::vector<TERM>(list->begin(), list->end()), source);
  EXPECT_EQ(list->front(), num(1));
  EXPECT_EQ(list->back(), source[2]);
  (*list)[0] = num(5);
  EXPECT_EQ(list->at(0), num(5));
  EXPECT_EQ(source[0], num(1));
  std::ostringstream out;
  out << *list;
  // The 5 comes from the write above; variable 2 prints as _2, with commas and no spaces between
  // terms.
  EXPECT_EQ(out.str(), "5,terms_a,_2");
  list->release();

  // A null source is accepted with length 0 and still yields a list that must be released.
  TERMS* none = TERMS::make(nullptr, 0);
  EXPECT_TRUE(none->empty());
  EXPECT_EQ(none->begin(), none->end());
  none->release();
}

TEST(Terms, AtomsKeepNullApartFromEmptyAndShareUntilWritten) {
  std::vector<TERM> empty;
  ATOM withEmpty("terms_e/0", &empty, PREDICATE_NAMES::typeEDB);
  ATOM withNull("terms_e/0", nullptr, PREDICATE_NAMES::typeEDB);
  ASSERT_NE(withEmpty.getParams(), nullptr);
  EXPECT_TRUE(withEmpty.getParams()->empty());
  EXPECT_EQ(withNull.getParams(), nullptr);
  // Equality ignores the difference that getParams shows: a null list and an empty one count as
  // the same arguments.
  EXPECT_EQ(withEmpty, withNull);

  std::vector<TERM> args{num(1), num(2)};
  ATOM original("terms_s/2", &args, PREDICATE_NAMES::typeEDB);
  ATOM copy(original);
  EXPECT_TRUE(copy.sharesParams(original));
  // The cast picks the const getParams, which leaves original's sharing alone; building from that
  // list copies its terms, so the atoms are equal but unshared.
  ATOM rebuilt(original.getIndex(), static_cast<const ATOM&>(original).getParams());
  EXPECT_FALSE(rebuilt.sharesParams(original));
  EXPECT_EQ(rebuilt, original);
  (*copy.getParams())[1] = num(3);
  EXPECT_FALSE(copy.sharesParams(original));
  EXPECT_EQ((*static_cast<const ATOM&>(original).getParams())[1], num(2));
  EXPECT_LT(original, copy);
}

TEST(Terms, OrderMatchesTermVectors) {
  using V = std::vector<TERM>;
  const V cases[] = {V{}, V{num(1)}, V{num(2)}, V{num(1), num(2)}, V{num(1), num(3)},
                     V{TERM("terms_b"), num(1)}, V{num(1), num(2), num(3)}};
  for (const V& a : cases)
    for (const V& b : cases) {
      TERMS* x = TERMS::make(a);
      TERMS* y = TERMS::make(b);
      // Seven cases give 49 ordered pairs. Both lists are built afresh even when a and b are the
      // same case, so equality has to come from content, not from a shared pointer.
      EXPECT_EQ(compare(x, y), compare(&a, &b));
      EXPECT_EQ(compare(x, nullptr), compare(&a, nullptr));
      EXPECT_EQ(compare(nullptr, y), compare(nullptr, &b));
      x->release();
      y->release();
    }
}
