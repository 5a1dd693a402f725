// Tests of projection rewriting: which literals lose which variables, the names and rules of
// the new predicates, built-ins moved into them, and what is left alone.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "model/aggregate.h"
#include "model/aggregate_function.h"
#include "rewriting/projection.h"
#include "tests/unit/rewriting_rules_text.h"

namespace {

using namespace rules_text;
using Projection = RewritingTest;

TERM var(unsigned n) { return TERM(TERM::KIND::VARIABLE, n); }
TERM num(int v) { return TERM(v, 0); }

// The interned names, without the tag, of the heads of rules[from...].
std::vector<std::string> headNames(const std::vector<RULE>& rules, std::size_t from,
                                   const std::string& tag) {
  std::vector<std::string> names;
  for (std::size_t i = from; i < rules.size(); ++i)
    names.push_back(untagged((*rules[i].getHead())[0], tag));
  return names;
}

// An aggregate literal lower <= #count{element : setLiteral} <= upper.
LIT countLiteral(TERM element, const LIT& setLiteral, int lower, int upper) {
  AGGREGATEPRED pred;
  pred.type = AGGREGATEFUNCTION::COUNT;
  pred.terms = {element};
  pred.conjunction.add(setLiteral);
  AGGREGATEATOM payload(AGGREGATEFUNCTION(pred).newAggregateFunction(), {num(lower), true},
                        {num(upper), true}, false);
  ATOM atom("#count", nullptr, PREDICATE_NAMES::typeAggregate);
  atom.setAggregate(&payload);
  return LIT(atom, false);
}

struct Case {
  const char* rule;
  const char* program;  // the rule and the appended rules, one per line
  std::vector<std::string> names;  // the new predicates
};

void expectRules(const std::vector<Case>& cases) {
  for (const Case& c : cases) {
    SCOPED_TRACE(c.rule);
    std::string tag = freshTag();
    std::vector<RULE> rules{rule(c.rule, tag)};
    ProjectionRewriting(rules);
    EXPECT_EQ(show(rules), c.program);
    EXPECT_EQ(headNames(rules, 1, tag), c.names);
  }
}

}  // namespace

TEST_F(Projection, FreeVariablesAreProjectedOut) {
  expectRules({
      {"q(X) :- p(X,Y), r(X).",
       "q(_0) :- \"_p(_0), r(_0).\n"
       "\"_p(_0) :- p(_0,_1).\n",
       {"\"_p/2,2\""}},
      // Both free variables of one literal go with one definition.
      {"q(X) :- p(X,Y,Z), r(X).",
       "q(_0) :- \"_p(_0), r(_0).\n"
       "\"_p(_0) :- p(_0,_1,_2).\n",
       {"\"_p/3,2,3\""}},
      // A needed variable that repeats is kept at every position.
      {"q(X) :- p(X,X,Y), r(X).",
       "q(_0) :- \"_p(_0,_0), r(_0).\n"
       "\"_p(_0,_0) :- p(_0,_0,_1).\n",
       {"\"_p/3,[2=1],3\""}},
      // A free variable that repeats names its earlier position.
      {"q(X) :- p(X,Y,Y), r(X).",
       "q(_0) :- \"_p(_0), r(_0).\n"
       "\"_p(_0) :- p(_0,_1,_1).\n",
       {"\"_p/3,2,3=2\""}},
      // Constants are named, not kept.
      {"q(X) :- p(X,a,3,Y), r(X).",
       "q(_0) :- \"_p(_0), r(_0).\n"
       "\"_p(_0) :- p(_0,a,3,_1).\n",
       {"\"_p/4,[2=a],[3=int[3]],4\""}},
      // Nothing stays: a propositional atom.
      {"q :- p(X,Y), r(a).",
       "q :- \"_p, r(a).\n"
       "\"_p :- p(_0,_1).\n",
       {"\"_p/2,1,2\""}},
      // Several literals: definitions in the order of the free variables' numbers; the
      // negative literal goes last.
      {"q(X) :- p(X,Y), not s(X), r(X,Z).",
       "q(_0) :- \"_p(_0), \"_r(_0), not s(_0).\n"
       "\"_p(_0) :- p(_0,_1).\n"
       "\"_r(_0) :- r(_0,_2).\n",
       {"\"_p/2,2\"", "\"_r/2,2\""}},
  });
}

