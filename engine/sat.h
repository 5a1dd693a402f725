// The SAT procedure of the stability checker: a look-ahead DPLL search over the clauses that
// ground rules and constraints stand for, with its propagation, look-ahead and undo steps.
#pragma once

#include <cstddef>
#include <vector>

#include "model/constraint.h"
#include "model/gatom.h"
#include "model/gatomset.h"
#include "model/literal.h"
#include "model/rule.h"

using SAT_RULES = std::vector<TRULE<GATOM, TLITERAL<GATOM> > >;
using SAT_CONSTRAINTS = std::vector<TCONSTRAINT<TLITERAL<GATOM> > >;

// A clause set over ground atoms in flat arrays, built and cleared again without freeing
// memory: a literal is an atom index times two, plus one when negative; clause c holds the
// literals from ends[c - 1] (0 for the first) up to ends[c].
struct SAT_CLAUSES {
  std::vector<unsigned> literals;
  std::vector<std::size_t> ends;

  void clear() {
    literals.clear();
    ends.clear();
  }
  void addPositive(unsigned atom) { literals.push_back(atom * 2); }
  void addNegative(unsigned atom) { literals.push_back(atom * 2 + 1); }
  void endClause() { ends.push_back(literals.size()); }
  // Appends every clause of other after the clauses already held.
  void append(const SAT_CLAUSES& other);
  std::size_t size() const { return ends.size(); }
};

// The clause set of ground rules (head atoms, then the body atoms negated) followed by that
// of the constraints (their atoms negated).
void satClausesOf(const SAT_RULES& rules, const SAT_CONSTRAINTS& constraints,
                  SAT_CLAUSES& clauses);

// Decides whether the clauses over the members of X have a model; as run_sat below.
bool run_sat(const SAT_CLAUSES& clauses, const GATOMSET& X, GATOMSET* model);

// Decides whether the clauses of the rules (head atoms ∨ ¬body atoms) and constraints
// (¬body atoms) over the members of X have a model. When they do and model is not null,
// every byte of *model is overwritten: 1 for a member of X that the model makes true, 0 for
// every other atom. Every atom of the rules and constraints must be a member of X.
bool run_sat(const SAT_RULES& rules, const SAT_CONSTRAINTS& constraints, const GATOMSET& X,
             GATOMSET* model);

// Builds the clause set and runs the initial unit propagation; map gets, per ground atom,
// its 1-based variable number (0 outside X). 1, or -1 on a contradiction.
int build_simple_sat_instance(const SAT_RULES& rules, const SAT_CONSTRAINTS& constraints,
                              const GATOMSET& X, std::vector<unsigned>& map);
int build_simple_sat_instance(const SAT_CLAUSES& clauses, const GATOMSET& X,
                              std::vector<unsigned>& map);

// The search over the built instance.
void dpl();
// One choice step: 1 a branching variable was set, 0 none was chosen, -1 a contradiction.
int choose_and_instantiate_variable_in_clause();
// Back to the last branching variable with an untried value, which it then takes; 0 when
// the variable stack ran empty.
int backtracking();
// Unit propagation of the pending unit clauses: 1, or -1 on a contradiction.
int unitclause_process();
// Unit propagation inside a look-ahead: -1 on a contradiction, else 0 or more.
int branch();

// Look-ahead of one variable: 1 when both values are consistent (v is free again and on
// TESTED_VAR_STACK), -1 when one value failed (v is fixed to the other, its unit clauses
// pending).
int examine3(int v);
int examine2(int v);
int examine1(int v);
// The second-level look-ahead over the shortenings from position start: 1, or -1.
int further_examin(std::size_t start);
int further_examin_var_if_positive(int v);
int further_examin_var_if_negative(int v);

// Undoes a look-ahead back to the given fill pointers of VARIABLE_STACK and
// MANAGEDCLAUSE_STACK.
void reset_context(std::size_t variableFill, std::size_t managedFill);

// Clause primitives on the active clauses of a -1-terminated occurrence list: recorded
// shortening, look-ahead shortening, satisfying.
void simple_manage_clauses(const int* list);
void my_simple_manage_clauses(const int* list);
void remove_clauses(const int* list);

// The search's reset of its stacks, flags and stamp.
void reset_all();
// Recounts v's active negative (positive) occurrences into the length-2 and other-length
// counts; returns their sum.
int get_neg_clause_nb(int v);
int get_pos_clause_nb(int v);
// The binary-clause weights of examine2 and examine1 for the shortenings from start.
long long get_nb(std::size_t start);
long long get_resolvant_nb(std::size_t start);
// The threshold test of examine3 for the shortenings from start; a pass records the new
// MAX_REDUCED.
bool further_testable(std::size_t start);

// The toolkit below is complete but not used by the search.

// The two-sided look-ahead of examine3 without its second level; the scores are the
// numbers of shortenings.
int examine(int v);
// Recorded and look-ahead shortening that stop with 0 at a clause of length 1, else 1.
int manage_clauses(const int* list);
int my_manage_clauses(const int* list);
// Both length-3 counts of v plus 5 times both length-2 counts.
int get_nb_clauses(int v);
int get_complement(int literal);
// Whether the first literal's variable is smaller than the second's.
bool smaller_than(int literal1, int literal2);
// Whether each of the first NB_CLAUSE clauses has a true literal under var_current_value.
bool verify_solution();
// Writes "satx.sol": per variable 1 to n its number, negated when false, then a newline.
void print_values(int n);

// A short candidate list ordered by descending selection score: insert looks at most five
// nodes deep; nodes come from a pool of 60 (null when it is used up).
struct SAT_VAR_NODE {
  int var;
  unsigned long long score;
  SAT_VAR_NODE* next;
};
SAT_VAR_NODE* allocate_var_node1();
// Inserts v at its place; false when the list is longer than five nodes there or the pool
// is used up.
bool insert_var_if_necessary1(int v);
// The list's first node (null when empty), and the reset of list and pool.
SAT_VAR_NODE* candidate_var_list();
void reset_candidate_var_list();

// Two -1-terminated clauses sorted by variable: 7 when every literal of the second occurs
// in the first, 77 when every literal of the first occurs in the second, 0 otherwise or when
// they clash.
int redundant(const int* clause1, const int* clause2);
// The resolvent of two clauses sorted by variable that clash in exactly one variable,
// written -1-terminated (out has room for both clauses' literals); 0 when there is none.
int get_resolvant(const int* clause1, const int* clause2, int* out);

// Linked per-literal lists of clauses (the active clauses of the instance once linked) and
// the resolution over them.
void set_link(int clause);
void remove_link(int clause);
void set_link_for_resolv(int clause);
void remove_link_for_resolv(int clause);
// 7 when a linked active clause subsumes the clause; search_redundence also makes the
// linked active clauses that it subsumes passive and unlinks them. 0 otherwise.
int search_redundence(int clause);
int already_present(int clause);
// Adds the resolvents of a clause with the linked clauses of its complementary literals
// as new clauses (unless already present); returns how many it added.
int add_resolvant(int clause);
// The active clauses of a literal's linked list, -1-terminated.
std::vector<int> copy_clauses(int literal);
// Releases the node blocks and the linked lists.
void free_ressources();
