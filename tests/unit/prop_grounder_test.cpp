// Tests of the propositional grounder over programs built directly in the global containers:
// literals decided by the facts, dropped statements, violated and ground weak constraints.
#include <gtest/gtest.h>

#include <initializer_list>
#include <string>
#include <vector>

#include "driver/program.h"
#include "grounding/grounding-prop.h"
#include "tests/unit/ground_fixture.h"
#include "model/atom.h"
#include "model/constraint.h"
#include "model/gatom.h"
#include "model/literal.h"
#include "model/rule.h"

namespace {

using P = PREDICATE_NAMES;
using LIT = TLITERAL<ATOM>;
using BODY = TCONJUNCTION<LIT>;
using HEAD = TDISJUNCTION<ATOM>;
using RULE = TRULE<ATOM, LIT>;

TERM num(int v) { return TERM(v, 0); }

// An atom of name/arity whose predicate gets the given type.
ATOM at(const std::string& name, std::vector<TERM> args = {}, P::TYPE type = P::typeIDB) {
  // The arity is part of the name, so cf_q and cf_q(1) belong to two predicates, cf_q/0 and
  // cf_q/1.
  std::string full = name + "/" + std::to_string(args.size());
  ATOM a(full.c_str(), args.empty() ? nullptr : &args, P::typeUndef);
  // Interning with typeUndef cannot clash with a type the name already has. The wanted type is
  // then forced onto the predicate, and so holds for every atom of it.
  ATOM::Predicates.setType(a.getIndex(), type);
  return a;
}
// Being a fact takes both the typeEDB predicate and the entry in EDB. Tests call at() with typeEDB
// alone to get an atom that is false because it is not among the facts.
ATOM fact(const std::string& name, std::vector<TERM> args = {}) {
  ATOM a = at(name, std::move(args), P::typeEDB);
  EDB.add(a);
  return a;
}

LIT pos(const ATOM& a) { return LIT(a, false); }
LIT neg(const ATOM& a) { return LIT(a, true); }

BODY bodyOf(std::initializer_list<LIT> literals) {
  BODY body;
  for (const LIT& l : literals) body.add(l);
  return body;
}
void addRule(std::initializer_list<ATOM> heads, std::initializer_list<LIT> body) {
  HEAD head;
  for (const ATOM& h : heads) head.add(h);
  BODY b = bodyOf(body);
  // A rule without body literals gets a null body rather than an empty one.
  IDB.emplace_back(&head, body.size() == 0 ? nullptr : &b);
}
void addConstraint(std::initializer_list<LIT> body) { Constraints.emplace_back(bodyOf(body)); }
// Weights are given in thousandths of what the output shows: 2000 is written as 2. The level is
// written unchanged.
void addWeak(std::initializer_list<LIT> body, int weight, int level) {
  WConstraints.emplace_back(bodyOf(body), num(weight), num(level));
}

std::string lines(std::initializer_list<const char*> text) {
  std::string all;
  for (const char* line : text) all += std::string(line) + "\n";
  return all;
}

const std::string Header = "0 2 0\n\n";

// The grounder works on global containers, so they are reset both before and after each test;
// otherwise statements of one test would show up in the next one's output.
class PropGrounderTest : public ::testing::Test {
 protected:
  void SetUp() override { reset(); }
  void TearDown() override { reset(); }
  static void reset() {
    clearGroundProgram();
    hasQuery = false;
  }

