// Tests of atom sets: enumeration over one predicate, value semantics, the per-predicate
// sets and their growth, the censored printers and the fact-listing functors.
#include <gtest/gtest.h>

#include <algorithm>
#include <initializer_list>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "driver/options.h"
#include "model/atomset.h"

namespace {

using P = PREDICATE_NAMES;
using Args = std::vector<TERM>;

TERM num(int v) { return TERM(v, 0); }
TERM str(const char* s) { return TERM(s); }

ATOM atom(const char* name, Args args, P::TYPE type = P::typeEDB) {
  return ATOM(name, args.empty() ? nullptr : &args, type);
}

template <class T>
std::string show(const T& x) {
  std::ostringstream out;
  out << x;
  return out.str();
}

// The atoms an enumerator yields, printed and joined by " ".
std::string drain(ATOMSET::FIND_RESULT it) {
  std::string out;
  for (; !it.atEnd(); it++) out += (out.empty() ? "" : " ") + show(*it);
  return out;
}

class Flags {
 public:
  Flags(bool objects, std::set<std::string> pfilter = {}) {
    ObjectsExist = objects;
    PredPFilter = std::move(pfilter);
  }
  ~Flags() {
    ObjectsExist = false;
    PredPFilter.clear();
  }
};

}  // namespace

TEST(AtomSet, FindEnumeratesOnePredicate) {
  // Interned in this order, so the set orders q before m before p before r.
  ATOM q1 = atom("as_q/1", {num(1)});
  ATOM m0 = atom("as_m/0", {});
  ATOM p2 = atom("as_p/1", {num(2)}), p3 = atom("as_p/1", {num(3)});
  ATOM r4 = atom("as_r/1", {num(4)});
  ATOM late = atom("as_late/1", {num(0)});
  ATOMSET set;
  for (const ATOM* a : {&r4, &p3, &q1, &p2}) set.insert(*a);

  struct Case {
    ATOM probe;
    const char* expected;
  } cases[] = {
      {atom("as_p/1", {str("X")}), "as_p(2) as_p(3)"},  // skips q, stops before r
      {q1, "as_q(1)"},
      {r4, "as_r(4)"},
      {m0, ""},    // absent, between present predicates
      {late, ""},  // interned after every atom of the set
  };
  for (const Case& c : cases) EXPECT_EQ(drain(set.find(c.probe)), c.expected) << show(c.probe);

  EXPECT_TRUE(ATOMSET().find(p2).atEnd());
  EXPECT_TRUE(ATOMSET::FIND_RESULT().atEnd());
}

TEST(AtomSet, ValueSemantics) {
  ATOM a = atom("as_v/1", {num(1)}), b = atom("as_v/1", {num(2)});
  ATOMSET set;
  EXPECT_TRUE(set.insert(a).second);
  EXPECT_FALSE(set.insert(atom("as_v/1", {num(1)})).second);
  EXPECT_EQ(set.size(), 1u);

  ATOMSET copy = set;
  copy.insert(b);
  EXPECT_EQ(set.size(), 1u);
  set = set;
  EXPECT_EQ(drain(set.find(a)), "as_v(1)");
  set = copy;
  EXPECT_EQ(drain(set.find(a)), "as_v(1) as_v(2)");
  copy.clear();
  EXPECT_EQ(drain(set.find(a)), "as_v(1) as_v(2)");

  EXPECT_EQ(set.erase(atom("as_v/1", {num(3)})), 0u);
  EXPECT_EQ(set.erase(a), 1u);
  EXPECT_FALSE(set.contains(a));
  EXPECT_TRUE(set.contains(b));
}

TEST(VAtomSet, AddContainsFind) {
  VATOMSET facts;
  ATOM a = atom("vs_a/1", {num(1)});
  auto first = facts.add(a);
  EXPECT_TRUE(first.second);
  EXPECT_EQ(show(*first.first), "vs_a(1)");
  EXPECT_EQ(facts.size(), ATOM::Predicates.size());  // a set for every predicate so far
  auto again = facts.add(atom("vs_a/1", {num(1)}));
  EXPECT_FALSE(again.second);
  EXPECT_EQ(again.first, first.first);
  EXPECT_EQ(facts[a.getIndex()].size(), 1u);
  facts.add(atom("vs_a/1", {num(0)}));
  EXPECT_EQ(drain(facts[a.getIndex()].enumeratorAt(first.first)), "vs_a(1)");
  EXPECT_TRUE(facts.contains(a));
  EXPECT_FALSE(facts.contains(atom("vs_a/1", {num(2)})));

  // A predicate interned after the last add has no set.
  ATOM later = atom("vs_later/1", {num(1)});
  ASSERT_GE(later.getIndex(), facts.size());
  ATOMSET::FIND_RESULT none = facts.find(later);
  EXPECT_TRUE(none.atEnd());
  EXPECT_FALSE(facts.contains(later));
  // The enumerator stays exhausted once the predicate gets its set.
  facts.add(later);
  EXPECT_TRUE(none.atEnd());
  EXPECT_EQ(drain(facts.find(later)), "vs_later(1)");
}

