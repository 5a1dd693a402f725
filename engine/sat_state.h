// The SAT procedure's working state, one instance for the whole module: the clause set, its
// occurrence lists, the variables, the undo stacks and the look-ahead counts.
#pragma once

#include <cstddef>
#include <vector>

// A literal is an int: variable v positively is v, negatively v + NB_VAR. Every array is
// sized from the instance when a call starts and every stack grows on demand, so no count
// of an instance can write past an array.
struct SAT_STATE {
  int NB_VAR = 0;
  // Clauses the search has to satisfy (those still active after the initial propagation).
  int NB_CLAUSE = 0;
  int INIT_NB_CLAUSE = 0;
  int T_SEUIL = 0;
  long long MAX_REDUCED = -1;
  int NB_SEARCH = 0;

  // Clause c's literals start at sat_literals[sat_start[c]] and end with -1.
  std::vector<int> sat_literals;
  std::vector<std::size_t> sat_start;
  std::vector<signed char> clause_state;  // 1 active, 0 passive
  std::vector<int> clause_length;         // literals not yet false

  // Occurrence lists of all variables in one array, each in ascending clause order and
  // ended by -1.
  std::vector<int> occurrences;
  std::vector<std::size_t> pos_in_start, neg_in_start;

  // Per variable.
  std::vector<signed char> var_state;          // 1 free, 0 assigned
  std::vector<signed char> var_current_value;  // 1 true, 0 false
  std::vector<signed char> var_rest_value;     // value left to try, -1 none
  std::vector<std::size_t> saved_clause_stack, saved_managedclause_stack;
  std::vector<int> nb_pos_clause_of_length2, nb_neg_clause_of_length2;
  std::vector<int> nb_pos_clause_of_length3, nb_neg_clause_of_length3;
  std::vector<long long> reduce_if_positive_nb, reduce_if_negative_nb;
  std::vector<int> test_flag;

  // Stacks; a stack's size is its fill pointer.
  std::vector<int> VARIABLE_STACK;
  std::vector<int> CLAUSE_STACK;
  std::vector<int> MANAGEDCLAUSE_STACK;
  std::vector<int> UNITCLAUSE_STACK;
  std::vector<int> TESTED_VAR_STACK;

  const int* sat(int clause) const { return &sat_literals[sat_start[clause]]; }
  const int* pos_in(int var) const { return &occurrences[pos_in_start[var]]; }
  const int* neg_in(int var) const { return &occurrences[neg_in_start[var]]; }

  int varOf(int literal) const { return literal < NB_VAR ? literal : literal - NB_VAR; }
  bool isPositive(int literal) const { return literal < NB_VAR; }
  // The clauses holding the literal, and those holding its complement.
  const int* clausesOf(int literal) const {
    return isPositive(literal) ? pos_in(literal) : neg_in(literal - NB_VAR);
  }
  const int* clausesOfComplement(int literal) const {
    return isPositive(literal) ? neg_in(literal) : pos_in(literal - NB_VAR);
  }
};

inline constexpr signed char SAT_FREE = 1;
inline constexpr signed char SAT_ASSIGNED = 0;
inline constexpr signed char SAT_ACTIVE = 1;
inline constexpr signed char SAT_PASSIVE = 0;

extern SAT_STATE Sat;
