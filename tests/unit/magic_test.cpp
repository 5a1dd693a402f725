// Tests of the magic-sets rewriter: adorned names, the worklist, sideways information
// passing, magic, modified and query rules, the rewritten program and the greedy subsumption.
#include <gtest/gtest.h>

#include <cctype>
#include <cstring>
#include <map>
#include <memory>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "driver/options.h"
#include "model/builtin.h"
#include "model/complex_term.h"
#include "rewriting/rewrite-magic.h"
#include "rewriting/subsumption.h"

namespace {

using P = PREDICATE_NAMES;
using RULE = MagicSets::RULE;
using LIT = MagicSets::LITERAL;
using BODY = MagicSets::BODY;
using HEAD = MagicSets::HEAD;
using RULES = std::vector<RULE>;

// Programs are written as text. Predicate names get the test's name in front (so that the
// global predicate table never sees one name with two arities or kinds), except names that
// start with '#'; printed output drops that prefix again. Variables X, Y, Z, W, U, V are
// numbers 0 to 5 and print as written. Predicates listed in edb are facts-only (kind 1),
// "#query" is the query predicate, ==, !=, < and #succ are built-ins, all others are
// rule-defined.
class MagicTest : public ::testing::Test {
 protected:
  void SetUp() override {
    prefix = std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()) + ":";
    saved = {OptionOptimizedDisjunctiveMagicSets, OptionMagicSetsExplicit,
             OptionSubsumptionCheckingAfterDMS};
    OptionOptimizedDisjunctiveMagicSets = false;
    OptionMagicSetsExplicit = false;
    OptionSubsumptionCheckingAfterDMS = false;
    savedVarPrefix = TERM::varPrefix;
    TERM::varPrefix = '?';
  }
  void TearDown() override {
    OptionOptimizedDisjunctiveMagicSets = saved[0];
    OptionMagicSetsExplicit = saved[1];
    OptionSubsumptionCheckingAfterDMS = saved[2];
    TERM::varPrefix = savedVarPrefix;
    for (unsigned index : registered) {
      delete BUILTIN_TYPE::index_builtin_map[index];
      BUILTIN_TYPE::index_builtin_map.erase(index);
    }
  }

  std::string full(const std::string& base) const {
    return base[0] == '#' ? base : prefix + base;
  }

  unsigned predicate(const std::string& base) const {
    auto [index, found] = ATOM::Predicates.find(full(base).c_str());
    EXPECT_TRUE(found) << base;
    return index;
  }

  RULE rule(const std::string& text) {
    Reader reader{*this, text};
    RULE result = reader.rule();
    EXPECT_EQ(reader.at, text.size()) << text;
    return result;
  }
  RULES program(std::initializer_list<const char*> texts) {
    RULES result;
    for (const char* text : texts) result.push_back(rule(text));
    return result;
  }
  BODY conjunction(const std::string& text) {
    RULE holder = rule(":- " + text + ".");
    return *holder.getBody();
  }

  std::string show(const std::string& printed) const {
    std::string text = printed;
    for (std::size_t at; (at = text.find(prefix)) != std::string::npos;)
      text.erase(at, prefix.size());
    static const char* names[] = {"X", "Y", "Z", "W", "U", "V"};
    for (int k = 0; k < 6; ++k) {
      std::string from = "?" + std::to_string(k);
      for (std::size_t at; (at = text.find(from)) != std::string::npos;)
        text.replace(at, 2, names[k]);
    }
    return text;
  }
  std::string show(const RULE& r) const {
    std::ostringstream out;
    out << r;
    return show(out.str());
  }
  std::string show(const RULES& rules, std::size_t first = 0) const {
    std::string text;
    for (std::size_t k = first; k < rules.size(); ++k) text += show(rules[k]) + "\n";
    return text;
  }

  std::string prefix;
  std::set<std::string> edb;

 private:
  struct Reader {
    MagicTest& test;
    const std::string& text;
    std::size_t at = 0;

