// The SAT procedure's search: choice steps with the pure-literal rule, three widths of
// look-ahead and the score selection, unit propagation and chronological backtracking.
#include <algorithm>
#include <cstdint>

#include "engine/sat.h"
#include "engine/sat_state.h"

namespace {

// Recounts v's occurrences of one sign in active clauses.
int countActive(const int* list, int& length2, int& length3) {
  // The two counts are references into the caller's arrays, so every call recounts them from zero.
  // An active clause of any length but 2 goes to length3, which makes the sum the number of active
  // clauses on the list.
  length2 = 0;
  length3 = 0;
  for (; *list != -1; ++list) {
    if (Sat.clause_state[*list] != SAT_ACTIVE) continue;
    if (Sat.clause_length[*list] == 2)
      ++length2;
    else
      ++length3;
  }
  return length2 + length3;
}

// v takes the value by the pure-literal rule; the clauses it satisfies become passive.
void setPure(int v, int value) {
  // No clause is shortened here: the caller has just counted no active clause holding the opposite
  // literal. The rest value -1 lets backtracking free v without trying it again.
  Sat.var_current_value[v] = static_cast<signed char>(value);
  Sat.var_rest_value[v] = -1;
  Sat.var_state[v] = SAT_ASSIGNED;
  Sat.VARIABLE_STACK.push_back(v);
  remove_clauses(value ? Sat.pos_in(v) : Sat.neg_in(v));
}

// A look-ahead whose one side failed leaves units to propagate: -1 when that fails.
bool examinedConsistently(int result) { return result != -1 || unitclause_process() != -1; }

// One look-ahead pass over the free variables that pass the filter; false on a
// contradiction.
template <class Filter>
bool examinePass(int (*examine)(int), Filter passes) {
  // The state is read anew for each v, since a failed side of an earlier look-ahead can assign
  // later variables through propagation.
  for (int v = 0; v < Sat.NB_VAR; ++v) {
    if (Sat.var_state[v] != SAT_FREE || !passes(v)) continue;
    if (!examinedConsistently(examine(v))) return false;
  }
  return true;
}

// The product favours variables strong on both sides: shortenings 3 and 4 give 3 * 4 * 1024 + 3 +
// 4 + 1 = 12296, while 12 and 0 give only 13.
std::uint64_t selectionScore(int v) {
  std::uint64_t p = static_cast<std::uint64_t>(Sat.reduce_if_positive_nb[v]);
  std::uint64_t n = static_cast<std::uint64_t>(Sat.reduce_if_negative_nb[v]);
  return p * n * 1024 + p + n + 1;
}

}  // namespace

int get_neg_clause_nb(int v) {
  return countActive(Sat.neg_in(v), Sat.nb_neg_clause_of_length2[v],
                     Sat.nb_neg_clause_of_length3[v]);
}

int get_pos_clause_nb(int v) {
  return countActive(Sat.pos_in(v), Sat.nb_pos_clause_of_length2[v],
                     Sat.nb_pos_clause_of_length3[v]);
}

int choose_and_instantiate_variable_in_clause() {
  Sat.TESTED_VAR_STACK.clear();
  // Without this reset, further_testable would measure sides against the best of an earlier choice
  // step.
  Sat.MAX_REDUCED = -1;

  for (int v = 0; v < Sat.NB_VAR; ++v) {
    if (Sat.var_state[v] != SAT_FREE) continue;
    Sat.reduce_if_positive_nb[v] = 0;
    Sat.reduce_if_negative_nb[v] = 0;
    // The recount also refreshes the length 2 and length 3 counts that the filters below read.
    if (get_neg_clause_nb(v) == 0) {
      setPure(v, 1);
      continue;
    }
    if (get_pos_clause_nb(v) == 0) {
      setPure(v, 0);
      continue;
    }
    int pos2 = Sat.nb_pos_clause_of_length2[v], neg2 = Sat.nb_neg_clause_of_length2[v];
    // Binary counts of 2 and 2 or of 1 and 3 qualify for the two-level look-ahead, 1 and 2 do not.
    if (pos2 > 0 && neg2 > 0 && pos2 + neg2 > 3 && !examinedConsistently(examine3(v))) return -1;
  }

  // With fewer than ten survivors the list is started again under a wider filter, so that all
  // scores compared below come from the same measure.
  if (Sat.TESTED_VAR_STACK.size() < 10) {
    Sat.TESTED_VAR_STACK.clear();
    auto binary = [](int v) {
      int pos2 = Sat.nb_pos_clause_of_length2[v], neg2 = Sat.nb_neg_clause_of_length2[v];
      return pos2 > 0 && neg2 > 0 && (pos2 > 1 || neg2 > 1);
    };
    if (!examinePass(examine2, binary)) return -1;
  }
  if (Sat.TESTED_VAR_STACK.size() < 10) {
    Sat.TESTED_VAR_STACK.clear();
    if (!examinePass(examine1, [](int) { return true; })) return -1;
    if (Sat.TESTED_VAR_STACK.empty()) return 0;
  }

  // The first variable with a strictly larger score than all before it wins.
  int chosen = -1;
  std::uint64_t best = 0;
  for (int v : Sat.TESTED_VAR_STACK) {
    // A variable that passed its own look-ahead may since have been assigned by the failure of
    // another.
    if (Sat.var_state[v] != SAT_FREE) continue;
    std::uint64_t score = selectionScore(v);
    if (chosen == -1 || score > best) {
      chosen = v;
      best = score;
    }
  }
  if (chosen == -1) return 0;

  // Both fill levels must be saved before any clause changes, because backtracking undoes exactly
  // what lies above them.
  Sat.saved_clause_stack[chosen] = Sat.CLAUSE_STACK.size();
  Sat.saved_managedclause_stack[chosen] = Sat.MANAGEDCLAUSE_STACK.size();
  Sat.var_state[chosen] = SAT_ASSIGNED;
  Sat.var_current_value[chosen] = 1;
  // True is tried first, and the 0 kept here marks v as a choice that backtracking can still turn
  // to false.
  Sat.var_rest_value[chosen] = 0;
  Sat.VARIABLE_STACK.push_back(chosen);
  simple_manage_clauses(Sat.neg_in(chosen));
  remove_clauses(Sat.pos_in(chosen));
  return 1;
}