TEST(VAtomSet, ClearVisitsAndEmptiesEveryWrittenSet) {
  VATOMSET facts;
  ATOM b = atom("vc_b/1", {num(2)});
  ATOM a = atom("vc_a/1", {num(1)});
  ATOM c = atom("vc_c/1", {num(3)});
  facts.addLater(ATOM(b));
  facts.add(a);
  facts.add(atom("vc_a/1", {num(4)}));
  facts[c.getIndex()].insert(c);  // written through the set itself
  EXPECT_EQ(facts[c.getIndex()].erase(c), 1u);  // listed, though empty again
  std::vector<unsigned> expected{b.getIndex(), a.getIndex(), c.getIndex()};
  std::sort(expected.begin(), expected.end());
  EXPECT_EQ(facts.filledPredicates(), expected);

  std::vector<std::string> seen;
  facts.clear([&](const ATOM& x) { seen.push_back(show(x)); });
  std::sort(seen.begin(), seen.end());
  EXPECT_EQ(seen, (std::vector<std::string>{"vc_a(1)", "vc_a(4)", "vc_b(2)"}));
  EXPECT_TRUE(facts.filledPredicates().empty());
  for (const ATOMSET& set : facts) EXPECT_TRUE(set.empty());

  // Sets written again after the clear are listed again.
  facts.add(c);
  EXPECT_EQ(facts.filledPredicates(), std::vector<unsigned>{c.getIndex()});
  facts.clear();
  EXPECT_FALSE(facts.contains(c));
}

TEST(VAtomSet, SetsOfMostPredicatesAreListedWithoutAList) {
  // Enough new predicates that their sets outgrow any list of written sets.
  const std::size_t n = ATOM::Predicates.size() / 8 + 64;
  std::vector<ATOM> atoms;
  for (std::size_t k = 0; k < n; ++k)
    atoms.push_back(atom(("vm_" + std::to_string(k) + "/1").c_str(), {num(static_cast<int>(k))}));
  VATOMSET facts;
  // Written out of order, one set emptied again: it is listed all the same.
  for (std::size_t k = 0; k < n; ++k) facts.add(atoms[n - 1 - k]);
  EXPECT_EQ(facts[atoms[3].getIndex()].erase(atoms[3]), 1u);
  std::vector<unsigned> expected;
  for (const ATOM& a : atoms) expected.push_back(a.getIndex());
  std::sort(expected.begin(), expected.end());
  EXPECT_EQ(facts.filledPredicates(), expected);

  VATOMSET copy(facts);
  EXPECT_EQ(copy.filledPredicates(), expected);
  std::size_t seen = 0;
  copy.clear([&](const ATOM&) { ++seen; });
  EXPECT_EQ(seen, n - 1);
  EXPECT_TRUE(copy.filledPredicates().empty());
  for (const ATOMSET& set : copy) EXPECT_TRUE(set.empty());
  // After the clear, written sets are listed one by one again.
  copy.add(atoms[5]);
  EXPECT_EQ(copy.filledPredicates(), std::vector<unsigned>{atoms[5].getIndex()});
  EXPECT_TRUE(facts.contains(atoms[5]));
}

TEST(VAtomSet, CopiesAreIndependentAndReadsMakeNoSets) {
  ATOM a = atom("vi_a/1", {num(1)});
  ATOM b = atom("vi_b/1", {num(2)});
  VATOMSET facts;
  facts.add(a);
  // Erasing and reading a predicate without atoms leave it without a set.
  EXPECT_EQ(facts.erase(b), 0u);
  EXPECT_TRUE(std::as_const(facts)[b.getIndex()].empty());
  EXPECT_EQ(facts.filledPredicates(), std::vector<unsigned>{a.getIndex()});

  VATOMSET copy(facts);
  copy.add(b);
  EXPECT_EQ(copy.erase(a), 1u);
  EXPECT_TRUE(facts.contains(a));
  EXPECT_FALSE(facts.contains(b));
  VATOMSET assigned;
  assigned.add(b);
  assigned = facts;
  EXPECT_FALSE(assigned.contains(b));
  facts.clear();
  EXPECT_EQ(drain(assigned.find(a)), "vi_a(1)");
  std::size_t atoms = 0;
  for (const ATOMSET& set : facts) atoms += set.size();
  EXPECT_EQ(atoms, 0u);
}