    void space() {
      while (at < text.size() && text[at] == ' ') ++at;
    }
    bool eat(const std::string& token) {
      space();
      if (text.compare(at, token.size(), token) != 0) return false;
      at += token.size();
      return true;
    }
    std::string word() {
      space();
      std::size_t start = at;
      while (at < text.size() && (std::isalnum(static_cast<unsigned char>(text[at])) ||
                                  text[at] == '_' || text[at] == '#' || text[at] == '-' ||
                                  text[at] == '/'))
        ++at;
      return text.substr(start, at - start);
    }
    TERM term() {
      std::string w = word();
      if (std::isupper(static_cast<unsigned char>(w[0])))
        return TERM(TERM::KIND::VARIABLE, static_cast<unsigned>(std::string("XYZWUV").find(w[0])));
      if (std::isdigit(static_cast<unsigned char>(w[0]))) return TERM(std::stoi(w), 0);
      if (!eat("(")) return TERM(w.c_str());
      std::vector<TERM> args = terms();
      bool ground = true;
      for (const TERM& t : args)
        if (t.isVar() || (t.isComplex() && !t.getComplex().isGround())) ground = false;
      return COMPLEX_TERM::makeFunction(w.c_str(), args, ground);
    }
    std::vector<TERM> terms() {
      std::vector<TERM> args{term()};
      while (eat(",")) args.push_back(term());
      eat(")");
      return args;
    }
    ATOM atom() {
      space();
      if (std::isupper(static_cast<unsigned char>(text[at])) ||
          std::isdigit(static_cast<unsigned char>(text[at]))) {
        TERM left = term();
        std::string op;
        for (const char* candidate : {"==", "!=", "<"})
          if (eat(candidate)) op = candidate;
        std::vector<TERM> args{left, term()};
        return test.builtin(op, args);
      }
      std::string name = word();
      std::vector<TERM> args;
      if (eat("(")) args = terms();
      if (name == "#succ") return test.builtin(name, args);
      P::TYPE type = name == "#query" ? P::typeQuery
                     : test.edb.count(name) ? P::typeEDB
                                            : P::typeIDB;
      return ATOM(test.full(name).c_str(), args.empty() ? nullptr : &args, type);
    }
    LIT literal() {
      bool negative = eat("not ");
      return LIT(atom(), negative);
    }
    RULE rule() {
      HEAD head;
      BODY body;
      bool hasHead = !eat(":-");
      if (hasHead) {
        head.add(atom());
        while (eat("v ")) head.add(atom());
      }
      bool hasBody = !hasHead || eat(":-");
      if (hasBody) {
        body.add(literal());
        while (eat(",")) body.add(literal());
      }
      eat(".");
      return RULE(hasHead ? &head : nullptr, hasBody ? &body : nullptr);
    }
  };

  ATOM builtin(const std::string& name, const std::vector<TERM>& args) {
    ATOM result(name.c_str(), &args, P::typeBuiltin);
    if (!BUILTIN_TYPE::index_builtin_map.count(result.getIndex())) {
      BUILTIN_TYPE* object = nullptr;
      if (name == "==") object = new EQUALITY_BUILTIN;
      if (name == "!=") object = new INEQUALITY_BUILTIN;
      if (name == "<") object = new LESS_BUILTIN;
      if (name == "#succ") object = new SUCC_BUILTIN;
      BUILTIN_TYPE::index_builtin_map[result.getIndex()] = object;
      registered.push_back(result.getIndex());
    }
    return result;
  }

  std::vector<bool> saved;
  char savedVarPrefix = '_';
  std::vector<unsigned> registered;
};

const std::vector<MagicSets::CONSTRAINT> noConstraints;
const std::vector<MagicSets::WEAKCONSTRAINT> noWeakConstraints;

// ---- Names and the rewriter's state ----------------------------------------------------

