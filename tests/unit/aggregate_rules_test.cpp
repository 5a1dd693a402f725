// Tests of aggregate atoms, their auxiliary "aux#" rules, the standardisation of bodies
// with aggregates, and the translation of choice rules.
#include "driver/aggregate_rules.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "driver/choice_rules.h"
#include "driver/grammar.h"
#include "driver/grammar_seams.h"
#include "driver/listings.h"
#include "driver/standardize.h"
#include "model/aggregate.h"
#include "model/builtin.h"
#include "model/complex_term.h"
#include "model/constraint.h"
#include "program_fixture.h"

namespace {

using GUARD = std::pair<TERM, bool>;

// Tests here take one of two routes: they parse a whole statement and read back what was stored in
// IDB, Constraints and Query, or they build bodies by hand and call one step directly. Both routes
// work on the program's global tables, which the base fixture sets up and tears down. Predicates
// are found again by name, so each test uses name prefixes of its own.
class AggregateRulesTest : public ProgramFixture {
 protected:
  void SetUp() override {
    ProgramFixture::SetUp();
    // Cleared before and after each test, so that entries of this global neither come in from
    // another test nor go out to one.
    auxLiteralsForExpressions.clear();
    MaxInteger = -1;
  }
  void TearDown() override {
    auxLiteralsForExpressions.clear();
    ProgramFixture::TearDown();
  }

  // Parses the text; stderr goes to `errors`. True when no error was counted.
  bool parse(const std::string& text) {
    std::ostringstream stream;
    stream << text;
    // Captures of stderr cannot be nested, so a test must not call parse while it is capturing
    // stderr itself.
    testing::internal::CaptureStderr();
    bool ok = parseStringStream(stream);
    errors = testing::internal::GetCapturedStderr();
    return ok;
  }

  static std::string listing(unsigned mask) {
    std::ostringstream out;
    printListingsBeforeGrounding(mask, out);
    return out.str();
  }

