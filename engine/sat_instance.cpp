// The SAT procedure's entry: the clause set built from ground rules and constraints over the
// members of an atom set, sized per instance, the search run over it and the model read off.
#include <climits>
#include <cstddef>

#include "driver/exit.h"
#include "engine/sat.h"
#include "engine/sat_state.h"

namespace {

// The variable of an atom, which must be a member of X.
int variableOf(unsigned index, const std::vector<unsigned>& map) {
  if (index >= map.size() || map[index] == 0)
    InternalError("SAT instance over an atom outside its variables");
  return static_cast<int>(map[index] - 1);
}

// Sizes every per-variable array and every stack for the instance; the stacks may still
// grow while the search runs.
void sizeFor(int variables, int clauses, std::size_t literals) {
  auto fit = [](auto& vector, std::size_t size) { vector.assign(size, 0); };
  std::size_t n = static_cast<std::size_t>(variables);
  fit(Sat.var_state, n);
  fit(Sat.var_current_value, n);
  fit(Sat.var_rest_value, n);
  fit(Sat.saved_clause_stack, n);
  fit(Sat.saved_managedclause_stack, n);
  fit(Sat.nb_pos_clause_of_length2, n);
  fit(Sat.nb_neg_clause_of_length2, n);
  fit(Sat.nb_pos_clause_of_length3, n);
  fit(Sat.nb_neg_clause_of_length3, n);
  fit(Sat.reduce_if_positive_nb, n);
  fit(Sat.reduce_if_negative_nb, n);
  fit(Sat.test_flag, n);

  std::size_t m = static_cast<std::size_t>(clauses);
  fit(Sat.clause_state, m);
  fit(Sat.clause_length, m);
  Sat.sat_start.assign(m, 0);
  Sat.sat_literals.clear();
  Sat.sat_literals.reserve(literals + m);

  for (auto* stack : {&Sat.VARIABLE_STACK, &Sat.CLAUSE_STACK, &Sat.MANAGEDCLAUSE_STACK,
                      &Sat.UNITCLAUSE_STACK, &Sat.TESTED_VAR_STACK})
    stack->clear();
  Sat.VARIABLE_STACK.reserve(n);
  Sat.TESTED_VAR_STACK.reserve(n);
  Sat.CLAUSE_STACK.reserve(m);
  Sat.UNITCLAUSE_STACK.reserve(m);
  Sat.MANAGEDCLAUSE_STACK.reserve(literals);
}

// Appends clause c's literals (already in sat_literals from its start) with their counts.
void finishClause(int c) {
  const std::size_t start = Sat.sat_start[static_cast<std::size_t>(c)];
  const std::size_t length = Sat.sat_literals.size() - start;
  for (std::size_t i = start; i < Sat.sat_literals.size(); ++i) {
    int literal = Sat.sat_literals[i];
    int v = Sat.varOf(literal);
    bool positive = Sat.isPositive(literal);
    ++(positive ? Sat.reduce_if_positive_nb : Sat.reduce_if_negative_nb)[v];
    if (length == 3) ++(positive ? Sat.nb_pos_clause_of_length3 : Sat.nb_neg_clause_of_length3)[v];
    if (length == 2) ++(positive ? Sat.nb_pos_clause_of_length2 : Sat.nb_neg_clause_of_length2)[v];
  }
  if (length == 1) Sat.UNITCLAUSE_STACK.push_back(c);
  Sat.sat_literals.push_back(-1);
  Sat.clause_length[c] = static_cast<int>(length);
  Sat.clause_state[c] = SAT_ACTIVE;
}

// The occurrence lists from the occurrence counts, filled in clause order.
void buildOccurrences() {
  std::size_t n = static_cast<std::size_t>(Sat.NB_VAR);
  Sat.pos_in_start.assign(n, 0);
  Sat.neg_in_start.assign(n, 0);
  std::size_t offset = 0;
  for (std::size_t v = 0; v < n; ++v) {
    Sat.pos_in_start[v] = offset;
    offset += static_cast<std::size_t>(Sat.reduce_if_positive_nb[v]) + 1;
    Sat.neg_in_start[v] = offset;
    offset += static_cast<std::size_t>(Sat.reduce_if_negative_nb[v]) + 1;
  }
  Sat.occurrences.assign(offset, -1);
  static std::vector<std::size_t> posFill, negFill;
  posFill = Sat.pos_in_start;
  negFill = Sat.neg_in_start;
  for (int c = 0; c < Sat.INIT_NB_CLAUSE; ++c) {
    for (const int* literal = Sat.sat(c); *literal != -1; ++literal) {
      int v = Sat.varOf(*literal);
      std::size_t& fill = Sat.isPositive(*literal) ? posFill[v] : negFill[v];
      Sat.occurrences[fill++] = c;
    }
  }
}

// A clause's literals go in once each: a literal written twice would be shortened twice
// by one assignment, and a clause could then lose its last literal unnoticed. lastClause
// holds, per literal, the last clause that took it.
void addLiteral(int literal, int clause, std::vector<int>& lastClause) {
  int& last = lastClause[static_cast<std::size_t>(literal)];
  if (last == clause) return;
  last = clause;
  Sat.sat_literals.push_back(literal);
}

}  // namespace

