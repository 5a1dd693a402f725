// Tests of the predicate table: interning with the arity and type rules, hidden names,
// renaming to further names, and the walk in name order.
#include <gtest/gtest.h>

#include <string>
#include <tuple>
#include <vector>

#include "model/predicates.h"

using P = PREDICATE_NAMES;

// Indexes are handed out from 0 in order of first addition, which is why the checks can name p/2
// as 0 and q/0 as 1.
TEST(PredicateNames, AddChecksArityAndType) {
  P table;
  EXPECT_EQ(table.add("p/2", 2, P::typeUndef), std::make_pair(0u, true));
  EXPECT_EQ(table.add("q/0", 0, P::typeEDB), std::make_pair(1u, true));
  EXPECT_EQ(table.size(), 2u);

  // The rows run in order against one table, so each depends on those before it: the second row
  // gives p/2 typeIDB, and the later p/2 rows expect that type to survive both typeUndef and the
  // refused additions.
  struct Step {
    const char* what;
    const char* name;
    unsigned arity;
    P::TYPE type;
    bool ok;
    P::TYPE typeAfter;
  } steps[] = {
      {"same again", "p/2", 2, P::typeUndef, true, P::typeUndef},
      {"type 0 takes a type", "p/2", 2, P::typeIDB, true, P::typeIDB},
      {"type 0 never changes a type", "p/2", 2, P::typeUndef, true, P::typeIDB},
      {"same type", "p/2", 2, P::typeIDB, true, P::typeIDB},
      {"type clash", "p/2", 2, P::typeEDB, false, P::typeIDB},
      {"query type clashes too", "p/2", 2, P::typeQuery, false, P::typeIDB},
      {"arity clash", "p/2", 3, P::typeIDB, false, P::typeIDB},
      {"arity clash leaves type 0 alone", "q/0", 1, P::typeIDB, false, P::typeEDB},
  };
  for (const Step& s : steps) {
    // A refused addition still returns the index of the existing predicate, and the checks below
    // use it to show that type and arity were not overwritten.
    auto [index, ok] = table.add(s.name, s.arity, s.type);
    EXPECT_EQ(ok, s.ok) << s.what;
    EXPECT_EQ(table.getType(index), s.typeAfter) << s.what;
    EXPECT_EQ(table.getArity(index), s.name[0] == 'p' ? 2u : 0u) << s.what;
  }
  EXPECT_EQ(table.size(), 2u);
  EXPECT_EQ(table.find("p/2"), std::make_pair(0u, true));
  EXPECT_EQ(table.find(NAMES_ITEM("q/0")), std::make_pair(1u, true));
  // A miss comes back as index 0 with false. Index 0 also belongs to p/2, so only the flag tells
  // the two apart.
  EXPECT_EQ(table.find("p"), std::make_pair(0u, false));

  // The setters bypass the clash rules of add: q/0 goes from typeEDB to typeIDB, which add would
  // refuse. Later additions are compared with the new values, so p/2 now passes with arity 4.
  table.setArity(0, 4);
  table.setType(1, P::typeIDB);
  EXPECT_EQ(table.getArity(0), 4u);
  EXPECT_EQ(table.getType(1), P::typeIDB);
  EXPECT_EQ(table.add("p/2", 4, P::typeIDB).second, true);
}