  // Holds the output of the latest parse only; each call overwrites it.
  std::string errors;
};

unsigned indexOf(const std::string& name) {
  auto [index, found] = ATOM::Predicates.find(name);
  // An unknown name fails the test but does not stop it, so the caller goes on with whatever index
  // find returned.
  EXPECT_TRUE(found) << name;
  return index;
}

// The text with every "`name`" replaced by the predicate index of name.
std::string withIndices(const std::string& pattern) {
  // Auxiliary names contain predicate indices, which depend on the order in which predicates were
  // first seen, so expected texts cannot spell them out. If sc_r/2 has index 12, the pattern
  // "`sc_r/2`_1_0" becomes "12_1_0". The names must be registered by then, so call this after
  // parsing or building the atoms.
  std::string out;
  for (std::size_t i = 0; i < pattern.size(); ++i) {
    // npos stands for two cases, an ordinary character and a backquote without a partner; both are
    // copied unchanged.
    std::size_t close = pattern[i] == '`' ? pattern.find('`', i + 1) : std::string::npos;
    if (close == std::string::npos) {
      out += pattern[i];
      continue;
    }
    out += std::to_string(indexOf(pattern.substr(i + 1, close - i - 1)));
    // Continue from the closing backquote, which the loop's increment then steps over; otherwise
    // it would be taken for the opening of another name.
    i = close;
  }
  return out;
}

// A #count aggregate literal over the set {terms : set} with the guards given.
LIT countLiteral(std::vector<TERM> terms, BODY set, GUARD lower = {num(0), true},
                 GUARD upper = {num(INT_MAX), true}, bool negative = false) {
  // The guards and pred go to newAggregate as raw pointers and are not touched after the call.
  // Only the returned atom is owned here, and it is copied into the literal before the unique_ptr
  // deletes it.
  AGGREGATEPRED* pred = new AGGREGATEPRED();
  pred->type = AGGREGATEFUNCTION::COUNT;
  pred->terms = std::move(terms);
  pred->conjunction = std::move(set);
  std::unique_ptr<ATOM> atom(newAggregate(new GUARD(lower), new GUARD(upper), pred));
  return LIT(*atom, negative);
}

LIT pos(ATOM a) { return LIT(std::move(a), false); }
LIT neg(ATOM a) { return LIT(std::move(a), true); }

// The first literal of the set of the aggregate literal.
const LIT& setLiteral(const LIT& aggregate) {
  // The literal must be an aggregate with a non-empty set. The reference points into the aggregate
  // itself, so it shows the set as it stands after any rewriting.
  return aggregate.getAggregate()->getFunction()->conjunction[0];
}

// ---- newAggregate ----

TEST_F(AggregateRulesTest, AssignmentFlagNeedsOneVariableWithOneInclusiveness) {
  // Equal guards alone do not make an assignment: 2 on both sides is a comparison with a constant.
  // The same variable with different inclusiveness, or with a missing upper guard (INT_MAX), is
  // not one either.
  struct Case {
    GUARD lower, upper;
    bool assignment;
  } cases[] = {
      {{var(0), true}, {var(0), true}, true},   {{var(0), false}, {var(0), false}, true},
      {{var(0), true}, {var(0), false}, false}, {{var(0), true}, {num(INT_MAX), true}, false},
      {{var(0), true}, {var(1), true}, false},  {{num(2), true}, {num(2), true}, false},
  };
  for (const Case& c : cases) {
    LIT count = countLiteral({var(2)}, bodyOf({pos(atom("na_p", {var(2)}))}), c.lower, c.upper);
    const AGGREGATEATOM* aggregate = count.getAggregate();
    ASSERT_NE(aggregate, nullptr);
    EXPECT_EQ(aggregate->assignment, c.assignment) << text(count);
    EXPECT_EQ(count.getType(), PREDICATE_NAMES::typeAggregate);
    EXPECT_STREQ(count.getName(), "#count");
    // The aggregated terms and the set live in the aggregate payload, not in the atom's arguments,
    // hence arity 0.
    EXPECT_EQ(count.getArity(), 0u);
  }
}

TEST_F(AggregateRulesTest, FunctionOfTheKindWithItsInitialBounds) {
  AGGREGATEPRED* pred = new AGGREGATEPRED();
  pred->type = AGGREGATEFUNCTION::MAX;
  pred->terms = {var(0)};
  pred->conjunction = bodyOf({pos(atom("nb_p", {var(0)}))});
  std::unique_ptr<ATOM> max(
      newAggregate(new GUARD(num(1), false), new GUARD(num(INT_MAX), true), pred));
  const AGGREGATEFUNCTION* function = max->getAggregate()->getFunction();
  ASSERT_NE(dynamic_cast<const MAXFUNCTION*>(function), nullptr);
  // Both bounds of #max start at the smallest int, so no element value can lie below them.
  EXPECT_EQ(function->min, INT_MIN);
  EXPECT_EQ(function->max, INT_MIN);
  // newAggregate keeps a strict guard as given, so 1 < stays 1 <. In whole statements that have
  // been parsed, as in BodiesWithAggregatesAsStored, 2 < shows up as 3 <=.
  EXPECT_EQ(text(*max), "1 < #max{_0 : nb_p(_0)} <= 2147483647");
}

TEST_F(AggregateRulesTest, AnyAndAvgAreReportedAndBecomePlainAtoms) {
  for (int code : {0, 1}) {
    // The counter adds up over calls, so it is reset for each code to make the check for exactly
    // one error meaningful.
    parser_errors = 0;
    AGGREGATEPRED* pred = new AGGREGATEPRED();
    pred->type = code;
    pred->terms = {var(0)};
    testing::internal::CaptureStderr();
    std::unique_ptr<ATOM> atom(
        newAggregate(new GUARD(num(0), true), new GUARD(num(INT_MAX), true), pred));
    std::string name = code == 0 ? "#any" : "#avg";
    EXPECT_EQ(testing::internal::GetCapturedStderr(),
              "t.lp: line 7: Unsupported aggregate predicate " + name + ".\n");
    EXPECT_EQ(parser_errors, 1);
    // The caller gets an atom even after the error, not a null pointer: an untyped one that
    // carries the aggregate's name but no payload.
    EXPECT_FALSE(atom->isAggregate());
    EXPECT_EQ(atom->getName(), name);
    EXPECT_EQ(atom->getType(), PREDICATE_NAMES::typeUndef);
  }
}

// ---- checkForAddition and buildAuxRule ----

TEST_F(AggregateRulesTest, GlobalVariablesComeFromPositiveLiteralsAndAssignments) {
  LIT count = countLiteral({var(0)}, bodyOf({pos(atom("ca_r", {var(0), var(1)}))}));
  // newFTERM returns a heap object. The term is copied out of it, and the temporary unique_ptr
  // frees the original at the end of the statement.
  const TERM f = *std::unique_ptr<TERM>(newFTERM("ca_f", {var(2)}, false));
  LIT assign =
      countLiteral({var(5)}, bodyOf({pos(atom("ca_s", {var(5)}))}), {var(4), true}, {var(4), true});
  BODY ruleBody =
      bodyOf({pos(atom("ca_q", {var(1), f})), neg(atom("ca_n", {var(3)})), count, assign});
  // The conjunction keeps negative literals behind the positive ones. The negated ca_n was given
  // second, yet index 1 is the count.
  const AGGREGATEATOM& aggregate = *ruleBody[1].getAggregate();
  EXPECT_TRUE(checkForAddition(var(1), {}, aggregate, ruleBody));
  EXPECT_TRUE(checkForAddition(var(2), {}, aggregate, ruleBody));         // inside f(_2)
  EXPECT_FALSE(checkForAddition(var(1), {var(1)}, aggregate, ruleBody));  // chosen already
  EXPECT_FALSE(checkForAddition(var(0), {}, aggregate, ruleBody));        // aggregated over
  EXPECT_FALSE(checkForAddition(var(3), {}, aggregate, ruleBody));        // negative only
  EXPECT_TRUE(checkForAddition(var(4), {}, aggregate, ruleBody));         // assigned
  EXPECT_FALSE(checkForAddition(var(5), {}, aggregate, ruleBody));        // inside another set
}

TEST_F(AggregateRulesTest, AuxiliaryNameSpellsTheRuleWithRenumberedVariables) {
  // {X : p(X, Y)} with Y bound by the body: arguments (Y, X).
  LIT count = countLiteral({var(3)}, bodyOf({pos(atom("ba_p", {var(3), var(5)}))}));
  // The count is looked up again as ruleBody[1] below because the body holds its own copy; the
  // rewriting changes that copy and not the local variable count.
  BODY ruleBody = bodyOf({pos(atom("ba_q", {var(5)})), count});
  BODY auxBody = bodyOf({pos(atom("ba_p", {var(3), var(5)}))});
  LocalVariables.record("A");
  LocalVariables.record("B");
  buildAuxRule(ruleBody[1], ruleBody, auxBody);

  // The head arguments are numbered first: _5, the global variable, becomes 0 and _3, the
  // aggregated one, becomes 1. ba_p(_3,_5) is therefore spelled _1_0, and the 2 after the bar
  // equals the number of head arguments. The stored rule and the set keep the original numbers.
  std::string name = withIndices("aux#_0_1~`ba_p/2`_1_0|2");
  EXPECT_EQ(text(setLiteral(ruleBody[1])), name + "(_5,_3)");
  ASSERT_EQ(IDB.size(), 1u);
  EXPECT_EQ(text(IDB[0]), name + "(_5,_3) :- ba_p(_3,_5).");
  EXPECT_EQ(ATOM::Predicates.getType(indexOf(name)), PREDICATE_NAMES::typeIDB);
  EXPECT_TRUE(ATOM::Predicates.isHidden(indexOf(name)));
  // Only the aggregated variable is listed here; the global _5 is an argument of the auxiliary
  // atom but is not aggregated over.
  EXPECT_EQ(ruleBody[1].getAggregate()->getFunction()->variables, std::vector<TERM>{var(3)});
  // The numbering of the statement being read survives the stored rule.
  EXPECT_EQ(LocalVariables.getCount(), 2u);
}

TEST_F(AggregateRulesTest, AuxiliaryNameTokensOfConstantsNegationAndFunctionTerms) {
  const TERM f = *std::unique_ptr<TERM>(newFTERM("bb_f", {str("bb_c")}, true));
  BODY set = bodyOf({pos(atom("bb_p", {var(0), str("bb_a")})), pos(atom("bb_i", {var(0), num(5)})),
                     pos(atom("bb_j", {var(0), num(-5)})), pos(atom("bb_g", {f})),
                     neg(atom("bb_n", {var(0)}))});
  LIT count = countLiteral({var(0)}, set);
  BODY ruleBody = bodyOf({count});
  buildAuxRule(ruleBody[0], ruleBody, set);
  // Each kind of term has its own mark, so that sets differing only in a constant get different
  // names: an underscore before a variable number, $ before a string's index, # before an
  // integer's value (-5 gives #-5) and & before a function term's index. A negated literal has !
  // in front.
  std::string expected = withIndices(
      "aux#_0~`bb_p/2`_0$" + std::to_string(TERM::Strings.find("bb_a").first) +
      "~`bb_i/2`_0#5~`bb_j/2`_0#-5~`bb_g/1`&" + std::to_string(f.getIndex()) + "!~`bb_n/1`_0|1");
  EXPECT_EQ(setLiteral(ruleBody[0]).getName(), expected);
}

TEST_F(AggregateRulesTest, EqualSetsShareOneAuxiliaryRule) {
  // #count{X : p(X), q(X)} and #count{Z : p(Z), q(Z)} with different variable numbers.
  for (unsigned v : {0u, 4u}) {
    BODY set = bodyOf({pos(atom("bc_p", {var(v)})), pos(atom("bc_q", {var(v)}))});
    LIT count = countLiteral({var(v)}, set);
    BODY ruleBody = bodyOf({count});
    buildAuxRule(ruleBody[0], ruleBody, set);
    EXPECT_EQ(setLiteral(ruleBody[0]).getName(), withIndices("aux#_0~`bc_p/1`_0~`bc_q/1`_0|1"));
  }
  // Variables 0 and 4 are both renumbered to 0, so the second pass arrives at a name that exists
  // already and adds no rule.
  EXPECT_EQ(IDB.size(), 1u);
}

// ---- standardizeBody ----

TEST_F(AggregateRulesTest, BodiesWithAggregatesAsStored) {
  struct Case {
    const char* input;
    const char* rules;  // "`name`" stands for the index of the predicate name
  } cases[] = {
      // No aggregate: nothing changes, no auxiliary rule.
      {"sa_p(X) :- sa_q(X), not sa_r(X).", "sa_p(_0) :- sa_q(_0), not sa_r(_0).\n"},
      // A single literal over the aggregated variable and constants keeps its set.
      {"sb_p :- 2 < #count{X : sb_r(X, a)}.",
       "sb_p :- 3 <= #count{_0 : sb_r(_0,a)} <= 2147483647.\n"},
      // A global variable: the auxiliary atom takes it before the aggregated variable.
      {"sc_p :- sc_q(Y), 2 < #count{X : sc_r(X, Y)}.",
       "aux#_0_1~`sc_r/2`_1_0|2(_0,_1) :- sc_r(_1,_0).\n"
       "sc_p :- sc_q(_0), 3 <= #count{_1 : aux#_0_1~`sc_r/2`_1_0|2(_0,_1)} <= 2147483647.\n"},
      // A variable local to the set is not an argument.
      {"sd_p :- #count{X : sd_r(X, Y)} > 0.",
       "aux#_0~`sd_r/2`_0_1|1(_0) :- sd_r(_0,_1).\n"
       "sd_p :- 1 <= #count{_0 : aux#_0~`sd_r/2`_0_1|1(_0)} <= 2147483647.\n"},
      // The negative literal needs Y: q(Y) is copied; both parts sorted by predicate.
      {"se_q(1). se_r(1). se_s(1,1). se_p :- se_q(Y), #count{X : se_r(X), not se_s(X, Y)} > 1.",
       "aux#_0_1~`se_q/1`_0~`se_r/1`_1!~`se_s/2`_1_0|2(_0,_1) :- se_q(_0), se_r(_1), "
       "not se_s(_1,_0).\n"
       "se_p :- se_q(_0), 2 <= #count{_1 : aux#_0_1~`se_q/1`_0~`se_r/1`_1!~`se_s/2`_1_0|2(_0,_1)}"
       " <= 2147483647.\n"},
      // Y comes from a built-in whose input comes from q(Z): both copied, q(Z) first.
      {"sf_p :- sf_q(Z), #succ(Z, Y), #count{X : sf_r(X), not sf_s(X, Y)} > 1.",
       "aux#_0_1~`sf_q/1`_2~`#succ`_2_0~`sf_r/1`_1!~`sf_s/2`_1_0|2(_1,_2) :- sf_q(_0), "
       "#succ(_0,_1), sf_r(_2), not sf_s(_2,_1).\n"
       "sf_p :- sf_q(_0), #succ(_0,_1), 2 <= #count{_2 : "
       "aux#_0_1~`sf_q/1`_2~`#succ`_2_0~`sf_r/1`_1!~`sf_s/2`_1_0|2(_1,_2)} <= 2147483647.\n"},
  };
  for (const Case& c : cases) {
    // The listing prints the whole IDB, so the rules of the case before must go. The predicate
    // table is not cleared, which is why each case has its own prefix.
    IDB.clear();
    EXPECT_TRUE(parse(c.input)) << c.input << "\n" << errors;
    // An auxiliary rule comes before the rule that uses it, because it is stored while that rule's
    // body is still being standardised. In the #succ case the head arguments _1 and _2 are spelled
    // 0 and 1, and the copied local variable _0 comes after them as 2.
    EXPECT_EQ(listing(ListIDB), withIndices(c.rules)) << c.input;
  }
}

TEST_F(AggregateRulesTest, AggregateWaitsForTheAggregateThatAssignsItsVariable) {
  parse("sg_p :- X = #count{Y : sg_r(Y), sg_u(Y)}, #sum{W : sg_s(W), not sg_t(W, X)} > 2.");
  // The count's set is rewritten first; the sum's auxiliary body holds the count literal,
  // which its name spells out with guards, aggregated variable and set.
  std::string countAux = withIndices("aux#_0~`sg_r/1`_0~`sg_u/1`_0|1");
  // X and W are the head arguments and become 0 and 1. Y occurs only inside the count's set, so it
  // gets the next number, 2, and does not raise the arity of 2 after the bar.
  std::string sumAux =
      withIndices("aux#_0_1~`#count`{_0i_0i:_2~`" + countAux + "`_2}~`sg_s/1`_1!~`sg_t/2`_1_0|2");
  EXPECT_TRUE(ATOM::Predicates.find(sumAux).second) << errors;
}

TEST_F(AggregateRulesTest, DifferentAssigningAggregatesGiveDifferentAuxiliaryRules) {
  // The two sums read alike, but their X comes from different counts. If the name left out the
  // assigning count's set, both would share one auxiliary rule and the second sum would use the X
  // of the first. The counts' sets are single literals, so they appear under their own names and
  // not as auxiliary atoms.
  parse(
      "sh_p :- X = #count{Y : sh_r(Y)}, #sum{W : sh_s(W), not sh_t(W, X)} > 2.\n"
      "sh_q :- X = #count{Y : sh_u(Y)}, #sum{W : sh_s(W), not sh_t(W, X)} > 2.");
  for (const char* counted : {"sh_r/1", "sh_u/1"}) {
    std::string sumAux = withIndices("aux#_0_1~`#count`{_0i_0i:_2~`" + std::string(counted) +
                                     "`_2}~`sh_s/1`_1!~`sh_t/2`_1_0|2");
    EXPECT_TRUE(ATOM::Predicates.find(sumAux).second) << sumAux << "\n" << errors;
  }
}

TEST_F(AggregateRulesTest, StandardisationErrors) {
  // An aggregated term is rejected if the rule body binds it, if the set does not contain it, if
  // it is a constant, or if it is the variable being assigned. In the last case X needs Z and Z
  // needs X, so neither aggregate can be rewritten first.
  struct Case {
    const char* input;
    const char* message;
  } cases[] = {
      {"ta_p :- ta_q(X), #count{X : ta_r(X)} > 1.",
       "Terms to be aggregated over must be free variables"},
      {"tb_p :- #count{X : tb_r(Y)} > 1.", "Terms to be aggregated over must be free variables"},
      {"tc_p :- #count{1 : tc_r(Y)} > 1.", "Terms to be aggregated over must be free variables"},
      {"td_p :- X = #count{X : td_r(X)}.", "Terms to be aggregated over must be free variables"},
      {"te_p :- #count{X : te_a(X)} > 1, #count{Y : te_b(X, Y)} > 1.",
       "Variables to be aggregated over can not be used in a different aggregate atom"},
      // The head needs Y as well.
      {"tf_p(Y) :- #count{X : tf_r(X), not tf_s(X, Y)} > 0.",
       "Aggregate conjunction is not safe.\nt.lp: line 7: Rule is not safe"},
      {"tg_p :- X = #count{Y : tg_r(Y), not tg_s(Y, Z)}, Z = #count{W : tg_q(W), not tg_t(W, X)}.",
       "Cyclic dependency among aggregates"},
  };
  for (const Case& c : cases) {
    parser_errors = 0;
    EXPECT_FALSE(parse(c.input)) << c.input;
    EXPECT_EQ(errors, std::string("t.lp: line 7: ") + c.message + ".\n") << c.input;
    // Each message is one line, so the count of newlines must match the error counter. The unsafe
    // rule tf_p gives two: one for the set and one for the rule.
    EXPECT_EQ(parser_errors, static_cast<int>(std::count(errors.begin(), errors.end(), '\n')))
        << c.input;
  }
}

TEST_F(AggregateRulesTest, BuiltinsBindingEachOtherEndTheSearch) {
  // A can only come from B and B only from A. The search for literals that bind A has to notice
  // this and give up rather than go round for ever.
  EXPECT_FALSE(parse("tz_p :- #succ(A, B), #succ(B, A), #count{X : tz_r(X), not tz_s(X, A)} > 0."));
  EXPECT_NE(errors.find("Aggregate conjunction is not safe."), std::string::npos) << errors;
}

TEST_F(AggregateRulesTest, StandardizeBodyKeepsTheVariableTable) {
  LocalVariables.record("Y");
  LocalVariables.record("X");
  BODY body = bodyOf({pos(atom("tv_q", {var(0)})),
                      countLiteral({var(1)}, bodyOf({pos(atom("tv_r", {var(1), var(0)}))}))});
  // Y is global to the set tv_r(X, Y), so an auxiliary rule is stored while the names of the
  // enclosing statement are still in use.
  standardizeBody(body);
  EXPECT_EQ(IDB.size(), 1u);
  EXPECT_EQ(LocalVariables.getCount(), 2u);
  // Recording a known name returns its old number. The count alone would not show that X still has
  // number 1.
  EXPECT_EQ(LocalVariables.record("X"), 1u);
}

TEST_F(AggregateRulesTest, UnboundTermsOfALiteral) {
  const TERM f = *std::unique_ptr<TERM>(newFTERM("ub_f", {var(1), var(2)}, false));
  BODY conjunction = bodyOf({pos(atom("ub_q", {var(0), var(1)})), neg(atom("ub_n", {var(2)}))});
  LIT literal = neg(atom("ub_s", {var(0), var(2), f, str("ub_a"), var(2)}));
  // _0 is bound by the positive ub_q, while _2 occurs only in a negative literal, which binds
  // nothing. The function term is returned whole because _2 inside it is unbound, although _1 is
  // bound. Constants are left out, and the repeated _2 is listed twice.
  EXPECT_EQ(unboundTermsInConjunction(literal, conjunction),
            (std::vector<TERM>{var(2), f, var(2)}));
}

// ---- queries and choice rules ----

TEST_F(AggregateRulesTest, QueryBodyIsStandardised) {
  EXPECT_TRUE(parse("qa_t(Y), #count{X : qa_p(X, Y), qa_q(X)} > 1 ?")) << errors;
  ASSERT_NE(Query, nullptr);
  EXPECT_EQ(text(setLiteral((*Query)[1])),
            withIndices("aux#_0_1~`qa_p/2`_1_0~`qa_q/1`_1|2(_0,_1)"));
  // The variable table is empty again after the query, so the next statement numbers its variables
  // from 0.
  EXPECT_EQ(LocalVariables.getCount(), 0u);
}

TEST_F(AggregateRulesTest, ChoiceRulesAsStored) {
  EXPECT_TRUE(parse("1 <= {ca_p(X) : ca_q(X)} <= 2 :- ca_r.")) << errors;
  ASSERT_EQ(IDB.size(), 2u);
  std::string second = text(IDB[1]);
  // The number in the name depends on how many choice rules were translated earlier in the
  // process, so the name is read from the stored rule and not fixed in the test.
  std::string in = second.substr(0, second.find('('));
  ASSERT_EQ(in.rfind("#choice-in_", 0), 0u) << second;
  // The first rule guesses each atom in or out, the second collects the chosen atoms as terms of
  // one predicate, and the constraint rejects a number of them outside the bounds. The heads are
  // wrapped as terms so that a single #count can range over them.
  EXPECT_EQ(listing(ListIDB | ListConstraints),
            "ca_p(_0) v #choice-out_ca_p(_0) :- ca_r, ca_q(_0).\n" + in +
                "(ca_p/1(_0)) :- ca_r, ca_q(_0), ca_p(_0).\n:- ca_r, not 1 <= #count{_1 : " + in +
                "(_1)} <= 2.\n");
  EXPECT_EQ(LocalVariables.getCount(), 0u);

  // The next choice rule takes the next number.
  IDB.clear();
  Constraints.clear();
  EXPECT_TRUE(parse("{cb_a} != 1 :- cb_b.")) << errors;
  // The prefix "#choice-in_" has 11 characters, so the rest is the number. With != 1 the
  // constraint holds the count between 1 and 1 without a negation, whereas the bounds of the first
  // choice were negated.
  std::string next = "#choice-in_" + std::to_string(std::stoul(in.substr(11)) + 1);
  EXPECT_EQ(listing(ListIDB | ListConstraints),
            "cb_a v #choice-out_cb_a :- cb_b.\n" + next +
                "(cb_a/0) :- cb_b, cb_a.\n:- cb_b, 1 <= #count{_0 : " + next + "(_0)} <= 1.\n");
}

TEST_F(AggregateRulesTest, ChoiceBodyOfTwoLiteralsGetsItsOwnRule) {
  EXPECT_TRUE(parse("{cc_p(X) : cc_q(X, Y)} :- cc_s(Y), cc_t.")) << errors;
  // Without bounds there is neither a collecting rule nor a constraint: just the rule for the body
  // and the guess. Of the body's variables only Y, here _1, also occurs in the choice, so it is
  // the body atom's one argument.
  ASSERT_EQ(IDB.size(), 2u);
  std::string first = text(IDB[0]);
  std::string choice = first.substr(0, first.find('('));
  EXPECT_EQ(choice.rfind("#choice_", 0), 0u) << first;
  EXPECT_EQ(first, choice + "(_1) :- cc_s(_1), cc_t.");
  EXPECT_EQ(text(IDB[1]), "cc_p(_0) v #choice-out_cc_p(_0) :- " + choice + "(_1), cc_q(_0,_1).");

  // No shared variable: the body atom has no arguments.
  IDB.clear();
  EXPECT_TRUE(parse("{cd_p} :- cd_s(Y), cd_t.")) << errors;
  ASSERT_EQ(IDB.size(), 2u);
  std::string rule = text(IDB[0]);
  // The comparison starts at the first blank, which skips the head with its varying number.
  EXPECT_EQ(rule.substr(rule.find(' ')), " :- cd_s(_0), cd_t.") << rule;
}

TEST_F(AggregateRulesTest, AggregatesOfChoiceBodiesAndConditionsAreStandardised) {
  // The body alone.
  EXPECT_TRUE(parse("{ce_a} :- #count{X : ce_p(X), ce_q(X)} > 1.")) << errors;
  std::string aux = withIndices("aux#_0~`ce_p/1`_0~`ce_q/1`_0|1");
  // A body of one literal is used directly, without a #choice_ rule of its own, so the two rules
  // are the auxiliary one and the guess.
  ASSERT_EQ(IDB.size(), 2u);
  EXPECT_EQ(text(IDB[0]), aux + "(_0) :- ce_p(_0), ce_q(_0).");
  EXPECT_EQ(text(IDB[1]),
            "ce_a v #choice-out_ce_a :- 2 <= #count{_0 : " + aux + "(_0)} <= 2147483647.");

  // A condition whose aggregate takes a global variable from the choice body.
  IDB.clear();
  EXPECT_TRUE(parse("{cf_a(X) : cf_q(X), #count{Z : cf_r(Z, Y), cf_s(Z)} > 1} :- cf_t(Y)."))
      << errors;
  // Y is bound only by cf_t outside the braces, yet it counts as global for the condition's
  // aggregate. It becomes 0 and Z becomes 1, so cf_r(Z, Y) is spelled _1_0.
  std::string condAux = withIndices("aux#_0_1~`cf_r/2`_1_0~`cf_s/1`_1|2");
  ASSERT_EQ(IDB.size(), 2u);
  EXPECT_EQ(text(IDB[0]), condAux + "(_2,_1) :- cf_r(_1,_2), cf_s(_1).");
  EXPECT_EQ(text(IDB[1]),
            "cf_a(_0) v #choice-out_cf_a(_0) :- cf_t(_2), cf_q(_0), 2 <= #count{_1 : " + condAux +
                "(_2,_1)} <= 2147483647.");
  EXPECT_EQ(LocalVariables.getCount(), 0u);
}

TEST_F(AggregateRulesTest, SharedVariablesOfBodyAndChoice) {
  TCHOICE<ATOM, LIT> choice;
  choice.add(atom("cv_p", {var(0), var(3)}), BODY());
  const TERM g = *std::unique_ptr<TERM>(newFTERM("cv_g", {var(3)}, false));
  BODY body = bodyOf({pos(atom("cv_q", {var(3), var(1)})), neg(atom("cv_r", {g, var(0)}))});
  std::unique_ptr<std::vector<TERM> > shared(computeBodyVariablesInChoiceRule(choice, body));
  ASSERT_NE(shared, nullptr);
  // _3 is found in the choice and the body and is listed once, although the body has it twice,
  // once inside cv_g. Negative literals count too, which is how _0 gets in; _1 occurs in the body
  // only and is left out.
  EXPECT_EQ(*shared, (std::vector<TERM>{var(0), var(3)}));
  // With nothing in common the result is a null pointer and not an empty vector, so callers must
  // test it before use.
  EXPECT_EQ(computeBodyVariablesInChoiceRule(choice, bodyOf({pos(atom("cv_s", {var(7)}))})),
            nullptr);
}

}  // namespace
