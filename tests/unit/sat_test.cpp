// Tests of the SAT procedure: the fixed cases of propagation, pure literals and selection,
// instances beyond any fixed capacity, and run_sat against exhaustive search.
#include <gtest/gtest.h>

#include <random>
#include <vector>

#include "engine/sat.h"
#include "engine/sat_state.h"

namespace {

// A clause over atom indices: positive atoms and negated atoms.
struct Clause {
  std::vector<unsigned> positive, negative;
};

// The rules and constraints that stand for clauses: a clause with positive atoms is a rule
// with them as head and the negated atoms as body; one without is a constraint, or (when
// asked) a rule without head.
struct Instance {
  SAT_RULES rules;
  SAT_CONSTRAINTS constraints;

  void add(const Clause& clause, bool headlessRule = false) {
    TCONJUNCTION<TLITERAL<GATOM> > body;
    for (unsigned atom : clause.negative) body.add(TLITERAL<GATOM>(GATOM(atom), false));
    if (clause.positive.empty() && !headlessRule) {
      constraints.emplace_back(body);
      return;
    }
    TDISJUNCTION<GATOM> head;
    for (unsigned atom : clause.positive) head.add(GATOM(atom));
    rules.emplace_back(clause.positive.empty() ? nullptr : &head,
                       clause.negative.empty() ? nullptr : &body);
  }
};

class SatProcedure : public ::testing::Test {
 protected:
  void SetUp() override { savedSize = GATOMSET::SIZE; }
  void TearDown() override { GATOMSET::SIZE = savedSize; }

  // Atoms 0 to size-1, the members of X listed.
  static GATOMSET setOf(unsigned size, const std::vector<unsigned>& members) {
    GATOMSET::SIZE = size;
    GATOMSET set;
    for (unsigned atom : members) set.membership[atom] = 1;
    return set;
  }
  static std::vector<unsigned> all(unsigned size) {
    std::vector<unsigned> atoms;
    for (unsigned atom = 0; atom < size; ++atom) atoms.push_back(atom);
    return atoms;
  }

