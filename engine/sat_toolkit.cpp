// The SAT procedure's toolkit beside the search: literal helpers, a solution check and
// listing, a short scored candidate list, and subsumption and resolution over linked
// per-literal clause lists.
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <memory>

#include "engine/sat.h"
#include "engine/sat_state.h"

namespace {

// A clause in a linked per-literal list.
struct CLAUSE_NODE {
  // A clause has one node for each of its literals, each in a different literal's list.
  int clause;
  CLAUSE_NODE* next;
};

constexpr std::size_t NodeBlockSize = 6000;
constexpr std::size_t VarNodePoolSize = 60;
constexpr int CandidateDepth = 5;

// Nodes live in blocks and are reached through the list heads. Growing the blocks vector moves
// only the owning pointers, so node addresses stay valid until free_ressources.
struct LINKED_LISTS {
  // Per variable the clauses holding it positively / negatively; per literal the clauses
  // entered for resolution.
  std::vector<CLAUSE_NODE*> node_pos_in, node_neg_in, in_resolv;
  std::vector<std::unique_ptr<CLAUSE_NODE[]>> blocks;
  // Starting at the full mark makes the first allocation create a block.
  std::size_t usedInLastBlock = NodeBlockSize;
  CLAUSE_NODE* freeNodes = nullptr;
  // The NB_VAR the heads were sized for; -1 forces sizing on the next use.
  int sizedFor = -1;
} Links;

// The list is kept in descending score order, and its nodes come from a fixed pool that is only
// given back as a whole.
struct CANDIDATES {
  SAT_VAR_NODE pool[VarNodePoolSize];
  std::size_t used = 0;
  SAT_VAR_NODE* head = nullptr;
} Candidates;

void sizeLinks() {
  // Existing links survive as long as the variable count stays the same; another count empties
  // every list.
  if (Links.sizedFor == Sat.NB_VAR) return;
  std::size_t n = static_cast<std::size_t>(Sat.NB_VAR);
  Links.node_pos_in.assign(n, nullptr);
  Links.node_neg_in.assign(n, nullptr);
  Links.in_resolv.assign(2 * n, nullptr);
  Links.sizedFor = Sat.NB_VAR;
}

// Returns the head by reference, so that pushing and unlinking can replace it.
CLAUSE_NODE*& listOf(int literal) {
  int v = Sat.varOf(literal);
  return Sat.isPositive(literal) ? Links.node_pos_in[v] : Links.node_neg_in[v];
}

// Unlinked nodes are used up before a block is touched. The clause and next fields of a returned
// node may hold old values, which the caller has to overwrite.
CLAUSE_NODE* allocate_node() {
  if (Links.freeNodes) {
    CLAUSE_NODE* node = Links.freeNodes;
    Links.freeNodes = node->next;
    return node;
  }
  if (Links.usedInLastBlock == NodeBlockSize) {
    Links.blocks.push_back(std::make_unique<CLAUSE_NODE[]>(NodeBlockSize));
    Links.usedInLastBlock = 0;
  }
  return &Links.blocks.back()[Links.usedInLastBlock++];
}

void pushNode(CLAUSE_NODE*& head, int clause) {
  CLAUSE_NODE* node = allocate_node();
  node->clause = clause;
  node->next = head;
  head = node;
}

void unlinkNode(CLAUSE_NODE*& head, int clause) {
  // Walking by the address of the pointer treats the head and inner nodes alike. Only the first
  // match is removed, and a clause that is not on the list changes nothing.
  for (CLAUSE_NODE** at = &head; *at; at = &(*at)->next) {
    if ((*at)->clause != clause) continue;
    CLAUSE_NODE* node = *at;
    *at = node->next;
    node->next = Links.freeNodes;
    Links.freeNodes = node;
    return;
  }
}

// A clause's literals sorted by variable, -1-terminated.
std::vector<int> sortedClause(int clause) {
  std::vector<int> literals;
  for (const int* literal = Sat.sat(clause); *literal != -1; ++literal)
    literals.push_back(*literal);
  // redundant and get_resolvant step through two clauses in parallel and depend on this order.
  std::sort(literals.begin(), literals.end(), smaller_than);
  literals.push_back(-1);
  return literals;
}

// Appends a -1-terminated clause as a new active clause and returns its number.
int appendClause(const int* literals) {
  // The new number is the current clause count, so the start, state and length arrays must grow
  // together. Growing sat_literals can move it, which makes earlier pointers from Sat.sat invalid.
  int clause = static_cast<int>(Sat.sat_start.size());
  Sat.sat_start.push_back(Sat.sat_literals.size());
  int length = 0;
  for (; *literals != -1; ++literals, ++length) Sat.sat_literals.push_back(*literals);
  Sat.sat_literals.push_back(-1);
  Sat.clause_state.push_back(SAT_ACTIVE);
  Sat.clause_length.push_back(length);
  return clause;
}

// The first linked active clause (other than the clause) that subsumes it, or -1; with
// removeSubsumed, the linked active clauses it subsumes become passive and unlinked.
int subsumption(int clause, bool removeSubsumed) {
  sizeLinks();
  std::vector<int> mine = sortedClause(clause);
  // An empty clause has no literal whose list could be searched, so it counts as not subsumed.
  if (mine.front() == -1) return -1;
  int subsumer = -1;
  std::vector<int> subsumed;
  // A subsumer may lack some of the clause's literals, so each literal's list has to be searched
  // until one is found.
  for (const int* literal = mine.data(); *literal != -1 && subsumer == -1; ++literal) {
    for (CLAUSE_NODE* node = listOf(*literal); node; node = node->next) {
      int other = node->clause;
      if (other == clause || Sat.clause_state[other] != SAT_ACTIVE) continue;
      std::vector<int> theirs = sortedClause(other);
      int relation = redundant(mine.data(), theirs.data());
      // An equal clause also gives 7 and so counts as a subsumer.
      if (relation == 7) {
        subsumer = other;
        break;
      }
      // Every clause it subsumes holds its first literal, so one list finds them all.
      if (relation == 77 && literal == mine.data() &&
          std::find(subsumed.begin(), subsumed.end(), other) == subsumed.end())
        subsumed.push_back(other);
    }
  }
  if (subsumer == -1 && removeSubsumed) {
    // Unlinking waits until the walk is over, because it puts nodes on the free list and
    // overwrites the next pointers the walk follows.
    for (int other : subsumed) {
      Sat.clause_state[other] = SAT_PASSIVE;
      remove_link(other);
    }
  }
  return subsumer;
}

}  // namespace

