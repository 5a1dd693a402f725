// The collecting builder: a program grounded in memory holds, statement by statement, what
// the numeric output writes for the same input; aggregate literals become aggregate atoms.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "driver/grammar.h"
#include "driver/options.h"
#include "driver/program.h"
#include "driver/rule_construction.h"
#include "model/aggregate.h"
#include "model/aggregate_function.h"
#include "grounding/collecting_builder.h"
#include "grounding/grounding.h"
#include "grounding/printer_output_builder.h"
#include "model/depgraph.h"
#include "model/predicates.h"
#include "program_fixture.h"
#include "tests/unit/brute_force.h"
#include "tests/unit/ground_fixture.h"

namespace {

// Grounds small programs once through the numeric text output and once into the global ground
// containers, and checks that both hold the same statements. decodeNumeric parses the text and
// collected walks GroundIDB, GroundConstraints and GroundWConstraints; both hand their parts to
// statement, so the two results are sorted lists of strings in one notation. The other tests look
// at the collected rules directly, for the contents of an aggregate's set and for the answer sets
// the program has. Since the containers are global, the fixture clears them around each test, and
// a result must be read before the next clearing.
class CollectingBuilderTest : public ProgramFixture {
 protected:
  void SetUp() override {
    ProgramFixture::SetUp();
    clearGround();
  }
  void TearDown() override {
    // Runs before the base tear-down, mirroring SetUp, so that the containers are emptied while
    // the base fixture's state is still in place.
    clearGround();
    ProgramFixture::TearDown();
  }
  static void clearGround() { clearGroundContainers(); }

