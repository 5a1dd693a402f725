// Tests of the grounder's atom status table: bits per atom across arities and table growth,
// remembered output ids that move with their entries, tables given back whole, and the node
// map for atoms of very many arguments.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "grounding/atom_status.h"

namespace {

using P = PREDICATE_NAMES;

ATOM atom(const char* name, const std::vector<TERM>& args) {
  return ATOM(name, args.empty() ? nullptr : &args, P::typeIDB);
}

TEST(AtomStatus, BitsPerAtomAcrossAritiesAndGrowth) {
  ATOM_STATUS status;
  std::vector<ATOM> atoms;
  // More atoms than the first width of entry numbers holds, so slots are widened too.
  for (int i = 0; i < 50000; ++i) {
    atoms.push_back(atom("as_p/1", {TERM(i, 0)}));
    atoms.push_back(atom("as_q/3", {TERM(i, 0), TERM("c"), TERM(-i, 0)}));
  }
  atoms.push_back(atom("as_r", {}));
  for (std::size_t i = 0; i < atoms.size(); ++i)
    if (i % 3 != 0) status.set(atoms[i], static_cast<ATOM_STATUS::BITS>(1u << (i % 7)));
  for (std::size_t i = 0; i < atoms.size(); ++i) {
    ATOM_STATUS::BITS expected = i % 3 != 0 ? static_cast<ATOM_STATUS::BITS>(1u << (i % 7)) : 0;
    ASSERT_EQ(status.get(atoms[i]), expected) << i;
  }
  // Equal atoms built anew find the same entry; unset clears only the given bits.
  ATOM again = atom("as_q/3", {TERM(5, 0), TERM("c"), TERM(-5, 0)});
  status.set(again, ATOM_STATUS::TRUE_I | ATOM_STATUS::UNDEFINED_I);
  status.unset(again, ATOM_STATUS::UNDEFINED_I);
  EXPECT_EQ(status.get(atoms[11]), static_cast<ATOM_STATUS::BITS>((1u << 4) | ATOM_STATUS::TRUE_I));

  std::uint32_t* id = nullptr;
  status.entryFor(atoms[0], id);
  ASSERT_NE(id, nullptr);
  EXPECT_EQ(*id, 0u);
  *id = 42;
  std::uint32_t* same = nullptr;
  status.entryFor(atom("as_p/1", {TERM(0, 0)}), same);
  EXPECT_EQ(same, id);
  EXPECT_EQ(*same, 42u);

  status.clear();
  EXPECT_EQ(status.get(atoms[1]), 0);
  EXPECT_EQ(status.size(), 0u);
}

TEST(AtomStatus, SmallTablesFillUpAndGrow) {
  // Per predicate, as many atoms as fill its first table to the last free slot, one more
  // (it grows), and a few beyond; missing atoms are looked up in each state.
  const int counts[] = {1, 6, 7, 8, 9, 14, 15};
  ATOM_STATUS status;
  for (int n : counts) {
    std::string name = "as_small" + std::to_string(n) + "/1";
    for (int i = 0; i < n; ++i) {
      status.set(atom(name.c_str(), {TERM(i, 0)}), ATOM_STATUS::TRUE_I);
      for (int j = 0; j <= i; ++j)
        ASSERT_EQ(status.get(atom(name.c_str(), {TERM(j, 0)})), ATOM_STATUS::TRUE_I) << n << " " << j;
      for (int j = i + 1; j < i + 20; ++j)
        ASSERT_EQ(status.get(atom(name.c_str(), {TERM(j, 0)})), 0) << n << " " << j;
    }
  }
  EXPECT_EQ(status.get(atom("as_small_none/1", {TERM(0, 0)})), 0);
}

TEST(AtomStatus, EntriesShareLongArgumentListsAndOutliveTheirAtom) {
  ATOM_STATUS status;
  ATOM* first = new ATOM(atom("as_s/3", {TERM(1, 0), TERM(2, 0), TERM(3, 0)}));
  status.set(*first, ATOM_STATUS::TRUE_I);
  // A writer of the atom copies the shared list first: the entry keeps its key.
  (*first->getParams())[2] = TERM(4, 0);
  EXPECT_EQ(status.get(atom("as_s/3", {TERM(1, 0), TERM(2, 0), TERM(3, 0)})), ATOM_STATUS::TRUE_I);
  EXPECT_EQ(status.get(*first), 0);
  delete first;
  EXPECT_EQ(status.get(atom("as_s/3", {TERM(1, 0), TERM(2, 0), TERM(3, 0)})), ATOM_STATUS::TRUE_I);
}

TEST(AtomStatus, EntriesKeepBitsAndIdsWhenTheirTableGrows) {
  // Places handed out stay valid until a table grows; what they held moves with the entry.
  ATOM_STATUS status;
  ATOM first = atom("as_g/2", {TERM(0, 0), TERM("x")});
  status.set(first, ATOM_STATUS::UNDEFINED_I);
  std::uint32_t* id = nullptr;
  status.entryFor(first, id);
  *id = 7;
  const std::uint64_t before = status.moves();
  // Looking up and changing known atoms moves nothing.
  std::uint32_t* again = nullptr;
  status.bitsFor(first) |= ATOM_STATUS::trueIn(1);
  status.entryFor(atom("as_g/2", {TERM(0, 0), TERM("x")}), again);
  EXPECT_EQ(again, id);
  EXPECT_EQ(status.moves(), before);
  // Enough atoms that the table ends larger than a huge page.
  for (int i = 1; i < 110000; ++i) {
    ATOM other = atom("as_g/2", {TERM(i, 0), TERM("x")});
    status.entryFor(other, again);
    *again = static_cast<std::uint32_t>(100 + i);
    status.set(other, ATOM_STATUS::TRUE_I);
  }
  EXPECT_NE(status.moves(), before);
  EXPECT_EQ(status.size(), 110000u);
  EXPECT_EQ(status.entryFor(first, again),
            static_cast<ATOM_STATUS::BITS>(ATOM_STATUS::UNDEFINED_I | ATOM_STATUS::trueIn(1)));
  EXPECT_EQ(*again, 7u);
  for (int i = 1; i < 110000; i += 7) {
    ASSERT_EQ(status.entryFor(atom("as_g/2", {TERM(i, 0), TERM("x")}), again), ATOM_STATUS::TRUE_I);
    ASSERT_EQ(*again, static_cast<std::uint32_t>(100 + i)) << i;
  }
  // Atoms of the same arguments under another predicate, and without arguments, are apart.
  EXPECT_EQ(status.get(atom("as_h/2", {TERM(5, 0), TERM("x")})), 0);
  status.set(atom("as_z", {}), ATOM_STATUS::TRUE_I);
  EXPECT_EQ(status.get(atom("as_z", {})), ATOM_STATUS::TRUE_I);
  status.clear();
  EXPECT_EQ(status.get(first), 0);
}

TEST(AtomStatus, AtomsOfVeryManyArgumentsUseTheNodeMap) {
  ATOM_STATUS status;
  std::vector<TERM> args(70000, TERM(1, 0));
  ATOM wide = atom("as_w/70000", args);
  status.set(wide, ATOM_STATUS::TRUE_I);
  args.back() = TERM(2, 0);
  ATOM other = atom("as_w/70000", args);
  EXPECT_EQ(status.get(wide), ATOM_STATUS::TRUE_I);
  EXPECT_EQ(status.get(other), 0);
  std::uint32_t unused = 0;
  std::uint32_t* id = &unused;
  EXPECT_EQ(status.entryFor(wide, id), ATOM_STATUS::TRUE_I);
  EXPECT_EQ(id, nullptr);
}

TEST(AtomStatus, ReleaseGivesBackOnlyTablesOfTrueAtomsWithoutIds) {
  // Per predicate, what its atoms hold, and whether its table may go.
  struct Case {
    const char* predicate;
    ATOM_STATUS::BITS bits;  // of every atom but the first, which stays at 0
    bool id;                 // the second atom has an output id
    bool released;
  };
  const Case cases[] = {
      {"rl_true/1", ATOM_STATUS::TRUE_I, false, true},
      {"rl_undefined/1", ATOM_STATUS::UNDEFINED_I, false, false},
      {"rl_delta/1", ATOM_STATUS::TRUE_I | ATOM_STATUS::trueIn(1), false, false},
      {"rl_id/1", ATOM_STATUS::TRUE_I, true, false},
  };
  ATOM_STATUS status;
  std::vector<ATOM> atoms;
  for (const Case& c : cases) {
    for (int i = 0; i < 20; ++i) atoms.push_back(atom(c.predicate, {TERM(i, 0)}));
    std::uint32_t* id = nullptr;
    status.entryFor(atoms[atoms.size() - 20], id);
    for (std::size_t k = atoms.size() - 19; k < atoms.size(); ++k) status.set(atoms[k], c.bits);
    if (c.id) {
      status.entryFor(atoms[atoms.size() - 19], id);
      *id = 7;
    }
  }
  const std::size_t before = status.size();
  const std::uint64_t moves = status.moves();
  std::size_t k = 0;
  for (const Case& c : cases) {
    const unsigned predicate = atoms[k].getIndex();
    EXPECT_EQ(status.release(predicate), c.released) << c.predicate;
    for (int i = 0; i < 20; ++i, ++k)
      EXPECT_EQ(status.get(atoms[k]), i == 0 || c.released ? 0 : c.bits) << c.predicate << i;
  }
  EXPECT_EQ(status.size(), before - 20);
  EXPECT_NE(status.moves(), moves);
  // A released table is made anew by the next entry, which has no id; a predicate without a
  // table has nothing to give back.
  std::uint32_t* id = nullptr;
  EXPECT_EQ(status.entryFor(atoms[1], id), 0);
  ASSERT_NE(id, nullptr);
  EXPECT_EQ(*id, 0u);
  EXPECT_FALSE(status.release(atom("rl_none/1", {TERM(1, 0)}).getIndex()));
  EXPECT_FALSE(status.release(1u << 30));
}

}  // namespace