TEST_F(Projection, NeededVariablesAndSingleLiteralsLeaveTheRule) {
  expectRules({
      // Y joins two literals, X is in the head.
      {"q(X) :- p(X,Y), r(Y).", "q(_0) :- p(_0,_1), r(_1).\n", {}},
      // Y is needed by the negative literal.
      {"q(X) :- p(X,Y), r(X), not s(Y).", "q(_0) :- p(_0,_1), r(_0), not s(_1).\n", {}},
      // One positive ordinary literal only; a built-in does not count.
      {"q(X) :- p(X,Y).", "q(_0) :- p(_0,_1).\n", {}},
      {"q(X) :- p(X,Y), #succ(1,2).", "q(_0) :- p(_0,_1), #succ(1,2).\n", {}},
      // Function terms in the head or the body stop the pass.
      {"q(X) :- p(X,f(Y)), r(X), s(Z).", "q(_0) :- p(_0,f(_1)), r(_0), s(_2).\n", {}},
      {"q(f(X)) :- p(X,Y), r(X).", "q(f(_0)) :- p(_0,_1), r(_0).\n", {}},
      {"q(X) :- p(X,Y), r(X), not s(f(X)).", "q(_0) :- p(_0,_1), r(_0), not s(f(_0)).\n", {}},
      {"p(a).", "p(a).\n", {}},
  });
}

TEST_F(Projection, BuiltinsMoveIntoTheDefinitions) {
  expectRules({
      // Into the projection of the literal that holds all their variables.
      {"q(X) :- p(X,Y,Z), #succ(X,Y), r(X).",
       "q(_0) :- \"_p(_0,_1), r(_0).\n"
       "\"_p(_0,_1) :- #succ(_0,_1), p(_0,_1,_2).\n",
       {"\"_p/3,3#succ,1,2\""}},
      // A built-in with a variable outside the literal stays where it is.
      {"q(X,W) :- p(X,Y,Z), r(X,W), #succ(Y,W).",
       "q(_0,_1) :- \"_p(_0,_2), r(_0,_1), #succ(_2,_1).\n"
       "\"_p(_0,_2) :- p(_0,_2,_3).\n",
       {"\"_p/3,3\""}},
      // Selections: literals without free variables take the built-ins they bind; a
      // built-in without variables goes into every one of them.
      {"q(X) :- p(X), r(X), #succ(1,2).",
       "q(_0) :- \"_p(_0), \"_r(_0).\n"
       "\"_p(_0) :- #succ(1,2), p(_0).\n"
       "\"_r(_0) :- #succ(1,2), r(_0).\n",
       {"\"_p/1#succ,[1=int[1]],[2=int[2]]\"", "\"_r/1#succ,[1=int[1]],[2=int[2]]\""}},
      // A selection keeps all arguments; the literal's constant and repeat pieces come
      // first, the built-in names the last position of X.
      {"q(X,Y) :- p(X,a,X), r(Y), <(X,3).",
       "q(_0,_1) :- \"_p(_0,a,_0), r(_1).\n"
       "\"_p(_0,a,_0) :- <(_0,3), p(_0,a,_0).\n",
       {"\"_p/3,[2=a],[3=1]<,3,[2=int[3]]\""}},
      // Negated built-ins are marked and go after the literal.
      {"q(X) :- p(X,Y), r(X), not #succ(X,Y).",
       "q(_0) :- \"_p(_0,_1), r(_0).\n"
       "\"_p(_0,_1) :- p(_0,_1), not #succ(_0,_1).\n",
       {"\"_p/2_#succ,1,2\""}},
      // The literal's pieces repeat for every built-in of a selection.
      {"q(X,Y) :- p(X,a), r(Y), <(X,5), >(X,1).",
       "q(_0,_1) :- \"_p(_0,a), r(_1).\n"
       "\"_p(_0,a) :- <(_0,5), >(_0,1), p(_0,a).\n",
       {"\"_p/2,[2=a]<,1,[2=int[5]],[2=a]>,1,[2=int[1]]\""}},
  });
}

