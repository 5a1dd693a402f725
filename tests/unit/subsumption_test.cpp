// Tests of subsumption checking: the greedy test between two rules, matching with exchanged
// built-in arguments and function terms, and the pass that removes subsumed rules.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "rewriting/subsumption.h"
#include "tests/unit/rewriting_rules_text.h"

using namespace rules_text;
using Subsumption = RewritingTest;

TEST_F(Subsumption, GreedyTestBetweenTwoRules) {
  struct Case {
    const char* r;
    const char* q;
    bool subsumes;
  };
  const Case cases[] = {
      {"a.", "a :- b.", true},
      {"a.", "a v c :- b.", true},
      {"a :- b.", "a.", false},
      {"a v c :- b.", "a :- b.", false},
      {"p(X) :- q(X,Y).", "p(a) :- q(a,b), r(c).", true},
      {"p(X) :- q(X,Y).", "p(Z) v s :- q(Z,Z).", true},
      {"p(X) :- q(X,X).", "p(a) :- q(a,b).", false},
      {"p(X) :- q(X).", "p(X) :- not q(X).", false},
      {"p(X) :- not q(X).", "p(X) :- q(X).", false},
      {"p(X) :- not q(X).", "p(a) :- r(a), not q(a).", true},
      {"p(X,Y) :- q(X,Y).", "p(a,b) :- q(b,a).", false},
      // Several elements of r may meet the same element of q.
      {"p(X) :- q(X), q(Y).", "p(a) :- q(a).", true},
      // Rules without heads compare their bodies only.
      {":- a.", ":- a.", true},
      // The greedy commitment misses this one: q(X,Y) takes its last candidate q(a,d).
      {"p :- q(X,Y), q(Y,Z).", "p :- q(a,b), q(b,c), q(a,d).", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.r) + " against " + c.q);
    std::string tag = freshTag();
    EXPECT_EQ(subsumes(rule(c.r, tag), rule(c.q, tag)), c.subsumes);
  }
}

TEST_F(Subsumption, ExchangedArgumentsOfSymmetricBuiltins) {
  struct Case {
    const char* r;
    const char* q;
    bool subsumes;
  };
  const Case cases[] = {
      {"p(X,Y) :- q(X,Y), ==(X,Y).", "p(A,B) :- q(A,B), ==(B,A).", true},
      {"p(X,Y) :- q(X,Y), !=(X,Y).", "p(A,B) :- q(A,B), !=(B,A).", true},
      {"p(X,Y,Z) :- q(X,Y,Z), +(X,Y,Z).", "p(A,B,C) :- q(A,B,C), +(B,A,C).", true},
      {"p(X,Y,Z) :- q(X,Y,Z), *(X,Y,Z).", "p(A,B,C) :- q(A,B,C), *(B,A,C).", true},
      {"p(X,Y,Z) :- q(X,Y,Z), -(X,Y,Z).", "p(A,B,C) :- q(A,B,C), -(B,A,C).", false},
      {"p(X,Y) :- q(X,Y), <(X,Y).", "p(A,B) :- q(A,B), <(B,A).", false},
      {"p(X,Y) :- q(X,Y), ==(X,Y).", "p(A,B) :- q(A,B), ==(A,B).", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.r) + " against " + c.q);
    std::string tag = freshTag();
    EXPECT_EQ(subsumes(rule(c.r, tag), rule(c.q, tag)), c.subsumes);
  }

  // Both ways count; the substitution takes the direct one.
  std::string tag = freshTag();
  RULE r = rule("x :- ==(X,X).", tag), q = rule("x :- ==(a,a).", tag);
  SUBSUMPTION_SUBSTITUTION s;
  EXPECT_EQ(Match((*r.getBody())[0], (*q.getBody())[0], s), 2u);
  ASSERT_EQ(s.size(), 1u);
  EXPECT_EQ(show(s[0].second), "a");
  RULE exchanged = rule("x :- ==(b,X).", tag);
  SUBSUMPTION_SUBSTITUTION t;
  EXPECT_EQ(Match((*exchanged.getBody())[0], (*rule("x :- ==(c,b).", tag).getBody())[0], t), 1u);
  ASSERT_EQ(t.size(), 1u);
  EXPECT_EQ(show(t[0].second), "c");
  // Both ways are counted under the substitution given, not the one the first way made.
  RULE free = rule("x :- ==(X,Y).", tag), other = rule("x :- ==(A,B).", tag);
  SUBSUMPTION_SUBSTITUTION u;
  EXPECT_EQ(Match((*free.getBody())[0], (*other.getBody())[0], u), 2u);
  ASSERT_EQ(u.size(), 2u);
  EXPECT_EQ(show(u[0].second), "_0");
  EXPECT_EQ(show(u[1].second), "_1");
}