void SAT_CLAUSES::append(const SAT_CLAUSES& other) {
  std::size_t offset = literals.size();
  literals.insert(literals.end(), other.literals.begin(), other.literals.end());
  for (std::size_t end : other.ends) ends.push_back(offset + end);
}

void satClausesOf(const SAT_RULES& rules, const SAT_CONSTRAINTS& constraints,
                  SAT_CLAUSES& clauses) {
  clauses.clear();
  for (const auto& rule : rules) {
    if (rule.hasHead())
      for (const GATOM& atom : *rule.getHead()) clauses.addPositive(atom.getIndex());
    if (rule.hasBody())
      for (const auto& literal : *rule.getBody()) clauses.addNegative(literal.getAtom().getIndex());
    clauses.endClause();
  }
  for (const auto& constraint : constraints) {
    for (const auto& literal : constraint) clauses.addNegative(literal.getAtom().getIndex());
    clauses.endClause();
  }
}

int build_simple_sat_instance(const SAT_CLAUSES& clauses, const GATOMSET& X,
                              std::vector<unsigned>& map) {
  map.resize(GATOMSET::SIZE);
  unsigned variables = 0;
  for (unsigned atom = 0; atom < GATOMSET::SIZE; ++atom)
    map[atom] = X.membership[atom] ? ++variables : 0;
  // Literals of the negative sign go up to twice the variable count.
  if (variables > static_cast<unsigned>(INT_MAX / 2) ||
      clauses.size() > static_cast<std::size_t>(INT_MAX))
    InternalError("SAT instance too large");

  Sat.NB_VAR = static_cast<int>(variables);
  Sat.INIT_NB_CLAUSE = static_cast<int>(clauses.size());
  Sat.NB_CLAUSE = Sat.INIT_NB_CLAUSE;
  sizeFor(Sat.NB_VAR, Sat.INIT_NB_CLAUSE, clauses.literals.size());

  static std::vector<int> lastClause;
  lastClause.assign(2 * static_cast<std::size_t>(Sat.NB_VAR), -1);
  std::size_t from = 0;
  for (int c = 0; c < Sat.INIT_NB_CLAUSE; ++c) {
    std::size_t to = clauses.ends[static_cast<std::size_t>(c)];
    Sat.sat_start[static_cast<std::size_t>(c)] = Sat.sat_literals.size();
    for (std::size_t i = from; i < to; ++i) {
      unsigned literal = clauses.literals[i];
      int variable = variableOf(literal / 2, map);
      addLiteral((literal & 1) ? variable + Sat.NB_VAR : variable, c, lastClause);
    }
    finishClause(c);
    from = to;
  }

  buildOccurrences();
  std::fill(Sat.var_state.begin(), Sat.var_state.end(), SAT_FREE);
  if (unitclause_process() == -1) return -1;

  int active = 0;
  for (signed char state : Sat.clause_state) active += state == SAT_ACTIVE;
  Sat.NB_CLAUSE = active;
  return 1;
}

int build_simple_sat_instance(const SAT_RULES& rules, const SAT_CONSTRAINTS& constraints,
                              const GATOMSET& X, std::vector<unsigned>& map) {
  static SAT_CLAUSES clauses;
  satClausesOf(rules, constraints, clauses);
  return build_simple_sat_instance(clauses, X, map);
}

bool run_sat(const SAT_CLAUSES& clauses, const GATOMSET& X, GATOMSET* model) {
  // Kept from call to call, like every array of the instance: a call allocates only when
  // an instance outgrows all before it.
  static std::vector<unsigned> map;
  bool satisfiable = false;
  if (build_simple_sat_instance(clauses, X, map) == 1) {
    bool emptyClause = false;
    for (int c = 0; c < Sat.INIT_NB_CLAUSE && !emptyClause; ++c) emptyClause = *Sat.sat(c) == -1;
    if (!emptyClause) {
      // The initial propagation's assignments stay for the whole call.
      Sat.VARIABLE_STACK.clear();
      Sat.CLAUSE_STACK.clear();
      Sat.MANAGEDCLAUSE_STACK.clear();
      Sat.T_SEUIL = Sat.NB_VAR / 6;
      dpl();
      satisfiable = Sat.CLAUSE_STACK.size() == static_cast<std::size_t>(Sat.NB_CLAUSE);
    }
  }
  if (satisfiable && model) {
    // A variable still free at the end satisfies every clause either way; it is reported
    // false.
    for (unsigned atom = 0; atom < GATOMSET::SIZE; ++atom) {
      unsigned var = map[atom];
      model->membership[atom] =
          var != 0 && Sat.var_state[var - 1] == SAT_ASSIGNED && Sat.var_current_value[var - 1] == 1;
    }
  }
  free_ressources();
  return satisfiable;
}

bool run_sat(const SAT_RULES& rules, const SAT_CONSTRAINTS& constraints, const GATOMSET& X,
             GATOMSET* model) {
  static SAT_CLAUSES clauses;
  satClausesOf(rules, constraints, clauses);
  return run_sat(clauses, X, model);
}
