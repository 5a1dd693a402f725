// Tests of the table of shared argument lists: one list per distinct content, and atoms that
// share a list staying independent when one of them changes its arguments.
#include <gtest/gtest.h>

#include <vector>

#include "model/atom.h"
#include "model/terms_interner.h"

namespace {

TERM var(unsigned n) { return TERM(TERM::KIND::VARIABLE, n); }

TEST(TermsInterner, OneListPerDistinctContent) {
  TERMS_INTERNER table;
  // Lists that differ in kind only, in order, or in length, and lists enough to grow the table.
  std::vector<std::vector<TERM> > lists{{var(0)},         {var(1)},
                                        {TERM(0, 0)},     {TERM("a")},
                                        {var(0), var(1)}, {var(1), var(0)},
                                        {var(0), var(0)}, {var(0), var(1), var(0)}};
  for (unsigned i = 0; i < 200; ++i) lists.push_back({var(i), TERM(static_cast<int>(i), 0)});
  std::vector<const TERMS*> first;
  for (const auto& terms : lists) first.push_back(table.intern(terms.data(), terms.size()));
  EXPECT_EQ(table.size(), lists.size());
  for (std::size_t i = 0; i < lists.size(); ++i) {
    EXPECT_EQ(table.intern(lists[i].data(), lists[i].size()), first[i]) << i;
    EXPECT_EQ(compareTerms(first[i]->data(), first[i]->size(), lists[i].data(), lists[i].size()), 0);
    for (std::size_t j = 0; j < i; ++j) EXPECT_NE(first[i], first[j]) << i << " " << j;
  }
  EXPECT_EQ(table.size(), lists.size());
}

TEST(TermsInterner, SharingAtomsChangeTheirArgumentsApart) {
  unsigned p = ATOM::Predicates.add("interner_p/2", 2, PREDICATE_NAMES::typeUndef).first;
  std::vector<TERM> terms{var(0), var(1)};
  ATOM a = ATOM::sharingArgs(p, nullptr), b = a;
  {
    TERMS_INTERNER table;
    const TERMS* shared = table.intern(terms.data(), terms.size());
    a = ATOM::sharingArgs(p, shared);
    b = ATOM::sharingArgs(p, shared);
  }
  // The table is gone; the atoms still hold the list between them.
  ASSERT_TRUE(a.sharesParams(b));
  (*a.getParams())[1] = TERM(7, 0);
  EXPECT_FALSE(a.sharesParams(b));
  EXPECT_EQ((*b.getParams())[1], var(1));
  EXPECT_EQ((*a.getParams())[1], TERM(7, 0));
  EXPECT_EQ((*a.getParams())[0], var(0));
}

}  // namespace
