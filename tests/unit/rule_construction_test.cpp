// Tests of storing parsed statements: safety reports, predicate types and the move of facts
// into IDB, objects and defeasible marks, strong negation and the largest variable number.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "driver/rule_construction.h"
#include "model/aggregate.h"
#include "driver/safety.h"
#include "model/builtin.h"
#include "model/complex_term.h"
#include "model/constraint.h"
#include "program_fixture.h"

namespace {

using P = PREDICATE_NAMES;
using RuleConstructionTest = ProgramFixture;

// The cast gives the temporary head a name whose address can be taken. That head dies at the end
// of the statement, so this relies on RULE keeping a copy of it. The null body pointer, and not an
// empty body, is what makes the rule a fact.
RULE fact(ATOM a) { return RULE(&static_cast<const HEAD&>(headOf({std::move(a)})), nullptr); }
// Both locals die on return, so the rule handed back must hold copies of its own. Callers may pass
// body literals in either order, since the body sorts them by sign.
RULE rule(std::vector<ATOM> head, std::vector<LIT> body) {
  HEAD h = headOf(std::move(head));
  BODY b = bodyOf(std::move(body));
  return RULE(&h, &b);
}
LIT pos(ATOM a) { return LIT(std::move(a), false); }
LIT neg(ATOM a) { return LIT(std::move(a), true); }

// A built-in literal over the registered built-in object of its name.
template <class B>
LIT builtin(const char* name, std::vector<TERM> args, bool negative = false) {
  // The number of arguments is part of what identifies the predicate, so "<" is entered with 2 and
  // "+" with 3. The second result is not needed, because the lookup in the map decides whether an
  // object has to be made.
  auto [index, fresh] = ATOM::Predicates.add(name, static_cast<unsigned>(args.size()),
                                             P::typeBuiltin);
  static_cast<void>(fresh);
  // One object serves an index however often the helper is called. Without this check a second "+"
  // literal would replace the map's pointer and lose the first object.
  if (!BUILTIN_TYPE::index_builtin_map.count(index))
    BUILTIN_TYPE::index_builtin_map[index] = new B();
  return LIT(ATOM(index, &args), negative);
}

// The name must carry its arity, as in "mv_p/1". The helper returns a value, so it can use EXPECT
// but not ASSERT, which needs a void function; a missing name is therefore recorded as a failure
// and the lookup still goes on.
P::TYPE typeOf(const char* name) {
  auto [index, found] = ATOM::Predicates.find(name);
  EXPECT_TRUE(found) << name;
  return ATOM::Predicates.getType(index);
}

// Texts are listed in stored order, so a comparison with the result checks the order of the rules
// as well as their content.
std::vector<std::string> idbTexts() {
  std::vector<std::string> out;
  for (const RULE& r : IDB) out.push_back(text(r));
  return out;
}

// Three statements are turned down in turn, a rule, a fact and a constraint, and the error count
// runs on through them up to 3.
TEST_F(RuleConstructionTest, UnsafeStatementsAreReportedCountedAndNotStored) {
  // Recording a name makes the variable count nonzero, so the zero expected after newRule shows
  // that a rejected statement clears it too.
  LocalVariables.record("X");
  // Variable _0 occurs in the head and in a negated literal only. Neither place binds it, which
  // makes the rule unsafe.
  RULE r = rule({atom("us_p", {var(0)})}, {neg(atom("us_q", {var(0)}))});
  testing::internal::CaptureStderr();
  newRule(r);
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "t.lp: line 7: Rule is not safe.\n");
  EXPECT_EQ(parser_errors, 1);
  EXPECT_TRUE(IDB.empty());
  EXPECT_EQ(LocalVariables.getCount(), 0u);
  // The rejected rule has a variable, yet the flag stays set: it describes the stored rules, and
  // this one was not stored.
  EXPECT_TRUE(IsIDBGround);

