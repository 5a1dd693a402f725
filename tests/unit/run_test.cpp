// Tests of the second half of the run: query marks, the renaming of generated predicates,
// the magic-sets refusals and listing, the finite-domain fallback, the cost bound, the
// listings after grounding and the dependency-graph end.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <memory>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "driver/grammar.h"
#include "driver/run.h"
#include "model/aggregate.h"
#include "model/aggregate_function.h"
#include "model/complex_term.h"
#include "program_fixture.h"

namespace {

using P = PREDICATE_NAMES;
using CONSTRAINT = TCONSTRAINT<LIT>;
using GLIT = TLITERAL<GATOM>;
using GWEAK = TWEAKCONSTRAINT<GLIT>;

// Inside a death test: standard output joins standard error, which the test matches.
void stdoutToStderr() {
  // Anything still buffered goes to the old standard output before dup2 replaces the descriptor.
  // Otherwise earlier text would be flushed later into the stream that the death test matches.
  std::fflush(stdout);
  dup2(STDERR_FILENO, STDOUT_FILENO);
}

// The options, the violated weak constraints, the level count and the integer and nesting bounds
// are globals that outlive a test. SetUp puts them at known values once the base fixture is ready,
// and TearDown resets those the tests here change before the base fixture takes its own part down.
class RunTest : public ProgramFixture {
 protected:
  void SetUp() override {
    ProgramFixture::SetUp();
    resetOptions();
    MaxWeakConstraintLevel = 0;
    ViolatedWConstraints.clear();
    MaxInteger = -1;
    COMPLEX_TERM::MaxNesting = 0;
  }
  void TearDown() override {
    resetOptions();
    MaxWeakConstraintLevel = 0;
    ViolatedWConstraints.clear();
    I.clear();
    ProgramFixture::TearDown();
  }

