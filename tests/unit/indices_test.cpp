// Tests of the argument indices: the key multimap, the three index kinds and their parts,
// the choice of the indexed argument, lazy creation and the per-iteration delta parts.
#include <gtest/gtest.h>

#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "driver/options.h"
#include "driver/program.h"
#include "grounding/indices.h"
#include "grounding/ordered_body.h"
#include "grounding/selectivity.h"
#include "model/complex_term.h"

namespace {

using P = PREDICATE_NAMES;
using LIT = TLITERAL<ATOM>;
using Args = std::vector<TERM>;

TERM var(unsigned n) { return TERM(TERM::KIND::VARIABLE, n); }
TERM num(int v) { return TERM(v, 0); }
TERM str(const char* s) { return TERM(s); }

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

// The atoms of a range, printed, in enumeration order.
std::vector<std::string> atomsOf(INDEX_MULTIMAP::RANGE range) {
  std::vector<std::string> out;
  for (auto it = range.first; it != range.second; ++it) out.push_back(text(**it));
  return out;
}

class IndicesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    savedReorder = OptionGroundingReorder;
    EDB.clear();
    I.clear();
    delete dictionary;
    dictionary = nullptr;
  }
  void TearDown() override {
    OptionGroundingReorder = savedReorder;
    deleteIndices(indices);
    EDB.clear();
    I.clear();
    delete dictionary;
    dictionary = nullptr;
  }
  INDEX_TYPE* indexOf(const ATOM& a) {
    return a.getIndex() < indices.size() ? indices[a.getIndex()] : nullptr;
  }

  INDEX_TABLE indices;
  INTERPRET delta;

 private:
  unsigned savedReorder = 2;
};

// ---------------------------------------------------------------------------------------
// Facts-only predicates

TEST_F(IndicesTest, FactsIndexedOnOneArgumentGiveTheAtomsOfAKey) {
  EDB.add(atom("ix_p", {num(1), str("a")}, P::typeEDB));
  EDB.add(atom("ix_p", {num(2), str("a")}, P::typeEDB));
  EDB.add(atom("ix_p", {num(3), str("b")}, P::typeEDB));
  EDB.add(atom("ix_other", {num(1), str("a")}, P::typeEDB));
  ATOM pattern = atom("ix_p", {var(0), var(1)}, P::typeEDB);

  createIndexFor(indices, pattern, 1, false, nullptr);
  INDEX_TYPE* index = indexOf(pattern);
  ASSERT_NE(index, nullptr);
  EXPECT_EQ(index->getIndexType(), 1);
  EXPECT_EQ(index->getState(0), NOT_INDEXED);
  EXPECT_EQ(index->getState(1), INDEXED_ON_EDB);

  EXPECT_EQ(atomsOf(index->findInstancesWithKEY(str("a"), 1, PART_EDB)),
            (std::vector<std::string>{"ix_p(1,a)", "ix_p(2,a)"}));
  EXPECT_EQ(atomsOf(index->findInstancesWithKEY(str("b"), 1, PART_EDB)),
            (std::vector<std::string>{"ix_p(3,b)"}));
  auto none = index->findInstancesWithKEY(str("c"), 1, PART_EDB);
  EXPECT_TRUE(none.first == none.second);
  // Argument 0 was never asked for: nothing is filled there.
  auto unfilled = index->findInstancesWithKEY(num(1), 0, PART_EDB);
  EXPECT_TRUE(unfilled.first == unfilled.second);
  // Any part reads EDB for a facts-only index.
  EXPECT_EQ(atomsOf(index->findInstancesWithKEY(str("a"), 1, PART_UNDEFINED_DELTA)).size(), 2u);

  // A second request for the same argument adds nothing.
  createIndexFor(indices, pattern, 1, false, nullptr);
  EXPECT_EQ(atomsOf(index->findInstancesWithKEY(str("a"), 1, PART_EDB)).size(), 2u);

  std::ostringstream out;
  index->print(out);
  EXPECT_EQ(out.str(),
            "Indices on EDB for ix_p\n parameter on position 1:\nix_p(1,a)\nix_p(2,a)\nix_p(3,b)\n\n");

  // The entries are enumerators positioned on the atoms: the scan goes on from there.
  ATOMSET::FIND_RESULT e = *index->findInstancesWithKEY(str("b"), 1, PART_EDB).first;
  e++;
  EXPECT_TRUE(e.atEnd());

  index->clear();
  EXPECT_EQ(index->getState(1), NOT_INDEXED);
  auto cleared = index->findInstancesWithKEY(str("a"), 1, PART_EDB);
  EXPECT_TRUE(cleared.first == cleared.second);
}