  // A fact with a variable is unsafe too.
  LocalVariables.record("X");
  RULE f = fact(atom("us_f", {var(0)}));
  testing::internal::CaptureStderr();
  newRule(f);
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "t.lp: line 7: Rule is not safe.\n");
  // EDB is indexed by predicate and may not reach this index when none of the predicate's facts
  // was stored. The size is compared first so that the subscript stays in range; an EDB that is
  // too short counts as 0 facts.
  EXPECT_EQ(EDB.size() > atom("us_f", {var(0)}).getIndex()
                ? EDB[atom("us_f", {var(0)}).getIndex()].size()
                : 0u,
            0u);

  LocalVariables.record("Y");
  // Here us_q binds _1, but _0 stands only under negation in us_r, so one bound variable does not
  // save the constraint.
  BODY c = bodyOf({pos(atom("us_q", {var(1)})), neg(atom("us_r", {var(0)}))});
  testing::internal::CaptureStderr();
  newConstraint(c);
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "t.lp: line 7: Constraint is not safe.\n");
  EXPECT_EQ(parser_errors, 3);
  EXPECT_TRUE(Constraints.empty());
  EXPECT_EQ(LocalVariables.getCount(), 0u);
}

// Follows one predicate through its change of type: facts alone keep it in EDB, and the first rule
// with it in the head turns it into an IDB predicate and takes its facts along.
TEST_F(RuleConstructionTest, FactsMoveIntoIdbWhenTheirPredicateGetsRules) {
  ATOM p1 = atom("mv_p", {num(1)});
  RULE f1 = fact(p1);
  newRule(f1);
  EXPECT_EQ(typeOf("mv_p/1"), P::typeEDB);
  EXPECT_TRUE(EDB.contains(p1));
  EXPECT_TRUE(IDB.empty());

  // The same fact twice is kept once.
  RULE again = fact(p1);
  newRule(again);
  // The size is read for this predicate alone, so facts of other predicates cannot disturb the
  // count.
  EXPECT_EQ(EDB[p1.getIndex()].size(), 1u);

  LocalVariables.record("X");
  // The body literal mv_q(_0) binds the head variable, so the rule passes the safety check and is
  // stored.
  RULE r = rule({atom("mv_p", {var(0)})}, {pos(atom("mv_q", {var(0)}))});
  newRule(r);
  EXPECT_EQ(typeOf("mv_p/1"), P::typeIDB);
  EXPECT_EQ(typeOf("mv_q/1"), P::typeUndef);  // body predicates stay untyped
  EXPECT_FALSE(EDB.contains(p1));
  // The fact moved out of EDB comes before the rule that caused the move.
  EXPECT_EQ(idbTexts(), (std::vector<std::string>{"mv_p(1).", "mv_p(_0) :- mv_q(_0)."}));
  // The stored rule contains _0. This is the counterpart of the rejected rule, which left the flag
  // as it was.
  EXPECT_FALSE(IsIDBGround);
  EXPECT_EQ(LocalVariables.getCount(), 0u);

  // A later fact of the predicate goes straight to IDB.
  RULE f2 = fact(atom("mv_p", {num(2)}));
  newRule(f2);
  EXPECT_EQ(idbTexts().back(), "mv_p(2).");
  EXPECT_FALSE(EDB.contains(atom("mv_p", {num(2)})));
  EXPECT_EQ(parser_errors, 0);
}

// A null body does not make a fact when the head has two atoms. Such a statement goes to IDB, and
// each head atom's predicate is typed as IDB. With no variables in it, the ground flag stays set.
TEST_F(RuleConstructionTest, DisjunctiveFactIsAProperRule) {
  HEAD h = headOf({atom("dj_a"), atom("dj_b")});
  RULE r(&h, nullptr);
  newRule(r);
  EXPECT_EQ(typeOf("dj_a/0"), P::typeIDB);
  EXPECT_EQ(typeOf("dj_b/0"), P::typeIDB);
  EXPECT_EQ(idbTexts(), (std::vector<std::string>{"dj_a v dj_b."}));
  EXPECT_TRUE(IsIDBGround);
}