  unsigned savedSize = 0;
};

bool satisfies(const GATOMSET& model, const std::vector<Clause>& clauses) {
  for (const Clause& clause : clauses) {
    bool satisfied = false;
    for (unsigned atom : clause.positive) satisfied |= model.membership[atom] != 0;
    for (unsigned atom : clause.negative) satisfied |= model.membership[atom] == 0;
    if (!satisfied) return false;
  }
  return true;
}

TEST_F(SatProcedure, FixedCases) {
  struct Case {
    const char* what;
    unsigned variables;  // atoms 0 to variables-1 form X
    std::vector<Clause> clauses;
    bool satisfiable;
    std::vector<unsigned> trueAtoms;
  };
  const unsigned a = 0, b = 1, c = 2;
  const Case cases[] = {
      {"unit clause", 1, {{{a}, {}}}, true, {a}},
      {"clashing units", 1, {{{a}, {}}, {{}, {a}}}, false, {}},
      {"propagation decides all", 2, {{{a}, {}}, {{b}, {a}}, {{a}, {b}}}, true, {a, b}},
      {"empty clause alone", 3, {{{}, {}}}, false, {}},
      {"empty clause among satisfiable ones", 3, {{{a, b}, {}}, {{}, {}}, {{c}, {a}}}, false, {}},
      // A literal written twice still counts once.
      {"repeated literal", 2, {{{}, {a, a}}, {{a, b}, {}}, {{a}, {b}}}, false, {}},
      {"repeated literals, satisfiable", 2, {{{b, b}, {a, a}}, {{a, a}, {b}}}, true, {a, b}},
      // Variables in no clause are set by the pure-literal rule, to true.
      {"no clauses", 3, {}, true, {a, b, c}},
  };
  for (const Case& test : cases) {
    SCOPED_TRACE(test.what);
    Instance instance;
    for (const Clause& clause : test.clauses) instance.add(clause);
    GATOMSET X = setOf(3, all(test.variables));
    GATOMSET model;
    std::fill_n(model.membership.get(), 3, 0x55);
    EXPECT_EQ(run_sat(instance.rules, instance.constraints, X, &model), test.satisfiable);
    if (!test.satisfiable) {
      // An unsatisfiable instance leaves the model set as it was.
      for (unsigned atom = 0; atom < 3; ++atom) EXPECT_EQ(model.membership[atom], 0x55);
      continue;
    }
    GATOMSET expected = setOf(3, test.trueAtoms);
    for (unsigned atom = 0; atom < 3; ++atom)
      EXPECT_EQ(model.membership[atom], expected.membership[atom]) << "atom " << atom;
    EXPECT_TRUE(run_sat(instance.rules, instance.constraints, X, nullptr));
  }
}

TEST_F(SatProcedure, InitialPropagationLeavesNothingToSearch) {
  Instance instance;
  instance.add({{0}, {}});
  instance.add({{1}, {0}});
  instance.add({{0}, {1}});
  GATOMSET X = setOf(2, all(2));
  std::vector<unsigned> map;
  ASSERT_EQ(build_simple_sat_instance(instance.rules, instance.constraints, X, map), 1);
  EXPECT_EQ(Sat.NB_CLAUSE, 0);
  EXPECT_EQ(Sat.var_state[0], SAT_ASSIGNED);
  EXPECT_EQ(Sat.var_state[1], SAT_ASSIGNED);
}

TEST_F(SatProcedure, AtomsOutsideTheSetAreFalse) {
  // Atoms 1 and 3 are the variables; a model set that starts full is overwritten everywhere.
  Instance instance;
  instance.add({{1, 3}, {}});
  instance.add({{3}, {1}});
  GATOMSET X = setOf(5, {1, 3});
  GATOMSET model = setOf(5, all(5));
  ASSERT_TRUE(run_sat(instance.rules, instance.constraints, X, &model));
  EXPECT_TRUE(satisfies(model, {{{1, 3}, {}}, {{3}, {1}}}));
  for (unsigned atom : {0u, 2u, 4u}) EXPECT_EQ(model.membership[atom], 0) << "atom " << atom;
}

TEST_F(SatProcedure, AtomOutsideTheSetInAClauseIsAnInternalError) {
  Instance instance;
  instance.add({{0}, {2}});
  GATOMSET X = setOf(3, {0});
  EXPECT_EXIT(run_sat(instance.rules, instance.constraints, X, nullptr),
              ::testing::ExitedWithCode(99), "SAT instance over an atom outside its variables");
}

TEST_F(SatProcedure, ChoiceStepSetsPureLiteralsAndBreaksTiesByTestingOrder) {
  // a only positive, c only negative, d nowhere: all three pure. b and e occur with both
  // signs, in binary clauses too few for the deeper passes, so both reach the last pass
  // and score alike.
  const unsigned a = 0, b = 1, c = 2, d = 3, e = 4;
  Instance instance;
  instance.add({{b, e}, {}});
  instance.add({{}, {b, e}});
  instance.add({{b, a}, {e}});
  instance.add({{e}, {c, b}});
  GATOMSET X = setOf(5, all(5));
  std::vector<unsigned> map;
  ASSERT_EQ(build_simple_sat_instance(instance.rules, instance.constraints, X, map), 1);
  Sat.VARIABLE_STACK.clear();
  Sat.CLAUSE_STACK.clear();
  Sat.MANAGEDCLAUSE_STACK.clear();
  reset_all();

  ASSERT_EQ(choose_and_instantiate_variable_in_clause(), 1);
  struct Pure {
    unsigned var;
    int value;
  };
  for (Pure pure : {Pure{a, 1}, Pure{c, 0}, Pure{d, 1}}) {
    EXPECT_EQ(Sat.var_state[pure.var], SAT_ASSIGNED) << pure.var;
    EXPECT_EQ(Sat.var_current_value[pure.var], pure.value) << pure.var;
    EXPECT_EQ(Sat.var_rest_value[pure.var], -1) << pure.var;
  }
  EXPECT_EQ(Sat.TESTED_VAR_STACK, (std::vector<int>{int(b), int(e)}));
  EXPECT_EQ(Sat.reduce_if_positive_nb[b], Sat.reduce_if_positive_nb[e]);
  EXPECT_EQ(Sat.reduce_if_negative_nb[b], Sat.reduce_if_negative_nb[e]);
  // The branch goes to b, true first with false left to try.
  EXPECT_EQ(Sat.VARIABLE_STACK.back(), int(b));
  EXPECT_EQ(Sat.var_current_value[b], 1);
  EXPECT_EQ(Sat.var_rest_value[b], 0);
}

TEST_F(SatProcedure, InstancesBeyondAnyFixedCapacity) {
  // A chain x0, x1 :- x0, ... over 450,000 variables: the initial propagation shortens
  // every rule once, 449,999 recorded shortenings.
  const unsigned n = 450000;
  Instance chain;
  chain.add({{0}, {}});
  for (unsigned i = 0; i + 1 < n; ++i) chain.add({{i + 1}, {i}});
  GATOMSET X = setOf(n, all(n));
  GATOMSET model;
  ASSERT_TRUE(run_sat(chain.rules, chain.constraints, X, &model));
  for (unsigned atom = 0; atom < n; ++atom) ASSERT_EQ(model.membership[atom], 1) << atom;
  chain.add({{}, {n - 1}});
  EXPECT_FALSE(run_sat(chain.rules, chain.constraints, X, nullptr));

  // 150,000 variables left to the search: one long clause and one binary constraint.
  const unsigned m = 150000;
  Instance wide;
  Clause longClause;
  for (unsigned i = 0; i < m; ++i) longClause.positive.push_back(i);
  wide.add(longClause);
  wide.add({{}, {0, 1}});
  GATOMSET Y = setOf(m, all(m));
  GATOMSET wideModel;
  ASSERT_TRUE(run_sat(wide.rules, wide.constraints, Y, &wideModel));
  EXPECT_TRUE(satisfies(wideModel, {longClause, {{}, {0, 1}}}));
}

TEST_F(SatProcedure, SubsumptionAndResolutionToolkit) {
  // Three atoms a, b, c as variables 0 to 2; literal v + 3 is the negation of v.
  Instance instance;
  instance.add({{0, 1}, {}});  // clause 0: a ∨ b
  instance.add({{1}, {0}});    // clause 1: b ∨ ¬a
  instance.add({{1, 2}, {}});  // clause 2: b ∨ c
  GATOMSET X = setOf(3, all(3));
  std::vector<unsigned> map;
  ASSERT_EQ(build_simple_sat_instance(instance.rules, instance.constraints, X, map), 1);

  struct Pair {
    std::vector<int> first, second;
    int subsumption;
    std::vector<int> resolvent;  // empty: none
  } pairs[] = {
      {{0, 1, -1}, {1, -1}, 7, {}},            // the second's literals all in the first
      {{1, -1}, {1, 2, -1}, 77, {}},           // the first's all in the second
      {{0, 1, -1}, {0, 1, -1}, 7, {}},         // equal
      {{0, 1, -1}, {3, 2, -1}, 0, {1, 2, -1}}, // one clash: resolvent
      {{0, 1, -1}, {3, 4, -1}, 0, {}},         // two clashes: none
      {{0, -1}, {1, -1}, 0, {}},               // no clash: none
  };
  for (const Pair& pair : pairs) {
    EXPECT_EQ(redundant(pair.first.data(), pair.second.data()), pair.subsumption);
    std::vector<int> out(pair.first.size() + pair.second.size());
    int found = get_resolvant(pair.first.data(), pair.second.data(), out.data());
    EXPECT_EQ(found != 0, !pair.resolvent.empty());
    if (found) {
      EXPECT_EQ(std::vector<int>(out.begin(), out.begin() + pair.resolvent.size()),
                pair.resolvent);
    }
  }

  for (int c = 0; c < 3; ++c) set_link(c);
  // Resolving a ∨ b with b ∨ ¬a gives b, which subsumes all three clauses.
  EXPECT_EQ(add_resolvant(0), 1);
  EXPECT_EQ(add_resolvant(0), 0);  // already present
  const int unitB = 3;
  EXPECT_EQ(already_present(0), 7);
  EXPECT_EQ(search_redundence(unitB), 0);
  for (int c = 0; c < 3; ++c) EXPECT_EQ(Sat.clause_state[c], SAT_PASSIVE) << c;
  EXPECT_EQ(copy_clauses(1), (std::vector<int>{unitB, -1}));
  free_ressources();

  // The candidate list keeps descending selection scores: 1·1·1024+3, 0+2+1, 2·2·1024+5.
  reset_candidate_var_list();
  Sat.reduce_if_positive_nb = {1, 2, 2};
  Sat.reduce_if_negative_nb = {1, 0, 2};
  for (int v : {0, 1, 2}) EXPECT_TRUE(insert_var_if_necessary1(v));
  std::vector<int> order;
  for (SAT_VAR_NODE* node = candidate_var_list(); node; node = node->next) order.push_back(node->var);
  EXPECT_EQ(order, (std::vector<int>{2, 0, 1}));
  reset_candidate_var_list();
}

// Exhaustive satisfiability of clauses over the members of X.
bool bruteForce(const std::vector<Clause>& clauses, const std::vector<unsigned>& members) {
  GATOMSET candidate;
  for (unsigned long bits = 0; bits < (1ul << members.size()); ++bits) {
    for (std::size_t i = 0; i < members.size(); ++i)
      candidate.membership[members[i]] = (bits >> i) & 1;
    if (satisfies(candidate, clauses)) return true;
  }
  return false;
}

TEST_F(SatProcedure, AgreesWithExhaustiveSearchOnRandomClauseSets) {
  std::mt19937 random(20261227);
  int satisfiableSeen = 0, unsatisfiableSeen = 0;
  for (int round = 0; round < 4000; ++round) {
    // Up to 14 variables among up to 17 atoms; the atoms between them stay outside X.
    unsigned size = 1 + random() % 17;
    std::vector<unsigned> members;
    for (unsigned atom = 0; atom < size; ++atom)
      if (members.size() < 14 && random() % 5 != 0) members.push_back(atom);
    if (members.empty()) members.push_back(0);
    GATOMSET X = setOf(size, members);

    std::vector<Clause> clauses;
    Instance instance;
    // Every other round takes clauses of three literals near the ratio where random sets
    // turn unsatisfiable, which the search has to work through; the others mix lengths.
    bool hard = round % 2 == 1;
    std::size_t n = members.size();
    unsigned count = hard ? 3 * n + random() % (2 * n + 1) : random() % (5 * n + 2);
    for (unsigned i = 0; i < count; ++i) {
      Clause clause;
      unsigned length = random() % 100 == 0 ? 0 : hard ? 3 : 1 + random() % 4;
      for (unsigned j = 0; j < length; ++j) {
        unsigned atom = members[random() % members.size()];
        (random() % 2 ? clause.positive : clause.negative).push_back(atom);
      }
      clauses.push_back(clause);
      instance.add(clause, random() % 2 == 0);
    }

    GATOMSET model = setOf(size, all(size));
    bool expected = bruteForce(clauses, members);
    ASSERT_EQ(run_sat(instance.rules, instance.constraints, X, &model), expected)
        << "round " << round;
    ++(expected ? satisfiableSeen : unsatisfiableSeen);
    if (!expected) continue;
    ASSERT_TRUE(satisfies(model, clauses)) << "round " << round;
    for (unsigned atom = 0; atom < size; ++atom)
      if (!X.membership[atom]) {
        ASSERT_EQ(model.membership[atom], 0) << "round " << round;
      }
  }
  // Both answers occur often enough to mean something.
  EXPECT_GT(satisfiableSeen, 800);
  EXPECT_GT(unsatisfiableSeen, 800);
}

}  // namespace