// ---------------------------------------------------------------------------------------
// Rule-defined predicates: the parts of I and of the delta interpretation

TEST_F(IndicesTest, SolvedPredicateHoldsOnlyThePartsOfI) {
  I.positive.add(atom("ix_s", {num(1)}, P::typeIDB));
  I.undefined.add(atom("ix_s", {num(2)}, P::typeIDB));
  delta.positive.add(atom("ix_s", {num(3)}, P::typeIDB));
  ATOM pattern = atom("ix_s", {var(0)}, P::typeIDB);

  createIndexFor(indices, pattern, 0, false, &delta);
  INDEX_TYPE* index = indexOf(pattern);
  ASSERT_NE(index, nullptr);
  EXPECT_EQ(index->getIndexType(), 2);
  EXPECT_EQ(index->getState(0), INDEXED_ON_I);
  EXPECT_EQ(atomsOf(index->findInstancesWithKEY(num(1), 0, PART_TRUE_I)),
            std::vector<std::string>{"ix_s(1)"});
  EXPECT_EQ(atomsOf(index->findInstancesWithKEY(num(2), 0, PART_UNDEFINED_I)),
            std::vector<std::string>{"ix_s(2)"});
  EXPECT_TRUE(atomsOf(index->findInstancesWithKEY(num(1), 0, PART_UNDEFINED_I)).empty());
  // Parts this kind does not hold give empty ranges, and inserts into them are ignored.
  index->insert(0, num(3), delta.positive.find(pattern), PART_TRUE_DELTA);
  EXPECT_TRUE(atomsOf(index->findInstancesWithKEY(num(3), 0, PART_TRUE_DELTA)).empty());
  EXPECT_TRUE(atomsOf(index->findInstancesWithKEY(num(1), 0, PART_EDB)).empty());
}