TEST_F(RuleConstructionTest, ConstraintsAreStoredWithTheirFlagClear) {
  // The negative literal is given first on purpose; the stored constraint lists ct_a ahead of it.
  BODY ground = bodyOf({neg(atom("ct_b")), pos(atom("ct_a"))});
  newConstraint(ground);
  ASSERT_EQ(Constraints.size(), 1u);
  EXPECT_FALSE(Constraints[0].isInternal());
  EXPECT_EQ(text(Constraints[0]), ":- ct_a, not ct_b.");
  EXPECT_TRUE(IsConstraintsGround);

  LocalVariables.record("X");
  // Variable _0 also stands under negation, but ct_q binds it, so the constraint is safe. It is
  // still not ground, and it clears the flag that the first constraint had left set.
  BODY open = bodyOf({pos(atom("ct_q", {var(0)})), neg(atom("ct_r", {var(0)}))});
  newConstraint(open);
  EXPECT_EQ(Constraints.size(), 2u);
  EXPECT_FALSE(IsConstraintsGround);
  EXPECT_EQ(parser_errors, 0);
}

TEST_F(RuleConstructionTest, SafetyOfBodiesWithBuiltins) {
  // This literal binds _0 in the cases that use it; _1 has to be bound by something else.
  LIT q = pos(atom("sf_q", {var(0)}));
  struct Case {
    const char* what;
    std::vector<LIT> head;  // the head atoms as positive literals
    std::vector<LIT> body;
    bool safe;
  };
  // In the first case q binds _0, then "+" computes _1 from _0 and 1, and only then are both
  // arguments of "<" known. The literals are written in the opposite order, so the check may not
  // depend on their sequence. A comparison binds nothing, which is why "<" over _0 and _1 fails
  // without the "+".
  const Case cases[] = {
      {"sum then comparison, in any order",
       {},
       {builtin<LESS_BUILTIN>("<", {var(1), num(5)}), builtin<ADD_BUILTIN>("+", {var(0), num(1), var(1)}), q},
       true},
      {"head bound by a built-in output", {pos(atom("sf_p", {var(1)}))},
       {q, builtin<ADD_BUILTIN>("+", {var(0), num(1), var(1)})}, true},
      {"head bound by a negated built-in output", {pos(atom("sf_p", {var(1)}))},
       {q, builtin<ADD_BUILTIN>("+", {var(0), num(1), var(1)}, true)}, true},
      {"negative literal with an unbound variable", {},
       {q, neg(atom("sf_r", {var(0), var(1)}))}, false},
      {"nested head variable", {pos(atom("sf_p", {TERM(COMPLEX_TERM::makeFunction("f", {COMPLEX_TERM::makeFunction("g", {var(0)}, false), var(1)}, false))}))},
       {q}, false},
      {"variable inside a function term binds", {pos(atom("sf_p", {var(1)}))},
       {pos(atom("sf_s", {TERM(COMPLEX_TERM::makeFunction("f", {var(1)}, false))}))}, true},
      {"comparison over an unbound variable", {}, {q, builtin<LESS_BUILTIN>("<", {var(0), var(1)})},
       false},
      {"negated propositional atom", {}, {neg(atom("sf_t"))}, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    BODY b = bodyOf(c.body);
    // With no head the body is judged alone. Otherwise a rule is built, so that the head variables
    // must be bound by the body as well.
    if (c.head.empty()) {
      EXPECT_EQ(b.isSafe(), c.safe);
    } else {
      HEAD h;
      for (const LIT& l : c.head) h.add(l.getAtom());
      EXPECT_EQ(RULE(&h, &b).isSafe(), c.safe);
    }
  }
  // The listed terms must be bound by the body: _0 is bound by q and the number needs no binding,
  // while _1 in the next call occurs nowhere in q.
  EXPECT_TRUE(safeWeights({var(0), num(1)}, bodyOf({q})));
  EXPECT_FALSE(safeWeights({num(1), var(1)}, bodyOf({q})));
  // The map is shared by the whole test program, so the entries made by builtin() are taken back
  // here.
  BUILTIN_TYPE::clearIndexBuiltinMap();
}

// The name may be given with or without the leading minus. Both spellings must lead to one
// predicate index, and so to a single entry in NegativeAtoms. The atoms returned belong to the
// caller.
TEST_F(RuleConstructionTest, StrongNegationNamesOnePredicate) {
  std::vector<TERM> args{str("a")};
  std::unique_ptr<ATOM> a(newNegativeATOM("sn_p/1", &args));
  std::unique_ptr<ATOM> b(newNegativeATOM("-sn_p/1", &args));
  EXPECT_STREQ(a->getName(), "-sn_p/1");
  EXPECT_EQ(a->getIndex(), b->getIndex());
  EXPECT_EQ(NegativeAtoms.size(), 1u);
  EXPECT_EQ(NegativeAtoms.count(a->getIndex()), 1u);
  EXPECT_EQ(text(*a), "-sn_p(a)");
}

TEST_F(RuleConstructionTest, GetMaxVarReadsHeadsBodiesConstraintsWeakConstraintsAndQuery) {
  // Starting from 7 shows that a program without variables gives false and leaves the argument
  // alone.
  unsigned max = 7;
  EXPECT_FALSE(getMaxVar(max));
  EXPECT_EQ(max, 7u);

  // p(X, f(Y)) with X numbered 0 and Y numbered 1.
  TERM fy = COMPLEX_TERM::makeFunction("f", {var(1)}, false);
  IDB.push_back(rule({atom("mx_h", {var(0)})}, {pos(atom("mx_p", {var(0), fy}))}));
  // The argument is set back before each call, so that the result comes from the program and not
  // from an earlier answer. Here 1 can only come from the variable nested in f(_1).
  max = 0;
  EXPECT_TRUE(getMaxVar(max));
  EXPECT_EQ(max, 1u);

  // Variables only in a head are counted as well.
  IDB.push_back(fact(atom("mx_h", {var(4)})));
  max = 0;
  EXPECT_TRUE(getMaxVar(max));
  EXPECT_EQ(max, 4u);

  Constraints.emplace_back(bodyOf({pos(atom("mx_c", {var(5)}))}));
  // The body holds _2 and the weight _6, so the 6 expected below is reached only if weights are
  // read too; the constraint's _5 falls short of it.
  WConstraints.emplace_back(bodyOf({pos(atom("mx_w", {var(2)}))}), var(6), num(1));
  max = 0;
  getMaxVar(max);
  EXPECT_EQ(max, 6u);

  // The highest number now stands in a negated literal of the query, so neither the query nor
  // negative literals may be skipped.
  Query = new BODY(bodyOf({neg(atom("mx_q", {var(9)}))}));
  max = 0;
  getMaxVar(max);
  EXPECT_EQ(max, 9u);
}

// Objects: a (1) has the fact p(c), b (2) a rule with head p(c), both parents of o (3).
// Each test has a predicate of its own, since predicate types outlive the test.
class ObjectTest : public ProgramFixture {
 protected:
  void SetUp() override {
    ProgramFixture::SetUp();
    a = addObject("ob_a", {});
    b = addObject("ob_b", {});
    o = addObject("ob_o", {a, b});
    // Being static, the counter runs on from test to test: the first gets ob_p0, the next ob_p1.
    static int counter = 0;
    p = "ob_p" + std::to_string(counter++);
    pc = std::make_unique<ATOM>(atom(p, {str("c")}));
    // newRule stores into the containers of the object named by CurrentOID, so it has to be set
    // before each statement.
    CurrentOID = a;
    RULE f = fact(*pc);
    newRule(f);
    CurrentOID = b;
    RULE r = rule({*pc}, {pos(atom("ob_q"))});
    newRule(r);
    // The child is left as the current object, so a statement that a test adds without choosing an
    // object belongs to o.
    CurrentOID = o;
  }

  // A new heap atom -p(c).
  ATOM* negatedPc() {
    // The name is passed without a minus, which newNegativeATOM puts in front. The caller owns the
    // result.
    std::vector<TERM> args{str("c")};
    return newNegativeATOM((p + "/1").c_str(), &args);
  }

  // The numbers returned by addObject, used as indices into ObjectIDs.
  unsigned a = 0, b = 0, o = 0;
  std::string p;
  std::unique_ptr<ATOM> pc;
};

TEST_F(ObjectTest, StatementsGoToTheObjectsContainers) {
  // The rule added to b afterwards has the same head predicate, yet the fact remains in a: it is
  // not moved as a global fact would be.
  EXPECT_TRUE(ObjectIDs[a].facts->contains(*pc));
  EXPECT_EQ(ObjectIDs[b].rules->size(), 1u);
  EXPECT_TRUE(IDB.empty());
  EXPECT_FALSE(EDB.contains(*pc));
}

// The rule -p(c) goes into o. Object a defines p(c) by a fact and b by a rule head, and both get
// the mark. The atom entered is the positive p(c), the one that can be overridden, and o itself
// stays unmarked.
TEST_F(ObjectTest, ComplementaryHeadMarksTheAncestorsThatDefineIt) {
  std::unique_ptr<ATOM> negative(negatedPc());
  RULE r = rule({*negative}, {pos(atom("ob_q"))});
  newRule(r);
  EXPECT_EQ(ObjectIDs[o].rules->size(), 1u);
  EXPECT_EQ(ObjectIDs[a].defeasible->count(*pc), 1u);
  EXPECT_EQ(ObjectIDs[b].defeasible->count(*pc), 1u);
  EXPECT_TRUE(ObjectIDs[o].defeasible->empty());
}

TEST_F(ObjectTest, ComplementaryFactMarksTooAndTheWalkGoesUpwards) {
  // A grandchild g of o: its fact -p(c) reaches a and b through o.
  unsigned g = addObject("ob_g", {o});
  CurrentOID = g;
  std::unique_ptr<ATOM> negative(negatedPc());
  RULE f = fact(*negative);
  newRule(f);
  // The complementary statement is a fact this time, kept among the facts of g, and it marks just
  // as a rule does.
  EXPECT_TRUE(ObjectIDs[g].facts->contains(*negative));
  EXPECT_EQ(ObjectIDs[a].defeasible->count(*pc), 1u);
  EXPECT_EQ(ObjectIDs[b].defeasible->count(*pc), 1u);
}

TEST_F(ObjectTest, WalkEndsAtAParentAlreadyMarked) {
  // With a marked beforehand, the walk over o's parents stops there as a whole. It does not go on
  // to b, although b defines p(c) as well.
  ObjectIDs[a].defeasible->insert(*pc);
  set_defeasible(*pc, ObjectIDs[o].parents);
  EXPECT_EQ(ObjectIDs[b].defeasible->count(*pc), 0u);
  set_defeasible(*pc, nullptr);  // no parents: nothing happens
}

// Object b already has a rule for the predicate, so p(d) is stored as b's second rule. It goes
// neither among b's facts nor into the global IDB.
TEST_F(ObjectTest, FactOfARuleDefinedPredicateStaysInItsObject) {
  CurrentOID = b;
  RULE f = fact(atom(p, {str("d")}));
  newRule(f);
  EXPECT_EQ(ObjectIDs[b].rules->size(), 2u);
  EXPECT_TRUE(IDB.empty());
}

}  // namespace