// A binary clause weighs as much as five longer ones: 3 binary and 3 longer occurrences give 3 + 5
// * 3 = 18. The counts are those last stored, not recounted here.
int get_nb_clauses(int v) {
  return Sat.nb_pos_clause_of_length3[v] + Sat.nb_neg_clause_of_length3[v] +
         5 * (Sat.nb_pos_clause_of_length2[v] + Sat.nb_neg_clause_of_length2[v]);
}

// With 10 variables literal 3 becomes 13 and 13 becomes 3, so applying it twice gives the literal
// back.
int get_complement(int literal) {
  return Sat.isPositive(literal) ? literal + Sat.NB_VAR : literal - Sat.NB_VAR;
}

// The sign is ignored, so a literal and its complement tie. That lets the parallel walks meet them
// at the same step and notice the clash.
bool smaller_than(int literal1, int literal2) {
  return Sat.varOf(literal1) < Sat.varOf(literal2);
}

bool verify_solution() {
  if (Sat.sat_start.size() < static_cast<std::size_t>(Sat.NB_CLAUSE)) return false;
  for (int c = 0; c < Sat.NB_CLAUSE; ++c) {
    bool satisfied = false;
    for (const int* literal = Sat.sat(c); *literal != -1 && !satisfied; ++literal)
      satisfied = Sat.var_current_value[Sat.varOf(*literal)] == (Sat.isPositive(*literal) ? 1 : 0);
    if (!satisfied) return false;
  }
  return true;
}

