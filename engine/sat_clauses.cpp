// The SAT procedure's clause primitives: satisfying and shortening the clauses of an
// occurrence list, unit propagation in the search and inside a look-ahead, and its undo.
#include "engine/sat.h"
#include "engine/sat_state.h"

SAT_STATE Sat;

void remove_clauses(const int* list) {
  for (; *list != -1; ++list) {
    int c = *list;
    if (Sat.clause_state[c] == SAT_ACTIVE) {
      Sat.clause_state[c] = SAT_PASSIVE;
      Sat.CLAUSE_STACK.push_back(c);
    }
  }
}

namespace {

// Shortens the active clauses of a list by one literal. A recorded shortening enters every
// clause on MANAGEDCLAUSE_STACK, a look-ahead one only those not turned unit (its unit
// clauses are undone from UNITCLAUSE_STACK). With the test, a clause of length 1 stops the
// walk with 0.
// The arrays are read through local pointers: a store through a byte pointer could alias
// the vectors' own members, which would make every access load them again.
template <bool Recorded, bool Tested>
int shorten(const int* list) {
  const signed char* state = Sat.clause_state.data();
  int* length = Sat.clause_length.data();
  for (; *list != -1; ++list) {
    int c = *list;
    if (state[c] != SAT_ACTIVE) continue;
    int& remaining = length[c];
    if (Tested && remaining == 1) return 0;
    if (remaining == 2) {
      Sat.UNITCLAUSE_STACK.push_back(c);
      if (!Recorded) {
        remaining = 1;
        continue;
      }
    }
    --remaining;
    Sat.MANAGEDCLAUSE_STACK.push_back(c);
  }
  return 1;
}

}  // namespace

void simple_manage_clauses(const int* list) { shorten<true, false>(list); }
void my_simple_manage_clauses(const int* list) { shorten<false, false>(list); }
int manage_clauses(const int* list) { return shorten<true, true>(list); }
int my_manage_clauses(const int* list) { return shorten<false, true>(list); }

namespace {

// The first literal of an active clause whose variable is free; -1 when none is.
int firstFreeLiteral(int clause) {
  const signed char* varState = Sat.var_state.data();
  const int variables = Sat.NB_VAR;
  for (const int* literal = Sat.sat(clause); *literal != -1; ++literal) {
    int v = *literal < variables ? *literal : *literal - variables;
    if (varState[v] == SAT_FREE) return *literal;
  }
  return -1;
}

}  // namespace

namespace {

// Makes the first free literal of every pending active unit clause true, entries appended
// on the way included. In the search the variable gets no value left to try and the
// clauses it satisfies become passive; inside a look-ahead only the value is set and
// nothing is recorded. -1 on a contradiction, else the number of variables set.
template <bool Lookahead>
int propagateUnits() {
  const signed char* clauseState = Sat.clause_state.data();
  signed char* varState = Sat.var_state.data();
  signed char* value = Sat.var_current_value.data();
  const int variables = Sat.NB_VAR;
  int assigned = 0;
  for (std::size_t i = 0; i < Sat.UNITCLAUSE_STACK.size(); ++i) {
    int clause = Sat.UNITCLAUSE_STACK[i];
    if (clauseState[clause] != SAT_ACTIVE) continue;
    int literal = firstFreeLiteral(clause);
    if (literal == -1) continue;
    bool positive = literal < variables;
    int v = positive ? literal : literal - variables;
    value[v] = positive ? 1 : 0;
    if (!Lookahead) Sat.var_rest_value[v] = -1;
    if (shorten<!Lookahead, true>(Sat.clausesOfComplement(literal)) == 0) return -1;
    varState[v] = SAT_ASSIGNED;
    Sat.VARIABLE_STACK.push_back(v);
    if (!Lookahead) remove_clauses(Sat.clausesOf(literal));
    ++assigned;
  }
  return assigned;
}

}  // namespace

int unitclause_process() {
  if (propagateUnits<false>() == -1) return -1;
  Sat.UNITCLAUSE_STACK.clear();
  return 1;
}

int branch() {
  ++Sat.NB_SEARCH;
  // The unit clauses stay for the look-ahead's undo.
  return propagateUnits<true>();
}

void reset_context(std::size_t variableFill, std::size_t managedFill) {
  int* length = Sat.clause_length.data();
  signed char* varState = Sat.var_state.data();
  for (int clause : Sat.UNITCLAUSE_STACK) ++length[clause];
  Sat.UNITCLAUSE_STACK.clear();
  const int* variables = Sat.VARIABLE_STACK.data();
  for (std::size_t i = variableFill, end = Sat.VARIABLE_STACK.size(); i < end; ++i)
    varState[variables[i]] = SAT_FREE;
  Sat.VARIABLE_STACK.resize(variableFill);
  const int* managed = Sat.MANAGEDCLAUSE_STACK.data();
  for (std::size_t i = managedFill, end = Sat.MANAGEDCLAUSE_STACK.size(); i < end; ++i)
    ++length[managed[i]];
  Sat.MANAGEDCLAUSE_STACK.resize(managedFill);
}