TEST_F(IndicesTest, UnsolvedPredicateHoldsTheDeltaPartsForOneIteration) {
  I.positive.add(atom("ix_u", {num(1), num(10)}, P::typeIDB));
  I.undefined.add(atom("ix_u", {num(1), num(11)}, P::typeIDB));
  delta.positive.add(atom("ix_u", {num(1), num(12)}, P::typeIDB));
  delta.undefined.add(atom("ix_u", {num(1), num(13)}, P::typeIDB));
  ATOM pattern = atom("ix_u", {var(0), var(1)}, P::typeIDB);

  createIndexFor(indices, pattern, 0, true, &delta);
  INDEX_TYPE* index = indexOf(pattern);
  ASSERT_NE(index, nullptr);
  EXPECT_EQ(index->getIndexType(), 3);
  EXPECT_EQ(index->getState(0), INDEXED_ON_I_AND_DELTA);
  const std::vector<std::vector<std::string>> expected = {
      {}, {"ix_u(1,10)"}, {"ix_u(1,11)"}, {"ix_u(1,12)"}, {"ix_u(1,13)"}};
  for (int part = PART_EDB; part <= PART_UNDEFINED_DELTA; ++part)
    EXPECT_EQ(atomsOf(index->findInstancesWithKEY(num(1), 0, static_cast<PART_OF_INTERPRET>(part))),
              expected[part])
        << "part " << part;

  // End of the iteration: the delta parts are emptied and the argument falls back to I.
  clearDeltaIndices(indices);
  EXPECT_EQ(index->getState(0), INDEXED_ON_I);
  EXPECT_TRUE(atomsOf(index->findInstancesWithKEY(num(1), 0, PART_TRUE_DELTA)).empty());
  EXPECT_TRUE(atomsOf(index->findInstancesWithKEY(num(1), 0, PART_UNDEFINED_DELTA)).empty());
  EXPECT_EQ(atomsOf(index->findInstancesWithKEY(num(1), 0, PART_TRUE_I)).size(), 1u);

  // The next need refills only the delta parts, from the new delta interpretation.
  INTERPRET next;
  next.positive.add(atom("ix_u", {num(1), num(14)}, P::typeIDB));
  createIndexFor(indices, pattern, 0, true, &next);
  EXPECT_EQ(index->getState(0), INDEXED_ON_I_AND_DELTA);
  EXPECT_EQ(atomsOf(index->findInstancesWithKEY(num(1), 0, PART_TRUE_DELTA)),
            std::vector<std::string>{"ix_u(1,14)"});
  EXPECT_EQ(atomsOf(index->findInstancesWithKEY(num(1), 0, PART_TRUE_I)).size(), 1u);
  // A request without delta leaves an indexed argument alone; the kind stays.
  createIndexFor(indices, pattern, 0, false, &next);
  EXPECT_EQ(index->getState(0), INDEXED_ON_I_AND_DELTA);
  EXPECT_EQ(indexOf(pattern)->getIndexType(), 3);
}

TEST_F(IndicesTest, AtomMovingFromUndefinedToTrueMovesBetweenTheParts) {
  ATOM a = atom("ix_m", {num(5), str("x")}, P::typeIDB);
  I.undefined.add(a);
  ATOM pattern = atom("ix_m", {var(0), var(1)}, P::typeIDB);
  createIndexFor(indices, pattern, 0, false, nullptr);
  createIndexFor(indices, pattern, 1, false, nullptr);
  INDEX_TYPE* index = indexOf(pattern);
  ASSERT_NE(index, nullptr);

  // What the grounder does when the atom becomes true.
  index->eraseFromIndexedArguments(a, PART_UNDEFINED_I);
  auto [position, fresh] = I.addPositive(a);
  ASSERT_TRUE(fresh);
  index->insertIntoIndexedArguments(I.positive[a.getIndex()].enumeratorAt(position), PART_TRUE_I);

  EXPECT_TRUE(atomsOf(index->findInstancesWithKEY(num(5), 0, PART_UNDEFINED_I)).empty());
  EXPECT_TRUE(atomsOf(index->findInstancesWithKEY(str("x"), 1, PART_UNDEFINED_I)).empty());
  EXPECT_EQ(atomsOf(index->findInstancesWithKEY(num(5), 0, PART_TRUE_I)),
            std::vector<std::string>{"ix_m(5,x)"});
  EXPECT_EQ(atomsOf(index->findInstancesWithKEY(str("x"), 1, PART_TRUE_I)),
            std::vector<std::string>{"ix_m(5,x)"});
  // Erasing an atom that is not there changes nothing.
  index->erase(0, num(5), atom("ix_m", {num(5), str("y")}, P::typeIDB), PART_TRUE_I);
  EXPECT_EQ(atomsOf(index->findInstancesWithKEY(num(5), 0, PART_TRUE_I)).size(), 1u);
}

TEST_F(IndicesTest, OtherPredicateKindsGetNoIndex) {
  ATOM undefinedKind = atom("ix_none", {var(0)}, P::typeUndef);
  createIndexFor(indices, undefinedKind, 0, true, nullptr);
  EXPECT_EQ(indexOf(undefinedKind), nullptr);
}

// ---------------------------------------------------------------------------------------
// The multimap under growth, erasure and reuse