// The rows set near misses side by side: aux# is hidden but aux is not, __prec is but _sol is not,
// and a quote needs an underscore after it. With typeBuiltin even #int and aux#9 stay visible.
TEST(PredicateNames, HiddenNames) {
  struct Case {
    const char* name;
    P::TYPE type;
    bool hidden;
  } cases[] = {
      {"aux#3", P::typeIDB, true},
      {"aux#", P::typeIDB, true},
      {"#choice_1", P::typeIDB, true},
      {"#query", P::typeQuery, true},
      {"#count", P::typeAggregate, true},
      {"#", P::typeUndef, true},
      {"__prec", P::typeIDB, true},
      {"magic#p/2#bf", P::typeIDB, true},
      {"\"_x", P::typeIDB, true},
      {"auxiliary/1", P::typeIDB, false},
      {"aux", P::typeIDB, false},
      {"magic_p", P::typeIDB, false},
      {"_sol", P::typeIDB, false},
      {"_", P::typeIDB, false},
      {"\"x", P::typeIDB, false},
      {"\"", P::typeIDB, false},
      {"p/2", P::typeEDB, false},
      {"-p/2", P::typeEDB, false},
      {"#int", P::typeBuiltin, false},
      {"aux#9", P::typeBuiltin, false},
  };
  P table;
  for (const Case& c : cases) {
    auto [index, isNew] = table.add(c.name, 0, c.type);
    ASSERT_TRUE(isNew) << c.name;
    EXPECT_EQ(table.isHidden(index), c.hidden) << c.name;
  }
  // The flag is fixed when the name is created.
  unsigned later = table.add("#later", 0, P::typeUndef).first;
  // Had #later been added as typeBuiltin it would be visible, like #int above; setting that type
  // afterwards comes too late.
  table.setType(later, P::typeBuiltin);
  EXPECT_TRUE(table.isHidden(later));
}

TEST(PredicateNames, RenameAddsAFurtherName) {
  P table;
  unsigned m = table.add("magic#p/2#bf", 1, P::typeIDB).first;
  unsigned other = table.add("magic_p/2_bf", 1, P::typeIDB).first;
  EXPECT_FALSE(table.rename(m, "magic_p/2_bf"));  // taken: nothing changes
  EXPECT_STREQ(table.getName(m), "magic#p/2#bf");
  EXPECT_TRUE(table.rename(m, "magic_p/2_bf_0"));
  EXPECT_STREQ(table.getName(m), "magic_p/2_bf_0");
  EXPECT_EQ(table.getPrintLength(m), 7u);  // "magic_p"
  EXPECT_EQ(table.find("magic#p/2#bf"), std::make_pair(m, true));
  EXPECT_EQ(table.find("magic_p/2_bf_0"), std::make_pair(m, true));
  EXPECT_EQ(table.find("magic_p/2_bf"), std::make_pair(other, true));
  // The size counts predicates, not names: three names are findable here, but they belong to two
  // predicates.
  EXPECT_EQ(table.size(), 2u);
  EXPECT_EQ(table.getArity(m), 1u);
  EXPECT_TRUE(table.isHidden(m));  // per predicate, not per name
  // A renamed predicate is still interned under its old name, unchanged.
  EXPECT_EQ(table.add("magic#p/2#bf", 1, P::typeIDB), std::make_pair(m, true));
  EXPECT_EQ(table.size(), 2u);

  // The new name has no slash, so the print length is all of pred0, while magic_p/2_bf_0 above is
  // cut before its slash.
  unsigned g = table.add("\"_long_generated_name", 0, P::typeIDB).first;
  EXPECT_TRUE(table.rename(g, "pred0"));
  EXPECT_STREQ(table.getName(g), "pred0");
  EXPECT_EQ(table.getPrintLength(g), 5u);
}

TEST(PredicateNames, WalkInNameOrder) {
  P table;
  table.add("q/1", 1, P::typeEDB);
  table.add("B/0", 0, P::typeEDB);
  table.add("p/2", 2, P::typeEDB);
  table.add("\xC3\xA9/0", 0, P::typeEDB);
  table.add("-p/2", 2, P::typeEDB);
  // Index 0 now owns two names, so five predicates give six visits, and q/1 and a/1 both report
  // index 0.
  table.rename(0, "a/1");
  std::vector<std::tuple<unsigned, std::string, unsigned>> seen;
  table.forEachByName([&seen](unsigned index, const char* name, unsigned arity) {
    seen.emplace_back(index, name, arity);
  });
  // The order is by unsigned byte: '-' (0x2D), 'B' (0x42), the lower-case letters, then 0xC3.
  // Compared as signed characters, the last name would come first.
  std::vector<std::tuple<unsigned, std::string, unsigned>> expected{
      {4, "-p/2", 2}, {1, "B/0", 0}, {0, "a/1", 1},
      {2, "p/2", 2},  {0, "q/1", 1}, {3, "\xC3\xA9/0", 0}};
  EXPECT_EQ(seen, expected);
}