// Variables are written from 1 and negated when false, so true, false, true gives "1 -2 3". Values
// of n above NB_VAR are cut, and nothing is written if the file cannot be opened.
void print_values(int n) {
  std::FILE* file = std::fopen("satx.sol", "w");
  if (!file) return;
  for (int v = 1; v <= std::min(n, Sat.NB_VAR); ++v)
    std::fprintf(file, "%d ", Sat.var_current_value[v - 1] ? v : -v);
  std::fputc('\n', file);
  std::fclose(file);
}

SAT_VAR_NODE* allocate_var_node1() {
  return Candidates.used < VarNodePoolSize ? &Candidates.pool[Candidates.used++] : nullptr;
}

// Inserts v by score, behind entries with an equal score. It is turned away when five entries
// score at least as high or when the pool is used up; entries pushed past the fifth place stay
// linked.
bool insert_var_if_necessary1(int v) {
  std::uint64_t p = static_cast<std::uint64_t>(Sat.reduce_if_positive_nb[v]);
  std::uint64_t n = static_cast<std::uint64_t>(Sat.reduce_if_negative_nb[v]);
  std::uint64_t score = p * n * 1024 + p + n + 1;
  SAT_VAR_NODE** at = &Candidates.head;
  int depth = 0;
  while (*at && (*at)->score >= score) {
    if (++depth == CandidateDepth) return false;
    at = &(*at)->next;
  }
  SAT_VAR_NODE* node = allocate_var_node1();
  if (!node) return false;
  *node = {v, score, *at};
  *at = node;
  return true;
}

SAT_VAR_NODE* candidate_var_list() { return Candidates.head; }

// Nodes handed out before this call will be overwritten by later insertions.
void reset_candidate_var_list() {
  Candidates.head = nullptr;
  Candidates.used = 0;
}

// Both clauses must be sorted by variable and end with -1. The result is 7 if clause2 lies within
// clause1, 77 if clause1 lies within clause2, otherwise 0. For {1, 2, 3} and {1, 3} the 2 rules
// out only the second inclusion, so the result is 7.
int redundant(const int* clause1, const int* clause2) {
  bool secondInFirst = true, firstInSecond = true;
  const int* a = clause1;
  const int* b = clause2;
  while (*a != -1 && *b != -1) {
    int va = Sat.varOf(*a), vb = Sat.varOf(*b);
    if (va == vb) {
      if (*a != *b) return 0;  // they clash
      ++a;
      ++b;
    } else if (va < vb) {
      firstInSecond = false;
      ++a;
    } else {
      secondInFirst = false;
      ++b;
    }
  }
  // Literals left over in one clause are missing from the other.
  if (*a != -1) firstInSecond = false;
  if (*b != -1) secondInFirst = false;
  if (secondInFirst) return 7;
  if (firstInSecond) return 77;
  return 0;
}

// Merges two sorted clauses and leaves out the variable they clash on. With 10 variables {1, 2}
// and {3, 11} clash on variable 1, but the second must come sorted as {11, 3}; out then holds {2,
// 3}. The buffer needs room for all literals of both and the -1.
int get_resolvant(const int* clause1, const int* clause2, int* out) {
  int clashes = 0;
  int* written = out;
  const int* a = clause1;
  const int* b = clause2;
  while (*a != -1 || *b != -1) {
    // A finished clause counts as having the largest variable, so the rest of the other is copied.
    int va = *a != -1 ? Sat.varOf(*a) : INT32_MAX;
    int vb = *b != -1 ? Sat.varOf(*b) : INT32_MAX;
    if (va == vb) {
      if (*a != *b) {
        // A second clash would make the resolvent always true. It is given up at once, leaving out
        // without its final -1.
        if (++clashes > 1) return 0;
      } else {
        *written++ = *a;
      }
      ++a;
      ++b;
    } else if (va < vb) {
      *written++ = *a++;
    } else {
      *written++ = *b++;
    }
  }
  *written = -1;
  return clashes == 1 ? 1 : 0;
}

