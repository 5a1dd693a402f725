// Tests of the numeric ground-program writer: header, names tables, rule, weak-constraint,
// level, aggregate and fact lines, and the fixed inconsistent and query-only programs.
#include <gtest/gtest.h>

#include <climits>
#include <functional>
#include <initializer_list>
#include <string>
#include <vector>

#include "driver/program.h"
#include "grounding/printer_output_builder.h"
#include "model/aggregate.h"
#include "model/aggregate_function.h"
#include "model/atom.h"
#include "model/gatom.h"
#include "model/literal.h"

namespace {

using P = PREDICATE_NAMES;
using LIT = TLITERAL<ATOM>;
using Args = std::vector<TERM>;

const char* const Header = "0 2 0\n\n";

TERM num(int v) { return TERM(v, 0); }

// An atom of name/arity whose predicate gets the given type (set directly, so tests may
// reuse names with other types).
ATOM at(const std::string& name, Args args = {}, P::TYPE type = P::typeIDB) {
  std::string full = name + "/" + std::to_string(args.size());
  ATOM a(full.c_str(), args.empty() ? nullptr : &args, P::typeUndef);
  ATOM::Predicates.setType(a.getIndex(), type);
  return a;
}

std::string lines(std::initializer_list<const char*> text) {
  std::string all;
  for (const char* line : text) all += std::string(line) + "\n";
  return all;
}

// The names table of the plain form for the given names (ids from 1) and N.
std::string plainTable(std::initializer_list<const char*> names, int n) {
  std::string all = "-1 Names Table\n-2\n0\t\t#false\n";
  int id = 1;
  for (const char* name : names) {
    if (name[0] != '#') all += std::to_string(id) + "\t\t" + name + "\n";
    ++id;
  }
  return all + "-4 " + std::to_string(n) + "\n\n-1 Parsed program:\n";
}

class OutputBuilderTest : public ::testing::Test {
 protected:
  void SetUp() override {
    EDB.clear();
    I.clear();
    hasQuery = false;
    haveToExit = false;
  }
  void TearDown() override {
    EDB.clear();
    I.clear();
    hasQuery = false;
    haveToExit = false;
  }

  // Runs a whole building session and returns what it wrote.
  std::string build(const std::function<void()>& statements) {
    testing::internal::CaptureStdout();
    b.startBuilding();
    statements();
    b.stopBuilding(false);
    return testing::internal::GetCapturedStdout();
  }

  void rule(std::vector<ATOM> heads, std::vector<LIT> body = {}) {
    unsigned n = b.startRule();
    for (const ATOM& h : heads) b.add2Head(n, h);
    for (const LIT& l : body) b.add2Body(n, l.isNegative(), l);
    b.stopRule(n);
  }
  bool constraint(std::vector<LIT> body) {
    unsigned n = b.startConstraint();
    for (const LIT& l : body) b.add2Body(n, l.isNegative(), l);
    return b.stopConstraint(n);
  }
  void weak(std::vector<LIT> body, int weight, int level) {
    unsigned n = b.startWeakConstraint();
    for (const LIT& l : body) b.add2Body(n, l.isNegative(), l);
    b.stopWeakConstraint(n, num(weight), num(level));
  }

