// Tests of basic rewriting: undefined predicates in bodies, rule deletion and its option,
// negated head atoms, new constraints, the option that disables it, and the three flags.
#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "driver/grammar.h"
#include "model/builtin.h"
#include "program_fixture.h"
#include "rewriting/rewrite.h"

namespace {

using P = PREDICATE_NAMES;
using CONSTRAINT = TCONSTRAINT<LIT>;

// Every statement's predicates carry the case's own prefix, so that a predicate another
// case defines is not defined here.
std::string withPrefix(const std::string& pattern, const std::string& prefix) {
  // Every '@' is replaced, with no escape for a literal one: with prefix "br1_", "@p(X) :- @q(X)."
  // becomes "br1_p(X) :- br1_q(X).".
  std::string out;
  for (char c : pattern) {
    if (c == '@')
      out += prefix;
    else
      out += c;
  }
  return out;
}

// Keeps the container's order, so comparing the result with a list also checks which slot each
// statement ended up in.
template <class T>
std::vector<std::string> texts(const std::vector<T>& items) {
  std::vector<std::string> out;
  for (const T& item : items) out.push_back(text(item));
  return out;
}

// The table and tests fill this by position, so the field order matters; an empty {} means that
// all three flags are expected false.
struct Flags {
  bool builtins = false, aggregates = false, negation = false;
  bool operator==(const Flags&) const = default;
};

// Lets a failed EXPECT_EQ print the flags in readable form.
std::ostream& operator<<(std::ostream& out, const Flags& f) {
  return out << "{builtins " << f.builtins << ", aggregates " << f.aggregates << ", negation "
             << f.negation << "}";
}

// Options are global, so they are reset on both sides of each test; a case that turns rewriting
// off cannot affect the next one.
class BasicRewritingTest : public ProgramFixture {
 protected:
  void SetUp() override {
    ProgramFixture::SetUp();
    resetOptions();
  }
  void TearDown() override {
    resetOptions();
    ProgramFixture::TearDown();
  }

  void parse(const std::string& program) {
    std::ostringstream in;
    in << program;
    // A fatal assertion returns from this helper alone: after a parse failure the calling test is
    // marked failed but still runs on.
    ASSERT_TRUE(parseStringStream(in)) << program;
  }

