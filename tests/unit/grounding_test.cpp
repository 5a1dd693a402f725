// Tests of the general grounder over programs built directly in the global containers:
// iterations, the merge into I, unification, head checks, ignored constraints, statistics.
#include <gtest/gtest.h>

#include <initializer_list>
#include <string>
#include <vector>

#include "driver/options.h"
#include "driver/program.h"
#include "driver/rule_construction.h"
#include "driver/timers.h"
#include "grounding/grounding.h"
#include "grounding/output_builder.h"
#include "tests/unit/ground_fixture.h"
#include "model/builtin.h"
#include "model/complex_term.h"
#include "model/depgraph.h"

namespace {

using P = PREDICATE_NAMES;
using LIT = TLITERAL<ATOM>;
using BODY = TCONJUNCTION<LIT>;
using HEAD = TDISJUNCTION<ATOM>;
using RULE = TRULE<ATOM, LIT>;
using CONSTRAINT = TCONSTRAINT<LIT>;

TERM num(int v) { return TERM(v, 0); }
TERM var(unsigned n) { return TERM(TERM::KIND::VARIABLE, n); }
TERM sym(const char* s) { return TERM(s); }
// The ground flag is worked out from the direct arguments: a variable, or a complex argument whose
// own flag says not ground, clears it. Nested fn terms already carry their flag, so one level
// suffices. The loop has to run before args is moved away.
TERM fn(const char* f, std::vector<TERM> args) {
  bool ground = true;
  for (const TERM& t : args) ground = ground && !t.isVar() && !(t.isComplex() && !t.getComplex().isGround());
  return COMPLEX_TERM::makeFunction(f, std::move(args), ground);
}
// The flags are fixed rather than computed as in fn, so callers pass constant elements; an empty
// vector gives the empty list.
TERM list(std::vector<TERM> elements) { return COMPLEX_TERM::makeList(std::move(elements), true, false); }
// The last flag turns the two terms into a head and a rest-of-list pattern instead of a list of
// two elements.
TERM headTail(TERM h, TERM t) { return COMPLEX_TERM::makeList({h, t}, false, true); }

// An atom of name/arity whose predicate gets the given type.
ATOM at(const std::string& name, std::vector<TERM> args = {}, P::TYPE type = P::typeIDB) {
  // Arity is part of the predicate name, so p with one argument and p with two are different
  // predicates.
  std::string full = name + "/" + std::to_string(args.size());
  ATOM a(full.c_str(), args.empty() ? nullptr : &args, P::typeUndef);
  // The type is set on the shared predicate entry, not on the atom, so a later call with the same
  // name and arity retypes the predicate for atoms made earlier too.
  ATOM::Predicates.setType(a.getIndex(), type);
  return a;
}
// An atom of a facts-only predicate, and a fact entered into EDB.
ATOM edb(const std::string& name, std::vector<TERM> args = {}) {
  return at(name, std::move(args), P::typeEDB);
}
ATOM fact(const std::string& name, std::vector<TERM> args = {}) {
  ATOM a = edb(name, std::move(args));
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
// Several heads make a disjunctive rule. An empty body is handed over as null, not as an empty
// conjunction, which is how the tests write a fact into IDB.
void addRule(std::initializer_list<ATOM> heads, std::initializer_list<LIT> body) {
  HEAD head;
  for (const ATOM& h : heads) head.add(h);
  BODY b = bodyOf(body);
  IDB.emplace_back(&head, body.size() == 0 ? nullptr : &b);
}
CONSTRAINT constraintOf(std::initializer_list<LIT> body) { return CONSTRAINT(bodyOf(body)); }

// Each piece ends in a newline, so an empty string stands for a blank line in the expected output.
std::string lines(std::initializer_list<const char*> text) {
  std::string all;
  for (const char* line : text) all += std::string(line) + "\n";
  return all;
}

const std::string Header = "0 2 0\n\n";

// Start and stop readings are equal with this clock, so measured times come out as 0.000000 and
// can be compared as text.
int fixedClock(timeval* now) {
  now->tv_sec = 7;
  now->tv_usec = 0;
  return 0;
}

// What one run of ground() gives back: the return value of Ground, the flag it sets by reference,
// and the two captured streams.
struct Outcome {
  bool result;
  bool invalid;
  std::string out;
  std::string err;
};

// The grounder works on global containers and options, so the state is reset both before and after
// each test; neither leftovers from other suites nor a failed test can influence the next one. The
// ground-atom table is not emptied here.
class GroundingTest : public ::testing::Test {
 protected:
  void SetUp() override { reset(); }
  void TearDown() override { reset(); }
  // A test that changes another global must have it restored here as well, otherwise the change
  // leaks into later tests.
  static void reset() {
    clearGroundProgram();
    hasQuery = false;
    resetOptions();
    COMPLEX_TERM::MaxNesting = 0;
    COMPLEX_TERM::MaxList = 0;
    TIMER::clock = &TIMER::systemClock;
    // Replaces the timer whose seconds one test sets to a negative value.
    timer[8] = TIMER();
    BUILTIN_TYPE::clearIndexBuiltinMap();
  }

  // Variables count from 0, so a highest variable of 2 gives 3, and a program without variables
  // gives 0. Call it after the rules and constraints are entered and before the grounder is made.
  static void computeNumberVars() {
    unsigned max = 0;
    numberVars = getMaxVar(max) ? max + 1 : 0;
  }

  // The graph is built from IDB as it stands at the call, so the rules have to be added first.
  DEPGRAPH<ATOM> graph() const {
    return DEPGRAPH<ATOM>(IDB, {}, DG_PREDICATE_LEVEL | DG_SPECIAL_ORDERING);
  }

  // Grounds the global program as the driver does, without capturing its output.
  static void groundQuietly() {
    // Stderr is left uncaptured because EXPECT_EXIT matches its pattern against what the child
    // process writes there.
    computeNumberVars();
    DEPGRAPH<ATOM> g(IDB, {}, DG_PREDICATE_LEVEL | DG_SPECIAL_ORDERING);
    GROUNDING grounder(&g);
    grounder.init();
    bool invalid = false;
    grounder.Ground(invalid);
  }

  // Grounds the global program as the driver does.
  Outcome ground() {
    computeNumberVars();
    DEPGRAPH<ATOM> g = graph();
    // Value initialisation makes invalid false before Ground receives it by reference.
    Outcome run{};
    testing::internal::CaptureStdout();
    testing::internal::CaptureStderr();
    {
      // The inner scope destroys the grounder before the streams are read, so anything written
      // during its destruction is captured as well.
      GROUNDING grounder(&g);
      grounder.init();
      run.result = grounder.Ground(run.invalid);
    }
    run.err = testing::internal::GetCapturedStderr();
    run.out = testing::internal::GetCapturedStdout();
    return run;
  }
};

// The program part of an output: the lines after "-1 Parsed program:".
std::string programPart(const std::string& out) {
  // The marker with its newline is 19 characters long. Without a marker the result is empty, so a
  // comparison with expected lines fails instead of reading from a wrong position.
  std::size_t at = out.find("-1 Parsed program:\n");
  return at == std::string::npos ? std::string() : out.substr(at + 19);
}

TEST_F(GroundingTest, FactsOnlyProgramStillWritesTheWholeOutput) {
  fact("p", {num(1)});
  Outcome run = ground();
  EXPECT_TRUE(run.result);
  EXPECT_FALSE(run.invalid);
  // The fact line reads as 2, the number of facts, then their atom numbers: here one fact, atom 1,
  // which the names table lists as p(1).
  EXPECT_EQ(run.out, Header + lines({"-1 Names Table", "-2", "0\t\t#false", "1\t\tp(1)", "-4 2",
                                     "", "-1 Parsed program:", "2 1 1"}));
}

TEST_F(GroundingTest, BodilessRuleAndUndefinedPredicate) {
  // p(1). is an IDB fact; q(X) :- r(X) over a predicate without facts or rules gives nothing.
  ATOM p1 = at("p", {num(1)});
  addRule({p1}, {});
  ATOM r = at("r", {var(0)}, P::typeUndef);
  addRule({at("q", {var(0)})}, {pos(r)});
  Outcome run = ground();
  EXPECT_EQ(programPart(run.out), "2 1 1\n");
}

TEST_F(GroundingTest, NegativeLiteralsBySolvedAndComplete) {
  // r(X) v s(X) :- q(X), t(X) makes r(1) undefined; p(X) :- q(X), not r(X) then keeps
  // not r(1) (solved, not complete, undefined) and drops not r(2) (never derived).
  fact("q", {num(1)});
  fact("q", {num(2)});
  fact("t", {num(1)});
  ATOM rX = at("r", {var(0)}), sX = at("s", {var(0)});
  addRule({rX, sX}, {pos(edb("q", {var(0)})), pos(edb("t", {var(0)}))});
  addRule({at("p", {var(0)})}, {pos(edb("q", {var(0)})), neg(rX)});
  Outcome run = ground();
  // r(1) = 1, s(1) = 2, p(1) = 3, p(2) = 4 (a fact).
  EXPECT_EQ(programPart(run.out), lines({"1 2 2 -2 -1 ", "1 2 1 -3 -1 ", "2 4 4 5 6 7"}));
}

TEST_F(GroundingTest, DisjunctiveRuleWithTrueBody) {
  ATOM c = at("c");
  addRule({c}, {});
  addRule({at("a"), at("b")}, {pos(c)});
  Outcome run = ground();
  // The true c is dropped from the body, which leaves the bare disjunction over atoms 1 and 2; c
  // itself appears as fact 3.
  EXPECT_EQ(programPart(run.out), lines({"1 2 2 -2 -1 ", "2 1 3"}));
}

TEST_F(GroundingTest, IterationsOfARecursiveComponent) {
  // The exit rule once, then the recursive rule in three iterations: two that derive
  // atoms and one that derives nothing.
  fact("e", {num(1), num(2)});
  fact("e", {num(2), num(3)});
  fact("e", {num(3), num(4)});
  // The exit rule copies the chain into t(1,2), t(2,3) and t(3,4). The recursive rule then adds
  // t(1,3) and t(2,4), next t(1,4), and finally nothing.
  addRule({at("t", {var(0), var(1)})}, {pos(edb("e", {var(0), var(1)}))});
  addRule({at("t", {var(0), var(1)})},
          {pos(at("t", {var(0), var(2)})), pos(edb("e", {var(2), var(1)}))});
  OptionStatsGrounding = true;
  OptionGroundingReorder = 1;  // no ordering lines
  TIMER::clock = &fixedClock;
  Outcome run = ground();
  std::string exitRule = "               t(_0,_1) :- e(_0,_1).\n";
  std::string recursive = "               t(_0,_1) :- t(_0,_2), e(_2,_1).\n";
  std::string time = "    0.000000   inst. time \n               ------------------------------\n\n";
  EXPECT_EQ(run.err, exitRule + time + recursive + time + recursive + time + recursive + time);
  // Six t atoms and three e facts make the nine facts.
  EXPECT_EQ(programPart(run.out), "2 9 1 2 3 4 5 6 7 8 9\n");
}

TEST_F(GroundingTest, ConstraintsAreTimedToo) {
  fact("q", {num(1)});
  // r has no rules, so not r(1) holds, and q(1) is a fact; no literal is left to write and the
  // fake atom takes their place.
  Constraints.push_back(constraintOf({pos(edb("q", {var(0)})), neg(at("r", {var(0)}))}));
  OptionStatsGrounding = true;
  TIMER::clock = &fixedClock;
  Outcome run = ground();
  // Reordering keeps its default here, unlike in the recursive test, so the ordered body is
  // printed too.
  EXPECT_EQ(run.err, "               :- q(_0), not r(_0).\n"
                     "               Ordered Body:\n"
                     "               q(_0), not r(_0)\n"
                     "    0.000000   inst. time \n               ------------------------------\n\n");
  // Every literal was settled: the constraint is violated.
  EXPECT_EQ(run.out, Header + lines({"-1 Names Table", "-2", "0\t\t#false", "1\t\t#fakeAtom",
                                     "-4 2", "", "-1 Parsed program:", "3 1 1"}));
}

TEST_F(GroundingTest, TimingError) {
  // printTimer needs neither a graph nor a call of init.
  GROUNDING grounder(nullptr);
  timer[8].seconds = -1;
  testing::internal::CaptureStderr();
  grounder.printTimer();
  EXPECT_EQ(testing::internal::GetCapturedStderr(),
            "TIMING ERROR.   inst. time \n               ------------------------------\n\n");
}

TEST_F(GroundingTest, UpdateIMovesAtomsAndKeepsIndicesCurrent) {
  ATOM p1 = at("p", {num(1)}), p2 = at("p", {num(2)});
  addRule({at("p", {var(0)})}, {pos(at("q", {var(0)}))});
  I.undefined.add(p1);
  computeNumberVars();
  DEPGRAPH<ATOM> g = graph();
  testing::internal::CaptureStdout();
  GROUNDING grounder(&g);
  grounder.init();
  testing::internal::GetCapturedStdout();

  // One slot per predicate, addressed by predicate index, so the table is sized after the atoms
  // above have registered theirs.
  INDEX_TABLE table(ATOM::Predicates.size(), nullptr);
  // The index is made while p(1) is still undefined, so UpdateI has to move the entry and not
  // merely add one.
  createIndexFor(table, p1, 0, false, nullptr);
  ASSERT_NE(table[p1.getIndex()], nullptr);
  INTERPRET delta;
  delta.positive.add(p1);
  delta.undefined.add(p2);
  grounder.UpdateI(delta, table);

  EXPECT_TRUE(I.positive.contains(p1));
  EXPECT_FALSE(I.undefined.contains(p1));
  EXPECT_TRUE(I.undefined.contains(p2));
  // Two atoms, p(1) and p(2): moving p(1) from undefined to true must not count it a second time.
  EXPECT_EQ(grounder.getAtomCountsI()[p1.getIndex()], 2u);
  // UpdateI empties the delta, so the same atoms are not merged again.
  EXPECT_TRUE(delta.positive[p1.getIndex()].empty());
  EXPECT_TRUE(delta.undefined[p2.getIndex()].empty());
  const INDEX_TYPE& index = *table[p1.getIndex()];
  auto size = [](INDEX_MULTIMAP::RANGE r) {
    int n = 0;
    for (auto it = r.first; it != r.second; ++it) ++n;
    return n;
  };
  EXPECT_EQ(size(index.findInstancesWithKEY(num(1), 0, PART_TRUE_I)), 1);
  EXPECT_EQ(size(index.findInstancesWithKEY(num(1), 0, PART_UNDEFINED_I)), 0);
  EXPECT_EQ(size(index.findInstancesWithKEY(num(2), 0, PART_UNDEFINED_I)), 1);
  // Membership follows the move.
  EXPECT_TRUE(grounder.matchBoundLiteral(pos(p1), CONSIDER_I));
  EXPECT_TRUE(grounder.matchBoundLiteral(pos(p2), CONSIDER_I));
  EXPECT_FALSE(grounder.matchBoundLiteral(pos(at("p", {num(3)})), CONSIDER_I));
  deleteIndices(table);
}

// Gives the matching tests a grounder without a graph and direct write access to its substitution,
// so that they can preset and clear bindings themselves.
class MatchTest : public GroundingTest {
 protected:
  void SetUp() override {
    GroundingTest::SetUp();
    // The tests use variables 0 to 2. The number has to be set before the grounder is made, and
    // after the base SetUp.
    numberVars = 3;
    testing::internal::CaptureStdout();
    grounder = new GROUNDING(nullptr);
    grounder->init();
    testing::internal::GetCapturedStdout();
    // The grounder hands out a read-only view; the cast lets tests bind variables by hand. The
    // pointer must not be used once the grounder is deleted.
    subst = const_cast<TERM*>(grounder->getSubstitution());
  }
  void TearDown() override {
    // The grounder goes first, while the global containers still hold their contents; the base
    // class then resets them.
    delete grounder;
    GroundingTest::TearDown();
  }
  // A null term marks a variable without a binding.
  bool unbound(unsigned v) const { return subst[v].isNull(); }

  GROUNDING* grounder = nullptr;
  TERM* subst = nullptr;
};

TEST_F(MatchTest, HeadAndTailPattern) {
  TERM pattern = headTail(var(0), var(1));
  // The empty list has no head to bind, so the match fails and leaves both variables free.
  EXPECT_FALSE(grounder->MatchComplexTerm(pattern, list({}), subst));
  EXPECT_TRUE(unbound(0) && unbound(1));

  ASSERT_TRUE(grounder->MatchComplexTerm(pattern, list({sym("a")}), subst));
  EXPECT_EQ(subst[0], sym("a"));
  // With a single element the rest is the empty list, not a missing binding.
  EXPECT_EQ(subst[1], list({}));
  // A successful match keeps its bindings, so they are cleared by hand before the next attempt.
  subst[0] = subst[1] = TERM();

  ASSERT_TRUE(grounder->MatchComplexTerm(pattern, list({sym("a"), sym("b")}), subst));
  EXPECT_EQ(subst[1], list({sym("b")}));
  subst[0] = subst[1] = TERM();

  // A bound tail is compared.
  subst[1] = list({sym("c")});
  // The rest of the list is [b] but the tail is already bound to [c], so the match fails and the
  // head binding must be taken back.
  EXPECT_FALSE(grounder->MatchComplexTerm(pattern, list({sym("a"), sym("b")}), subst));
  EXPECT_TRUE(unbound(0));
}

TEST_F(MatchTest, FailedUnificationUndoesItsBindings) {
  TERM pattern = fn("f", {var(0), fn("g", {var(1)})});
  // Variable 0 is bound to 1 before g meets h and the match fails, so that binding has to be
  // undone.
  EXPECT_FALSE(grounder->MatchComplexTerm(pattern, fn("f", {num(1), fn("h", {num(2)})}), subst));
  EXPECT_TRUE(unbound(0) && unbound(1));
  EXPECT_FALSE(grounder->MatchComplexTerm(pattern, list({num(1), num(2)}), subst));
  EXPECT_FALSE(grounder->MatchComplexTerm(pattern, num(1), subst));

  // The second occurrence is compared with the value the first one has just bound: 1 against 2
  // fails, 1 against 1 succeeds.
  TERM twice = fn("f", {var(0), var(0)});
  EXPECT_FALSE(grounder->MatchComplexTerm(twice, fn("f", {num(1), num(2)}), subst));
  EXPECT_TRUE(unbound(0));
  EXPECT_TRUE(grounder->MatchComplexTerm(twice, fn("f", {num(1), num(1)}), subst));
  EXPECT_EQ(subst[0], num(1));
}

// True means that the head instance is refused. The tail must be a list, and the finished term
// must respect MaxList and MaxNesting.
TEST_F(MatchTest, HeadChecksOnComplexTerms) {
  HEAD head;
  head.add(at("h", {headTail(var(0), var(1))}));
  subst[0] = sym("a");
  subst[1] = sym("b");
  // The constant b is no list and cannot be a tail; the function term below is refused for the
  // same reason.
  EXPECT_TRUE(grounder->invalidMatchOfComplexTermInHead(head, subst));
  subst[1] = fn("f", {num(1)});
  EXPECT_TRUE(grounder->invalidMatchOfComplexTermInHead(head, subst));
  subst[1] = list({sym("b"), sym("c")});
  // MaxList is still 0 from the reset, and three elements pass, so 0 sets no limit.
  EXPECT_FALSE(grounder->invalidMatchOfComplexTermInHead(head, subst));
  COMPLEX_TERM::MaxList = 2;
  // A head a in front of [b, c] makes three elements, which exceeds 2 but fits the limit of 3
  // below.
  EXPECT_TRUE(grounder->invalidMatchOfComplexTermInHead(head, subst));
  COMPLEX_TERM::MaxList = 3;
  EXPECT_FALSE(grounder->invalidMatchOfComplexTermInHead(head, subst));

  HEAD nested;
  nested.add(at("n", {fn("f", {var(2)})}));
  // The head instance becomes f(g(a)), one function inside another: refused at a nesting limit of
  // 1, accepted at 2.
  subst[2] = fn("g", {sym("a")});
  COMPLEX_TERM::MaxNesting = 1;
  EXPECT_TRUE(grounder->invalidMatchOfComplexTermInHead(nested, subst));
  COMPLEX_TERM::MaxNesting = 2;
  EXPECT_FALSE(grounder->invalidMatchOfComplexTermInHead(nested, subst));
}

TEST_F(GroundingTest, IgnoredConstraints) {
  // a(Y) v b(Y) :- c(Y) defines a and b alone; d(Y) :- c(Y) and e(Y) :- c(Y) define d, e.
  fact("c", {num(1)});
  ATOM aY = at("a", {var(0)}), bY = at("b", {var(0)}), dY = at("d", {var(0)});
  addRule({aY, bY}, {pos(edb("c", {var(0)}))});
  addRule({dY}, {pos(edb("c", {var(0)}))});
  // The head arguments differ, so f(1) and g(1) could come from different instances, such as f(1)
  // v g(2) and f(2) v g(1). The shared rule therefore does not exclude having both.
  addRule({at("f", {var(0)}), at("g", {var(1)})},
          {pos(edb("c", {var(0)})), pos(edb("c", {var(1)}))});
  ATOM aX = at("a", {var(0)}), bX = at("b", {var(0)}), bZ = at("b", {var(1)});
  // No rule defines z, so a body containing it can never hold, whatever position the literal has.
  ATOM none = at("z", {var(0)});
  computeNumberVars();
  DEPGRAPH<ATOM> g = graph();
  testing::internal::CaptureStdout();
  GROUNDING grounder(&g);
  grounder.init();
  testing::internal::GetCapturedStdout();

  struct Case {
    const char* what;
    CONSTRAINT constraint;
    bool ignored;
  };
  // When two atoms with equal arguments are defined by one disjunctive rule alone, minimality
  // keeps them from being true together, and the constraint can be skipped. Each false case breaks
  // one part of that condition.
  std::vector<Case> cases = {
      {"same arguments, one defining rule", constraintOf({pos(aX), pos(bX)}), true},
      {"different arguments", constraintOf({pos(aX), pos(bZ)}), false},
      {"a single IDB literal", constraintOf({pos(aX)}), false},
      {"the same predicate twice", constraintOf({pos(aX), pos(at("a", {var(0)}))}), false},
      {"another definition", constraintOf({pos(aX), pos(dY)}), false},
      {"first literal without rules", constraintOf({pos(none), pos(aX)}), true},
      {"later literal without rules", constraintOf({pos(aX), pos(bX), pos(none)}), true},
      {"head atoms with different arguments",
       constraintOf({pos(at("f", {var(0)})), pos(at("g", {var(0)}))}), false},
      {"no IDB literal", constraintOf({pos(edb("c", {var(0)}))}), false},
  };
  for (const Case& c : cases) EXPECT_EQ(grounder.ignoreConstraint(c.constraint), c.ignored) << c.what;
}

TEST_F(GroundingTest, NegatedBuiltinLeavesNoBinding) {
  // p(Y) :- q(X), not +(X, 1, Y): the addition binds Y, the literal fails, and Y must be
  // unbound again for the next statement.
  fact("q", {num(1)});
  // X is variable 1 and Y variable 0. With X = 1 the addition gives Y = 2, and because it succeeds
  // the negated literal fails.
  std::vector<TERM> args = {var(1), num(1), var(0)};
  ATOM plus("+", &args, P::typeBuiltin);
  // Builtins are looked up by predicate index, so the entry must exist before the rule is
  // instantiated.
  BUILTIN_TYPE::index_builtin_map.emplace(plus.getIndex(), new ADD_BUILTIN());
  addRule({at("p", {var(0)})}, {pos(edb("q", {var(1)})), neg(plus)});
  computeNumberVars();
  DEPGRAPH<ATOM> g = graph();
  testing::internal::CaptureStdout();
  GROUNDING grounder(&g);
  grounder.init();
  bool newAtoms = false;
  const RULE& rule = IDB[0];
  grounder.InstantiateRule(rule, true, newAtoms, nullptr, nullptr, 1, 0);
  testing::internal::GetCapturedStdout();
  EXPECT_FALSE(newAtoms);
  // Checks X as well as Y, since the binding made by q has to be undone too.
  for (unsigned v = 0; v < numberVars; ++v) EXPECT_TRUE(grounder.getSubstitution()[v].isNull());
}

TEST_F(GroundingTest, WeakConstraintValues) {
  fact("q", {num(2147484)});
  WConstraints.emplace_back(bodyOf({pos(edb("q", {var(0)}))}), var(0), num(1));
  // The weight comes from the fact through variable 0, so its value is known only while grounding.
  // The run ends in a child process, and this process carries on.
  EXPECT_EXIT(groundQuietly(), testing::ExitedWithCode(1), "Weight must be a non-negative integer in ");
  // Nothing the child did comes back, so the first constraint and its fact are still here and must
  // be removed before the level case.
  WConstraints.clear();
  WConstraints.emplace_back(bodyOf({pos(edb("q", {var(0)}))}), num(1000), var(0));
  EDB.clear();
  fact("q", {num(-2)});
  EXPECT_EXIT(groundQuietly(), testing::ExitedWithCode(1), "Level must be a positive integer in ");
}

TEST_F(GroundingTest, WeakConstraintLevelsAndMaximum) {
  fact("q", {num(3)});
  ATOM r = at("r", {var(0)});
  // s(3) is undefined because of the disjunction below, so r(3) stays undefined too and the weak
  // constraint on it has to be written out.
  addRule({r}, {pos(edb("q", {var(0)})), neg(at("s", {var(0)}))});
  addRule({at("s", {var(0)}), at("u", {var(0)})}, {pos(edb("q", {var(0)}))});
  // Weight 2 units at the level the variable gives, 0 units at the constant level 5.
  WConstraints.emplace_back(bodyOf({pos(r)}), num(2000), var(0));
  WConstraints.emplace_back(bodyOf({pos(edb("q", {var(0)}))}), num(0), num(5));
  Outcome run = ground();
  // The levels are 3, taken from q(3), and 5. The constraint with weight 0 still raises the
  // maximum.
  EXPECT_EQ(MaxWeakConstraintLevel, 5u);
  // s(3) = 1, u(3) = 2, r(3) = 3, q(3) = 4, the fake atom 5.
  EXPECT_EQ(programPart(run.out),
            lines({"1 2 2 -2 -1 ", "1 2 1 -3 -1 ", "15 2 3 1 3 ", "15 0 5 1 5 ", "2 2 4 5"}));
}

}  // namespace