TEST(VAtomSet, EnumeratorSurvivesAppendedSets) {
  VATOMSET facts;
  ATOM a = atom("vs_keep/1", {num(1)});
  for (int i = 1; i <= 3; ++i) facts.add(atom("vs_keep/1", {num(i)}));
  ATOMSET::FIND_RESULT it = facts.find(a);
  ASSERT_EQ(show(*it), "vs_keep(1)");
  it++;
  // Many new predicates: the set storage grows far beyond its first block.
  for (int i = 0; i < 3000; ++i) {
    std::string name = "vs_grow" + std::to_string(i) + "/0";
    facts.add(atom(name.c_str(), {}));
  }
  EXPECT_EQ(it.setEnd, facts[a.getIndex()].end());  // the set has not moved
  EXPECT_EQ(drain(it), "vs_keep(2) vs_keep(3)");
  EXPECT_EQ(drain(facts.find(a)), "vs_keep(1) vs_keep(2) vs_keep(3)");
}

TEST(VAtomSet, ForeachAndPrintEDB) {
  ATOM agg = atom("#vs_aggregate", {}, P::typeAggregate);
  ATOM q = atom("vs_q/0", {});
  ATOM p = atom("vs_p/2", {num(1), str("a")});
  ATOM neg = atom("-vs_n/1", {num(1)});
  ATOM hidden = atom("__vs_h/1", {num(7)});
  VATOMSET facts;
  for (const ATOM* a : {&hidden, &neg, &p, &q, &agg}) facts.add(*a);

  struct Case {
    std::set<std::string> pfilter;
    std::vector<std::string> texts;  // in predicate-index order
  } cases[] = {
      {{}, {"", "vs_q", "vs_p(1,a)", "-vs_n(1)", "#__vs_h(7)"}},
      {{"vs_n/1", "vs_q/0"}, {"", "vs_q", "#vs_p(1,a)", "#-vs_n(1)", "#__vs_h(7)"}},
  };
  for (const Case& c : cases) {
    Flags flags(false, c.pfilter);
    std::vector<std::string> names{"before"};
    facts.foreach(PrintEDB{names});
    names.erase(names.begin());
    EXPECT_EQ(names, c.texts);
  }

  std::ostringstream out;
  VATOMSET two;
  two.add(p);
  two.add(q);
  two.foreach(InterpretAtomAsRulePrinter{out});
  EXPECT_EQ(out.str(), "vs_q.\nvs_p(1,a).\n");
}

TEST(VAtomSet, PrintCensoredOneList) {
  // Sets in index order: pc_p (two atoms), pc_e (interned, empty), pc_h (hidden only),
  // pc_o and its complement -pc_o (object argument first), pc_z (filtered out under
  // "-pfilter"), pc_q (one atom).
  ATOM p1 = atom("pc_p/1", {num(1)}), p2 = atom("pc_p/1", {num(2)});
  atom("pc_e/0", {});
  ATOM h = atom("__pc_h/0", {});
  ATOM o = atom("pc_o/2", {str("obj"), num(5)});
  ATOM no = atom("-pc_o/2", {str("obj"), num(6)});
  ATOM z = atom("pc_z/0", {});
  ATOM q = atom("pc_q/0", {});
  VATOMSET set;
  for (const ATOM* a : {&q, &z, &no, &o, &h, &p2, &p1}) set.add(*a);
  std::set<std::string> keep{"pc_p/1", "pc_o/2", "pc_q/0"};

  struct Case {
    bool objects, filtered, written;
    const char* text;
    bool result;
  } cases[] = {
      {false, false, false, "pc_p(1), pc_p(2), pc_o(obj,5), -pc_o(obj,6), pc_z, pc_q", true},
      {false, false, true, ", pc_p(1), pc_p(2), pc_o(obj,5), -pc_o(obj,6), pc_z, pc_q", true},
      {false, true, false, "pc_p(1), pc_p(2), pc_o(obj,5), pc_q", true},
      {true, false, false, "pc_p(1), pc_p(2), pc_o(5), -pc_o(6), pc_z, pc_q", true},
      {true, true, true, ", pc_p(1), pc_p(2), pc_o(5), pc_q", true},
  };
  for (const Case& c : cases) {
    Flags flags(c.objects, c.filtered ? keep : std::set<std::string>{});
    std::ostringstream out;
    EXPECT_EQ(set.printCensored(out, c.written), c.result) << c.text;
    EXPECT_EQ(out.str(), c.text);
  }

  // Only censored or empty sets: nothing written, the flag passes through.
  VATOMSET censored;
  censored.add(h);
  for (bool written : {false, true}) {
    std::ostringstream out;
    EXPECT_EQ(censored.printCensored(out, written), written);
    EXPECT_EQ(out.str(), "");
  }

  // Several ATOMSETs chained through the flag make one list.
  ATOMSET a, b, c;
  a.insert(h);
  b.insert(p1);
  c.insert(q);
  std::ostringstream out;
  bool written = false;
  for (const ATOMSET* s : {&a, &b, &a, &c}) written = s->printCensored(out, written);
  EXPECT_TRUE(written);
  EXPECT_EQ(out.str(), "pc_p(1), pc_q");
}