// An aggregate's guards, aggregated variables and set literals all count, so the substitution
// arrays cover variables that occur only inside a set.
TEST_F(RuleConstructionTest, GetMaxVarReadsAggregateSetsAndGuards) {
  // Variable _2 is a guard, _3 is aggregated, and _8 occurs only inside the set. The expected 8 is
  // therefore found only by reading the set's literals.
  AGGREGATEPRED pred;
  pred.type = AGGREGATEFUNCTION::COUNT;
  pred.terms = {var(3)};
  pred.conjunction.add(pos(atom("mx_s", {var(3), var(8)})));
  AGGREGATEATOM aggregate(AGGREGATEFUNCTION(pred).newAggregateFunction(), {var(2), true},
                          {num(5), true}, false);
  ATOM aggregateAtom("#count", nullptr, PREDICATE_NAMES::typeAggregate);
  aggregateAtom.setAggregate(&aggregate);
  IDB.push_back(rule({atom("mx_a", {})}, {pos(aggregateAtom)}));
  unsigned max = 0;
  EXPECT_TRUE(getMaxVar(max));
  EXPECT_EQ(max, 8u);
}

TEST_F(RuleConstructionTest, GivenUpStatementsAreStoredAsCopiesWouldBe) {
  // Facts into EDB (a repeat kept once), then a rule, a fact and a disjunctive fact going
  // to IDB: the stored program is the one the copying form stores.
  ATOM p1 = atom("gu_p", {num(1)});
  // Passing a temporary lets newRule take over the rule's parts, where the earlier tests pass a
  // named rule that it has to leave to the caller.
  newRule(fact(p1));
  newRule(fact(atom("gu_p", {num(1)})));
  newRule(fact(atom("gu_p", {num(0)})));
  EXPECT_EQ(EDB[p1.getIndex()].size(), 2u);
  EXPECT_TRUE(EDB.contains(p1));

  LocalVariables.record("X");
  newRule(rule({atom("gu_p", {var(0)})}, {pos(atom("gu_q", {var(0)}))}));
  newRule(fact(atom("gu_p", {num(2)})));
  HEAD h = headOf({atom("gu_a"), atom("gu_b")});
  newRule(RULE(&h, nullptr));
  // The moved facts come out as 0 before 1, though 1 was added first: they leave EDB in its own
  // order and not in the order of arrival. Statements added later follow in the order given.
  EXPECT_EQ(idbTexts(), (std::vector<std::string>{"gu_p(0).", "gu_p(1).",
                                                  "gu_p(_0) :- gu_q(_0).", "gu_p(2).",
                                                  "gu_a v gu_b."}));
  EXPECT_EQ(parser_errors, 0);
}

