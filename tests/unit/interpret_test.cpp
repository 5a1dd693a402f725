// Tests of interpretations: the non-ground true and undefined parts, and the ground
// interpretations and atom sets with their trails, copies, resets and order.
#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "model/gatomset.h"
#include "model/ginterpret.h"
#include "model/interpret.h"

namespace {

using P = PREDICATE_NAMES;
using Args = std::vector<TERM>;

// The predicate table is shared by the whole process, so the tests here keep to name prefixes of
// their own, such as in_ and it_.
ATOM atom(const char* name, int arg) {
  Args args{TERM(arg, 0)};
  return ATOM(name, &args, P::typeIDB);
}

// Takes the iterator by value, so the caller's own still stands on its first atom;
// AddPositiveMovesFromUndefined dereferences undefinedA after draining it.
std::string drain(ATOMSET::FIND_RESULT it) {
  std::ostringstream out;
  for (; !it.atEnd(); it++) out << (out.tellp() > 0 ? " " : "") << *it;
  return out.str();
}

// Sets the number of ground atoms for one test.
class GroundAtoms {
 public:
  // Saves one size and restores both from it, so the two must be equal beforehand. Declare the
  // guard before the objects it sizes: it then outlives them.
  explicit GroundAtoms(unsigned n) : before(GATOMSET::SIZE) {
    GATOMSET::SIZE = GINTERPRET::SIZE = n;
  }
  ~GroundAtoms() { GATOMSET::SIZE = GINTERPRET::SIZE = before; }

 private:
  unsigned before;
};

// Joins one digit per ground atom, in index order. This stays readable because the values used are
// single digits: 0 undefined, 1 false, 2 must-be-true, 4 and 8 the two true values.
std::string valuesOf(const GINTERPRET& I) {
  std::string out;
  for (unsigned i = 0; i < GINTERPRET::SIZE; ++i) out += std::to_string(I.values[i]);
  return out;
}

}  // namespace

TEST(Interpret, AddPositiveMovesFromUndefined) {
  INTERPRET I;
  ATOM a1 = atom("in_a/1", 1), a2 = atom("in_a/1", 2);
  I.undefined.add(a1);
  I.undefined.add(a2);

  // Passes a newly built equal atom, not a1 itself, so the move has to match by content.
  auto moved = I.addPositive(atom("in_a/1", 1), true);
  EXPECT_TRUE(moved.second);
  EXPECT_FALSE(I.undefined.contains(a1));
  EXPECT_TRUE(I.positive.contains(a1));
  EXPECT_FALSE(I.addPositive(a1).second);

  // An atom taken from the undefined part itself.
  ATOMSET::FIND_RESULT undefinedA;
  I.findInUndefinedPart(a1, undefinedA);
  ASSERT_EQ(drain(undefinedA), "in_a(2)");
  // The atom leaves the set undefinedA stands in, so the iterator is not used after this call.
  EXPECT_TRUE(I.addPositive(*undefinedA).second);
  EXPECT_TRUE(I.undefined[a1.getIndex()].empty());

  ATOMSET::FIND_RESULT trueA;
  I.findInPositivePart(a1, trueA);
  EXPECT_EQ(drain(trueA), "in_a(1) in_a(2)");

  // A predicate with no set in the undefined part.
  ATOM b = atom("in_b/1", 1);
  EXPECT_TRUE(I.addPositive(b).second);
  // trueA still stands on in_a(1) from the search above, so reaching the end shows that a search
  // without a set overwrites the old position.
  I.findInUndefinedPart(b, trueA);
  EXPECT_TRUE(trueA.atEnd());

  I.clear();
  I.findInPositivePart(a1, trueA);
  EXPECT_TRUE(trueA.atEnd());
}

TEST(Interpret, IsTrue) {
  INTERPRET I;
  ATOM t = atom("it_a/1", 1), u = atom("it_a/1", 2), absent = atom("it_a/1", 3);
  // This predicate is added to neither part, so the lookup meets no set at all, unlike absent,
  // whose predicate has sets.
  ATOM noSet = atom("it_late/1", 1);
  I.positive.add(t);
  I.undefined.add(u);
  struct Case {
    const ATOM& a;
    bool positive, negative;  // isTrue of a and of not a
  } cases[] = {
      {t, true, false},
      {u, false, false},
      {absent, false, true},
      {noSet, false, true},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(I.isTrue(TLITERAL<ATOM>(c.a, false)), c.positive) << c.a;
    // An undefined atom makes neither literal true, while an atom in neither part counts as false
    // and makes its negation true.
    EXPECT_EQ(I.isTrue(TLITERAL<ATOM>(c.a, true)), c.negative) << "not " << c.a;
  }
}