TEST(AtomSet, InsertionAtTheEndAndInTheMiddleKeepsOneOrder) {
  // Ascending runs take the append path, the others the tree search; duplicates of the
  // last and of an inner atom are refused, copied or moved in alike.
  ATOMSET set;
  std::vector<std::pair<int, bool>> steps{{1, true},  {2, true}, {2, false}, {5, true},
                                          {3, true},  {5, false}, {3, false}, {-4, true},
                                          {9, true},  {10, true}, {0, true},  {10, false}};
  for (std::size_t i = 0; i < steps.size(); ++i) {
    ATOM a = atom("as_o/2", {num(steps[i].first), str("x")});
    auto result = i % 2 ? set.insert(std::move(a)) : set.insert(a);
    EXPECT_EQ(result.second, steps[i].second) << "step " << i;
    EXPECT_EQ(show(*result.first), "as_o(" + std::to_string(steps[i].first) + ",x)");
    // A refused atom is left as it was, also when it was offered for moving.
    if (!result.second) {
      EXPECT_EQ(show(a), show(*result.first));
    }
  }
  EXPECT_EQ(drain(set.find(atom("as_o/2", {num(0), str("x")}))),
            "as_o(-4,x) as_o(0,x) as_o(1,x) as_o(2,x) as_o(3,x) as_o(5,x) as_o(9,x) as_o(10,x)");

  VATOMSET facts;
  ATOM b = atom("as_o/2", {num(7), str("y")});
  EXPECT_TRUE(facts.add(ATOM(b)).second);
  auto again = facts.add(std::move(b));
  EXPECT_FALSE(again.second);
  EXPECT_EQ(show(b), "as_o(7,y)");
}

TEST(AtomSet, AtomsPlacedLaterAreSeenByEveryReader) {
  // Unordered, repeated among themselves and of atoms already in the set; each reader
  // places them first, and the set ends as one-by-one insertion leaves it.
  std::vector<int> values{7, 3, 9, 3, 1, 12, 7, 0, 5};
  ATOMSET direct;
  for (int v : values) direct.insert(atom("as_l/1", {num(v)}));

  auto later = [&](int upTo) {
    ATOMSET set;
    set.insert(atom("as_l/1", {num(3)}));
    set.insert(atom("as_l/1", {num(8)}));
    for (int i = 0; i < upTo; ++i) set.insertLater(atom("as_l/1", {num(values[i])}));
    return set;
  };
  ATOMSET a = later(9);
  EXPECT_FALSE(a.empty());
  EXPECT_EQ(a.size(), direct.size() + 1);
  ATOMSET b = later(9);
  EXPECT_TRUE(b.contains(atom("as_l/1", {num(12)})));
  EXPECT_FALSE(b.contains(atom("as_l/1", {num(2)})));
  ATOMSET c = later(9);
  EXPECT_EQ(drain(c.find(atom("as_l/1", {num(0)}))),
            "as_l(0) as_l(1) as_l(3) as_l(5) as_l(7) as_l(8) as_l(9) as_l(12)");
  ATOMSET d = later(9);
  auto known = d.insert(atom("as_l/1", {num(9)}));
  EXPECT_FALSE(known.second);
  EXPECT_EQ(d.erase(atom("as_l/1", {num(8)})), 1u);
  std::string listed;
  for (const ATOM& x : d) listed += show(x) + " ";
  EXPECT_EQ(listed, "as_l(0) as_l(1) as_l(3) as_l(5) as_l(7) as_l(9) as_l(12) ");

  // Copies carry the atoms not yet placed; clearing drops them.
  ATOMSET e = later(4);
  ATOMSET copy = e;
  EXPECT_EQ(copy.size(), 4u);
  e.clear();
  EXPECT_TRUE(e.empty());
  EXPECT_EQ(e.size(), 0u);

  // An enumerator taken before stays valid when the atoms are placed.
  ATOMSET f = later(0);
  ATOMSET::FIND_RESULT it = f.find(atom("as_l/1", {num(0)}));
  f.insertLater(atom("as_l/1", {num(4)}));
  f.insertLater(atom("as_l/1", {num(20)}));
  EXPECT_EQ(f.size(), 4u);
  EXPECT_EQ(drain(it), "as_l(3) as_l(4) as_l(8) as_l(20)");

  // A run that came in order, with an atom repeated and one the set holds already.
  ATOMSET g = later(0);
  for (int v : {1, 3, 3, 5, 8, 9}) g.insertLater(atom("as_l/1", {num(v)}));
  EXPECT_EQ(drain(g.find(atom("as_l/1", {num(0)}))), "as_l(1) as_l(3) as_l(5) as_l(8) as_l(9)");

  VATOMSET facts;
  facts.addLater(atom("as_l/1", {num(2)}));
  EXPECT_TRUE(facts.contains(atom("as_l/1", {num(2)})));
}

