// Backjumping for the body search: binders, closest binders, the variables the produced
// statement depends on, the conflict set, and the jump targets after failures and solutions.
#pragma once

#include <algorithm>
#include <cstdint>
#include <set>
#include <unordered_set>
#include <vector>

class OrderedBody;

// The kind of statement being instantiated.
enum TYPECLAUSE : int { CLAUSE_RULE = 0, CLAUSE_CONSTRAINT = 1, CLAUSE_WEAK_CONSTRAINT = 2 };

// Positions are positions in the current order of the OrderedBody; a binder is a position.
// The variables of a literal are those of its arguments at any depth; for an aggregate
// literal its global variables. computeStructures must run before the conflict-set and jump
// operations.
class BACKJUMPING {
 public:
  // headVariables: the rule head's variables; null for constraints and weak constraints.
  BACKJUMPING(const OrderedBody& orderedBody, const std::unordered_set<int>* headVariables);
  BACKJUMPING(const BACKJUMPING&) = delete;
  BACKJUMPING& operator=(const BACKJUMPING&) = delete;
  ~BACKJUMPING() = default;

  // Fills every structure for the current order. complete and solved are the grounder's
  // per-predicate flags.
  void computeStructures(const OrderedBody& orderedBody, const bool* complete, const bool* solved,
                         TYPECLAUSE typeClause);
  // Prepares a recomputation after the order changed (rules only).
  void resetStructures(const std::unordered_set<int>* headVariables);
  // Empties the conflict set: the structures then serve a new search over the same order
  // as if just computed.
  void clearConflictSet() { std::fill(conflictSet.begin(), conflictSet.end(), 0); }
  // Whether the conflict set is one word (at most 64 variables), that word, and setting it.
  bool isOneWord() const { return conflictSet.size() == 1; }
  std::uint64_t getConflictWord() const { return conflictSet[0]; }
  void setConflictWord(std::uint64_t word) { conflictSet[0] = word; }
  // Whether some position's alternatives depend on the search (an aggregate literal's
  // pending assignment values).
  bool hasPendingPositions() const { return pendingPositions; }
  // A copy of the conflict set, and putting such a copy back.
  void saveConflictSet(std::vector<std::uint64_t>& copy) const {
    if (copy.size() != conflictSet.size()) copy.resize(conflictSet.size());
    for (std::size_t w = 0; w < conflictSet.size(); ++w) copy[w] = conflictSet[w];
  }
  void restoreConflictSet(const std::vector<std::uint64_t>& copy) {
    for (std::size_t w = 0; w < conflictSet.size(); ++w) conflictSet[w] = copy[w];
  }
  // Whether the structures computed for an order would come out the same for the current
  // order of the body: the key holds the order and, per position, whether its predicate is
  // solved and complete (read by computeOutputVars).
  static void keyOf(const OrderedBody& orderedBody, const bool* complete, const bool* solved,
                    std::vector<unsigned>& key);

  // The steps of computeStructures.
  void computeBinders(const OrderedBody& orderedBody, int position, std::vector<bool>& seen);
  void computeClosestBinderVars(const OrderedBody& orderedBody, int position);
  void computeOutputVars(const OrderedBody& orderedBody, int position, const bool* complete,
                         const bool* solved);
  // Inserts the variables of the literal at the position into the set.
  void addVarsTo(std::set<int>& set, int position, const OrderedBody& orderedBody) const;

  // Sets the bit of every variable of the literal at the position.
  void addToConflictSet(const OrderedBody& orderedBody, int position);
  // Clears the bit of every variable of the literal at the position that it binds.
  void deleteFromConflictSet(const OrderedBody& orderedBody, int position);
  // The largest binder below the position among the variables of the conflict set; -1 when
  // there is none.
  int computeClosestBinderCS(int position) const;
  int computeGreatestBinderOV() const { return greatestBinderOV; }

  // Whether going back to the position can only repeat its outcome: an aggregate literal
  // without pending assignment values, or a built-in other than #int.
  bool hasNoAlternatives(const OrderedBody& orderedBody, int position) const;

  // Jump targets (-1: no position to go back to). lastSolutionTarget is the search's lower
  // bound L (-1 at the start and after every reordering), updated as the rules say.
  // Failure at the position right after stepping forward onto it, or of an aggregate literal
  // at any time:
  int targetAfterForwardFailure(const OrderedBody& orderedBody, int position);
  // Failure after the search came back to the position (its candidates are exhausted):
  int targetAfterBackwardFailure(const OrderedBody& orderedBody, int position,
                                 int& lastSolutionTarget);
  // After an instance has been produced:
  int targetAfterSolution(const OrderedBody& orderedBody, int& lastSolutionTarget);

  int getLiteralCount() const { return literalCount; }
  int getVariableCount() const { return variableCount; }
  int getBinder(int variable) const { return binder[variable]; }
  int getClosestBinder(int position) const { return closestBinder[position]; }
  int getClosestBinderOV(int position) const { return closestBinderOV[position]; }
  const std::set<int>& getOutputVariables() const { return outputVariables; }
  const std::set<int>& getOutputBinders() const { return outputBinders; }
  bool inConflictSet(int variable) const {
    return (conflictSet[variable / 64] >> (variable % 64)) & 1u;
  }

 private:
  // The variables of the literal at each position, flat: those of position p are
  // literalVars[varsBegin[p] .. varsBegin[p + 1]).
  void collectLiteralVars(const OrderedBody& orderedBody);
  // The masks and kinds below, once the binders are known.
  void computeMasks(const OrderedBody& orderedBody);

  int literalCount;
  int variableCount;
  std::vector<int> binder;
  std::vector<int> closestBinder;
  std::vector<int> closestBinderOV;
  std::set<int> outputVariables;
  std::set<int> outputBinders;
  std::vector<std::uint64_t> conflictSet;
  int greatestBinderOV = -1;

  std::vector<int> literalVars;
  std::vector<int> varsBegin;
  // With at most 64 variables (one word of conflict set), per position: the bits of its
  // literal's variables, and of those among them it binds.
  std::vector<std::uint64_t> varMask;
  std::vector<std::uint64_t> bindMask;
  // Per position, whether it has alternatives: AltYes, AltNo, or AltPending for an
  // aggregate literal (then its pending assignment values decide).
  static constexpr unsigned char AltYes = 0, AltNo = 1, AltPending = 2;
  std::vector<unsigned char> alternatives;
  bool pendingPositions = false;
};