TEST(GAtomSet, CopyResetOrder) {
  GroundAtoms size(4);
  GATOMSET a;
  // Building the string from a range compares all four bytes; a plain C string would end at the
  // first zero.
  EXPECT_EQ(std::string(a.membership.get(), a.membership.get() + 4), std::string(4, '\0'));
  a.membership[1] = 1;
  GATOMSET copy(a);
  a.membership[2] = 1;
  EXPECT_EQ(copy.membership[1], 1);
  EXPECT_EQ(copy.membership[2], 0);
  copy = a;
  EXPECT_EQ(copy.membership[2], 1);
  a.reset();
  for (unsigned i = 0; i < 4; ++i) EXPECT_EQ(a.membership[i], 0) << i;
  EXPECT_EQ(copy.membership[1], 1);

  struct Case {
    std::vector<unsigned char> x, y;
    bool less;
  } cases[] = {
      {{0, 0, 0, 0}, {0, 0, 0, 0}, false},
      {{0, 0, 0, 1}, {0, 0, 1, 0}, true},  // the first atom that differs decides
      {{1, 0, 0, 0}, {0, 1, 1, 1}, false},
      {{0, 1, 0, 0}, {0, 1, 0, 1}, true},
  };
  for (const Case& c : cases) {
    GATOMSET x, y;
    std::copy(c.x.begin(), c.x.end(), x.membership.get());
    std::copy(c.y.begin(), c.y.end(), y.membership.get());
    EXPECT_EQ(std::less<GATOMSET>()(x, y), c.less);
    // The reverse is checked only here, because a row marked false may be equal or truly greater,
    // as {1,0,0,0} against {0,1,1,1} is.
    if (c.less) {
      EXPECT_FALSE(y < x);
    }
  }
}

TEST(GInterpret, Construction) {
  GroundAtoms size(3);
  GINTERPRET plain(0, UNDEFINED);
  EXPECT_EQ(valuesOf(plain), "000");
  EXPECT_EQ(plain.mustBeTrueCount, 0);
  EXPECT_FALSE(plain.recording);
  EXPECT_EQ(plain.cost.levelCount, 0u);
  // With no cost levels there is no sums array, so levelCount must be consulted before indexing
  // it.
  EXPECT_EQ(plain.cost.sums, nullptr);

  GINTERPRET levels(2, FALSE);
  EXPECT_EQ(valuesOf(levels), "111");
  ASSERT_EQ(levels.cost.levelCount, 2u);
  EXPECT_EQ(levels.cost.sums[0], 0u);
  EXPECT_EQ(levels.cost.sums[1], 0u);

  EXPECT_TRUE(isTrueValue(TRUE_FROM_MUST_BE_TRUE));
  EXPECT_TRUE(isTrueValue(TRUE_FROM_UNDEFINED));
  EXPECT_FALSE(isTrueValue(MUST_BE_TRUE));
  EXPECT_TRUE(isTrueOrMustBeTrue(MUST_BE_TRUE));
  EXPECT_FALSE(isTrueOrMustBeTrue(FALSE));
}

