// Tests of the planning records: their K-syntax printers and their deep copies.
#include <gtest/gtest.h>

#include "plan_fixture.h"

namespace {

// Records are built by hand with the two helpers below, printed with text() and compared as
// strings, so no planning description is read. The statement printer also depends on shared state:
// the fluents and actions tables settle how a guess or declaration is introduced, and
// costLevelsUsed settles whether a cost level is written. A test therefore sets these before it
// prints.
class PlanRecordsTest : public PlanFixture {};

// With no params, list chooses between an empty parameter list and none at all; with params it has
// no effect, since push_back_param creates the list when needed.
KATOM katom(bool negated, const char* name, std::vector<const char*> params, bool list = true) {
  KATOM atom(negated, name, nullptr);
  if (list && params.empty()) atom.params.emplace();
  for (const char* p : params) atom.push_back_param(p);
  return atom;
}

// The bool in each pair is negation as failure, separate from the atom's own true negation: {true,
// -f} prints as "not -f".
KLITERALS literals(std::vector<std::pair<bool, KATOM>> items) {
  KLITERALS result;
  for (auto& [naf, atom] : items) result.push_back(KLITERAL{naf, atom});
  return result;
}

TEST_F(PlanRecordsTest, AtomsAndLiteralLists) {
  KPARAMS three("X", "Y", "Z");
  KPARAMS one("X");
  EXPECT_EQ(text(KATOM(false, "f", nullptr)), "f");
  EXPECT_EQ(text(KATOM(true, "f", nullptr)), "-f");
  EXPECT_EQ(text(KATOM(false, "+", &three)), "+(X,Y,Z)");
  EXPECT_EQ(text(KATOM(true, "on", &one)), "-on(X)");
  // An existing but empty list prints no parentheses.
  EXPECT_EQ(text(katom(false, "f", {})), "f");
  // A time argument gives an atom without a list its one-element list.
  KATOM timed(false, "f", nullptr);
  timed.push_back_param("T$1");
  EXPECT_EQ(text(timed), "f(T$1)");

  KLITERALS list = literals({{true, katom(true, "f", {}, false)}, {false, katom(false, "g", {"a", "B"})}});
  EXPECT_EQ(text(list), "not -f,g(a,B)");
  EXPECT_EQ(text(KLITERALS()), "");
}

TEST_F(PlanRecordsTest, StatementsAndDeclarationsInKSyntax) {
  // Arity 3 counts the two written arguments plus one for time, as the reader stores it.
  fluents.add("on", 3, PREDICATE_NAMES::typeIDB);
  actions.add("move", 3, PREDICATE_NAMES::typeIDB);
  KATOM on = katom(false, "on", {"a", "b"});
  KATOM move = katom(false, "move", {"a", "b"});
  KATOM moveDecl = katom(false, "move", {"B", "L"});
  KLITERALS ifList = literals({{false, katom(false, "clear", {"a"})}});
  KLITERALS afterList = literals({{false, move}});
  KLITERALS requiresList = literals({{false, katom(false, "block", {"B"})}, {false, katom(false, "location", {"L"})}});
  KLITERALS whereList = literals({{false, katom(false, "cost", {"B", "2"})}});
  KLITERALS none;

  struct Case {
    // The second flag makes the rule a guess; with the third also set it prints as a declaration,
    // whose if list follows "requires" and whose after list follows "where". A null head prints as
    // "false", and a null list drops its keyword.
    KRULE rule;
    const char* expected;
  } cases[] = {
      {KRULE(&on, &ifList, &afterList, false, false, false, nullptr),
       "caused on(a,b) if clear(a) after move(a,b)."},
      {KRULE(nullptr, &ifList, nullptr, true, false, false, nullptr), "caused false if clear(a)."},
      {KRULE(&on, nullptr, &afterList, false, true, false, nullptr), "total on(a,b) after move(a,b)."},
      {KRULE(&move, &ifList, nullptr, false, true, false, nullptr), "executable move(a,b) if clear(a)."},
      // An empty list is present: its keyword is written.
      {KRULE(&on, &none, nullptr, false, false, false, nullptr), "caused on(a,b) if ."},
      {KRULE(&on, &requiresList, nullptr, true, true, true, nullptr),
       "fluents: on(a,b) requires block(B),location(L)."},
      {KRULE(&moveDecl, &requiresList, &whereList, true, true, true, "2:1"),
       "actions: move(B,L) requires block(B),location(L) costs 2 where cost(B,2)."},
  };
  // Cost levels are still off here, so "2:1" prints as "2".
  for (const Case& c : cases) EXPECT_EQ(text(c.rule), c.expected);

  // With cost levels in use the whole cost text is written.
  costLevelsUsed = true;
  EXPECT_EQ(text(cases[6].rule),
            "actions: move(B,L) requires block(B),location(L) costs 2:1 where cost(B,2).");
}

TEST_F(PlanRecordsTest, CopiesAreDeep) {
  KATOM head = katom(false, "f", {}, false);
  KLITERALS ifList = literals({{false, katom(false, "g", {"X"})}});
  KRULE original(&head, &ifList, nullptr, false, false, false, "C:1");
  // The constructor copied its arguments.
  head.push_back_param("x");
  ifList.clear();

  KRULE copy = original;
  // Each edit touches a different owned part: the head, an atom inside the list, the list itself
  // and the cost text. A shared pointer in any of them would change the original.
  copy.headAtom->push_back_param("T$1");
  copy.ifList->front().atom.push_back_param("T$1");
  copy.ifList->push_back(KLITERAL{true, katom(true, "h", {}, false)});
  copy.costs->append("0");

  EXPECT_EQ(text(original), "caused f if g(X).");
  EXPECT_EQ(text(copy), "caused f(T$1) if g(X,T$1),not -h.");
  // Costs are not printed for a plain statement, so the text comparison above cannot cover them.
  EXPECT_EQ(*original.costs, "C:1");
  EXPECT_FALSE(original.afterList);
  // The head began without a list, so either "x" or "T$1" leaking in would show here.
  EXPECT_FALSE(original.headAtom->params);
}

}  // namespace