// Pops variables down to the latest choice with a value left and switches it to that value.
// Returns 0, with the variable stack empty, when no such choice remains.
int backtracking() {
  Sat.UNITCLAUSE_STACK.clear();
  while (!Sat.VARIABLE_STACK.empty()) {
    int v = Sat.VARIABLE_STACK.back();
    Sat.VARIABLE_STACK.pop_back();
    // Only the variable is freed here. The clauses it changed are restored in one go when the
    // choice beneath it is reached.
    if (Sat.var_rest_value[v] == -1) {
      Sat.var_state[v] = SAT_FREE;
      continue;
    }
    for (std::size_t i = Sat.saved_clause_stack[v]; i < Sat.CLAUSE_STACK.size(); ++i)
      Sat.clause_state[Sat.CLAUSE_STACK[i]] = SAT_ACTIVE;
    Sat.CLAUSE_STACK.resize(Sat.saved_clause_stack[v]);
    // A clause has one entry for each literal it lost, so a clause shortened twice grows by two.
    for (std::size_t i = Sat.saved_managedclause_stack[v]; i < Sat.MANAGEDCLAUSE_STACK.size(); ++i)
      ++Sat.clause_length[Sat.MANAGEDCLAUSE_STACK[i]];
    Sat.MANAGEDCLAUSE_STACK.resize(Sat.saved_managedclause_stack[v]);

    int value = Sat.var_rest_value[v];
    Sat.var_current_value[v] = static_cast<signed char>(value);
    // With -1 the second value is final: the next conflict passes over v and goes on to an earlier
    // choice.
    Sat.var_rest_value[v] = -1;
    Sat.VARIABLE_STACK.push_back(v);
    simple_manage_clauses(value ? Sat.neg_in(v) : Sat.pos_in(v));
    remove_clauses(value ? Sat.pos_in(v) : Sat.neg_in(v));
    return 1;
  }
  return 0;
}

void reset_all() {
  for (int v : Sat.VARIABLE_STACK) Sat.var_state[v] = SAT_FREE;
  for (int clause : Sat.CLAUSE_STACK) Sat.clause_state[clause] = SAT_ACTIVE;
  for (int clause : Sat.MANAGEDCLAUSE_STACK) ++Sat.clause_length[clause];
  Sat.VARIABLE_STACK.clear();
  Sat.CLAUSE_STACK.clear();
  Sat.MANAGEDCLAUSE_STACK.clear();
  Sat.UNITCLAUSE_STACK.clear();
  // Flags and counter go back together, since further_examin skips a variable whose flag is not
  // below NB_SEARCH and old flags would block its tests.
  std::fill(Sat.test_flag.begin(), Sat.test_flag.end(), 0);
  Sat.NB_SEARCH = 0;
}

void dpl() {
  reset_all();
  const std::size_t toSatisfy = static_cast<std::size_t>(Sat.NB_CLAUSE);
  for (;;) {
    // Units can be waiting after a backtrack, and they are propagated before another choice is
    // made.
    if (Sat.UNITCLAUSE_STACK.empty() && choose_and_instantiate_variable_in_clause() == -1)
      backtracking();
    if (unitclause_process() == -1) backtracking();
    // An empty variable stack means no choice is left to change; otherwise the search ends once as
    // many clauses are passive as it has to satisfy.
    if (Sat.VARIABLE_STACK.empty() || Sat.CLAUSE_STACK.size() == toSatisfy) break;
  }
}