  PrinterOutputBuilder b;
};

LIT pos(const ATOM& a) { return LIT(a, false); }
LIT neg(const ATOM& a) { return LIT(a, true); }

TEST_F(OutputBuilderTest, EmptyProgram) {
  EXPECT_EQ(build([] {}), std::string(Header) + lines({"-1 Names Table", "-2", "0\t\t#false",
                                                       "-4 1", "", "-1 Parsed program:"}));
}

TEST_F(OutputBuilderTest, DisjunctiveRulesListHeadsNegatedInReverse) {
  ATOM a = at("a"), bb = at("b"), c = at("c"), d = at("d");
  std::string out = build([&] {
    rule({a, bb}, {pos(c)});
    rule({c, d});
  });
  EXPECT_EQ(out, Header + plainTable({"a", "b", "c", "d"}, 5) +
                     lines({"1 3 2 -2 -1 3 ", "1 2 2 -4 -3 "}));
}

TEST_F(OutputBuilderTest, RuleLineWithNegativeBody) {
  ATOM a = at("a"), bb = at("b"), c = at("c"), d = at("d");
  // Ids 1..4 for a, b, c, d; the head ids come negated, last added first.
  std::string out = build([&] { rule({a, bb}, {pos(c), neg(d)}); });
  EXPECT_EQ(out, Header + plainTable({"a", "b", "c", "d"}, 5) + lines({"1 4 2 -2 -1 3 -4 "}));
}

TEST_F(OutputBuilderTest, DuplicatesInOneStatementAreWrittenOnce) {
  ATOM a = at("a"), bb = at("b"), c = at("c");
  std::string out = build([&] { rule({a, a, bb}, {pos(c), pos(c), neg(c), neg(c)}); });
  EXPECT_EQ(out, Header + plainTable({"a", "b", "c"}, 4) + lines({"1 4 2 -2 -1 3 -3 "}));
}

TEST_F(OutputBuilderTest, OneLiteralRecordsBecomeFactAndMustLines) {
  ATOM a = at("a"), bb = at("b"), c = at("c");
  std::string out = build([&] {
    rule({a});                      // fact: "2" line
    EXPECT_TRUE(constraint({pos(bb)}));   // :- b.  b must be false: "4" line
    EXPECT_TRUE(constraint({neg(c)}));    // :- not c.  c must be true: "3" line
    rule({}, {pos(a)});             // a headless rule is a constraint too
  });
  EXPECT_EQ(out, Header + plainTable({"a", "b", "c"}, 4) +
                     lines({"2 1 1", "3 1 3", "4 2 2 1"}));
}

TEST_F(OutputBuilderTest, ConstraintWithSeveralLiteralsIsARuleLineWithoutHead) {
  ATOM a = at("a"), bb = at("b");
  std::string out = build([&] { constraint({pos(a), neg(bb)}); });
  EXPECT_EQ(out, Header + plainTable({"a", "b"}, 3) + lines({"1 2 0 1 -2 "}));
}

TEST_F(OutputBuilderTest, DeletedHeadAndBodyLeaveNoRecord) {
  ATOM a = at("a"), c = at("c");
  std::string out = build([&] {
    unsigned n = b.startRule();
    b.add2Head(n, a);
    b.add2Body(n, false, pos(c));
    EXPECT_TRUE(b.hasHead(n));
    EXPECT_TRUE(b.hasBody(n));
    b.deleteHead(n);
    b.deleteBody(n);
    EXPECT_FALSE(b.hasHead(n));
    EXPECT_FALSE(b.hasBody(n));
    b.stopRule(n);
  });
  // The atoms keep their ids and stay in the names table.
  EXPECT_EQ(out, Header + plainTable({"a", "c"}, 3));
}

TEST_F(OutputBuilderTest, StatementNumbersCountUp) {
  build([&] {
    EXPECT_EQ(b.startRule(), 1u);
    EXPECT_EQ(b.startConstraint(), 2u);
    EXPECT_EQ(b.startWeakConstraint(), 3u);
  });
}

TEST_F(OutputBuilderTest, TheBodyFlagNotTheLiteralDecidesTheSign) {
  ATOM a = at("a"), c = at("c");
  std::string out = build([&] {
    unsigned n = b.startRule();
    b.add2Head(n, a);
    b.add2Body(n, false, neg(c));
    b.stopRule(n);
  });
  EXPECT_EQ(out, Header + plainTable({"a", "c"}, 3) + lines({"1 2 1 -1 2 "}));
}

TEST_F(OutputBuilderTest, WeakConstraintLinesAndLevelCosts) {
  ATOM a = at("a"), bb = at("b");
  std::string out = build([&] {
    weak({pos(a), neg(bb)}, 3000, 2);
    weak({}, 3000, 2);  // empty body: constant cost 3 at level 2
  });
  // The fake atom gets id 3 and is a fact.
  EXPECT_EQ(out, Header + plainTable({"a", "b", "#fake"}, 4) +
                     lines({"15 3 2 2 1 -2 ", "15 3 2 1 3 ", "2 1 3"}));
}

TEST_F(OutputBuilderTest, LevelLines) {
  ATOM a = at("a");
  std::string out = build([&] {
    b.notifyLevelForWeakConstraint(1);  // only zero-weight instances: line with cost 0
    weak({pos(a)}, 0, 1);
    b.notifyLevelForWeakConstraint(3);  // a weighted line and no constant cost: no level line
    weak({pos(a)}, 1000, 3);
    weak({}, 2500, 4);  // 2.5 counts 2 whole units
    weak({}, 1000, 4);
  });
  EXPECT_EQ(out, Header + plainTable({"a", "#fake"}, 3) +
                     lines({"15 1 3 1 1 ", "15 0 1 1 2 ", "15 3 4 1 2 ", "2 1 2"}));
}

TEST_F(OutputBuilderTest, LevelCostsAddUpBeyondThe32BitRange) {
  std::string out = build([&] {
    for (int i = 0; i < 1100; ++i) weak({}, 2147483000, 1);
  });
  EXPECT_NE(out.find("\n15 2362231300 1 1 1 \n"), std::string::npos) << out;
}

TEST_F(OutputBuilderTest, FactsComeFromEdbThenTheTrueAtomsOfI) {
  // The predicate of the I atom is interned first, so a merged order would list it first.
  ATOM inI = at("ord_i", {}, P::typeIDB);
  ATOM inEdb = at("ord_e", {num(1)}, P::typeEDB);
  ATOM ruled = at("ord_r");
  I.positive.add(inI);
  EDB.add(inEdb);
  std::string out = build([&] {
    rule({ruled});
    weak({}, 1000, 1);
  });
  // Ids: ord_r 1 (from the rule), ord_e(1) 2, ord_i 3, the fake atom 4; the "2" line lists
  // the EDB fact, the I atom, the fake atom, then the rule facts.
  EXPECT_EQ(out, Header + plainTable({"ord_r", "ord_e(1)", "ord_i", "#fake"}, 5) +
                     lines({"15 1 1 1 4 ", "2 4 2 3 4 1"}));
}

TEST_F(OutputBuilderTest, CensoredAtomsKeepIdsButLeaveTheNamesTable) {
  ATOM hidden = at("aux#h");
  ATOM a = at("a");
  ATOM hiddenFact = at("aux#f", {}, P::typeEDB);
  ASSERT_TRUE(hidden.isCensored());
  EDB.add(hiddenFact);
  std::string out = build([&] { rule({hidden}, {pos(a)}); });
  EXPECT_EQ(out, Header + plainTable({"#", "a", "#"}, 4) + lines({"1 2 1 -1 2 ", "2 1 3"}));
  EXPECT_EQ(PrinterOutputBuilder::getFullName(hidden), "#aux#h");
}

TEST_F(OutputBuilderTest, NamesPrintArgumentsAndDropTheArity) {
  EXPECT_EQ(PrinterOutputBuilder::getFullName(at("nm_p", {num(1), TERM("x")})), "nm_p(1,x)");
  EXPECT_EQ(PrinterOutputBuilder::getFullName(at("nm_q")), "nm_q");
  EXPECT_EQ(PrinterOutputBuilder::getFullNameAggregate(12), "#aggregate_id_12");
}

TEST_F(OutputBuilderTest, AtomsOfTheSameNameShareOneId) {
  // A bare-named predicate prints like name/arity: the name, not the atom, decides the id.
  Args one{num(1)};
  ATOM slashed = at("sh_p", {num(1)});
  ATOM bare("sh_p", &one, P::typeIDB);
  ASSERT_NE(slashed.getIndex(), bare.getIndex());
  build([&] {
    EXPECT_EQ(b.atomId(slashed), 1u);
    EXPECT_EQ(b.atomId(bare), 1u);
    EXPECT_EQ(b.atomId(slashed), 1u);
    EXPECT_EQ(b.insertAtom("sh_p(1)"), std::make_pair(false, 1u));
    EXPECT_EQ(b.insertAtom("sh_new"), std::make_pair(true, 2u));
  });
}

TEST_F(OutputBuilderTest, IdsRememberedInStatusEntriesStillGoByName) {
  // With the grounder's status table in use, atoms of a predicate that prints alone are
  // not looked up by text; two predicates that print alike still share ids, in rules, in
  // facts, and once the table is dropped again.
  Args one{num(1)}, two{num(2)};
  ATOM slashed = at("st_p", {num(1)});
  ATOM bare("st_p", &one, P::typeIDB);
  ATOM bareFact("st_p", &two, P::typeIDB);
  ATOM alone = at("st_q", {num(1)});
  ATOM aloneFact = at("st_q", {num(2)});
  ATOM_STATUS status;
  EDB.add(at("st_p", {num(2)}));
  I.positive.add(bareFact);
  I.positive.add(aloneFact);
  I.positive.add(alone);
  // Facts of predicates without ids: new, except an atom that is a fact of both parts.
  EDB.add(at("st_s", {num(1)}));
  I.positive.add(at("st_s", {num(1)}));
  I.positive.add(at("st_r", {num(5)}));
  std::string out = build([&] {
    b.rememberIdsIn(&status);
    EXPECT_EQ(b.atomId(slashed), 1u);
    EXPECT_EQ(b.atomId(alone), 2u);
    EXPECT_EQ(b.atomId(bare), 1u);
    EXPECT_EQ(b.atomId(alone), 2u);
    rule({alone}, {pos(bare)});
    b.rememberIdsIn(nullptr);
    EXPECT_EQ(b.insertAtom("st_q(1)"), std::make_pair(false, 2u));
    EXPECT_EQ(b.atomId(at("st_q", {num(1)})), 2u);
    b.rememberIdsIn(&status);
  });
  // st_p(2) is one atom of the names table though it is a fact of both predicates, and so
  // is st_s(1) though it is a fact of both parts.
  EXPECT_EQ(out, std::string(Header) +
                     plainTable({"st_p(1)", "st_q(1)", "st_p(2)", "st_s(1)", "st_q(2)", "st_r(5)"},
                                7) +
                     lines({"1 2 1 -2 1 ", "2 7 3 4 3 2 5 4 6"}));
}

TEST_F(OutputBuilderTest, ViolatedConstraintGivesTheFixedInconsistentProgram) {
  for (bool query : {false, true}) {
    SetUp();
    hasQuery = query;
    ATOM a = at("a"), bb = at("b");
    EDB.add(at("inc_f", {}, P::typeEDB));
    std::string out = build([&] {
      rule({a}, {pos(bb)});
      weak({pos(a)}, 1000, 1);
      EXPECT_FALSE(constraint({}));
      EXPECT_TRUE(haveToExit);
    });
    std::string expected =
        Header + lines({"-1 Names Table", "-2", "0\t\t#false", "1\t\t#fakeAtom", "-4 2", "",
                        "-1 Parsed program:", "3 1 1"});
    if (query) expected += "-6 1\n";
    EXPECT_EQ(out, expected) << "query " << query;
  }
}

TEST_F(OutputBuilderTest, QueryLine) {
  hasQuery = true;
  ATOM a = at("a"), bb = at("b");
  std::string out = build([&] { rule({a}, {pos(bb)}); });
  EXPECT_EQ(out, Header + plainTable({"a", "b"}, 3) + lines({"1 2 1 -1 2 ", "-6 1"}));
}

TEST_F(OutputBuilderTest, QueryWithoutRules) {
  hasQuery = true;
  // Nothing at all: the fixed program with one fake fact.
  EXPECT_EQ(build([] {}), Header + lines({"-1 Names Table", "-2", "0\t\t#false",
                                          "1\t\t#fakeAtom", "-4 2", "", "-1 Parsed program:",
                                          "2 1 1", "-6 1"}));
  // Facts (the #query facts among them) or level costs are written as usual.
  EDB.add(at("qr_f", {num(2)}, P::typeEDB));
  EXPECT_EQ(build([] {}), Header + plainTable({"qr_f(2)"}, 2) + lines({"2 1 1", "-6 1"}));
  EDB.clear();
  EXPECT_EQ(build([&] { weak({}, 2000, 1); }),
            Header + plainTable({"#fake"}, 2) + lines({"15 2 1 1 1 ", "2 1 1", "-6 1"}));
}

TEST_F(OutputBuilderTest, StartBuildingBeginsAfreshAndWritesTheHeaderAtOnce) {
  ATOM a = at("a"), bb = at("b");
  build([&] {
    rule({bb}, {pos(a)});
    b.notifyLevelForWeakConstraint(5);
  });
  testing::internal::CaptureStdout();
  b.startBuilding();
  EXPECT_EQ(testing::internal::GetCapturedStdout(), Header);
  testing::internal::CaptureStdout();
  rule({a}, {pos(bb)});
  b.stopBuilding(false);
  EXPECT_EQ(testing::internal::GetCapturedStdout(),
            plainTable({"a", "b"}, 3) + lines({"1 2 1 -1 2 "}));
}

// ---- aggregate literals

// A ground aggregate literal lg <= kind{elements} <= ug as the grounder hands it over: true
// elements enter the bounds only, undecided ones the set as well.
LIT aggregate(unsigned kind, int lg, int ug, const std::vector<int>& trueValues,
              const std::vector<int>& undefinedValues, bool negative = false,
              const char* element = "ag_p") {
  AGGREGATEPRED pred;
  pred.type = static_cast<int>(kind);
  pred.terms.push_back(TERM(TERM::KIND::VARIABLE, 0));
  pred.conjunction.add(LIT(at(element, {TERM(TERM::KIND::VARIABLE, 0)}), false));
  AGGREGATEFUNCTION* f = AGGREGATEFUNCTION(pred).newAggregateFunction();
  f->initBounds();
  f->clearSet();
  for (int v : trueValues) f->notifyTrueTerm(num(v));
  for (int v : undefinedValues) {
    f->addElement(num(v), GATOM(at(element, {num(v)})));
    f->notifyUndefinedTerm(num(v));
  }
  f->finishBounds();
  AGGREGATEATOM payload(f, {num(lg), true}, {num(ug), true}, false);
  ATOM atom(AGGREGATEFUNCTION::kindName(kind), nullptr, P::typeAggregate);
  atom.setAggregate(&payload);
  return LIT(atom, negative);
}

// The element atoms p(v) get the ids 1..n and ag_g the id n+1 from one disjunctive rule
// written first, so they are undecided; the statements follow.
class AggregateOutputTest : public OutputBuilderTest {
 protected:
  std::string withElements(const std::vector<int>& values,
                           const std::function<void()>& statements) {
    return build([&] {
      std::vector<ATOM> heads;
      for (int v : values) heads.push_back(at("ag_p", {num(v)}));
      heads.push_back(at("ag_g"));
      rule(heads);
      statements();
    });
  }
  // The program lines after the rule line of the elements.
  static std::string program(const std::string& out) {
    std::string::size_type start = out.find("-1 Parsed program:\n");
    if (start == std::string::npos) return "no program in:\n" + out;
    std::string::size_type next = out.find('\n', start + 19);
    return out.substr(next + 1);
  }
};

TEST_F(AggregateOutputTest, CountWithLowerGuardOnly) {
  // #count{p(1) true, p(2), p(3)} >= 2: min 1, max 3; threshold 2 - 1 = 1 over p(2), p(3).
  ATOM h = at("ag_h");
  std::string out = withElements({2, 3}, [&] {
    rule({h}, {aggregate(AGGREGATEFUNCTION::COUNT, 2, INT_MAX, {1}, {2, 3})});
  });
  // Ids: p(2) 1, p(3) 2, g 3, h 4, the aggregate atom X 5.
  EXPECT_EQ(out, Header + lines({"-1 Names Table", "-5", "0 0\t\t#false", "1 1\t\tag_p(2)",
                                 "2 1\t\tag_p(3)", "3 0\t\tag_g", "4 0\t\tag_h", "5 2\t\t#h",
                                 "-4 6", "", "-1 Parsed program:", "1 3 3 -3 -2 -1 ",
                                 "1 2 1 -4 5 ", "10 5 1 2147483647 2 1 2"}));
}

TEST_F(AggregateOutputTest, CountAndSumLiteralsByGuards) {
  using F = AGGREGATEFUNCTION;
  // Elements p(1), p(2), p(3) (ids 1 to 3), g 4, h 5; new atoms from 6.
  struct Case {
    const char* what;
    unsigned kind;
    int lg, ug;
    std::vector<int> trueValues;
    bool negative;
    const char* expected;
  } cases[] = {
      // min 0, max 3, both guards: X_1 (6) reaches 1, X_1_2 (7) exceeds 2.
      {"two guards", F::COUNT, 1, 2, {}, false,
       "1 3 1 -5 6 -7 \n10 6 1 2147483647 3 1 2 3\n10 7 3 2147483647 3 1 2 3\n"},
      // Negated: not X (6), with X :- X_1, not X_1_2 written before h's rule.
      {"two guards negated", F::COUNT, 1, 2, {}, true,
       "1 3 1 -6 7 -8 \n1 2 1 -5 -6 \n10 7 1 2147483647 3 1 2 3\n"
       "10 8 3 2147483647 3 1 2 3\n"},
      // No lower guard: not X, X exceeding 1.
      {"upper only", F::COUNT, 0, 1, {}, false,
       "1 2 1 -5 -6 \n10 6 2 2147483647 3 1 2 3\n"},
      {"upper only negated", F::COUNT, 0, 1, {}, true,
       "1 2 1 -5 6 \n10 6 2 2147483647 3 1 2 3\n"},
      // A true element shifts both thresholds by min 1 (max 4).
      {"shifted", F::COUNT, 2, 3, {1}, false,
       "1 3 1 -5 6 -7 \n10 6 1 2147483647 3 1 2 3\n10 7 3 2147483647 3 1 2 3\n"},
      // Sums list each element with its weight: max 6 above 4.
      {"sum", F::SUM, 2, 4, {}, false,
       "1 3 1 -5 6 -7 \n11 6 2 2147483647 3 1 1 2 2 3 3\n"
       "11 7 5 2147483647 3 1 1 2 2 3 3\n"},
      {"sum lower only", F::SUM, 4, INT_MAX, {}, false,
       "1 2 1 -5 6 \n11 6 4 2147483647 3 1 1 2 2 3 3\n"},
  };
  for (const Case& c : cases) {
    SetUp();
    ATOM h = at("ag_h");
    std::string out = withElements({1, 2, 3}, [&] {
      rule({h}, {aggregate(c.kind, c.lg, c.ug, c.trueValues, {1, 2, 3}, c.negative)});
    });
    EXPECT_EQ(program(out), c.expected) << c.what << "\n" << out;
  }
}

TEST_F(AggregateOutputTest, SharedAtomsAndRepeatedRecordsForNegatedTwoGuardLiterals) {
  ATOM h = at("ag_h"), k = at("ag_k"), m = at("ag_m");
  std::string out = withElements({1, 2}, [&] {
    LIT literal = aggregate(AGGREGATEFUNCTION::COUNT, 1, 1, {}, {1, 2});
    rule({h}, {literal});
    rule({k}, {literal});  // the same atoms, no new records
    literal.setNegative(true);
    rule({m}, {literal});  // a new X, and records for X_1 and X_1_2 once more
  });
  // Ids: p(1) 1, p(2) 2, g 3, h 4, X_1 5, X_1_2 6, k 7, m 8, X 9.
  EXPECT_EQ(program(out), lines({"1 3 1 -4 5 -6 ", "1 3 1 -7 5 -6 ", "1 3 1 -9 5 -6 ",
                                 "1 2 1 -8 -9 ", "10 5 1 2147483647 2 1 2",
                                 "10 6 2 2147483647 2 1 2", "10 5 1 2147483647 2 1 2",
                                 "10 6 2 2147483647 2 1 2"}));
}

TEST_F(AggregateOutputTest, CertainCountLiteral) {
  // 0 <= #count <= the missing upper guard always holds. Positive: nothing is added (h
  // becomes a fact). Negated: an atom that nothing defines keeps the body from holding.
  ATOM h = at("ag_h"), k = at("ag_k");
  std::string out = withElements({1}, [&] {
    rule({h}, {aggregate(AGGREGATEFUNCTION::COUNT, 0, INT_MAX, {}, {1})});
    rule({k}, {aggregate(AGGREGATEFUNCTION::COUNT, 0, INT_MAX, {}, {1}, true)});
  });
  // Ids: p(1) 1, g 2, h 3, k 4, X 5.
  EXPECT_EQ(program(out), lines({"1 2 1 -4 5 ", "2 1 3"}));
}

TEST_F(AggregateOutputTest, SumThatCanGoNegativeKeepsTheLowerGuardZero) {
  // 0 <= #sum{-2, 1} (no upper guard): min -2, max 1; X reaches 0 - (-2) = 2.
  ATOM h = at("ag_h");
  std::string out = withElements({-2, 1}, [&] {
    rule({h}, {aggregate(AGGREGATEFUNCTION::SUM, 0, INT_MAX, {}, {-2, 1})});
  });
  EXPECT_EQ(program(out), lines({"1 2 1 -4 5 ", "11 5 2 2147483647 2 1 -2 2 1"}));
}

TEST_F(AggregateOutputTest, MaxAndMinLiteralsBecomeRules) {
  using F = AGGREGATEFUNCTION;
  // With two undecided elements: their ids 1 and 2, g 3, h 4, X 5, F 6; with one: the
  // element 1, g 2, h 3, X 4.
  struct Case {
    const char* what;
    unsigned kind;
    int lg, ug;
    std::vector<int> trueValues, undefinedValues;
    const char* expected;
  } cases[] = {
      // #max <= 5 over 3 and 7: F :- p(7); X :- p(3), not F.
      {"max", F::MAX, 0, 5, {}, {3, 7}, "1 2 1 -6 2 \n1 3 1 -5 1 -6 \n1 2 1 -4 5 \n"},
      // A true 7 above the guard: X never holds, nothing defines it.
      {"max true beyond", F::MAX, 0, 5, {7}, {3}, "1 2 1 -3 4 \n"},
      // A true 4 within the guards: X :- not F as well.
      {"max true within", F::MAX, 0, 5, {4}, {3, 7},
       "1 2 1 -6 2 \n1 3 1 -5 1 -6 \n1 2 1 -5 -6 \n1 2 1 -4 5 \n"},
      // #min >= 4 over 2 and 6: F :- p(2); X :- p(6), not F.
      {"min", F::MIN, 4, INT_MAX, {}, {2, 6}, "1 2 1 -6 1 \n1 3 1 -5 2 -6 \n1 2 1 -4 5 \n"},
      {"min true beyond", F::MIN, 4, INT_MAX, {3}, {6}, "1 2 1 -3 4 \n"},
      {"min true within", F::MIN, 4, INT_MAX, {5}, {2, 6},
       "1 2 1 -6 1 \n1 3 1 -5 2 -6 \n1 2 1 -5 -6 \n1 2 1 -4 5 \n"},
  };
  for (const Case& c : cases) {
    SetUp();
    ATOM h = at("ag_h");
    std::string out = withElements(c.undefinedValues, [&] {
      rule({h}, {aggregate(c.kind, c.lg, c.ug, c.trueValues, c.undefinedValues)});
    });
    EXPECT_EQ(program(out), c.expected) << c.what << "\n" << out;
    // No count or sum record: the plain names table.
    EXPECT_NE(out.find("\n-2\n"), std::string::npos) << c.what;
  }
}

// The format has no line for a product: an undecided #times literal refuses the program
// instead of silently letting the rule hold.
TEST_F(AggregateOutputTest, UndecidedTimesLiteralsAreRefused) {
  ATOM h = at("ag_h");
  EXPECT_EXIT(withElements({2}, [&] {
                rule({h}, {aggregate(AGGREGATEFUNCTION::TIMES, 1, 4, {}, {2})});
              }),
              testing::ExitedWithCode(1),
              "Aggregate #times over atoms that are not decided by grounding is not supported.");
}

}  // namespace