TEST_F(Projection, ConstraintsKeepTheirJoins) {
  std::string tag = freshTag();
  std::vector<CONSTRAINT> constraints{constraint(":- p(X,Y), q(X).", tag, true),
                                      constraint(":- p(X,Y), q(Y), r(X).", tag, true)};
  std::vector<RULE> rules{rule("s(X) :- p(X,Z), t(X).", tag)};
  ProjectionRewriting(rules);
  ProjectionRewriting(constraints, rules);
  // X joins p and q, so it stays; the constraint shares the rule's definition and loses
  // its flag; the second constraint has nothing free and keeps its flag.
  EXPECT_EQ(show(constraints[0]), ":- \"_p(_0), q(_0).");
  EXPECT_FALSE(constraints[0].isInternal());
  EXPECT_EQ(show(constraints[1]), ":- p(_0,_1), q(_1), r(_0).");
  EXPECT_TRUE(constraints[1].isInternal());
  EXPECT_EQ(show(rules),
            "s(_0) :- \"_p(_0), t(_0).\n"
            "\"_p(_0) :- p(_0,_1).\n");
  EXPECT_EQ(headNames(rules, 1, tag), std::vector<std::string>{"\"_p/2,2\""});
  EXPECT_EQ(constraints[0][0].getIndex(), (*rules[1].getHead())[0].getIndex());
}

TEST_F(Projection, RulesShareOneDefinitionAndASecondRunChangesNothing) {
  std::string tag = freshTag();
  std::vector<RULE> rules{rule("q(X) :- p(X,Y), r(X).", tag),
                          rule("s(X) :- p(X,Z), t(X).", tag),
                          rule("u(X) :- p(X,Y), p(X,Z).", tag)};
  ProjectionRewriting(rules);
  EXPECT_EQ(show(rules),
            "q(_0) :- \"_p(_0), r(_0).\n"
            "s(_0) :- \"_p(_0), t(_0).\n"
            "u(_0) :- \"_p(_0), \"_p(_0).\n"
            "\"_p(_0) :- p(_0,_1).\n");
  // A second run finds the appended rule with a single literal and the rewritten rules
  // without free variables: nothing changes.
  std::string before = show(rules);
  ProjectionRewriting(rules);
  EXPECT_EQ(show(rules), before);
}

TEST_F(Projection, AggregatesCountAsLiteralsAndTheirSetsNeedVariables) {
  std::string tag = freshTag();
  auto setLiteral = [&](std::vector<TERM> args) {
    return LIT(ATOM(("s/" + std::to_string(args.size()) + tag).c_str(), &args,
                    PREDICATE_NAMES::typeUndef),
               false);
  };
  // q :- p(X), 1 <= #count{Y : s(Y)} <= 2.  With the aggregate there are two literals.
  RULE first = rule("q :- p(X).", tag);
  first.getBody()->add(countLiteral(var(1), setLiteral({var(1)}), 1, 2));
  // q(X) :- p(X,Y), r(X,Z), 1 <= #count{W : s(W,Z)} <= 2.  The set needs Z.
  RULE second = rule("q(X) :- p(X,Y), r(X,Z).", tag);
  second.getBody()->add(countLiteral(var(3), setLiteral({var(3), var(2)}), 1, 2));
  // q(X) :- p(X,N), r(X), N <= #count{W : s(W)} <= 2.  The guard needs N.
  RULE third = rule("q(X) :- p(X,N), r(X).", tag);
  LIT guarded = countLiteral(var(2), setLiteral({var(2)}), 0, 2);
  guarded.getAggregate()->lowerGuard.first = var(1);
  third.getBody()->add(guarded);
  std::vector<RULE> rules{first, second, third};
  ProjectionRewriting(rules);
  EXPECT_EQ(show(rules[0]), "q :- \"_p, 1 <= #count{_1 : s(_1)} <= 2.");
  EXPECT_EQ(show(rules[1]), "q(_0) :- \"_p(_0), r(_0,_2), 1 <= #count{_3 : s(_3,_2)} <= 2.");
  EXPECT_EQ(show(rules[2]), "q(_0) :- p(_0,_1), r(_0), _1 <= #count{_2 : s(_2)} <= 2.");
  EXPECT_EQ(headNames(rules, 3, tag), (std::vector<std::string>{"\"_p/1,1\"", "\"_p/2,2\""}));
}
