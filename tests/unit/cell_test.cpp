// Tests of the instantiation cell: the phases over EDB, I and the delta interpretation, the
// unbound-argument bits, cells without enumerator, index ranges and copies.
#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "driver/program.h"
#include "grounding/cell.h"
#include "grounding/indices.h"
#include "model/builtin.h"
#include "model/complex_term.h"

namespace {

using P = PREDICATE_NAMES;
using LIT = TLITERAL<ATOM>;
using Args = std::vector<TERM>;

// The number is the variable's slot in the substitution array, so the literals here may use only
// variables 0 to 7.
TERM var(unsigned n) { return TERM(TERM::KIND::VARIABLE, n); }
TERM num(int v) { return TERM(v, 0); }
// The caller states groundness; it is not derived from the arguments. Pass true only when no
// variable occurs at any depth.
TERM fn(const char* f, Args args, bool ground) {
  return COMPLEX_TERM::makeFunction(f, std::move(args), ground);
}

// Predicates are named with their arity, so ce_p with one argument becomes "ce_p/1". An atom
// without arguments gets a null list, not an empty one.
ATOM atom(const std::string& name, Args args, P::TYPE type) {
  std::string full = name + "/" + std::to_string(args.size());
  return ATOM(full.c_str(), args.empty() ? nullptr : &args, type);
}

template <class T>
std::string text(const T& value) {
  std::ostringstream out;
  out << value;
  return out.str();
}

class CellTest : public ::testing::Test {
 protected:
  void SetUp() override {
    EDB.clear();
    I.clear();
  }
  void TearDown() override {
    // The indices are built over the stored atoms, so they are released before those atoms are
    // cleared.
    deleteIndices(indices);
    EDB.clear();
    I.clear();
  }

  // Bindings must be written to subst before this call, because the constructor already decides
  // which arguments are unbound and where enumeration starts. An indexArgument of -1 asks for a
  // plain scan.
  cell make(const LIT& literal, int consider, const INTERPRET* d, int indexArgument = -1) {
    // The table may be shorter than the predicate's number, as when no index was created; that
    // case reads as "no index".
    const INDEX_TYPE* index = literal.getIndex() < indices.size() ? indices[literal.getIndex()] : nullptr;
    return cell(literal, subst, d, nullptr, nullptr, consider, index, indexArgument);
  }
  // Every candidate of the cell in order, with the phase it came from.
  std::vector<std::string> drain(cell& c, const LIT& literal, const INTERPRET* d) {
    // Advancing needs the same index and delta the cell was built with, so the lookup repeats the
    // one in make.
    const INDEX_TYPE* index = literal.getIndex() < indices.size() ? indices[literal.getIndex()] : nullptr;
    std::vector<std::string> out;
    // The cap turns a cell that never reaches its end into a failed comparison instead of a
    // hanging test.
    for (int guard = 0; !c.atEnd() && guard < 100; ++guard) {
      // The phase is read before advancing, since the next step may already move to another part.
      out.push_back(std::to_string(c.getPhase()) + ":" + text(**c.getSubstAtom()));
      c.goToNextSubstAtom(literal, I, d, subst, index);
    }
    return out;
  }