TEST_F(IndicesTest, MultimapKeepsEveryKeyThroughGrowthErasureAndClearing) {
  for (int i = 0; i < 300; ++i) EDB.add(atom("ix_big", {num(i), num(i % 7)}, P::typeEDB));
  ATOM pattern = atom("ix_big", {var(0), var(1)}, P::typeEDB);
  INDEX_MULTIMAP map;
  ATOMSET::FIND_RESULT e = EDB.find(pattern);
  std::multimap<int, int> reference;  // key -> first argument
  for (; !e.atEnd(); e++) {
    // Integer keys and string keys with the same table index must stay apart.
    map.insert((*e->getParams())[1], e);
    reference.emplace((*e->getParams())[1].getInt(), (*e->getParams())[0].getInt());
  }
  EXPECT_EQ(map.size(), 300u);
  auto firstArguments = [&](const TERM& key) {
    std::vector<int> out;
    auto r = map.equal_range(key);
    for (auto it = r.first; it != r.second; ++it) out.push_back((*(*it)->getParams())[0].getInt());
    return out;
  };
  for (int k = 0; k < 7; ++k) {
    std::vector<int> expected;
    for (auto [it, end] = reference.equal_range(k); it != end; ++it) expected.push_back(it->second);
    EXPECT_EQ(firstArguments(num(k)), expected) << "key " << k;  // insertion order
  }
  EXPECT_TRUE(firstArguments(TERM(TERM::KIND::STRING, num(3).getIndex())).empty());

  // Erase every atom of key 3, then one more that is absent.
  for (int i = 3; i < 300; i += 7)
    EXPECT_TRUE(map.erase(num(3), atom("ix_big", {num(i), num(3)}, P::typeEDB)));
  EXPECT_FALSE(map.erase(num(3), atom("ix_big", {num(3), num(3)}, P::typeEDB)));
  EXPECT_TRUE(firstArguments(num(3)).empty());
  EXPECT_EQ(firstArguments(num(4)).size(), 43u);
  // Freed entries are reused; the other chains stay intact.
  map.insert(num(3), EDB.find(pattern));
  EXPECT_EQ(firstArguments(num(3)), std::vector<int>{0});
  EXPECT_EQ(firstArguments(num(4)).size(), 43u);

  map.clear();
  EXPECT_TRUE(map.empty());
  EXPECT_TRUE(firstArguments(num(4)).empty());
  map.insert(num(4), EDB.find(pattern));
  EXPECT_EQ(firstArguments(num(4)), std::vector<int>{0});
}

// ---------------------------------------------------------------------------------------
// Choosing the argument