TEST(GInterpret, AssignAndUndoToMarker) {
  GroundAtoms size(4);
  GINTERPRET I(1, UNDEFINED);
  I.assign(0, FALSE);
  EXPECT_TRUE(I.undoTrail.empty());  // not recording

  I.recording = true;
  I.pushMarker();
  // The engine's own counting around assign: atom 1 becomes must-be-true, then true.
  I.assign(1, MUST_BE_TRUE);
  // assign leaves this counter to its caller, whereas undoToMarker corrects it.
  ++I.mustBeTrueCount;
  I.assign(2, TRUE_FROM_UNDEFINED);
  // A level sum that changed inside the step.
  I.costUndoTrail.emplace_back(1, I.cost.sums[0]);
  I.cost.sums[0] = 5000000000ull;  // beyond 32 bits

  I.pushMarker();
  I.assign(1, TRUE_FROM_MUST_BE_TRUE);
  --I.mustBeTrueCount;
  I.assign(3, MUST_BE_TRUE);
  ++I.mustBeTrueCount;
  // The old sum must be saved before the change. Levels count from 1 in the trail, so level 1
  // belongs to sums[0].
  I.costUndoTrail.emplace_back(1, I.cost.sums[0]);
  I.cost.sums[0] += 7000;
  EXPECT_EQ(valuesOf(I), "1482");
  EXPECT_EQ(I.mustBeTrueCount, 1);
  using Entry = std::pair<unsigned, TruthValue>;
  // Entries hold the value before each assignment, not after. Atom 0 is missing because it was
  // assigned before recording began.
  EXPECT_EQ(I.undoTrail, (std::vector<Entry>{{GINTERPRET::MARKER, UNDEFINED},
                                             {1, UNDEFINED},
                                             {2, UNDEFINED},
                                             {GINTERPRET::MARKER, UNDEFINED},
                                             {1, MUST_BE_TRUE},
                                             {3, UNDEFINED}}));

  struct Step {
    const char* values;
    int mustBeTrue;
    COST::Sum sum;
    std::size_t trail, costTrail;
  } steps[] = {
      {"1280", 1, 5000000000ull, 3, 2},  // inner step undone
      {"1000", 0, 0, 0, 0},              // outer step undone
      {"1000", 0, 0, 0, 0},              // nothing left: no change
  };
  for (const Step& s : steps) {
    // The first call takes atom 3 from 2 to 0 and atom 1 from 4 back to 2, so the must-be-true
    // count goes 1 - 1 + 1 = 1. The value trail shrinks from 6 entries to 3, and the cost trail
    // from 4 to 2, since each marker takes an entry there too. Atom 0 stays false to the end.
    I.undoToMarker();
    EXPECT_EQ(valuesOf(I), s.values);
    EXPECT_EQ(I.mustBeTrueCount, s.mustBeTrue) << s.values;
    EXPECT_EQ(I.cost.sums[0], s.sum) << s.values;
    EXPECT_EQ(I.undoTrail.size(), s.trail) << s.values;
    EXPECT_EQ(I.costUndoTrail.size(), s.costTrail) << s.values;
  }
  EXPECT_TRUE(I.recording);
}

TEST(GInterpret, CopyAndAssignment) {
  GroundAtoms size(2);
  GINTERPRET I(1, UNDEFINED);
  I.recording = true;
  I.pushMarker();
  I.assign(0, MUST_BE_TRUE);
  I.mustBeTrueCount = 1;
  I.cost.sums[0] = 3000;

  GINTERPRET copy(I);
  EXPECT_EQ(valuesOf(copy), "20");
  EXPECT_EQ(copy.mustBeTrueCount, 1);
  EXPECT_EQ(copy.cost.sums[0], 3000u);
  // The copy constructor takes values, count and costs but starts with recording off and empty
  // trails; the assignment below takes those as well.
  EXPECT_FALSE(copy.recording);
  EXPECT_TRUE(copy.undoTrail.empty());
  EXPECT_TRUE(copy.costUndoTrail.empty());
  copy.assign(1, FALSE);
  EXPECT_EQ(valuesOf(I), "20");  // deep copy

  // Starts with three levels and other values, so the assignment has to replace the cost array as
  // well as its contents.
  GINTERPRET assigned(3, FALSE);
  assigned = I;
  EXPECT_EQ(valuesOf(assigned), "20");
  EXPECT_TRUE(assigned.recording);
  EXPECT_EQ(assigned.undoTrail, I.undoTrail);
  EXPECT_EQ(assigned.costUndoTrail, I.costUndoTrail);
  EXPECT_EQ(assigned.cost.levelCount, 1u);
  // Self-assignment must not release the values before they are copied.
  assigned = assigned;
  EXPECT_EQ(valuesOf(assigned), "20");

  // A source made before the number of ground atoms was known has no values.
  GINTERPRET early = [] {
    // The guard ends with the lambda, so SIZE is 2 again while early still has no values.
    GroundAtoms none(0);
    return GINTERPRET(0, UNDEFINED);
  }();
  EXPECT_EQ(early.values, nullptr);
  // Copying SIZE values here would read through a null pointer; the target must drop its own array
  // instead.
  assigned = early;
  EXPECT_EQ(assigned.values, nullptr);
}