  // Reads the text and grounds it; the numeric output when builder is null.
  static std::string ground(const std::string& text, GroundingOutputBuilder* builder) {
    return groundText(text, builder);
  }
};

std::string joined(std::vector<std::string> names) {
  // The vector is a copy, so sorting leaves the caller's order alone. Each name is followed by a
  // space: {b, a} gives "a b " and an empty list gives "".
  std::sort(names.begin(), names.end());
  std::string out;
  for (const std::string& n : names) out += n + " ";
  return out;
}

// "R heads| pos| neg", "C pos| neg", "W weight level pos| neg", sorted.
std::string statement(char kind, const std::string& prefix, const std::vector<std::string>& heads,
                      const std::vector<std::string>& pos, const std::vector<std::string>& neg) {
  // With no heads, positive a and negative d, kind C gives "C | a | d ". The bars stay even around
  // empty parts, so a literal cannot pass from one part to another unnoticed.
  return std::string(1, kind) + " " + prefix + joined(heads) + "| " + joined(pos) + "| " +
         joined(neg);
}

// The statements of a numeric output (fact lines left out: they are the grounder's own).
std::vector<std::string> decodeNumeric(const std::string& out) {
  std::istringstream in(out);
  std::string line;
  // Filled from the section after "-2", which has to come before the program section because the
  // statements look their names up here while being decoded.
  std::map<long long, std::string> names;
  bool inNames = false, inProgram = false;
  std::vector<std::string> result;
  while (std::getline(in, line)) {
    if (line == "-2") { inNames = true; continue; }
    if (line.rfind("-4 ", 0) == 0) { inNames = false; continue; }
    if (line == "-1 Parsed program:") { inProgram = true; continue; }
    std::istringstream fields(line);
    if (inNames) {
      long long id;
      std::string name;
      fields >> id >> name;
      names[id] = name;
      continue;
    }
    if (!inProgram || line.empty()) continue;
    std::vector<long long> v;
    for (long long x; fields >> x;) v.push_back(x);
    auto literals = [&](std::size_t from, std::size_t to, std::vector<std::string>& pos,
                        std::vector<std::string>& neg) {
      // The sign carries the polarity: 6 is a positive literal on atom 6, and -7 a negative one on
      // atom 7.
      for (std::size_t i = from; i < to; ++i) (v[i] > 0 ? pos : neg).push_back(names[v[i] > 0 ? v[i] : -v[i]]);
    };
    std::vector<std::string> heads, pos, neg;
    if (v[0] == 1) {
      // n counts heads and body together and h the heads, which are written as negative numbers.
      // "1 3 1 -5 6 -7" has head 5 and the body 6, not 7, taken from positions 4 and 5.
      std::size_t n = v[1], h = v[2];
      for (std::size_t i = 0; i < h; ++i) heads.push_back(names[-v[3 + i]]);
      literals(3 + h, 3 + n, pos, neg);
      result.push_back(statement(h ? 'R' : 'C', "", heads, pos, neg));
    } else if (v[0] == 3 || v[0] == 4) {
      // One line can name several atoms, and each becomes a constraint of its own: kind 3 demands
      // the atom (:- not x), kind 4 forbids it (:- x).
      for (std::size_t i = 2; i < v.size(); ++i)
        result.push_back(v[0] == 3 ? statement('C', "", {}, {}, {names[v[i]]})
                                   : statement('C', "", {}, {names[v[i]]}, {}));
    } else if (v[0] == 15) {
      literals(4, v.size(), pos, neg);
      result.push_back(statement('W', std::to_string(v[1]) + " " + std::to_string(v[2]) + " ", {},
                                 pos, neg));
    } else if (v[0] != 2) {
      // An unknown kind is kept as text, so that the comparison fails and shows the line instead
      // of losing it.
      result.push_back("unexpected line " + line);
    }
  }
  std::sort(result.begin(), result.end());
  return result;
}

std::string nameOf(const GATOM& a) { return PrinterOutputBuilder::getFullName(a.getTheRealOne()); }

void split(const TCONJUNCTION<TLITERAL<GATOM> >& body, std::vector<std::string>& pos,
           std::vector<std::string>& neg) {
  for (const TLITERAL<GATOM>& l : body) (l.isNegative() ? neg : pos).push_back(nameOf(l.getAtom()));
}

std::vector<std::string> collected() {
  std::vector<std::string> result;
  for (const auto& r : GroundIDB) {
    std::vector<std::string> heads, pos, neg;
    for (const GATOM& h : *r.getHead()) heads.push_back(nameOf(h));
    // A rule may have no body at all, so hasBody is asked before the pointer is followed.
    if (r.hasBody()) split(*r.getBody(), pos, neg);
    result.push_back(statement('R', "", heads, pos, neg));
  }
  for (const auto& c : GroundConstraints) {
    std::vector<std::string> pos, neg;
    split(c, pos, neg);
    result.push_back(statement('C', "", {}, pos, neg));
  }
  for (const auto& w : GroundWConstraints) {
    std::vector<std::string> pos, neg;
    split(w, pos, neg);
    // The weight in memory is a thousand times the one in the numeric line, so 2000 is compared as
    // 2; the level is taken as it is.
    result.push_back(statement('W', std::to_string(w.getWeight().getInt() / 1000) + " " +
                                        std::to_string(w.getLevel().getInt()) + " ",
                               {}, pos, neg));
  }
  std::sort(result.begin(), result.end());
  return result;
}

TEST_F(CollectingBuilderTest, SameStatementsAsTheNumericOutput) {
  const char* programs[] = {
      "a v b :- c, not d. c :- not e. e :- not c. d v f. :- a, f. g :- not a.",
      "p(1). p(2). p(3). q(X) v r(X) :- p(X). s(X) :- q(X), not r(X). :- s(1), s(2).",
      "e(1,2). e(2,3). e(3,1). in(X,Y) v out(X,Y) :- e(X,Y). :- in(X,Y), in(Y,Z).",
      "a v b. :- not a. :~ a, not c. [2:1] :~ b. [3:2] c :- b.",
      "n(1..4). t(X) :- n(X), not u(X). u(X) :- n(X), not t(X). :- t(X), t(Y), X < Y.",
  };
  for (const char* text : programs) {
    SCOPED_TRACE(text);
    std::vector<std::string> numeric = decodeNumeric(ground(text, nullptr));
    CollectingOutputBuilder builder;
    EXPECT_EQ(ground(text, &builder), "");  // nothing is written
    std::vector<std::string> inMemory = collected();
    // Two empty lists would compare equal, so this makes sure that something was collected.
    EXPECT_FALSE(inMemory.empty());
    EXPECT_EQ(inMemory, numeric);
  }
}

TEST_F(CollectingBuilderTest, AggregateLiteralsBecomeGroundAggregateAtoms) {
  CollectingOutputBuilder builder;
  ground("p(1). p(2). q(X) v r(X) :- p(X). ok :- #count{X : q(X)} >= 1.", &builder);
  bool found = false;
  for (const auto& r : GroundIDB) {
    if (!r.hasBody()) continue;
    for (const TLITERAL<GATOM>& l : *r.getBody()) {
      const ATOM& atom = l.getAtom().getTheRealOne();
      if (atom.getType() != PREDICATE_NAMES::typeAggregate) continue;
      found = true;
      // The set holds the atoms that may become true, here q(1) and q(2) from the disjunction over
      // p(1) and p(2).
      const AGGREGATESET* set = atom.getAggregate()->getFunction()->getSet();
      ASSERT_NE(set, nullptr);
      std::vector<std::string> elements;
      for (const auto& e : set->elements) elements.push_back(nameOf(e.second));
      std::sort(elements.begin(), elements.end());
      EXPECT_EQ(elements, (std::vector<std::string>{"q(1)", "q(2)"}));
    }
  }
  // The checks above run only when an aggregate literal is met; without this the test would pass
  // if none were collected.
  EXPECT_TRUE(found);
}

// The numeric output gives a negated #min or #max literal that may end empty a further
// body atom for "some element is true"; the collected program must mean the same.
TEST_F(CollectingBuilderTest, NegatedExtremeLiteralsNeedANonEmptySet) {
  // c needs the element whose value breaks the guard, and never holds with no p at all
  const std::pair<const char*, std::vector<std::string> > cases[] = {
      {"#max{X : p(X)} <= 1", {"c p(1) p(2) ", "c p(2) "}},
      {"#min{X : p(X)} > 1", {"c p(1) ", "c p(1) p(2) "}},
  };
  for (const auto& [kind, expected] : cases) {
    SCOPED_TRACE(kind);
    CollectingOutputBuilder builder;
    ground(std::string("{p(1); p(2)}. c :- not ") + kind + ".", &builder);
    GroundProgram program;
    // The brute-force solver takes a program of its own, so rules and constraints are copied out
    // of the global containers.
    program.rules.assign(GroundIDB.begin(), GroundIDB.end());
    program.constraints.assign(GroundConstraints.begin(), GroundConstraints.end());
    std::vector<std::string> withC;
    for (const BruteForceAnswerSet& s : bruteForceAnswerSets(program)) {
      std::vector<std::string> names;
      for (unsigned a = 0; a < s.atoms.size(); ++a)
        if (s.atoms[a] && nameOf(GATOM(a))[0] != '#') names.push_back(nameOf(GATOM(a)));
      // Keeps just the answer sets with c. For the #max case these are {p(2)} and {p(1), p(2)}, as
      // 2 exceeds the guard 1.
      if (std::find(names.begin(), names.end(), "c") != names.end()) withC.push_back(joined(names));
    }
    std::sort(withC.begin(), withC.end());
    EXPECT_EQ(withC, expected);
  }
}

}  // namespace