  // Parses into the global program. A failed ASSERT_TRUE returns from this helper only, so the
  // calling test runs on with whatever was parsed.
  void parse(const std::string& program) {
    std::ostringstream in;
    in << program;
    ASSERT_TRUE(parseStringStream(in)) << program;
  }
};

// The marks are counted from the end: with three constraints and an argument of 2, indices 1 and 2
// are marked and index 0 is not.
TEST_F(RunTest, QueryMarksGoOnTheLastConstraints) {
  Constraints.emplace_back(bodyOf({LIT(atom("qm_a"), false)}), true);
  Constraints.emplace_back(bodyOf({LIT(atom("qm_b"), false)}), true);
  Constraints.emplace_back(bodyOf({LIT(atom("qm_c"), false)}), true);
  markQueryConstraints(2);
  EXPECT_FALSE(Constraints[0].isQueryMade());
  EXPECT_TRUE(Constraints[1].isQueryMade());
  EXPECT_TRUE(Constraints[2].isQueryMade());
  // A copy has to carry the mark, because an unmarked constraint counts as the user's own and
  // makes Magic refuse.
  CONSTRAINT copy = Constraints[2];
  EXPECT_TRUE(copy.isQueryMade());
}

// The result is one more than the highest variable index, not the number of distinct variables.
// Each stage puts a higher index in a new place, so the expected value rises only if that place is
// searched.
TEST_F(RunTest, NumberVarsCountsHeadsSetsWeightsAndTheQuery) {
  computeNumberVars();
  EXPECT_EQ(numberVars, 0u);

  // Variable 3 occurs only in the head, so the result 3 + 1 = 4 depends on reading heads as well
  // as bodies.
  HEAD head = headOf({atom("nv_p", {var(0), var(3)})});
  BODY body = bodyOf({LIT(atom("nv_q", {var(0)}), false)});
  IDB.emplace_back(&head, &body);
  computeNumberVars();
  EXPECT_EQ(numberVars, 4u);

  // An aggregate literal whose set holds variable 6 and whose guard is variable 4.
  AGGREGATEPRED pred;
  pred.type = AGGREGATEFUNCTION::COUNT;
  pred.terms = {var(5)};
  // Variable 6 is found nowhere but in this conjunction. Stopping at the guard (4) or the
  // aggregated term (5) would give 5 or 6 instead of the expected 7.
  pred.conjunction = bodyOf({LIT(atom("nv_r", {var(5), var(6)}), false)});
  AGGREGATEFUNCTION plain(pred);
  AGGREGATEATOM aggregate(plain.newAggregateFunction(), {var(4), true}, {num(9), true}, true);
  unsigned index = ATOM::Predicates.add("nv_count", 0, P::typeAggregate).first;
  ATOM literal(index, nullptr);
  literal.setAggregate(&aggregate);
  Constraints.emplace_back(bodyOf({LIT(atom("nv_q", {var(4)}), false), LIT(literal, false)}));
  computeNumberVars();
  EXPECT_EQ(numberVars, 7u);

  WConstraints.emplace_back(bodyOf({LIT(atom("nv_q", {var(8)}), false)}), var(8), num(1));
  // The query now holds the highest index, 9, above the 8 of the weak constraint's weight, which
  // gives 10.
  Query = new BODY(bodyOf({LIT(atom("nv_q", {var(9)}), false)}));
  computeNumberVars();
  EXPECT_EQ(numberVars, 10u);
}

TEST_F(RunTest, GeneratedPredicatesGetFreePrintableNamesInIndexOrder) {
  // User predicates that print as pred0 and pred2 take those names.
  atom("pred0", {num(1)});
  atom("pred2");
  unsigned first = ATOM::Predicates.add("#rn_first", 0, P::typeIDB).first;
  unsigned second = ATOM::Predicates.add("\"_rn_second", 1, P::typeIDB).first;
  // This name and #query begin with the same sign as a renamed one, but their types exempt them.
  // The last predicate is the converse: it has the IDB type but not a hidden name.
  unsigned aggregate = ATOM::Predicates.add("#rn_count", 0, P::typeAggregate).first;
  unsigned query = ATOM::Predicates.add("#query", 1, P::typeQuery).first;
  unsigned visible = ATOM::Predicates.add("rn_visible/0", 0, P::typeIDB).first;
  // Only hidden names are replaced, so the checks on the new names mean nothing unless both
  // predicates start out hidden.
  ASSERT_TRUE(ATOM::Predicates.isHidden(first) && ATOM::Predicates.isHidden(second));

  unsigned counter = 0;
  renameGeneratedPredicates(counter);

  std::string a = ATOM::Predicates.getName(first), b = ATOM::Predicates.getName(second);
  // rfind with position 0 tests for a prefix. It is asserted rather than expected because the code
  // below cuts off four characters and converts the rest to a number.
  ASSERT_EQ(a.rfind("pred", 0), 0u) << a;
  ASSERT_EQ(b.rfind("pred", 0), 0u) << b;
  EXPECT_NE(a, "pred0");
  EXPECT_NE(a, "pred2");
  EXPECT_NE(b, "pred2");
  // The predicate with the lower index gets the lower number, and the counter ends one past the
  // last number used. The names pred1 and pred3, for example, would leave the counter at 4.
  EXPECT_LT(std::stoul(a.substr(4)), std::stoul(b.substr(4)));
  EXPECT_EQ(counter, std::stoul(b.substr(4)) + 1);
  // The old name still leads to the index; the others keep their names.
  EXPECT_EQ(ATOM::Predicates.find("#rn_first").first, first);
  EXPECT_STREQ(ATOM::Predicates.getName(aggregate), "#rn_count");
  EXPECT_STREQ(ATOM::Predicates.getName(query), "#query");
  EXPECT_STREQ(ATOM::Predicates.getName(visible), "rn_visible/0");
}

struct MagicCase {
  const char* name;
  bool query, userConstraint, weak, aggregates, rules;
  const char* reason;  // null: the rewriting runs
};

// GoogleTest calls this to show the parameter, so a failure prints the row's name and not the
// bytes of the struct.
void PrintTo(const MagicCase& c, std::ostream* out) { *out << c.name; }

// NoQuery also has a user constraint, a weak constraint and aggregates, and each row down to
// Aggregates removes the obstacle reported just before it. A row with several obstacles left
// therefore fixes which one is reported first.
const MagicCase magicCases[] = {
    {"NoQuery", false, true, true, true, true, "No query supplied."},
    {"UserConstraint", true, true, true, true, true, "The program contains integrity constraints."},
    {"WeakConstraint", true, false, true, true, true, "The program contains weak constraints."},
    {"Aggregates", true, false, false, true, true, "The program contains aggregates."},
    {"NoRules", true, false, false, false, false,
     "IDB is empty or has become empty due to optimizations."},
    {"Applies", true, false, false, false, true, nullptr},
};

class MagicRefusals : public RunTest, public testing::WithParamInterface<MagicCase> {};

TEST_P(MagicRefusals, FirstReasonInOrderRefusesAndIsReportedOnlyWhenExplicit) {
  const MagicCase& c = GetParam();
  if (c.query) Query = new BODY(bodyOf({LIT(atom("mg_p", {var(0)}), false)}));
  // A constraint made from the query never refuses.
  Constraints.emplace_back(bodyOf({LIT(atom("mg_g"), false)}), true);
  Constraints.back().setQueryMade(true);
  if (c.userConstraint) Constraints.emplace_back(bodyOf({LIT(atom("mg_c"), false)}), true);
  if (c.weak) WConstraints.emplace_back(bodyOf({LIT(atom("mg_w"), false)}), num(1000), num(1));
  if (c.rules) {
    HEAD head = headOf({atom("mg_p", {var(0)})});
    BODY body = bodyOf({LIT(atom("mg_q", {var(0)}), false)});
    IDB.emplace_back(&head, &body);
  }

  // Both passes use the same program, so the option may change the warnings but not the outcome. A
  // refusal without the explicit option is silent.
  for (bool explicitly : {false, true}) {
    OptionMagicSetsExplicit = explicitly;
    testing::internal::CaptureStderr();
    // Aggregates are announced through the argument; no aggregate literal is put into the program.
    bool applied = Magic(c.aggregates);
    std::string err = testing::internal::GetCapturedStderr();
    EXPECT_EQ(applied, c.reason == nullptr);
    if (c.reason != nullptr && explicitly)
      EXPECT_EQ(err, std::string("Warning: ") + c.reason + "\nWarning: Magic Sets not applied.\n");
    else
      EXPECT_EQ(err, "");
  }
}

INSTANTIATE_TEST_SUITE_P(Table, MagicRefusals, testing::ValuesIn(magicCases),
                         [](const testing::TestParamInfo<MagicCase>& info) {
                           // GoogleTest accepts only letters, digits and underscores in these
                           // names and needs them to be unique, which binds the name column of the
                           // table.
                           return std::string(info.param.name);
                         });

TEST_F(RunTest, MagicListingUsesTheXPrefixAndRestoresIt) {
  parse("ml_q(1). ml_c.\nml_p(X) v ml_r(X) :- ml_q(X), not ml_s(X).\nml_s(2) :- ml_c.\n"
        ":- ml_p(X), ml_c.\n:~ ml_p(X). [2:1]\n");
  std::ostringstream out;
  // The prefix is static and shared by all printing. Were it left changed, listings elsewhere that
  // expect _0 would show X0.
  const char prefix = TERM::varPrefix;
  printMagicProgram(out);
  EXPECT_EQ(TERM::varPrefix, prefix);
  EXPECT_EQ(out.str(),
            "ml_p(X0) v ml_r(X0) :- ml_q(X0), not ml_s(X0).\n"
            "ml_s(2) :- ml_c.\n"
            ":- ml_p(X0), ml_c.\n"
            ":~ ml_p(X0). [2:1]\n");
}

// The grounding graph over the rules.
std::unique_ptr<DEPGRAPH<ATOM> > graphOver(const std::vector<RULE>& rules) {
  // Being static, the empty list outlives each graph built from it. The rules are the caller's:
  // the graph's component programs point at them, so the vector must stay in place while the graph
  // is in use.
  static const std::vector<CONSTRAINT> none;
  return std::make_unique<DEPGRAPH<ATOM> >(rules, none, DG_PREDICATE_LEVEL | DG_SPECIAL_ORDERING);
}

class FiniteFallback : public RunTest {
 protected:
  // IDB grows without end; the kept rules are safe.
  void SetUp() override {
    RunTest::SetUp();
    // From ff_nat(0) the rule derives ff_nat(s(0)), ff_nat(s(s(0))) and so on, so grounding would
    // not end.
    parse("ff_nat(0). ff_e(1).\nff_nat(s(X)) :- ff_nat(X).");
    // Parsing adds to IDB, so the first rules are set aside and IDB emptied to get the safe rule
    // alone. Afterwards the unsafe rule goes back as the current program, while the facts of the
    // first text stay.
    std::vector<RULE> unsafe = IDB;
    IDB.clear();
    parse("ff_n(X) :- ff_e(X).");
    safe = IDB;
    IDB = unsafe;
  }
  std::vector<RULE> safe;
};

TEST_F(FiniteFallback, WithoutKeptRulesTheReasonEndsTheRun) {
  std::optional<std::vector<RULE> > none;
  // The pattern is anchored at both ends, so the reason must be all that the child writes to
  // standard error.
  EXPECT_EXIT(checkFinitenessWithFallback(graphOver(IDB), none), testing::ExitedWithCode(1),
              "^Termination is not guaranteed because of rule:\n"
              "ff_nat\\(s\\(_0\\)\\) :- ff_nat\\(_0\\)\\.\n"
              "Use option -nofinitecheck in order to evaluate this program anyway\\.\n$");
}

TEST_F(FiniteFallback, KeptRulesThatPassReplaceTheProgram) {
  std::optional<std::vector<RULE> > kept = safe;
  // The graph passed in covers the unsafe rules. Once IDB is replaced it is of no use, so the
  // caller must go on with the returned one.
  auto graph = checkFinitenessWithFallback(graphOver(IDB), kept);
  ASSERT_EQ(IDB.size(), 1u);
  EXPECT_EQ(text(IDB[0]), "ff_n(_0) :- ff_e(_0).");
  // The graph returned is over the rules now in IDB.
  ASSERT_EQ(graph->getComponentCount() > 0, true);
  bool found = false;
  // Rules are compared by address, not by text: a graph built over the vector in kept would print
  // the same rule but point at another object.
  for (unsigned c = 0; c < graph->getComponentCount(); ++c)
    for (const RULE* r : graph->getComponentProgram(c)) found = found || r == &IDB[0];
  EXPECT_TRUE(found);
}

TEST_F(FiniteFallback, ExplicitMagicSetsRefuseTheFallback) {
  // The same kept rules pass in the test above, so this option alone turns the fallback into an
  // exit.
  OptionMagicSetsExplicit = true;
  std::optional<std::vector<RULE> > kept = safe;
  EXPECT_EXIT(checkFinitenessWithFallback(graphOver(IDB), kept), testing::ExitedWithCode(1),
              "^The magic set rewriting generated a program, for which termination is not "
              "guaranteed\\.\nUse option -nofinitecheck in order to evaluate this program "
              "anyway\\.\n$");
}

TEST_F(FiniteFallback, KeptRulesThatFailGiveTheirOwnReason) {
  // The kept rules are the unsafe ones again. The second check fails too, and its message names a
  // rule instead of the magic set rewriting.
  std::optional<std::vector<RULE> > kept = IDB;
  EXPECT_EXIT(checkFinitenessWithFallback(graphOver(IDB), kept), testing::ExitedWithCode(1),
              "^Termination is not guaranteed because of rule:\n");
}

// The conjunction stays empty because the cost depends on weight and level alone.
GWEAK violated(int weight, int level) {
  return GWEAK(TCONJUNCTION<GLIT>(), num(weight), num(level));
}

struct CostCase {
  const char* name;
  unsigned levels;
  // Entry 0 bounds level 1, entry 1 level 2, in whole units, whereas the weights are in
  // thousandths.
  std::vector<std::uint64_t> bounds;
  std::vector<std::pair<int, int> > weights;  // (thousandths, level)
  bool exceeded;
};

void PrintTo(const CostCase& c, std::ostream* out) { *out << c.name; }

const std::uint64_t None = CostBoundNone;

// Comparison starts at the highest level and moves down only on equality. With bounds {5, 1}, a
// sum of 2000 at level 2 is above 1 and exceeds at once, though level 1 is below 5. With {1, 1},
// 1000 at level 2 is equal, so 1500 against 1000 at level 1 decides. In LargeSumsDoNotWrap the sum
// is 4294969294 against 4294967000; kept in 32 bits it would wrap to 1998 and seem within the
// bound.
const CostCase costCases[] = {
    {"NoLevels", 0, {1}, {{5000, 1}}, false},
    {"EqualIsWithin", 1, {2}, {{1000, 1}, {1000, 1}}, false},
    {"AboveExceeds", 1, {2}, {{1000, 1}, {1001, 1}}, true},
    {"NoBoundListNeverExceeds", 2, {}, {{900000, 1}, {900000, 2}}, false},
    {"UnboundedHighestLevelEndsTheComparison", 2, {2, None}, {{5000, 1}}, false},
    {"HigherLevelBelowDecides", 2, {0, 1}, {{500, 2}, {9000, 1}}, false},
    {"HigherLevelAboveDecides", 2, {5, 1}, {{2000, 2}}, true},
    {"LowerLevelDecidesOnEqualHigher", 2, {1, 1}, {{1000, 2}, {1500, 1}}, true},
    {"ItemsBeyondTheLevelsAreIgnored", 1, {3, 0}, {{3000, 1}}, false},
    {"LargeBoundsDoNotWrap", 1, {CostBoundMaxItem}, {{2147483647, 1}, {2147483647, 1}}, false},
    {"LargeSumsDoNotWrap", 1, {4294967}, {{2147483647, 1}, {2147483647, 1}, {2000, 1}}, true},
};

class CostBound : public RunTest, public testing::WithParamInterface<CostCase> {};

TEST_P(CostBound, Table) {
  const CostCase& c = GetParam();
  // costBoundExceeded is given only the bounds; it takes the level count and the violated
  // constraints from these globals, which SetUp has reset.
  MaxWeakConstraintLevel = c.levels;
  for (auto [weight, level] : c.weights) ViolatedWConstraints.push_back(violated(weight, level));
  EXPECT_EQ(costBoundExceeded(c.bounds), c.exceeded);
}

INSTANTIATE_TEST_SUITE_P(Table, CostBound, testing::ValuesIn(costCases),
                         [](const testing::TestParamInfo<CostCase>& info) {
                           return std::string(info.param.name);
                         });

TEST_F(RunTest, InterpretationListing) {
  I.positive.add(atom("il_a", {num(1)}));
  I.positive.add(atom("il_b"));
  I.undefined.add(atom("il_c"));
  std::ostringstream out;
  // True atoms come first and undefined ones second, each atom followed by a space.
  printListingsAfterGrounding(ListInterpretation, out);
  EXPECT_EQ(out.str(), "< {il_a(1) il_b } , {il_c } >\n");
  std::ostringstream nothing;
  // With an empty program these flags must print nothing at all, not even a heading.
  printListingsAfterGrounding(ListIDB | ListConstraints | ListWConstraints | ListEDB, nothing);
  EXPECT_EQ(nothing.str(), "");
}

TEST_F(RunTest, DependencyGraphListingEndsWithStatusZeroWithoutTheOpenQueryLine) {
  // dg_r occurs in the rule for dg_p only under negation, so the graphs with and without negations
  // differ.
  parse("dg_q(1).\ndg_p(X) :- dg_q(X), not dg_r(X).\ndg_r(2) :- dg_q(2).");
  OptionFrontend = 1;
  IsQueryGround = false;
  OptionWait = true;
  // The first three listings may hold any text over several lines. The last must be free of
  // hyphens, and the anchored end allows nothing after it.
  EXPECT_EXIT(
      {
        stdoutToStderr();
        endWithDependencyGraphs();
      },
      testing::ExitedWithCode(0),
      "^The nonground DG without negation and disjunction uses Marvena's ordering\\.\n"
      "DG with negations and disjunctions:\n\nDEPGRAPH: (.|\n)*"
      "\n\nDG without negations and disjunctions:\n\nDEPGRAPH: (.|\n)*"
      "\n\nGDG with negations and disjunctions:\n\nDEPGRAPH: (.|\n)*"
      "\n\nGDG without negations and disjunctions:\n\nDEPGRAPH: [^-]*\n\n$");
}

}  // namespace