TEST_F(IndicesTest, ChooseParameterTakesTheMostSelectiveBoundArgument) {
  // Distinct values: argument 0 has 4, argument 1 has 1, argument 2 has 4.
  for (int i = 0; i < 4; ++i)
    EDB.add(atom("ix_c", {num(i), str("k"), num(10 + i)}, P::typeEDB));
  EDB.add(atom("ix_c2", {num(1), num(1)}, P::typeEDB));
  EDB.add(atom("ix_c2", {num(1), num(2)}, P::typeEDB));
  dictionary = new DBDICTIONARY();
  // Variables 0 and 2 are bound at position 0, variable 1 at position 1 (the literal).
  const int binders[] = {0, 1, 0, 1};
  TERM f1 = COMPLEX_TERM::makeFunction("ix_f", {var(1)}, false);
  TERM f0 = COMPLEX_TERM::makeFunction("ix_f", {var(0)}, false);
  TERM g = COMPLEX_TERM::makeFunction("ix_f", {num(1)}, true);
  struct Case {
    const char* what;
    ATOM atom;
    int expected;
  } cases[] = {
      {"nothing bound", atom("ix_c", {var(1), var(3), var(1)}, P::typeEDB), -1},
      {"everything bound", atom("ix_c", {var(0), str("k"), var(2)}, P::typeEDB), -1},
      {"equal selectivities: the first wins", atom("ix_c", {var(0), var(1), var(2)}, P::typeEDB), 0},
      {"bound function term", atom("ix_c", {var(1), var(3), f0}, P::typeEDB), 2},
      {"unbound function term", atom("ix_c", {f1, var(2), var(3)}, P::typeEDB), 1},
      {"ground function term", atom("ix_c", {var(1), var(3), g}, P::typeEDB), 2},
      {"a constant with selectivity 0.0", atom("ix_c2", {num(1), var(1)}, P::typeEDB), 0},
  };
  for (const Case& c : cases) {
    delete dictionary;
    dictionary = new DBDICTIONARY();
    EXPECT_EQ(chooseParameter(c.atom, 1, binders, false, nullptr), c.expected) << c.what;
  }
  // A later argument with a strictly larger selectivity wins.
  EDB.add(atom("ix_c3", {str("k"), num(1), num(1)}, P::typeEDB));
  EDB.add(atom("ix_c3", {str("k"), num(2), num(2)}, P::typeEDB));
  delete dictionary;
  dictionary = new DBDICTIONARY();
  EXPECT_EQ(chooseParameter(atom("ix_c3", {var(0), var(2), var(1)}, P::typeEDB), 1, binders,
                            false, nullptr),
            1);
  // At position 0 nothing is bound yet.
  EXPECT_EQ(chooseParameter(atom("ix_c3", {var(0), var(2), var(1)}, P::typeEDB), 0, binders,
                            false, nullptr),
            -1);
  // Without arguments: none.
  EXPECT_EQ(chooseParameter(atom("ix_prop", {}, P::typeEDB), 1, binders, false, nullptr), -1);
}

TEST_F(IndicesTest, ComputeIndicesBuildsTheArgumentsTheSearchWillLookUp) {
  OptionGroundingReorder = 0;
  EDB.add(atom("ix_q", {num(1)}, P::typeEDB));
  EDB.add(atom("ix_r", {num(1), num(2)}, P::typeEDB));
  EDB.add(atom("ix_r", {num(1), num(3)}, P::typeEDB));
  I.positive.add(atom("ix_t", {num(2), num(5)}, P::typeIDB));
  // ix_q(X), ix_r(X, Y), ix_t(Y, Z), not ix_r(Z, X)
  TCONJUNCTION<LIT> body;
  body.add(LIT(atom("ix_q", {var(0)}, P::typeEDB), false));
  body.add(LIT(atom("ix_r", {var(0), var(1)}, P::typeEDB), false));
  body.add(LIT(atom("ix_t", {var(1), var(2)}, P::typeIDB), false));
  body.add(LIT(atom("ix_r", {var(2), var(0)}, P::typeEDB), true));
  unsigned n = ATOM::Predicates.size();
  std::vector<unsigned> counts(n, 1);
  std::unique_ptr<bool[]> solved(new bool[n]), complete(new bool[n]);
  for (unsigned p = 0; p < n; ++p) solved[p] = complete[p] = true;
  dictionary = new DBDICTIONARY();
  OrderedBody ob(body, counts.data(), solved.get(), complete.get(), true, 1, nullptr);
  ASSERT_NE(ob.getBinders(), nullptr);

  computeIndices(indices, ob, solved.get(), nullptr);
  INDEX_TYPE* q = indexOf(body[0]);
  INDEX_TYPE* r = indexOf(body[1]);
  INDEX_TYPE* t = indexOf(body[2]);
  EXPECT_EQ(q, nullptr);  // first literal: nothing bound
  ASSERT_NE(r, nullptr);
  EXPECT_EQ(r->getState(0), INDEXED_ON_EDB);
  EXPECT_EQ(r->getState(1), NOT_INDEXED);  // the negative literal asks for nothing
  ASSERT_NE(t, nullptr);
  EXPECT_EQ(t->getIndexType(), 2);  // solved
  EXPECT_EQ(t->getState(0), INDEXED_ON_I);
  EXPECT_EQ(atomsOf(r->findInstancesWithKEY(num(1), 0, PART_EDB)).size(), 2u);
}

}  // namespace