  // GoogleTest builds a new fixture object per test, so every slot starts unbound and delta starts
  // empty without any clearing in SetUp.
  TERM subst[8];
  INTERPRET delta;
  INDEX_TABLE indices;
};

// ---------------------------------------------------------------------------------------
// Phases

TEST_F(CellTest, EnumeratesEachPartInTurn) {
  // Each argument names its part: 1 is I.positive, 2 I.undefined, 3 delta.positive and 4
  // delta.undefined. The second atom in the last part shows that the phase stays put until its
  // part is exhausted.
  I.positive.add(atom("ce_p", {num(1)}, P::typeIDB));
  I.undefined.add(atom("ce_p", {num(2)}, P::typeIDB));
  delta.positive.add(atom("ce_p", {num(3)}, P::typeIDB));
  delta.undefined.add(atom("ce_p", {num(4)}, P::typeIDB));
  delta.undefined.add(atom("ce_p", {num(5)}, P::typeIDB));
  // Another predicate's atoms in the same parts are never candidates.
  I.positive.add(atom("ce_other", {num(9)}, P::typeIDB));
  LIT p(atom("ce_p", {var(0)}, P::typeIDB), false);

  struct Case {
    int consider;
    std::vector<std::string> expected;
  } cases[] = {
      {0, {"1:ce_p(1)", "2:ce_p(2)"}},
      {1, {"3:ce_p(3)", "4:ce_p(4)", "4:ce_p(5)"}},
      {2, {"1:ce_p(1)", "2:ce_p(2)", "3:ce_p(3)", "4:ce_p(4)", "4:ce_p(5)"}},
  };
  for (const Case& c : cases) {
    cell x = make(p, c.consider, &delta);
    EXPECT_FALSE(x.isAllBound());
    EXPECT_EQ(drain(x, p, &delta), c.expected) << "consider " << c.consider;
  }
}

TEST_F(CellTest, EmptyPartsAreSkippedAndAnEmptyDeltaEndsAtOnce) {
  I.undefined.add(atom("ce_q", {num(2)}, P::typeIDB));
  delta.undefined.add(atom("ce_q", {num(4)}, P::typeIDB));
  I.positive.add(atom("ce_e", {num(1)}, P::typeIDB));
  LIT q(atom("ce_q", {var(0)}, P::typeIDB), false);
  LIT e(atom("ce_e", {var(0)}, P::typeIDB), false);

  // Phases 1 and 3 hold no ce_q atom, so the cell must start in phase 2 and go straight on to 4.
  cell both = make(q, 2, &delta);
  EXPECT_EQ(drain(both, q, &delta), (std::vector<std::string>{"2:ce_q(2)", "4:ce_q(4)"}));
  cell onlyDelta = make(e, 1, &delta);
  // The end is reached by construction alone, so a caller has to test atEnd before it reads the
  // first candidate.
  EXPECT_TRUE(onlyDelta.atEnd());
  // No delta interpretation reads as an empty one.
  cell noDelta = make(e, 2, nullptr);
  EXPECT_EQ(drain(noDelta, e, nullptr), std::vector<std::string>{"1:ce_e(1)"});
}

TEST_F(CellTest, FactsOnlyPredicateIsReadOnlyFromEDB) {
  EDB.add(atom("ce_f", {num(1)}, P::typeEDB));
  EDB.add(atom("ce_f", {num(2)}, P::typeEDB));
  // Atoms of the same predicate elsewhere are not read.
  I.positive.add(atom("ce_f", {num(7)}, P::typeEDB));
  delta.positive.add(atom("ce_f", {num(8)}, P::typeEDB));
  LIT f(atom("ce_f", {var(0)}, P::typeEDB), false);
  // Even 1, which otherwise means delta only, must yield the facts in phase 0.
  for (int consider : {0, 1, 2}) {
    cell x = make(f, consider, &delta);
    EXPECT_EQ(x.getPredicateType(), P::typeEDB);
    EXPECT_EQ(drain(x, f, &delta), (std::vector<std::string>{"0:ce_f(1)", "0:ce_f(2)"}))
        << "consider " << consider;
  }
}

// ---------------------------------------------------------------------------------------
// Bits and cells without enumerator

TEST_F(CellTest, BitsMarkTheArgumentsLeftUnbound) {
  EDB.add(atom("ce_b", {num(1), num(1)}, P::typeEDB));
  EDB.add(atom("ce_b", {fn("ce_g", {num(3)}, true), num(1)}, P::typeEDB));
  // Only variable 1 is bound. Variables 0, 2 and 3 stay unbound, which makes ce_g(var 1) a bound
  // argument, while var 3 inside ce_h leaves its whole enclosing argument unbound.
  subst[1] = num(3);
  // There is one bit per argument, not per variable, so a repeated unbound variable sets both of
  // its positions.
  struct Case {
    const char* what;
    LIT literal;
    std::vector<bool> bits;
  } cases[] = {
      {"repeated unbound variable", LIT(atom("ce_b", {var(0), var(0)}, P::typeEDB), false),
       {true, true}},
      {"bound function term, unbound variable",
       LIT(atom("ce_b", {fn("ce_g", {var(1)}, false), var(2)}, P::typeEDB), false), {false, true}},
      {"unbound inside a nested function term",
       LIT(atom("ce_b", {fn("ce_g", {fn("ce_h", {var(1), var(3)}, false)}, false), num(1)},
                P::typeEDB),
           false),
       {true, false}},
  };
  for (const Case& c : cases) {
    cell x = make(c.literal, 0, nullptr);
    // This has to be an ASSERT, as the loop below would otherwise index past the end of a shorter
    // vector.
    ASSERT_EQ(x.getUnboundArguments().size(), c.bits.size()) << c.what;
    for (unsigned i = 0; i < c.bits.size(); ++i)
      EXPECT_EQ(x.getUnboundArguments()[i], c.bits[i]) << c.what << " argument " << i;
    EXPECT_FALSE(x.isAllBound()) << c.what;
    // One unbound argument is enough for an enumerator. The third literal matches neither stored
    // atom and still has one.
    EXPECT_NE(x.getSubstAtom(), nullptr) << c.what;
  }
}

TEST_F(CellTest, BoundLiteralsAndBuiltinsHaveNoEnumerator) {
  EDB.add(atom("ce_a", {num(1)}, P::typeEDB));
  subst[0] = num(1);
  LIT bound(atom("ce_a", {var(0)}, P::typeEDB), false);
  cell x = make(bound, 0, nullptr);
  EXPECT_TRUE(x.isAllBound());
  EXPECT_EQ(x.getSubstAtom(), nullptr);
  // The vector keeps the literal's arity even when nothing is unbound.
  EXPECT_EQ(x.getUnboundArguments().size(), 1u);

  auto [index, fresh] = ATOM::Predicates.add("#int", 3, P::typeBuiltin);
  static_cast<void>(fresh);
  Args args = {num(1), num(3), var(5)};
  LIT builtin(ATOM(index, &args), false);
  cell b = make(builtin, 0, nullptr);
  // The third argument is unbound, yet there is no enumerator: a null getSubstAtom does not by
  // itself mean that the literal is fully bound.
  EXPECT_FALSE(b.isAllBound());
  EXPECT_EQ(b.getSubstAtom(), nullptr);
  EXPECT_EQ(b.enumerationValue.status, ENUMERATION_STATE::NOT_STARTED);
  // Values unlike the initial state are set first, so that a copy which merely restarted would be
  // noticed.
  b.enumerationValue.status = ENUMERATION_STATE::NEXT_VALUE;
  b.enumerationValue.next = 2;
  cell copy(b);
  EXPECT_EQ(copy.enumerationValue.status, ENUMERATION_STATE::NEXT_VALUE);
  EXPECT_EQ(copy.enumerationValue.next, 2);
}

TEST_F(CellTest, WideLiteralKeepsEveryBit) {
  Args args;
  // Seventy arguments do not fit in one 64-bit word. Argument 64 is var(4), unbound and beyond
  // that limit; argument 7 is var(2), which big binds; argument 66 is a constant.
  for (unsigned i = 0; i < 70; ++i) args.push_back(i % 3 == 0 ? num(1) : var(i % 5));
  LIT wide(atom("ce_wide", args, P::typeEDB), false);
  TERM big[8];
  big[2] = num(4);
  cell x(wide, big, nullptr, nullptr, nullptr, 0, nullptr, -1);
  ASSERT_EQ(x.getUnboundArguments().size(), 70u);
  for (unsigned i = 0; i < 70; ++i)
    EXPECT_EQ(x.getUnboundArguments()[i], i % 3 != 0 && i % 5 != 2) << i;
  EXPECT_TRUE(x.atEnd());  // no atoms
}

// ---------------------------------------------------------------------------------------
// Index ranges

TEST_F(CellTest, IndexedCellWalksTheRangeOfTheInstantiatedKey) {
  // The two ce_k(3) atoms are separated by a ce_k(4) atom, so the expected result cannot come from
  // a run of neighbours in insertion order.
  EDB.add(atom("ce_r", {fn("ce_k", {num(3)}, true), num(1)}, P::typeEDB));
  EDB.add(atom("ce_r", {fn("ce_k", {num(4)}, true), num(2)}, P::typeEDB));
  EDB.add(atom("ce_r", {fn("ce_k", {num(3)}, true), num(5)}, P::typeEDB));
  LIT r(atom("ce_r", {fn("ce_k", {var(1)}, false), var(2)}, P::typeEDB), false);
  createIndexFor(indices, r, 0, false, nullptr);
  // With this binding the indexed argument ce_k(var 1) becomes the key ce_k(3).
  subst[1] = num(3);
  cell x = make(r, 2, &delta, 0);
  EXPECT_EQ(x.getIndexArgument(), 0);
  EXPECT_EQ(drain(x, r, &delta), (std::vector<std::string>{"0:ce_r(ce_k(3),1)", "0:ce_r(ce_k(3),5)"}));
  // No atom has the key ce_k(7), so the range is empty and the cell is at its end from the start.
  subst[1] = num(7);
  cell none = make(r, 0, nullptr, 0);
  EXPECT_TRUE(none.atEnd());
}

TEST_F(CellTest, IndexedCellCrossesThePartsOfAnUnsolvedPredicate) {
  I.positive.add(atom("ce_u", {num(1), num(10)}, P::typeIDB));
  I.positive.add(atom("ce_u", {num(2), num(11)}, P::typeIDB));
  delta.positive.add(atom("ce_u", {num(1), num(12)}, P::typeIDB));
  delta.undefined.add(atom("ce_u", {num(1), num(13)}, P::typeIDB));
  delta.undefined.add(atom("ce_u", {num(1), num(14)}, P::typeIDB));
  LIT u(atom("ce_u", {var(0), var(1)}, P::typeIDB), false);
  createIndexFor(indices, u, 0, true, &delta);
  // Key 1 leaves out ce_u(2,11) in phase 1. Phase 2 is empty and is passed over.
  subst[0] = num(1);
  cell x = make(u, 2, &delta, 0);
  EXPECT_EQ(drain(x, u, &delta), (std::vector<std::string>{"1:ce_u(1,10)", "3:ce_u(1,12)",
                                                           "4:ce_u(1,13)", "4:ce_u(1,14)"}));
  // An index that does not hold the argument is not used: the cell scans instead.
  cell unindexed = make(u, 0, &delta, 1);
  EXPECT_EQ(unindexed.getIndexArgument(), -1);
  // The scan also returns ce_u(2,11) although variable 0 is bound to 1: candidates of a scan are
  // not filtered by the bound arguments.
  EXPECT_EQ(drain(unindexed, u, &delta).size(), 2u);
}

TEST_F(CellTest, CopyContinuesOnItsOwn) {
  for (int i = 1; i <= 3; ++i) I.positive.add(atom("ce_c", {num(i)}, P::typeIDB));
  LIT c(atom("ce_c", {var(0)}, P::typeIDB), false);
  cell x = make(c, 0, nullptr);
  // One step before copying puts the cell on ce_c(2), so the copy has to take over a position and
  // not just start again.
  x.goToNextSubstAtom(c, I, nullptr, subst, nullptr);
  cell copy(x);
  // The original is drained first; if the two shared their position, the copy would have nothing
  // left.
  EXPECT_EQ(drain(x, c, nullptr), (std::vector<std::string>{"1:ce_c(2)", "1:ce_c(3)"}));
  EXPECT_EQ(drain(copy, c, nullptr), (std::vector<std::string>{"1:ce_c(2)", "1:ce_c(3)"}));
  // Advancing a cell at its end changes nothing.
  x.goToNextSubstAtom(c, I, nullptr, subst, nullptr);
  EXPECT_TRUE(x.atEnd());
}

}  // namespace
