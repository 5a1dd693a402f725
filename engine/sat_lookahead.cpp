// The SAT procedure's look-ahead: both values of a variable tried by propagation and undone,
// scored by the shortenings or the binary clauses they produce, with a second level for
// strong sides and the fixing of a variable whose one value fails.
#include "engine/sat.h"
#include "engine/sat_state.h"

namespace {

// The literal of v that the value makes true.
int literalOf(int v, int value) { return value ? v : v + Sat.NB_VAR; }

// One side of a look-ahead: v takes the value (nothing to try later), the clauses it makes
// shorter are shortened without record and the units propagated. -1 on a contradiction.
int trySide(int v, int value) {
  Sat.var_current_value[v] = static_cast<signed char>(value);
  Sat.var_state[v] = SAT_ASSIGNED;
  Sat.VARIABLE_STACK.push_back(v);
  my_simple_manage_clauses(Sat.clausesOfComplement(literalOf(v, value)));
  return branch();
}

// v takes the value for good (until the search backtracks past it); its unit clauses wait.
void fixTo(int v, int value) {
  int literal = literalOf(v, value);
  Sat.var_current_value[v] = static_cast<signed char>(value);
  Sat.var_rest_value[v] = -1;
  Sat.var_state[v] = SAT_ASSIGNED;
  Sat.VARIABLE_STACK.push_back(v);
  simple_manage_clauses(Sat.clausesOfComplement(literal));
  remove_clauses(Sat.clausesOf(literal));
}

long long shorteningsSince(std::size_t start) {
  return static_cast<long long>(Sat.MANAGEDCLAUSE_STACK.size() - start);
}

// How a side is scored: by its shortenings (with or without the second level), or by the
// weight of the binary clauses it produced.
enum class Score { Shortenings, SecondLevel, Binary, Resolvent };

// Both sides of v, true first. A failing side fixes v to the other value.
int examineBothSides(int v, Score score) {
  std::size_t variableFill = Sat.VARIABLE_STACK.size();
  std::size_t managedFill = Sat.MANAGEDCLAUSE_STACK.size();
  for (int value = 1; value >= 0; --value) {
    int result = trySide(v, value);
    long long& reduced = value ? Sat.reduce_if_positive_nb[v] : Sat.reduce_if_negative_nb[v];
    if (result != -1) {
      switch (score) {
        case Score::Shortenings:
          reduced = shorteningsSince(managedFill);
          break;
        case Score::SecondLevel:
          reduced = shorteningsSince(managedFill);
          if (further_testable(managedFill) && further_examin(managedFill) == -1) result = -1;
          break;
        case Score::Binary:
          reduced = get_nb(managedFill);
          break;
        case Score::Resolvent:
          reduced = get_resolvant_nb(managedFill);
          break;
      }
    }
    reset_context(variableFill, managedFill);
    if (result == -1) {
      fixTo(v, 1 - value);
      return -1;
    }
  }
  Sat.TESTED_VAR_STACK.push_back(v);
  return 1;
}

// The weight of the binary clauses among the shortenings from start: per free literal, the
// binary (factor2) and other (factor3) occurrences of its complement.
long long binaryWeight(std::size_t start, long long factor2, long long factor3) {
  const int* length = Sat.clause_length.data();
  const signed char* varState = Sat.var_state.data();
  const int* pos2 = Sat.nb_pos_clause_of_length2.data();
  const int* neg2 = Sat.nb_neg_clause_of_length2.data();
  const int* pos3 = Sat.nb_pos_clause_of_length3.data();
  const int* neg3 = Sat.nb_neg_clause_of_length3.data();
  const int variables = Sat.NB_VAR;
  long long weight = 0;
  for (std::size_t i = start, end = Sat.MANAGEDCLAUSE_STACK.size(); i < end; ++i) {
    int clause = Sat.MANAGEDCLAUSE_STACK[i];
    if (length[clause] != 2) continue;
    for (const int* literal = Sat.sat(clause); *literal != -1; ++literal) {
      bool positive = *literal < variables;
      int w = positive ? *literal : *literal - variables;
      if (varState[w] != SAT_FREE) continue;
      if (positive)
        weight += factor3 * neg3[w] + factor2 * neg2[w];
      else
        weight += factor3 * pos3[w] + factor2 * pos2[w];
    }
  }
  return weight;
}

// The second-level test of w with the value: a failure makes w the other value inside the
// enclosing look-ahead.
int furtherExamine(int w, int value) {
  std::size_t variableFill = Sat.VARIABLE_STACK.size();
  std::size_t managedFill = Sat.MANAGEDCLAUSE_STACK.size();
  int result = trySide(w, value);
  reset_context(variableFill, managedFill);
  if (result != -1) {
    --Sat.NB_SEARCH;
    return 1;
  }
  return trySide(w, 1 - value) == -1 ? -1 : 1;
}

}  // namespace

long long get_nb(std::size_t start) { return binaryWeight(start, 1, 0); }

long long get_resolvant_nb(std::size_t start) { return binaryWeight(start, 5, 1); }

bool further_testable(std::size_t start) {
  long long reduced = shorteningsSince(start);
  if (reduced <= Sat.T_SEUIL || reduced <= Sat.MAX_REDUCED) return false;
  Sat.MAX_REDUCED = reduced;
  return true;
}

int examine3(int v) { return examineBothSides(v, Score::SecondLevel); }
int examine2(int v) { return examineBothSides(v, Score::Binary); }
int examine1(int v) { return examineBothSides(v, Score::Resolvent); }
int examine(int v) { return examineBothSides(v, Score::Shortenings); }

int further_examin_var_if_positive(int v) { return furtherExamine(v, 1); }
int further_examin_var_if_negative(int v) { return furtherExamine(v, 0); }

int further_examin(std::size_t start) {
  // The fill pointer is read again after every clause: tests add entries that are visited too.
  for (std::size_t i = start; i < Sat.MANAGEDCLAUSE_STACK.size(); ++i) {
    int clause = Sat.MANAGEDCLAUSE_STACK[i];
    if (Sat.clause_length[clause] != 2) continue;
    for (const int* literal = Sat.sat(clause); *literal != -1; ++literal) {
      int w = Sat.varOf(*literal);
      if (Sat.var_state[w] != SAT_FREE || Sat.test_flag[w] >= Sat.NB_SEARCH) continue;
      Sat.test_flag[w] = Sat.NB_SEARCH;
      int result = 1;
      if (Sat.isPositive(*literal)) {
        if (Sat.nb_neg_clause_of_length2[w] > 0) result = further_examin_var_if_positive(w);
      } else if (Sat.nb_pos_clause_of_length2[w] > 0) {
        result = further_examin_var_if_negative(w);
      }
      if (result == -1) {
        Sat.MAX_REDUCED = -1;
        return -1;
      }
    }
  }
  return 1;
}