TEST_F(Subsumption, FunctionTermsMatchByStructure) {
  struct Case {
    const char* r;
    const char* q;
    bool subsumes;
  };
  const Case cases[] = {
      // The same written term f(X) stands for different variables in the two rules.
      {"p(f(X)) :- q(X).", "p(f(X)) :- q(Y), r(X).", false},
      {"p(f(X)) :- q(Y), r(X).", "p(f(X)) :- q(X).", false},
      {"p(f(X)) :- q(X).", "p(f(a)) :- q(a), r(b).", true},
      {"p(f(X)) :- q(X).", "p(f(a)) :- q(b).", false},
      {"p(f(X,g(Y))) :- q(Y).", "p(f(a,g(b))) :- q(b).", true},
      {"p(f(X)) :- q(X).", "p(g(a)) :- q(a).", false},
      {"p(f(a)) :- q.", "p(f(X)) :- q.", false},
      {"p(X) :- q(X).", "p(f(Y)) :- q(f(Y)).", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.r) + " against " + c.q);
    std::string tag = freshTag();
    EXPECT_EQ(subsumes(rule(c.r, tag), rule(c.q, tag)), c.subsumes);
  }
}

TEST_F(Subsumption, HeadCandidatesAreCountedUnderTheSubstitution) {
  std::string tag = freshTag();
  RULE r = rule("p(X) v p(a) v q(X).", tag), q = rule("p(a) v p(b) v q(b).", tag);
  TDISJUNCTION<ATOM>::const_iterator bestR, bestQ;
  // p(X) has two candidates, p(a) and q(X) one each; of the tie q(X) wins, having a
  // variable still to bind.
  EXPECT_EQ(calculateMinCandidates(*r.getHead(), *q.getHead(), bestR, bestQ, {}), 1u);
  EXPECT_EQ(show(*bestR), "q(_0)");
  EXPECT_EQ(show(*bestQ), "q(b)");
  // Under X -> a, q(X) has none left.
  SUBSUMPTION_SUBSTITUTION s{{TERM(TERM::KIND::VARIABLE, 0), TERM("a")}};
  EXPECT_EQ(calculateMinCandidates(*r.getHead(), *q.getHead(), bestR, bestQ, s), 0u);
}

TEST_F(Subsumption, PassRemovesSubsumedRules) {
  std::string tag = freshTag();
  auto program = [&](std::initializer_list<const char*> texts) {
    std::vector<RULE> rules;
    for (const char* t : texts) rules.push_back(rule(t, tag));
    return rules;
  };

  // Of two identical rules the earlier goes; the last rule takes its place.
  std::vector<RULE> rules = program({"a :- b.", "c :- d.", "a :- b.", "e :- f."});
  EXPECT_TRUE(SubsumptionCheckingRewriting(rules, 0));
  EXPECT_EQ(show(rules), "e :- f.\nc :- d.\na :- b.\n");

  // A later rule that is subsumed is erased with the order kept.
  rules = program({"a.", "c :- d.", "a :- b.", "a v c :- b.", "e :- f."});
  SubsumptionCheckingRewriting(rules, 0);
  EXPECT_EQ(show(rules), "a.\nc :- d.\ne :- f.\n");

  // Consecutive subsumed candidates: the range shrinks as they go, and nothing beyond the
  // rules is read.
  rules = program({"a.", "a :- b.", "a :- c.", "a :- d."});
  SubsumptionCheckingRewriting(rules, 0);
  EXPECT_EQ(show(rules), "a.\n");

  // Rules before start are neither compared nor removed.
  rules = program({"a :- b.", "a :- b.", "a :- b, c.", "a.", "a :- b."});
  SubsumptionCheckingRewriting(rules, 3);
  EXPECT_EQ(show(rules), "a :- b.\na :- b.\na :- b, c.\na.\n");

  // Neither f(X) rule subsumes the other: both stay.
  rules = program({"q(1).", "r(2).", "p(f(X)) :- q(X).", "p(f(X)) :- q(Y), r(X)."});
  SubsumptionCheckingRewriting(rules, 0);
  EXPECT_EQ(rules.size(), 4u);

  // p(X) :- q(X). and p(X) :- not q(X). both stay.
  rules = program({"p(X) :- q(X).", "p(X) :- not q(X)."});
  SubsumptionCheckingRewriting(rules, 0);
  EXPECT_EQ(rules.size(), 2u);
}

TEST_F(Subsumption, RangeFormsCompareBothWays) {
  std::string tag = freshTag();
  std::vector<RULE> rules{rule("a :- b, c.", tag), rule("a :- b, d.", tag), rule("d.", tag)};
  EXPECT_FALSE(subsumption(rule("a :- b.", tag), rules));
  EXPECT_EQ(show(rules), "d.\n");  // r subsumes both a-rules
  rules = {rule("a :- b, c.", tag), rule("a.", tag), rule("d.", tag)};
  EXPECT_TRUE(subsumption(rule("a :- b.", tag), rules, rules.begin(), rules.begin() + 2));
  EXPECT_EQ(show(rules), "a.\nd.\n");
}