TEST(AtomSet, AtomsPlacedLaterMoveWithTheirSet) {
  // Waiting atoms belong to the set object: a move hands them over, and the emptied source
  // and the overwritten target keep nothing of each other's.
  auto waiting = [](std::initializer_list<int> values) {
    ATOMSET set;
    for (int v : values) set.insertLater(atom("as_mv/1", {num(v)}));
    return set;
  };
  ATOMSET source = waiting({5, 1, 3});
  ATOMSET moved(std::move(source));
  EXPECT_TRUE(source.empty());
  source.insertLater(atom("as_mv/1", {num(9)}));
  EXPECT_EQ(drain(source.find(atom("as_mv/1", {num(0)}))), "as_mv(9)");

  ATOMSET target = waiting({7, 2});
  target = std::move(moved);
  EXPECT_TRUE(moved.empty());
  EXPECT_EQ(drain(target.find(atom("as_mv/1", {num(0)}))), "as_mv(1) as_mv(3) as_mv(5)");
  {
    ATOMSET gone = waiting({4});
  }
  ATOMSET fresh;
  EXPECT_TRUE(fresh.empty());
  EXPECT_EQ(drain(fresh.find(atom("as_mv/1", {num(0)}))), "");
}

TEST(AtomSet, ManyAtomsPlacedLaterInSeveralRuns) {
  // More atoms than wait in one run: the runs go in among each other, into an empty set
  // and into one that already holds atoms (some of them again).
  for (bool filled : {false, true}) {
    ATOMSET direct, later;
    if (filled) {
      for (int v : {7, 70000, 3}) {
        direct.insert(atom("as_many/1", {num(v)}));
        later.insert(atom("as_many/1", {num(v)}));
      }
    }
    unsigned x = 12345;
    for (int i = 0; i < 200000; ++i) {
      x = x * 1103515245u + 12345u;
      int v = static_cast<int>((x >> 8) % 150000);
      direct.insert(atom("as_many/1", {num(v)}));
      later.insertLater(atom("as_many/1", {num(v)}));
    }
    ASSERT_EQ(later.size(), direct.size());
    auto a = direct.begin();
    for (auto b = later.begin(); b != later.end(); ++a, ++b) ASSERT_EQ(show(*a), show(*b));
  }
}