TEST_F(RuleConstructionTest, GivenUpRulesKeepTheSplitACopyWouldFind) {
  // A body appended to without its split set again: the stored rule is a copy, whose split
  // lies at the first negative literal. A body in order gives its parts up.
  LocalVariables.record("X");
  RULE raw = rule({atom("gs_p", {var(0)})}, {pos(atom("gs_q", {var(0)}))});
  // The raw append does not touch the recorded split, so the body has two positive literals but
  // still counts one.
  raw.getBody()->appendRaw(pos(atom("gs_r", {var(0)})));
  ASSERT_EQ(raw.getBody()->positiveCount(), 1u);
  newRule(std::move(raw));
  ASSERT_EQ(IDB.size(), 1u);
  // The count is 2 because the copy looked at the signs again. Taking over the body as it was
  // would have kept the stale 1.
  EXPECT_EQ(IDB.back().getBody()->positiveCount(), 2u);

  LocalVariables.record("X");
  RULE ordered = rule({atom("gs_s", {var(0)})}, {pos(atom("gs_q", {var(0)})),
                                                 neg(atom("gs_r", {var(0)}))});
  // The address is kept only for comparison. Finding the same one in the stored rule shows that
  // the body was handed over and not copied.
  const BODY* parts = ordered.getBody();
  newRule(std::move(ordered));
  ASSERT_EQ(IDB.size(), 2u);
  EXPECT_EQ(IDB.back().getBody(), parts);
  EXPECT_EQ(IDB.back().getBody()->positiveCount(), 1u);
  EXPECT_EQ(idbTexts(), (std::vector<std::string>{"gs_p(_0) :- gs_q(_0), gs_r(_0).",
                                                  "gs_s(_0) :- gs_q(_0), not gs_r(_0)."}));
}