TEST(MagicNames, UnadornedNameAndAdornmentByText) {
  struct Case {
    const char* name;
    const char* unadorned;
    const char* adornment;
  } cases[] = {
      {"p/2#bf", "p/2", "bf"},       {"#query#ff", "#query", "ff"},
      {"#query", "#query", "query"},      {"p/2", "p/2", ""},
      {"magic#p/2#bf", "magic#p/2", "bf"},
      // The text alone cannot tell an adorned hidden name: it reads as plain.
      {"#choice-out_1/1#b", "#choice-out_1/1#b", "b"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(MagicSets::getUnadornedName(c.name), c.unadorned) << c.name;
    EXPECT_EQ(MagicSets::getAdornment(c.name), c.adornment) << c.name;
  }
}

TEST_F(MagicTest, ConstructionOrdersFactsFirstWithoutTouchingTheRules) {
  edb = {"e"};
  RULES rules = program({"p(X) :- e(X).", "f(1).", "p(X) v p(Y) :- e(X), e(Y).", "f(2).",
                         "q(X) :- p(X).", "f(3)."});
  std::string before = show(rules);
  MagicSets magic(rules, noConstraints, noWeakConstraints, nullptr, false);
  EXPECT_EQ(show(rules), before);
  ASSERT_EQ(magic.getNumberOfFacts(), 3u);
  std::string order;
  for (unsigned k = 0; k < rules.size(); ++k) order += show(magic.ruleAt(k)) + " ";
  EXPECT_EQ(order,
            "f(3). f(1). f(2). p(X) v p(Y) :- e(X), e(Y). q(X) :- p(X). p(X) :- e(X). ");
  // A head holding the predicate twice lists its rule twice.
  ASSERT_NE(magic.rulesDefining(predicate("p")), nullptr);
  EXPECT_EQ(*magic.rulesDefining(predicate("p")), (std::vector<unsigned>{3, 3, 5}));
  EXPECT_EQ(*magic.rulesDefining(predicate("q")), (std::vector<unsigned>{4}));
  EXPECT_EQ(magic.rulesDefining(predicate("f")), nullptr);

  RULES facts = program({"f(1).", "f(2)."});
  MagicSets onlyFacts(facts, noConstraints, noWeakConstraints, nullptr, false);
  EXPECT_EQ(onlyFacts.getNumberOfFacts(), 2u);
  EXPECT_EQ(onlyFacts.rulesDefining(predicate("f")), nullptr);
}

TEST_F(MagicTest, WorklistTagsAndSources) {
  RULES rules = program({"a(X) v b(X) :- c(X).", "d(X) :- b(X).", "b(X) :- c(X)."});
  LIT b((*rule("b(X).").getHead())[0], false);
  ADORNMENT_GENERATOR disjunctive{0}, single{1};

  // Not optimised: every entry is all, done at once; a second call changes nothing.
  {
    MagicSets magic(rules, noConstraints, noWeakConstraints, nullptr, false);
    LIT adorned(magic.buildAdornedAtom(b, "b"), false);
    magic.insertPredicate(adorned, 2, AG_TYPE::disjunctive, disjunctive);
    magic.insertPredicate(adorned, 2, AG_TYPE::singleHead, single);
    ASSERT_EQ(magic.getWorklist().size(), 1u);
    EXPECT_EQ(magic.getWorklist()[0].second, TARGET::all);
    EXPECT_TRUE(magic.getSource(adorned.getIndex())->done);
  }
  // Optimised: a disjunctive source gives allButSource; the same source changes nothing,
  // another source turns it into all.
  OptionOptimizedDisjunctiveMagicSets = true;
  {
    MagicSets magic(rules, noConstraints, noWeakConstraints, nullptr, false);
    LIT adorned(magic.buildAdornedAtom(b, "b"), false);
    magic.insertPredicate(adorned, 2, AG_TYPE::disjunctive, disjunctive);
    EXPECT_EQ(magic.getWorklist()[0].second, TARGET::allButSource);
    EXPECT_FALSE(magic.getSource(adorned.getIndex())->done);
    magic.insertPredicate(adorned, 2, AG_TYPE::disjunctive, disjunctive);
    EXPECT_EQ(magic.getWorklist()[0].second, TARGET::allButSource);
    magic.insertPredicate(adorned, 1, AG_TYPE::singleHead, single);
    ASSERT_EQ(magic.getWorklist().size(), 1u);
    EXPECT_EQ(magic.getWorklist()[0].second, TARGET::all);
    EXPECT_TRUE(magic.getSource(adorned.getIndex())->done);
  }
}


// ---- Sideways information passing -------------------------------------------------------

// The programs here have no facts, so a rule's position in the rewriter's order is its
// index.
TEST_F(MagicTest, SipsChoosesTheLiteralThatPassesBindings) {
  RULES rules = program({"a(X,Y) :- b(Y,Z), c(X,Z)."});
  MagicSets magic(rules, noConstraints, noWeakConstraints, nullptr, false);
  RULE adorned =
      magic.adornRule(rules[0], NAMES_ITEM(full("a#bf")), AG_TYPE::singleHead, {0});
  EXPECT_EQ(show(adorned), "a#bf(X,Y) :- c#bf(X,Z), b#fb(Y,Z).");
  // Both adorned body predicates are registered, last chosen on top of the worklist.
  ASSERT_EQ(magic.getWorklist().size(), 2u);
  EXPECT_EQ(show(magic.getWorklist()[0].first.getString()), "c#bf");
  EXPECT_EQ(show(magic.getWorklist()[1].first.getString()), "b#fb");
  EXPECT_EQ(magic.getSource(predicate("c#bf"))->position, 3u);
}

TEST_F(MagicTest, SipsPrefersExtensionalLiteralsAndBindsOnlyThroughBoundTerms) {
  edb = {"b"};
  RULES rules = program({"a(X) :- b(Y), c(Y,X)."});
  MagicSets magic(rules, noConstraints, noWeakConstraints, nullptr, false);
  // Nothing bound: b(Y) goes first but, having had no bound term, binds nothing.
  EXPECT_EQ(show(magic.adornRule(rules[0], NAMES_ITEM(full("a#f")), AG_TYPE::singleHead, {0})),
            "a#f(X) :- b(Y), c#ff(Y,X).");
  // X bound: c(Y,X) has a bound term and goes first, binding Y for b.
  EXPECT_EQ(show(magic.adornRule(rules[0], NAMES_ITEM(full("a#b")), AG_TYPE::singleHead, {0})),
            "a#b(X) :- c#fb(Y,X), b(Y).");
}

TEST_F(MagicTest, SipsLeavesWaitingLiteralsInTheirOrder) {
  edb = {"d", "e", "s"};
  RULES rules = program({"h(X) :- not t(X,Y), s(Y), d(X).",
                         "g(X) :- X == Y, e(X,Y), #succ(Y,Z), q(Z), X < Y."});
  MagicSets magic(rules, noConstraints, noWeakConstraints, nullptr, false);
  // A negative literal waits for its variables; left over, it is adorned with what is
  // bound then, an unbound variable giving "f".
  EXPECT_EQ(show(magic.adornRule(rules[0], NAMES_ITEM(full("h#b")), AG_TYPE::singleHead, {0})),
            "h#b(X) :- d(X), s(Y), not t#bf(X,Y).");
  // Equality and arithmetic are never chosen; "<" once its variables are bound, and then
  // before q(Z), which has no bound term.
  EXPECT_EQ(show(magic.adornRule(rules[1], NAMES_ITEM(full("g#b")), AG_TYPE::singleHead, {1})),
            "g#b(X) :- e(X,Y), <(X,Y), q#f(Z), ==(X,Y), #succ(Y,Z).");
}

TEST_F(MagicTest, SipsPositionsAndLiteralsWithoutArguments) {
  RULES rules = program({"p(X) :- q(X), p(X), g."});
  MagicSets magic(rules, noConstraints, noWeakConstraints, nullptr, false);
  EXPECT_EQ(show(magic.adornRule(rules[0], NAMES_ITEM(full("p#b")), AG_TYPE::singleHead, {0})),
            "p#b(X) :- q#b(X), p#b(X), g.");
  // The body's own head atom counts as the head position; g is registered unadorned.
  EXPECT_EQ(magic.getSource(predicate("p#b"))->position, 1u);
  EXPECT_EQ(magic.getSource(predicate("q#b"))->position, 2u);
  ASSERT_NE(magic.getSource(predicate("g")), nullptr);
  EXPECT_EQ(magic.getSource(predicate("g"))->position, 4u);
}

// ---- Magic, modified and query rules -----------------------------------------------------

TEST_F(MagicTest, QueryWithVariablesGivesSeedsAndQueryMagicRules) {
  RULES rules = program({"p(X,Y) :- q(X,Y).", "q(X,Y) :- p(X,Y).",
                         "#query(X) :- p(a,X)."});
  MagicSets magic(rules, noConstraints, noWeakConstraints, nullptr, false);
  RULE queryRule(nullptr, nullptr);
  RULES queryMagic;
  ASSERT_TRUE(magic.rewriteQuery(false, queryRule, queryMagic));
  EXPECT_EQ(show(queryRule), "#query#f(X) :- p#bf(a,X).");
  EXPECT_EQ(show(queryMagic), "magic#p#bf(a).\n");

  RULES two = program({"p(X,Y) :- q(X,Y).", "q(X,Y) :- p(X,Y).",
                       "#query(X,Y) :- p(X,Y), q(Y,a)."});
  MagicSets other(two, noConstraints, noWeakConstraints, nullptr, false);
  ASSERT_TRUE(other.rewriteQuery(false, queryRule, queryMagic));
  EXPECT_EQ(show(queryRule), "#query#ff(X,Y) :- q#fb(Y,a), p#fb(X,Y).");
  // The magic atom of p has a variable, so generate adds its magic rule, and with it the
  // fact for q once more.
  EXPECT_EQ(show(queryMagic),
            "magic#q#fb(a).\nmagic#q#fb(a).\nmagic#p#fb(Y) :- q#fb(Y,a).\n");
}

TEST_F(MagicTest, GroundQueryContributesSeedsOnlyForRuleDefinedLiterals) {
  edb = {"e"};
  RULES rules = program({"p(X) :- e(X).", "r :- e(1)."});
  BODY query = conjunction("e(1), not p(2), r");
  MagicSets magic(rules, noConstraints, noWeakConstraints, &query, true);
  RULE queryRule(nullptr, nullptr);
  RULES queryMagic;
  ASSERT_TRUE(magic.rewriteQuery(true, queryRule, queryMagic));
  // The query reads e(1), r, not p(2). The extensional e(1) is left out; the negative p(2)
  // seeds like a positive one; positions are indices in the query.
  EXPECT_EQ(show(queryRule), " :- r, p#b(2).");
  EXPECT_EQ(show(queryMagic), "magic#r.\nmagic#p#b(2).\n");
  EXPECT_EQ(magic.getSource(predicate("r"))->position, 1u);
  EXPECT_EQ(magic.getSource(predicate("p#b"))->position, 2u);
}

TEST_F(MagicTest, GenerateTakesBindingLiteralsBackwards) {
  edb = {"e"};
  RULES rules = program({"h(X,Y) :- e(X,Z), k(Z,W), m(W,Y)."});
  MagicSets magic(rules, noConstraints, noWeakConstraints, nullptr, false);
  RULE adorned = magic.adornRule(rules[0], NAMES_ITEM(full("h#bf")), AG_TYPE::singleHead, {0});
  ASSERT_EQ(show(adorned), "h#bf(X,Y) :- e(X,Z), k#bf(Z,W), m#bf(W,Y).");
  // For m: k is taken for W (free there) and passes Z on, which takes e.
  EXPECT_EQ(show(magic.generate(adorned)),
            "magic#k#bf(Z) :- magic#h#bf(X), e(X,Z).\n"
            "magic#m#bf(W) :- magic#h#bf(X), k#bf(Z,W), e(X,Z).\n");
}

TEST_F(MagicTest, ModifyRestrictsByTheMagicAtomsOfTheHead) {
  edb = {"c"};
  RULES rules = program({"a(X) v b(X) :- c(X)."});
  MagicSets magic(rules, noConstraints, noWeakConstraints, nullptr, false);
  unsigned shifted = 0;
  RULE shiftedRule = MagicSets::shiftHead((*rules[0].getHead())[0], rules[0], &shifted);
  EXPECT_EQ(show(shiftedRule), "a(X) :- c(X), not b(X).");
  EXPECT_EQ(shifted, 1u);
  std::vector<bool> marks;
  RULE adorned = magic.adornRule(shiftedRule, NAMES_ITEM(full("a#b")), AG_TYPE::disjunctive,
                                 {0}, shifted, &marks);
  EXPECT_EQ(show(adorned), "a#b(X) :- c(X), not b#b(X).");
  EXPECT_EQ(show(magic.modify(adorned, *rules[0].getHead(), marks)),
            "a#b(X) v b#b(X) :- magic#b#b(X), magic#a#b(X), c(X).");
}

// ---- The rewritten program ---------------------------------------------------------------

TEST_F(MagicTest, RewriteBuildsFactsModifiedMagicAndQueryRules) {
  edb = {"e"};
  RULES rules = program({"p(X,Y) :- e(X,Y).", "e(1,2).", "p(X,Y) :- e(X,Z), p(Z,Y).",
                         "#query(X) :- p(a,X)."});
  BODY query = conjunction("p(a,X)");
  MagicSets magic(rules, noConstraints, noWeakConstraints, &query, false);
  magic.rewrite(false);
  EXPECT_EQ(show(rules),
            "e(1,2).\n"
            "p(X,Y) :- magic#p#bf(X), e(X,Y).\n"
            "p(X,Y) :- magic#p#bf(X), e(X,Z), p(Z,Y).\n"
            "magic#p#bf(Z) :- magic#p#bf(X), e(X,Z).\n"
            "magic#p#bf(a).\n"
            "#query(X) :- p(a,X).\n");
  // Adorned names are gone from the program, the base predicates are back.
  EXPECT_EQ(rules[1].getHead()->operator[](0).getIndex(), predicate("p"));
}

TEST_F(MagicTest, NormalisedMagicNamesPrintWithoutHash) {
  RULES rules = program({"p/2(X,Y) :- q/2(X,Y).", "q/2(X,Y) :- p/2(X,Y).",
                         "#query(X) :- p/2(a,X)."});
  BODY query = conjunction("p/2(a,X)");
  MagicSets magic(rules, noConstraints, noWeakConstraints, &query, false);
  magic.rewrite(false);
  std::string old = "magic#" + full("p/2#bf");
  auto [index, found] = ATOM::Predicates.find(old.c_str());
  ASSERT_TRUE(found);
  magic.normalizeMagicPredicateNames();
  EXPECT_EQ(show(ATOM::Predicates.getName(index)), "magic_p/2_bf");
  // The old name still finds the predicate; listings show the new one up to the "/".
  EXPECT_EQ(ATOM::Predicates.find(old.c_str()).first, index);
  EXPECT_EQ(show(rules), "p(X,Y) :- magic_p(X), q(X,Y).\n"
                         "q(X,Y) :- magic_q(X), p(X,Y).\n"
                         "magic_q(X) :- magic_p(X).\n"
                         "magic_p(X) :- magic_q(X).\n"
                         "magic_p(a).\n"
                         "#query(X) :- p(a,X).\n");
}

TEST_F(MagicTest, NormalisedNamesAvoidTakenNames) {
  RULES rules = program({"h(X) :- k(X), m/1_b.", "k(X) :- h(X).", "m/1_b :- k(1)."});
  MagicSets magic(rules, noConstraints, noWeakConstraints, nullptr, false);
  // magic#m/1#b and magic#m/1_b both normalise to magic_m/1_b: the smaller takes it.
  ATOM adorned = magic.buildAdornedAtom((*rule("m/1(X).").getHead())[0], "b");
  ATOM first = magic.magic(adorned);
  ATOM second = magic.magic((*rules[2].getHead())[0]);
  magic.normalizeMagicPredicateNames();
  EXPECT_EQ(show(ATOM::Predicates.getName(first.getIndex())), "magic_m/1_b");
  EXPECT_EQ(show(ATOM::Predicates.getName(second.getIndex())), "magic_m/1_b_0");
}


TEST_F(MagicTest, NoRewritingLeavesTheProgramAsItWas) {
  edb = {"e"};
  // A fact after the rules: a rewriting that is not done must not move it to the front.
  const char* text[] = {"p(X) :- e(X).", "q(X) :- p(X).", "#query(X) :- q(X).", "p(7)."};
  RULES rules = program({text[0], text[1], text[2], text[3]});
  std::string before = show(rules);
  BODY query = conjunction("q(X)");

  // The query binds nothing (q#f): not rewritten.
  {
    MagicSets magic(rules, noConstraints, noWeakConstraints, &query, false);
    magic.rewrite(false);
    EXPECT_EQ(show(rules), before);
  }
  // A query with variables but no "#query" rule: not rewritten.
  {
    RULES noQueryRule = program({text[0], text[3]});
    std::string original = show(noQueryRule);
    MagicSets magic(noQueryRule, noConstraints, noWeakConstraints, &query, false);
    magic.rewrite(false);
    EXPECT_EQ(show(noQueryRule), original);
  }
  // Asked for explicitly, the same query is rewritten.
  OptionMagicSetsExplicit = true;
  {
    MagicSets magic(rules, noConstraints, noWeakConstraints, &query, false);
    magic.rewrite(false);
    EXPECT_EQ(show(rules),
              "p(7).\n"
              "q(X) :- magic#q#f, p(X).\n"
              "p(X) :- magic#p#f, e(X).\n"
              "magic#p#f :- magic#q#f.\n"
              "magic#q#f.\n"
              "#query(X) :- q(X).\n");
  }
}

TEST_F(MagicTest, OnlyTheQueryRuleOverExtensionalPredicates) {
  edb = {"e"};
  OptionMagicSetsExplicit = true;
  RULES rules = program({"e(1).", "#query(X) :- e(X)."});
  BODY query = conjunction("e(X)");
  MagicSets magic(rules, noConstraints, noWeakConstraints, &query, false);
  magic.rewrite(false);
  EXPECT_EQ(show(rules), "e(1).\n#query(X) :- e(X).\n");
}

TEST_F(MagicTest, OptimisedSkipsTheModifiedRuleOfAProcessedHeadAtom) {
  edb = {"c"};
  const char* text = "a(X) v b(X) :- c(X).";
  BODY query = conjunction("a(1), b(1)");
  // Not optimised: both adorned rules give a modified rule.
  {
    RULES rules = program({text});
    MagicSets magic(rules, noConstraints, noWeakConstraints, &query, true);
    magic.rewrite(true);
    EXPECT_EQ(show(rules),
              "b(X) v a(X) :- magic#a#b(X), magic#b#b(X), c(X).\n"
              "a(X) v b(X) :- magic#b#b(X), magic#a#b(X), c(X).\n"
              "magic#a#b(X) :- magic#b#b(X), c(X).\n"
              "magic#b#b(X) :- magic#a#b(X), c(X).\n"
              "magic#a#b(1).\n"
              "magic#b#b(1).\n");
  }
  // Optimised: b#b (pushed last) goes first; a#b then finds b#b processed over the same
  // arguments and adds no modified rule; both magic rules stay.
  OptionOptimizedDisjunctiveMagicSets = true;
  {
    RULES rules = program({text});
    MagicSets magic(rules, noConstraints, noWeakConstraints, &query, true);
    magic.rewrite(true);
    EXPECT_EQ(show(rules),
              "b(X) v a(X) :- magic#a#b(X), magic#b#b(X), c(X).\n"
              "magic#a#b(X) :- magic#b#b(X), c(X).\n"
              "magic#b#b(X) :- magic#a#b(X), c(X).\n"
              "magic#a#b(1).\n"
              "magic#b#b(1).\n");
  }
}

TEST_F(MagicTest, OptimisedRevisitsTheSourceRuleForALaterCaller) {
  edb = {"c"};
  OptionOptimizedDisjunctiveMagicSets = true;
  // a#b registers b#b from the disjunctive rule (allButSource, so that rule is skipped for
  // b); d's rule then needs b#b from elsewhere, and the source rule is adorned for b alone
  // (onlySource): its modified rule is redundant, its magic rule for a is new.
  RULES rules = program({"a(X) v b(X) :- c(X).", "d(X) :- b(X)."});
  BODY query = conjunction("d(1), a(1)");
  MagicSets magic(rules, noConstraints, noWeakConstraints, &query, true);
  magic.rewrite(true);
  EXPECT_EQ(show(rules),
            "a(X) v b(X) :- magic#b#b(X), magic#a#b(X), c(X).\n"
            "d(X) :- magic#d#b(X), b(X).\n"
            "magic#b#b(X) :- magic#a#b(X), c(X).\n"
            "magic#b#b(X) :- magic#d#b(X).\n"
            "magic#a#b(X) :- magic#b#b(X), c(X).\n"
            "magic#d#b(1).\n"
            "magic#a#b(1).\n");
}

// ---- Shifted literals, hidden predicates, stripping ------------------------------------------

TEST_F(MagicTest, AnOriginalNegativeLiteralStaysInTheBody) {
  edb = {"c"};
  RULES rules = program({"a(X) v b(X) :- c(X), not b(X)."});
  BODY query = conjunction("a(1)");
  MagicSets magic(rules, noConstraints, noWeakConstraints, &query, true);
  magic.rewrite(true);
  // Only the head atom that was shifted goes back to the head; the rule's own not b(X)
  // stays in the body.
  EXPECT_EQ(show(rules),
            "a(X) v b(X) :- magic#b#b(X), magic#a#b(X), c(X), not b(X).\n"
            "b(X) v a(X) :- magic#a#b(X), magic#b#b(X), c(X), not b(X).\n"
            "magic#b#b(X) :- magic#a#b(X), c(X).\n"
            "magic#b#b(X) :- magic#a#b(X), c(X).\n"
            "magic#a#b(X) :- magic#b#b(X), c(X).\n"
            "magic#a#b(1).\n");
}

TEST_F(MagicTest, AdornedHiddenPredicatesGetTheirBaseBack) {
  edb = {"r"};
  // A hidden generated predicate ("#..."), whose adorned name reads as plain by its text.
  RULES rules = program({"r(1).", "p(X) v #choice-out_magic_test(X) :- r(X)."});
  std::set<unsigned> original;
  for (const RULE& r : rules) {
    for (const ATOM& atom : *r.getHead()) original.insert(atom.getIndex());
    if (r.hasBody())
      for (const LIT& literal : *r.getBody()) original.insert(literal.getIndex());
  }
  BODY query = conjunction("p(1)");
  MagicSets magic(rules, noConstraints, noWeakConstraints, &query, true);
  magic.rewrite(true);
  EXPECT_EQ(show(rules),
            "r(1).\n"
            "p(X) v #choice-out_magic_test(X) :- magic##choice-out_magic_test#b(X), "
            "magic#p#b(X), r(X).\n"
            "#choice-out_magic_test(X) v p(X) :- magic#p#b(X), "
            "magic##choice-out_magic_test#b(X), r(X).\n"
            "magic##choice-out_magic_test#b(X) :- magic#p#b(X), r(X).\n"
            "magic#p#b(X) :- magic##choice-out_magic_test#b(X), r(X).\n"
            "magic#p#b(1).\n");
  // Every atom but the magic ones is of a predicate of the input.
  for (const RULE& r : rules) {
    std::vector<const ATOM*> atoms;
    for (const ATOM& atom : *r.getHead()) atoms.push_back(&atom);
    if (r.hasBody())
      for (const LIT& literal : *r.getBody()) atoms.push_back(&literal.getAtom());
    for (const ATOM* atom : atoms) {
      if (std::strncmp(atom->getName(), "magic#", 6) != 0) {
        EXPECT_TRUE(original.count(atom->getIndex())) << atom->getName();
      }
    }
  }
}

TEST_F(MagicTest, StrippingRestoresEveryAdornedAtom) {
  edb = {"e"};
  RULES none;
  MagicSets magic(none, noConstraints, noWeakConstraints, nullptr, true);
  // An adorned head atom that no source ever registered is stripped, not dropped.
  RULE base = rule("p(X,Y) :- not p(Y,X), e(X,Y), q(X).");
  ATOM head = magic.buildAdornedAtom((*base.getHead())[0], "bf");
  ATOM negative = magic.buildAdornedAtom((*base.getBody())[2].getAtom(), "fb");
  ATOM magicAtom = magic.magic(head);
  HEAD h;
  h.add(head);
  BODY b;
  b.appendRaw(LIT(negative, true));
  b.appendRaw((*base.getBody())[0]);
  b.appendRaw(LIT(magicAtom, false));
  RULES adorned;
  adorned.emplace_back(&h, &b);
  ASSERT_EQ(show(adorned[0]), "p#bf(X,Y) :- not p#fb(Y,X), e(X,Y), magic#p#bf(X).");
  RULES stripped = magic.stripOffAdornments(adorned, 0);
  ASSERT_EQ(stripped.size(), 1u);
  EXPECT_EQ(show(stripped[0]), "p(X,Y) :- e(X,Y), magic#p#bf(X), not p(Y,X).");
}

// ---- Subsumption ----------------------------------------------------------------------------

TEST_F(MagicTest, GreedySubsumption) {
  edb = {"q", "r", "u"};
  struct Case {
    const char* r;
    const char* q;
    bool subsumes;
  } cases[] = {
      {"a.", "a :- b.", true},
      {"a.", "a v c :- b.", true},
      {"a :- b.", "a.", false},
      {"p(X) :- q(X,Y).", "p(a) :- q(a,b), r(c).", true},
      {"p(X) :- q(X,Y).", "p(Z) v s :- q(Z,Z).", true},
      {"p(X) :- u(X).", "p(X) :- not u(X).", false},
      {"p(X) :- q(X,Y), X == Y.", "p(Z) :- q(Z,W), W == Z.", true},
      {"p(X) :- q(X,Y), X < Y.", "p(Z) :- q(Z,W), W < Z.", false},
      // The greedy choice commits q(X,Y) to q(a,d), and q(Y,Z) then has no candidate.
      {"t :- q(X,Y), q(Y,Z).", "t :- q(a,b), q(b,c), q(a,d).", false},
  };
  for (const Case& c : cases)
    EXPECT_EQ(subsumes(rule(c.r), rule(c.q)), c.subsumes) << c.r << " / " << c.q;

  // Of two identical rules the earlier goes (the last moves into its place); rules before
  // the start stay.
  RULES rules = program({"t :- q(1,1).", "a :- b.", "a.", "a :- b.", "a :- c."});
  SubsumptionCheckingRewriting(rules, 1);
  EXPECT_EQ(show(rules), "t :- q(1,1).\na.\n");
  RULES same = program({"a :- b.", "c :- b.", "a :- b."});
  SubsumptionCheckingRewriting(same, 0);
  EXPECT_EQ(show(same), "a :- b.\nc :- b.\n");
}

TEST_F(MagicTest, SubsumptionAfterTheRewritingRemovesCopies) {
  edb = {"e"};
  // The head holds p twice, so p's rules are listed twice and their rules made twice.
  const char* text[] = {"p(X) v p(Y) :- e(X,Y)."};
  BODY query = conjunction("p(1)");
  RULES plain = program({text[0]});
  {
    MagicSets magic(plain, noConstraints, noWeakConstraints, &query, true);
    magic.rewrite(true);
  }
  OptionSubsumptionCheckingAfterDMS = true;
  RULES thinned = program({text[0]});
  {
    MagicSets magic(thinned, noConstraints, noWeakConstraints, &query, true);
    magic.rewrite(true);
  }
  RULES expected = plain;
  SubsumptionCheckingRewriting(expected, 0);
  EXPECT_LT(thinned.size(), plain.size());
  EXPECT_EQ(show(thinned), show(expected));
}

}  // namespace