  // Runs the grounder over the global containers; returns its output.
  std::string ground(bool expectedResult = true) {
    // The program text goes to standard output. Capturing ends before the result is checked, so
    // that a failure message of that check does not land in the captured text.
    testing::internal::CaptureStdout();
    bool result = GroundPropositionalInput(IDB, Constraints, WConstraints, EDB, GroundIDB,
                                           GroundConstraints, GroundWConstraints,
                                           ViolatedWConstraints, false);
    std::string out = testing::internal::GetCapturedStdout();
    EXPECT_EQ(result, expectedResult);
    return out;
  }
};

// Nothing of the input is left here, neither names nor facts. The constant is built from Header,
// so it has to be defined after it: globals of one source file are initialized in order of
// definition.
const std::string InconsistentProgram =
    Header + lines({"-1 Names Table", "-2", "0\t\t#false", "1\t\t#fakeAtom", "-4 2", "",
                    "-1 Parsed program:", "3 1 1"});

// Id 0 is taken by #false even without any atoms, and the -4 line counts it, hence 1.
TEST_F(PropGrounderTest, EmptyProgram) {
  EXPECT_EQ(ground(), Header + lines({"-1 Names Table", "-2", "0\t\t#false", "-4 1", "",
                                      "-1 Parsed program:"}));
}

TEST_F(PropGrounderTest, DisjunctiveRules) {
  ATOM a = at("a"), b = at("b"), c = at("c"), d = at("d");
  addRule({a, b}, {pos(c)});
  addRule({c, d}, {});
  // A rule line holds 1, the number of literals, the number of heads, the negated head ids from
  // last to first, then the body. So "1 3 2 -2 -1 3" is a v b :- c, and "1 2 2 -4 -3" is c v d
  // without a body.
  EXPECT_EQ(ground(), Header + lines({"-1 Names Table", "-2", "0\t\t#false", "1\t\ta",
                                      "2\t\tb", "3\t\tc", "4\t\td", "-4 5", "",
                                      "-1 Parsed program:", "1 3 2 -2 -1 3 ", "1 2 2 -4 -3 "}));
}

TEST_F(PropGrounderTest, FactsDecideBodies) {
  ATOM q = fact("q");
  ATOM p = at("p");
  // The only body literal is a fact, so no rule line is written and p joins the facts: "2 2 2 1"
  // lists two atoms, q (2) and p (1). Atoms of rules are numbered before the facts.
  addRule({p}, {pos(q)});
  EXPECT_EQ(ground(), Header + lines({"-1 Names Table", "-2", "0\t\t#false", "1\t\tp",
                                      "2\t\tq", "-4 3", "", "-1 Parsed program:", "2 2 2 1"}));
}

TEST_F(PropGrounderTest, FalseBodiesDropRulesButTheirHeadsKeepIds) {
  // Names of this test only, so that the facts' predicate order is the order here.
  fact("fb_q", {num(1)});
  // This atom shares its predicate with the fact fb_q(1) but is not added to EDB, so a positive
  // literal over it is false.
  ATOM q2 = at("fb_q", {num(2)}, P::typeEDB);
  ATOM n = fact("fb_n");
  ATOM p = at("p"), s = at("s");
  addRule({p}, {pos(q2)});  // fb_q(2) is no fact
  addRule({s}, {neg(n)});   // fb_n is a fact
  EXPECT_EQ(ground(), Header + lines({"-1 Names Table", "-2", "0\t\t#false", "1\t\tp",
                                      "2\t\ts", "3\t\tfb_q(1)", "4\t\tfb_n", "-4 5", "",
                                      "-1 Parsed program:", "2 2 3 4"}));
}

TEST_F(PropGrounderTest, RuleDefinedLiteralsStayAndAreInterned) {
  ATOM q = fact("q");
  ATOM p = at("p"), r = at("r_prop");
  // q is true and is dropped from the body. Nothing decides r_prop yet, so it stays, giving "1 2 1
  // -1 2" with p as 1 and r_prop as 2.
  addRule({p}, {pos(q), pos(r)});
  std::string out = ground();
  EXPECT_EQ(out, Header + lines({"-1 Names Table", "-2", "0\t\t#false", "1\t\tp",
                                 "2\t\tr_prop", "3\t\tq", "-4 4", "", "-1 Parsed program:",
                                 "1 2 1 -1 2 ", "2 1 3"}));
  // Kept body atoms become ground atoms (they count for the Herbrand base).
  EXPECT_EQ(GATOM::h2iTable.count(r), 1u);
}

TEST_F(PropGrounderTest, ConstraintsAgainstFacts) {
  ATOM q = fact("cf_q");
  fact("cf_q", {num(1)});
  ATOM q2 = at("cf_q", {num(2)}, P::typeEDB);
  ATOM r = at("r");
  addConstraint({pos(q2)});          // false by the facts: nothing
  addConstraint({pos(q), pos(r)});   // only r is left: r must be false
  addConstraint({pos(q), neg(r)});   // only not r: r must be true
  // A constraint left with one literal becomes a line of its own kind: "3 1 1" for r, "4 1 1" for
  // not r, each with a count of 1 and the id of r.
  EXPECT_EQ(ground(), Header + lines({"-1 Names Table", "-2", "0\t\t#false", "1\t\tr",
                                      "2\t\tcf_q", "3\t\tcf_q(1)", "-4 4", "",
                                      "-1 Parsed program:", "2 2 2 3", "3 1 1", "4 1 1"}));
  EXPECT_FALSE(haveToExit);
}

TEST_F(PropGrounderTest, ConstraintMadeTrueByFactsGivesTheInconsistentProgram) {
  ATOM q = fact("q");
  addRule({at("p")}, {pos(at("r"))});
  // With q a fact this body is true, so the whole output is replaced, including the rule for p,
  // yet the grounder still returns true.
  addConstraint({pos(q)});
  addWeak({pos(q)}, 1000, 1);
  EXPECT_EQ(ground(), InconsistentProgram);
  EXPECT_TRUE(haveToExit);
  EXPECT_EQ(ViolatedWConstraints.size(), 1u);  // the weak constraints still ran
}

TEST_F(PropGrounderTest, ConstraintWithEmptyBodyEndsEarly) {
  ATOM q = fact("q");
  // An empty body is violated without looking at the facts. Unlike a constraint made true by them,
  // it makes the grounder return false before the weak constraints are reached, so no violation
  // and no level is recorded.
  addConstraint({});
  addConstraint({pos(at("r"))});
  addWeak({pos(q)}, 1000, 4);
  EXPECT_EQ(ground(false), InconsistentProgram);
  EXPECT_TRUE(ViolatedWConstraints.empty());
  EXPECT_EQ(MaxWeakConstraintLevel, 0u);
}

TEST_F(PropGrounderTest, WeakConstraintViolatedByTheFacts) {
  ATOM q = fact("q");
  addWeak({pos(q)}, 2000, 1);
  // The violated weak constraint is written over an extra atom with id 2 that is also listed as a
  // fact in "2 2 1 2", so its cost is always paid. The -4 line counts that atom although the names
  // table does not show it.
  EXPECT_EQ(ground(), Header + lines({"-1 Names Table", "-2", "0\t\t#false", "1\t\tq", "-4 3",
                                      "", "-1 Parsed program:", "15 2 1 1 2 ", "2 2 1 2"}));
  ASSERT_EQ(ViolatedWConstraints.size(), 1u);
  // The literal decided by the facts is gone from the stored constraint, which keeps its weight as
  // given, not divided by 1000.
  EXPECT_TRUE(ViolatedWConstraints[0].empty());
  EXPECT_EQ(ViolatedWConstraints[0].getWeight().getInt(), 2000);
  EXPECT_EQ(ViolatedWConstraints[0].getLevel().getInt(), 1);
  EXPECT_TRUE(GroundWConstraints.empty());
  EXPECT_EQ(MaxWeakConstraintLevel, 1u);
}

TEST_F(PropGrounderTest, WeakConstraintOverRuleDefinedAtoms) {
  ATOM q = fact("q");
  ATOM r = at("r");
  addWeak({pos(q), pos(r)}, 2000, 1);
  // No extra atom is needed here: "15 2 1 1 1" ends in the id of r itself, so the -4 count matches
  // the names table.
  EXPECT_EQ(ground(), Header + lines({"-1 Names Table", "-2", "0\t\t#false", "1\t\tr",
                                      "2\t\tq", "-4 3", "", "-1 Parsed program:",
                                      "15 2 1 1 1 ", "2 1 2"}));
  EXPECT_TRUE(ViolatedWConstraints.empty());
  ASSERT_EQ(GroundWConstraints.size(), 1u);
  ASSERT_EQ(GroundWConstraints[0].size(), 1u);
  EXPECT_EQ(GroundWConstraints[0][0].getAtom(), GATOM(r));
  EXPECT_FALSE(GroundWConstraints[0][0].isNegative());
  EXPECT_EQ(GroundWConstraints[0].getWeight().getInt(), 2000);
}

TEST_F(PropGrounderTest, WeakConstraintMadeFalseRegistersItsLevel) {
  ATOM q = fact("q");
  // The body is false because q is a fact, so this constraint can never cost anything, but its
  // level still has to raise the maximum to 3.
  addWeak({neg(q)}, 5000, 3);
  addWeak({pos(at("r"))}, 1000, 2);
  // Level 3 only had a false instance: cost 0; the fake atom follows r.
  EXPECT_EQ(ground(), Header + lines({"-1 Names Table", "-2", "0\t\t#false", "1\t\tr",
                                      "2\t\tq", "-4 4", "", "-1 Parsed program:",
                                      "15 1 2 1 1 ", "15 0 3 1 3 ", "2 2 2 3"}));
  EXPECT_TRUE(ViolatedWConstraints.empty());
  EXPECT_EQ(GroundWConstraints.size(), 1u);
  EXPECT_EQ(MaxWeakConstraintLevel, 3u);
}

TEST_F(PropGrounderTest, QueryDecidedByTheFactsKeepsTheFacts) {
  // The query q? made a constraint that the facts drop: the facts are still written.
  hasQuery = true;
  ATOM q = fact("q");
  addConstraint({neg(q)});
  // The dropped constraint leaves no line behind and q is written as a fact. The -6 line is
  // expected only in this test, the one that sets hasQuery.
  EXPECT_EQ(ground(), Header + lines({"-1 Names Table", "-2", "0\t\t#false", "1\t\tq", "-4 2",
                                      "", "-1 Parsed program:", "2 1 1", "-6 1"}));
}

}  // namespace