TEST(PredicateNames, ManyNamesAndRenamesStayFindable) {
  // Renamings interleaved with growth: every name, current or given up, keeps finding its
  // predicate after the table has grown several times, and name texts never move.
  // Some names are long enough to take a block of their own between the short ones.
  P table;
  const unsigned count = 5000;
  // The long names are those of 250, 750 and so on up to 4750, ten in all.
  auto nameOf = [](unsigned i) {
    return "p" + std::to_string(i) + (i % 500 == 250 ? std::string(20000, 'x') : "") + "/1";
  };
  // These pointers are taken before any renaming, so they refer to the first name of each
  // predicate.
  std::vector<const char*> firstTexts;
  for (unsigned i = 0; i < count; ++i) {
    std::string name = nameOf(i);
    ASSERT_EQ(table.add(name.c_str(), 1, P::typeEDB), std::make_pair(i, true));
    ASSERT_EQ(table.getPrintLength(i), name.size() - 2);
    firstTexts.push_back(table.getName(i));
    if (i % 7 == 3) {
      ASSERT_TRUE(table.rename(i, ("r" + std::to_string(i)).c_str()));
    }
  }
  for (unsigned i = 0; i < count; ++i) {
    std::string first = nameOf(i);
    ASSERT_EQ(table.find(first), std::make_pair(i, true)) << first;
    if (i % 7 == 3) {
      ASSERT_EQ(table.find("r" + std::to_string(i)), std::make_pair(i, true));
      ASSERT_STREQ(table.getName(i), ("r" + std::to_string(i)).c_str());
      ASSERT_EQ(table.getPrintLength(i), std::to_string(i).size() + 1);
      ASSERT_STREQ(firstTexts[i], first.c_str());
    } else {
      // On plain char pointers this compares addresses, not text, so a moved copy with equal
      // characters would fail.
      ASSERT_EQ(table.getName(i), firstTexts[i]);
    }
    // The hash stays that of the first name even after a rename: predicate 3 is now called r3 but
    // keeps the hash of p3/1.
    ASSERT_EQ(table.getNameHash(i), hashName(first.c_str()));
  }
  // Since 4 % 7 is 4, predicate 4 was never renamed and r4 does not exist.
  EXPECT_EQ(table.find("r4"), std::make_pair(0u, false));
  EXPECT_EQ(table.find(""), std::make_pair(0u, false));
  // A given-up name cannot be taken again, neither by the same predicate nor by another.
  EXPECT_FALSE(table.rename(3, "p3/1"));
  EXPECT_FALSE(table.rename(4, "p3/1"));
  EXPECT_FALSE(table.rename(4, nameOf(250).c_str()));

  unsigned walked = 0;
  std::string previous;
  table.forEachByName([&](unsigned, const char* name, unsigned) {
    // The first name has no predecessor to compare with. The strict comparison also rules out
    // visiting a name twice.
    if (walked++ > 0) {
      EXPECT_LT(previous, name);
    }
    previous = name;
  });
  // The second term counts the renamed predicates 3, 10, 17 and so on: (5000 + 3) / 7 is 714, so
  // 5714 names are walked.
  EXPECT_EQ(walked, count + (count + 3) / 7);

  // Moving a table keeps its names where they are.
  P moved;
  moved = std::move(table);
  EXPECT_EQ(moved.find("r10"), std::make_pair(10u, true));
  EXPECT_EQ(moved.getName(0), firstTexts[0]);
  // The moved-to table goes on numbering at 5000, which also shows that neither renames nor
  // refused renames use up an index.
  EXPECT_EQ(moved.add("new/0", 0, P::typeIDB), std::make_pair(count, true));
}