TEST(AtomSet, RunsInOrderPlacedLaterAsOneByOne) {
  // Several runs' worth of atoms that mostly come in order: runs that follow on from the
  // one before, one that repeats the last atom before it, one that starts below it, and a
  // set that holds atoms already. Each ends as one-by-one insertion leaves it.
  const int run = 16384;
  struct CASE {
    const char* what;
    std::vector<int> values;
    bool filled;
    const char* firstAfterErase;  // the least atom once as_run(0) is gone
  };
  std::vector<int> ascending, repeatAtSeam, dropAtSeam;
  for (int i = 0; i < 3 * run + 5; ++i) ascending.push_back(2 * i);
  repeatAtSeam = ascending;
  repeatAtSeam[run] = repeatAtSeam[run - 1];
  dropAtSeam = ascending;
  for (int i = 0; i < 10; ++i) dropAtSeam[2 * run + i] = 2 * i + 1;
  const CASE cases[] = {{"ascending", ascending, false, "as_run(2)"},
                        {"ascending into a filled set", ascending, true, "as_run(-1)"},
                        {"repeat at a seam", repeatAtSeam, false, "as_run(2)"},
                        {"drop at a seam", dropAtSeam, false, "as_run(1)"}};
  for (const CASE& c : cases) {
    SCOPED_TRACE(c.what);
    ATOMSET direct, later;
    if (c.filled)
      for (int v : {-1, 5, 2 * run + 1}) {
        direct.insert(atom("as_run/1", {num(v)}));
        later.insert(atom("as_run/1", {num(v)}));
      }
    for (int v : c.values) {
      direct.insert(atom("as_run/1", {num(v)}));
      later.insertLater(atom("as_run/1", {num(v)}));
    }
    ASSERT_EQ(later.size(), direct.size());
    auto a = direct.begin();
    for (auto b = later.begin(); b != later.end(); ++a, ++b) ASSERT_EQ(show(*a), show(*b));
    // The placed set is a working tree: finds, inserts and erases keep the order.
    EXPECT_TRUE(later.contains(atom("as_run/1", {num(2 * run + 4)})));
    EXPECT_TRUE(later.insert(atom("as_run/1", {num(2 * run + 3)})).second);
    EXPECT_EQ(later.erase(atom("as_run/1", {num(0)})), 1u);
    EXPECT_EQ(show(*later.begin()), c.firstAfterErase);
  }
}

TEST(AtomSet, AtomsPlacedLaterKeepTheTermOrder) {
  // Negative and positive integers, strings and integers at one position, ties on the first
  // two arguments, and a set of two predicates and arities, which is sorted another way:
  // each ends as one-by-one insertion leaves it, every atom placed once.
  const char* words[] = {"a", "b", "zz"};
  for (int mixed = 0; mixed < 2; ++mixed) {
    ATOMSET direct, later;
    unsigned x = 777;
    for (int i = 0; i < 3000; ++i) {
      x = x * 1103515245u + 12345u;
      int v = static_cast<int>((x >> 8) % 41) - 20;
      TERM first = (x >> 20) % 5 == 0 ? str(words[(x >> 12) % 3]) : num(v * 100000);
      TERM second = num(static_cast<int>((x >> 4) % 3) - 1);
      ATOM a = mixed && (x >> 24) % 3 == 0 ? atom("as_k/2", {first, second})
                                            : atom("as_k/3", {first, second, num(v)});
      direct.insert(a);
      later.insertLater(std::move(a));
    }
    ASSERT_EQ(later.size(), direct.size());
    auto a = direct.begin();
    for (auto b = later.begin(); b != later.end(); ++a, ++b) ASSERT_EQ(show(*a), show(*b));
  }
  // Placing reads the atoms only: an argument list shared with another holder stays shared.
  ATOMSET set;
  std::vector<ATOM> holders;
  for (int v : {5, 2, 9, 1}) holders.push_back(atom("as_k/3", {num(v), num(v), num(v)}));
  for (const ATOM& held : holders) set.insertLater(ATOM(held));
  ASSERT_EQ(set.size(), holders.size());
  for (const ATOM& held : holders) {
    auto at = set.find(held);
    bool shared = false;
    for (; !at.atEnd(); at++) shared = shared || at->sharesParams(held);
    EXPECT_TRUE(shared) << show(held);
  }
}

namespace {

// Moving atoms between sets: the atom leaves its set, arrives in order, and an atom the
// target already holds is dropped.
TEST(AtomSet, MoveIntoKeepsOrderAndDropsKnownAtoms) {
  ATOMSET from, target;
  for (int v : {5, 1, 3}) from.insert(atom("as_mv/1", {num(v)}));
  for (int v : {2, 3}) target.insert(atom("as_mv/1", {num(v)}));
  std::vector<bool> fresh;
  while (!from.empty()) fresh.push_back(from.moveInto(target, from.begin()).second);
  EXPECT_EQ(fresh, (std::vector<bool>{true, false, true}));  // 1 new, 3 known, 5 new
  std::vector<int> values;
  for (const ATOM& a : target) values.push_back((*a.getParams())[0].getInt());
  EXPECT_EQ(values, (std::vector<int>{1, 2, 3, 5}));
  EXPECT_EQ(from.size(), 0u);
}

}  // namespace