  Flags rewrite(bool wellFounded = false) {
    // Starting from true shows that the rewriting clears flags itself; with false here, a flag it
    // never wrote would go unnoticed.
    Flags f{true, true, true};  // set false on entry
    BasicRewriting(IDB, Constraints, WConstraints, f.builtins, f.aggregates, f.negation,
                   wellFounded);
    return f;
  }
};

struct Case {
  const char* name;
  const char* program;
  // In order, these set OptionBasicRewrite, OptionRewriteDeleteRules and the wellFounded argument.
  bool basic, deleteRules, wellFounded;
  std::vector<std::string> rules;
  std::vector<std::string> constraints;
  Flags flags;
};

// Expected lists are in container order, and deletion moves the last element into the gap. In the
// second case the rules start as p, t, u; r is undefined, so p is deleted and u takes slot 0,
// giving u, t. In the constraint case the first of three is deleted, the third moves to the front
// and loses "not @b", and the middle one is left with an empty body, printed as ":- .". Variables
// print as _0, _1 and so on, whatever their source names.
const Case cases[] = {
    {"UndefinedNegativeLiteralsAreDropped",
     "@c. @d :- @c.\n@a :- not @b.\n@e :- @d, not @b.",
     true, true, false,
     {"@d :- @c.", "@a.", "@e :- @d."}, {}, {}},
    {"UndefinedPositiveLiteralDeletesTheRuleAndTheLastTakesItsPlace",
     "@q(1). @s(1).\n@p(X) :- @q(X), @r(X).\n@t(X) :- @s(X).\n@u(X) :- @q(X).",
     true, true, false,
     {"@u(_0) :- @q(_0).", "@t(_0) :- @s(_0)."}, {}, {}},
    {"WithoutRuleDeletionTheUndefinedPositiveLiteralStays",
     "@q(1).\n@p(X) :- @q(X), @r(X).",
     true, false, false,
     {"@p(_0) :- @q(_0), @r(_0)."}, {}, {}},
    {"HeadAtomsTheBodyNegatesAreDroppedAndAnEmptyHeadBecomesAConstraint",
     "@c. @d :- @c.\n:- @c, @d.\n@a v @b :- @c, not @a.\n@z :- @c, not @z.\n@y :- @c, @y.",
     true, true, false,
     {"@d :- @c.", "@b :- @c, not @a.", "@y :- @c, @y."},
     {":- @c, @d.", ":- @c, not @z."},
     {false, false, true}},
    {"WellFoundedKeepsNegatedHeadAtoms",
     "@c. @d :- @c.\n@a v @b :- @c, not @a.\n@z :- @c, not @z.",
     true, true, true,
     {"@d :- @c.", "@a v @b :- @c, not @a.", "@z :- @c, not @z."}, {},
     {false, false, true}},
    {"ConstraintsLoseUndefinedLiteralsAndMayBecomeEmpty",
     "@c. @d :- @c.\n:- @c, @r.\n:- not @b.\n:- @d, not @b, not @c.",
     true, true, false,
     {"@d :- @c."}, {":- @d, not @c.", ":- ."}, {false, false, true}},
    {"DisabledChangesNothingButComputesTheFlags",
     "@q(1).\n@a :- not @b.\n@p(X) :- @q(X), @r(X).\n@z :- @q(1), not @z.\n:- not @b.",
     false, true, false,
     {"@a :- not @b.", "@p(_0) :- @q(_0), @r(_0).", "@z :- @q(1), not @z."},
     {":- not @b."}, {false, false, true}},
    {"BuiltinsBeforeTheDecidingLiteralStillCount",
     "@q(1).\n@p(X) :- @q(X), #succ(X,Y), @r(Y).",
     true, true, false,
     {}, {}, {true, false, false}},
    {"BuiltinsUnderNotCount",
     "@q(1).\n@p(X) :- @q(X), not X > 1.",
     true, true, false,
     {"@p(_0) :- @q(_0), not >(_0,1)."}, {}, {true, false, true}},
};

// Without this, GoogleTest would describe the parameter by dumping its raw bytes.
void PrintTo(const Case& c, std::ostream* out) { *out << c.name; }

class BasicRewritingCases : public BasicRewritingTest,
                            public testing::WithParamInterface<Case> {};

TEST_P(BasicRewritingCases, Program) {
  const Case& c = GetParam();
  // The case's table position gives its prefix, found by name because the parameter is a copy. The
  // loop has no bound and relies on the parameter coming from this table; names must be unique, or
  // two cases would share a prefix.
  std::size_t n = 0;
  while (std::string(cases[n].name) != c.name) ++n;
  std::string prefix = "br" + std::to_string(n) + "_";
  parse(withPrefix(c.program, prefix));
  // Set after parsing, so the program is read under the default options and the case's settings
  // apply to the rewriting.
  OptionBasicRewrite = c.basic;
  OptionRewriteDeleteRules = c.deleteRules;
  Flags flags = rewrite(c.wellFounded);

  std::vector<std::string> rules, constraints;
  // Expected texts need the same prefix as the program, or no predicate name would match.
  for (const std::string& r : c.rules) rules.push_back(withPrefix(r, prefix));
  for (const std::string& k : c.constraints) constraints.push_back(withPrefix(k, prefix));
  // Facts of predicates without rules are in EDB, not in IDB.
  EXPECT_EQ(texts(IDB), rules);
  EXPECT_EQ(texts(Constraints), constraints);
  EXPECT_EQ(flags, c.flags);
}

INSTANTIATE_TEST_SUITE_P(Table, BasicRewritingCases, testing::ValuesIn(cases),
                         [](const testing::TestParamInfo<Case>& info) {
                           // GoogleTest requires these suffixes to be unique and made of letters,
                           // digits or underscores.
                           return std::string(info.param.name);
                         });

TEST_F(BasicRewritingTest, NegationInADriverMadeOneLiteralConstraintIsNotCounted) {
  parse("bq_a :- bq_c. bq_c.");
  ATOM a = atom("bq_a");
  // The second argument marks the constraint as internal. bq_a needs its rule above, since a
  // negated literal of an undefined predicate would be dropped and could not show whether negation
  // counts.
  Constraints.emplace_back(bodyOf({LIT(a, true)}), true);
  EXPECT_FALSE(rewrite().negation);

  Constraints.clear();
  // The same body without the internal mark does set the flag, so the mark makes the difference.
  Constraints.emplace_back(bodyOf({LIT(a, true)}), false);
  EXPECT_TRUE(rewrite().negation);

  // Two literals: negation counts even on a driver-made constraint.
  Constraints.clear();
  Constraints.emplace_back(bodyOf({LIT(atom("bq_c"), false), LIT(a, true)}), true);
  EXPECT_TRUE(rewrite().negation);
}

TEST_F(BasicRewritingTest, DeletedConstraintIsReplacedByTheLastWithItsFlags) {
  parse("bd_c. bd_d :- bd_c.\n:- bd_c, bd_r.\n:- bd_d.");
  // Added last so that it is the one moved. The constraints are then {bd_c, bd_r}, {bd_d}, {bd_c};
  // bd_r is undefined, so the first goes and the third fills slot 0.
  Constraints.emplace_back(bodyOf({LIT(atom("bd_c"), false)}), true);
  Constraints.back().setQueryMade(true);
  rewrite();
  // Fatal on mismatch, because the checks below index both elements.
  ASSERT_EQ(texts(Constraints), (std::vector<std::string>{":- bd_c.", ":- bd_d."}));
  EXPECT_TRUE(Constraints[0].isInternal());
  EXPECT_TRUE(Constraints[0].isQueryMade());
  EXPECT_FALSE(Constraints[1].isInternal());
}

TEST_F(BasicRewritingTest, WeakConstraintsAreKeptAndTheirLiteralsOfEitherSignSetFlags) {
  // bw_u is undefined, yet its negated literal must survive here, unlike in a rule or a
  // constraint. The negated comparison sets the builtins flag, while neither "not" sets the
  // negation flag.
  parse("bw_c. bw_d :- bw_c.\n:~ bw_d, not bw_u. [1:1]\n:~ bw_d, not 1 < 2. [1:1]");
  Flags flags = rewrite();
  EXPECT_EQ(WConstraints.size(), 2u);
  EXPECT_EQ(text(WConstraints[0]), ":~ bw_d, not bw_u. [1:1]");
  EXPECT_EQ(flags, (Flags{true, false, false}));
}

TEST_F(BasicRewritingTest, AggregateLiteralsSetTheirFlag) {
  parse("ba_c. ba_d :- ba_c.");
  // Registering the predicate with the aggregate type is enough for the flag; the atom carries no
  // aggregate payload.
  auto [index, fresh] = ATOM::Predicates.add("ba_count", 0, P::typeAggregate);
  static_cast<void>(fresh);
  ATOM aggregate(index, nullptr);
  HEAD head = headOf({atom("ba_e")});
  BODY positive = bodyOf({LIT(atom("ba_c"), false), LIT(aggregate, false)});
  IDB.emplace_back(&head, &positive);
  EXPECT_EQ(rewrite(), (Flags{false, true, false}));

  // Emptied so that the flags can come from the constraint alone; ba_c stays defined through its
  // fact.
  IDB.clear();
  BODY negative = bodyOf({LIT(atom("ba_c"), false), LIT(aggregate, true)});
  Constraints.emplace_back(negative, false);
  EXPECT_EQ(rewrite(), (Flags{false, true, true}));

  Constraints.clear();
  // The body that just set the negation flag as a constraint leaves it false as a weak constraint,
  // while the aggregate still counts.
  WConstraints.emplace_back(negative, num(1000), num(1));
  EXPECT_EQ(rewrite(), (Flags{false, true, false}));
}

}  // namespace