// Nothing checks for an existing link: linking a clause twice gives it two nodes per list, and
// remove_link takes away one.
void set_link(int clause) {
  sizeLinks();
  for (const int* literal = Sat.sat(clause); *literal != -1; ++literal)
    pushNode(listOf(*literal), clause);
}

void remove_link(int clause) {
  sizeLinks();
  for (const int* literal = Sat.sat(clause); *literal != -1; ++literal)
    unlinkNode(listOf(*literal), clause);
}

// These lists are separate from those of set_link and are indexed by the literal itself, from 0 to
// 2 * NB_VAR - 1.
void set_link_for_resolv(int clause) {
  sizeLinks();
  for (const int* literal = Sat.sat(clause); *literal != -1; ++literal)
    pushNode(Links.in_resolv[static_cast<std::size_t>(*literal)], clause);
}

void remove_link_for_resolv(int clause) {
  sizeLinks();
  for (const int* literal = Sat.sat(clause); *literal != -1; ++literal)
    unlinkNode(Links.in_resolv[static_cast<std::size_t>(*literal)], clause);
}

// Besides reporting 7 for a subsumed clause, this makes the clauses it subsumes passive, but only
// if it is not subsumed itself.
int search_redundence(int clause) { return subsumption(clause, true) == -1 ? 0 : 7; }

int already_present(int clause) { return subsumption(clause, false) == -1 ? 0 : 7; }

int add_resolvant(int clause) {
  sizeLinks();
  std::vector<int> mine = sortedClause(clause);
  // Partners are gathered before any resolvent is added, so new clauses are not resolved in the
  // same call. A clause found through several literals is taken once.
  std::vector<int> partners;
  for (const int* literal = mine.data(); *literal != -1; ++literal)
    for (CLAUSE_NODE* node = listOf(get_complement(*literal)); node; node = node->next)
      if (Sat.clause_state[node->clause] == SAT_ACTIVE &&
          std::find(partners.begin(), partners.end(), node->clause) == partners.end())
        partners.push_back(node->clause);

  int added = 0;
  for (int other : partners) {
    std::vector<int> theirs = sortedClause(other);
    // Each size includes a -1, so the buffer holds every literal of both clauses and the
    // terminator.
    std::vector<int> resolvent(mine.size() + theirs.size());
    if (!get_resolvant(mine.data(), theirs.data(), resolvent.data())) continue;
    int fresh = appendClause(resolvent.data());
    if (already_present(fresh)) {
      // Subsumed by a clause the set already has: the new clause is dropped again.
      Sat.sat_literals.resize(Sat.sat_start.back());
      // The start entry goes only after the literals have been cut back to it. Dropping the last
      // entries is enough because the new clause was appended last and is not linked yet.
      Sat.sat_start.pop_back();
      Sat.clause_state.pop_back();
      Sat.clause_length.pop_back();
      continue;
    }
    set_link(fresh);
    set_link_for_resolv(fresh);
    ++added;
  }
  return added;
}

// Returns a copy, latest linked clause first and ended by -1, so the caller can change the links
// while going through it.
std::vector<int> copy_clauses(int literal) {
  sizeLinks();
  std::vector<int> clauses;
  for (CLAUSE_NODE* node = listOf(literal); node; node = node->next)
    if (Sat.clause_state[node->clause] == SAT_ACTIVE) clauses.push_back(node->clause);
  clauses.push_back(-1);
  return clauses;
}

void free_ressources() {
  Links.blocks.clear();
  Links.usedInLastBlock = NodeBlockSize;
  // The free list points into the blocks just released and must be dropped with them.
  Links.freeNodes = nullptr;
  Links.node_pos_in.clear();
  Links.node_neg_in.clear();
  Links.in_resolv.clear();
  Links.sizedFor = -1;
}
