// Backjumping: binders, closest binders and output variables of an ordered body, the conflict
// set, and the jump targets after failures and solutions.
#include "grounding/backjumping.h"

#include <algorithm>
#include <bit>

#include "grounding/ordered_body.h"
#include "model/aggregate.h"
#include "model/complex_term.h"

namespace {

using LITERAL = TLITERAL<ATOM>;

// Tests the pointer as well as the type, so callers may use the aggregate unchecked once this
// returns true.
bool isAggregateLiteral(const LITERAL& literal) {
  return literal.getType() == PREDICATE_NAMES::typeAggregate && literal.getAggregate();
}

// The variable of an aggregate literal that an assignment binds (its lower guard), or -1.
int assignedVariable(const LITERAL& literal) {
  // A guard that is a constant or any other non-variable term gives -1, which bind in
  // computeBinders ignores.
  const AGGREGATEATOM* aggregate = literal.getAggregate();
  if (!aggregate || !aggregate->assignment || !aggregate->lowerGuard.first.isVar()) return -1;
  return static_cast<int>(aggregate->lowerGuard.first.getIndex());
}

// Rounds up to whole 64-bit words: 0 variables need 0 words, 64 need 1, and 65 need 2. The count
// of exactly 1 is what switches the mask shortcuts on.
std::size_t wordsFor(int variableCount) {
  return static_cast<std::size_t>(variableCount + 63) / 64;
}

}  // namespace

// Only sizes the arrays and takes the head variables; computeStructures fills the rest. The
// initializers of the vectors read literalCount and variableCount, so those two must stay declared
// before them in the class.
BACKJUMPING::BACKJUMPING(const OrderedBody& orderedBody,
                         const std::unordered_set<int>* headVariables)
    : literalCount(static_cast<int>(orderedBody.getLiteralCount())),
      variableCount(static_cast<int>(orderedBody.getMaxVariable()) + 1),
      binder(variableCount, -1),
      closestBinder(literalCount, -1),
      closestBinderOV(literalCount, -1),
      conflictSet(wordsFor(variableCount), 0) {
  if (headVariables) outputVariables.insert(headVariables->begin(), headVariables->end());
}

// Lists each variable once per literal, in order of first occurrence. With X = 1 and Y = 2, the
// body p(X,Y,X), q(Y) gives literalVars 1, 2, 2 and varsBegin 0, 2, 3. The end offset of the last
// literal is stored too, so varsBegin has literalCount + 1 values.
void BACKJUMPING::collectLiteralVars(const OrderedBody& orderedBody) {
  literalVars.clear();
  varsBegin.assign(1, 0);
  std::vector<bool> mark(variableCount, false);
  auto add = [&](int v) {
    if (v < 0 || v >= variableCount || mark[v]) return;
    mark[v] = true;
    literalVars.push_back(v);
  };
  for (int p = 0; p < literalCount; ++p) {
    const LITERAL& literal = orderedBody.literalAt(static_cast<unsigned>(p));
    if (isAggregateLiteral(literal)) {
      for (unsigned v : orderedBody.getGlobalVariables(orderedBody.getOldIdxFromNewIdx(p)))
        add(static_cast<int>(v));
    } else if (const TERMS* args = literal.getParams()) {
      for (const TERM& t : *args) {
        if (t.isVar())
          add(static_cast<int>(t.getIndex()));
        else if (t.isComplex())
          t.getComplex().foreachVar([&](const TERM& v) { add(static_cast<int>(v.getIndex())); });
      }
    }
    // Unmarks only what this literal added, so the same variable can be listed again for the next
    // literal without clearing the whole vector.
    for (std::size_t k = static_cast<std::size_t>(varsBegin.back()); k < literalVars.size(); ++k)
      mark[literalVars[k]] = false;
    varsBegin.push_back(static_cast<int>(literalVars.size()));
  }
}

void BACKJUMPING::computeStructures(const OrderedBody& orderedBody, const bool* complete,
                                    const bool* solved, TYPECLAUSE typeClause) {
  // The later steps read the flat variable lists, so they are built first.
  collectLiteralVars(orderedBody);
  std::vector<bool> seen(variableCount, false);
  for (int i = 0; i < literalCount; ++i) {
    // A negative literal binds nothing; its variables keep the binder an earlier literal gave
    // them. Positions are visited in ascending order, which makes the first literal that can bind
    // a variable its binder.
    if (!orderedBody.literalAt(static_cast<unsigned>(i)).isNegative())
      computeBinders(orderedBody, i, seen);
    computeClosestBinderVars(orderedBody, i);
    if (typeClause == CLAUSE_WEAK_CONSTRAINT)
      addVarsTo(outputVariables, i, orderedBody);
    else
      computeOutputVars(orderedBody, i, complete, solved);
  }
  // The head's variables entered the set unfiltered, hence the range check. A variable that no
  // literal binds contributes -1, which reads as no position.
  for (int v : outputVariables)
    if (v >= 0 && v < variableCount) outputBinders.insert(binder[v]);
  // Gives each position the largest output binder strictly below it. With output binders 1 and 4,
  // positions 0 and 1 get -1, positions 2 to 4 get 1, and position 5 gets 4.
  for (int i = 0; i < literalCount; ++i) {
    auto below = outputBinders.lower_bound(i);
    if (below == outputBinders.begin()) continue;
    closestBinderOV[i] = std::max(closestBinderOV[i], *std::prev(below));
  }
  greatestBinderOV = outputBinders.empty() ? -1 : std::max(-1, *outputBinders.rbegin());
  // Comes last because bindMask is derived from the finished binders.
  computeMasks(orderedBody);
}

void BACKJUMPING::computeMasks(const OrderedBody& orderedBody) {
  alternatives.assign(static_cast<std::size_t>(literalCount), AltYes);
  pendingPositions = false;
  for (int p = 0; p < literalCount; ++p) {
    const LITERAL& literal = orderedBody.literalAt(static_cast<unsigned>(p));
    if (literal.getType() == PREDICATE_NAMES::typeAggregate) {
      // The assignment values change while the search runs, so the answer cannot be stored here;
      // hasNoAlternatives looks at the literal each time.
      alternatives[p] = AltPending;
      pendingPositions = true;
    }
    else if (literal.getType() == PREDICATE_NAMES::typeBuiltin)
      alternatives[p] = literal.getBuiltinID() != 6 ? AltNo : AltYes;  // #int
  }
  varMask.clear();
  bindMask.clear();
  // Empty masks tell the conflict-set operations to loop over the variables instead. Past this
  // point every variable index is below 64, so the shifts below are defined.
  if (conflictSet.size() != 1) return;
  varMask.assign(static_cast<std::size_t>(literalCount), 0);
  bindMask.assign(static_cast<std::size_t>(literalCount), 0);
  for (int p = 0; p < literalCount; ++p)
    for (int k = varsBegin[p]; k < varsBegin[p + 1]; ++k) {
      int v = literalVars[k];
      varMask[p] |= std::uint64_t(1) << v;
      if (binder[v] == p) bindMask[p] |= std::uint64_t(1) << v;
    }
}

void BACKJUMPING::resetStructures(const std::unordered_set<int>* headVariables) {
  if (headVariables) outputVariables.insert(headVariables->begin(), headVariables->end());
  std::fill(binder.begin(), binder.end(), -1);
  std::fill(closestBinder.begin(), closestBinder.end(), -1);
  std::fill(closestBinderOV.begin(), closestBinderOV.end(), -1);
  std::fill(conflictSet.begin(), conflictSet.end(), 0);
  greatestBinderOV = -1;
  outputBinders.clear();
  varMask.clear();
  bindMask.clear();
  alternatives.clear();
  // With alternatives empty, hasNoAlternatives inspects the literal at every position, so the flag
  // stays raised until computeMasks settles it.
  pendingPositions = true;
}

void BACKJUMPING::computeBinders(const OrderedBody& orderedBody, int position,
                                 std::vector<bool>& seen) {
  const LITERAL& literal = orderedBody.literalAt(static_cast<unsigned>(position));
  auto bind = [&](int v) {
    if (v < 0 || v >= variableCount || seen[v]) return;
    seen[v] = true;
    binder[v] = position;
  };
  if (isAggregateLiteral(literal)) {
    // The other global variables of an aggregate are needed by it, not bound by it, so they are
    // left to other literals.
    bind(assignedVariable(literal));
    return;
  }
  for (int k = varsBegin[position]; k < varsBegin[position + 1]; ++k) bind(literalVars[k]);
}

void BACKJUMPING::keyOf(const OrderedBody& orderedBody, const bool* complete, const bool* solved,
                        std::vector<unsigned>& key) {
  key.clear();
  unsigned n = orderedBody.getLiteralCount();
  for (unsigned i = 0; i < n; ++i) {
    const LITERAL& literal = orderedBody.literalAt(i);
    const ATOM* atom = isAggregateLiteral(literal) ? OrderedBody::auxiliaryAtom(literal) : &literal;
    bool final = atom && solved && complete && solved[atom->getIndex()] && complete[atom->getIndex()];
    // Packs the original index and the flag into one number: original index 3 gives 7 when its
    // predicate is solved and complete, 6 otherwise. An aggregate without an auxiliary atom counts
    // as not final.
    key.push_back(orderedBody.getOldIdxFromNewIdx(i) * 2 + (final ? 1u : 0u));
  }
}

void BACKJUMPING::computeClosestBinderVars(const OrderedBody&, int position) {
  int closest = -1;
  for (int k = varsBegin[position]; k < varsBegin[position + 1]; ++k) {
    int b = binder[literalVars[k]];
    // Variables this literal binds itself are skipped, as going back for them would lead nowhere.
    // Binders of later positions are still -1 at this point, so the result is below the position.
    if (b != position) closest = std::max(closest, b);
  }
  closestBinder[position] = closest;
}

void BACKJUMPING::computeOutputVars(const OrderedBody& orderedBody, int position,
                                    const bool* complete, const bool* solved) {
  const LITERAL& literal = orderedBody.literalAt(static_cast<unsigned>(position));
  const ATOM* atom = &literal;
  if (isAggregateLiteral(literal)) {
    // An aggregate without a set conjunction has no predicate to be final; its variables
    // are kept.
    atom = OrderedBody::auxiliaryAtom(literal);
  } else if (!literal.getParams()) {
    return;
  }
  if (atom) {
    unsigned p = atom->getIndex();
    // Once the predicate is solved and complete, the literal adds no output variables of its own;
    // they count only if the head or another literal brings them in.
    if (solved && complete && solved[p] && complete[p]) return;
  }
  addVarsTo(outputVariables, position, orderedBody);
}

void BACKJUMPING::addVarsTo(std::set<int>& set, int position, const OrderedBody&) const {
  for (int k = varsBegin[position]; k < varsBegin[position + 1]; ++k) set.insert(literalVars[k]);
}

void BACKJUMPING::addToConflictSet(const OrderedBody&, int position) {
  if (!varMask.empty()) {
    conflictSet[0] |= varMask[static_cast<std::size_t>(position)];
    return;
  }
  for (int k = varsBegin[position]; k < varsBegin[position + 1]; ++k) {
    int v = literalVars[k];
    conflictSet[v / 64] |= std::uint64_t(1) << (v % 64);
  }
}

void BACKJUMPING::deleteFromConflictSet(const OrderedBody&, int position) {
  if (!bindMask.empty()) {
    conflictSet[0] &= ~bindMask[static_cast<std::size_t>(position)];
    return;
  }
  for (int k = varsBegin[position]; k < varsBegin[position + 1]; ++k) {
    int v = literalVars[k];
    // Variables bound at an earlier position keep their bits, since that earlier binder may still
    // be the cause of the conflict.
    if (binder[v] == position) conflictSet[v / 64] &= ~(std::uint64_t(1) << (v % 64));
  }
}

int BACKJUMPING::computeClosestBinderCS(int position) const {
  int closest = -1;
  for (std::size_t w = 0; w < conflictSet.size(); ++w) {
    std::uint64_t bits = conflictSet[w];
    while (bits) {
      // Bit 3 of word 1 is variable 67. The next line clears the lowest set bit, so the loop runs
      // once per variable in the set.
      int v = static_cast<int>(w * 64) + std::countr_zero(bits);
      bits &= bits - 1;
      int b = binder[v];
      if (b < position && b > closest) closest = b;
    }
  }
  return closest;
}

bool BACKJUMPING::hasNoAlternatives(const OrderedBody& orderedBody, int position) const {
  // Uses the stored kind when there is one; pending positions, and calls before computeMasks has
  // run, fall through to the literal itself.
  if (static_cast<std::size_t>(position) < alternatives.size() &&
      alternatives[static_cast<std::size_t>(position)] != AltPending)
    return alternatives[static_cast<std::size_t>(position)] == AltNo;
  const LITERAL& literal = orderedBody.literalAt(static_cast<unsigned>(position));
  switch (literal.getType()) {
    case PREDICATE_NAMES::typeAggregate: {
      const AGGREGATEATOM* aggregate = literal.getAggregate();
      return !aggregate || aggregate->assignmentValues.empty();
    }
    case PREDICATE_NAMES::typeBuiltin: return literal.getBuiltinID() != 6;  // #int
    default: return false;
  }
}

int BACKJUMPING::targetAfterForwardFailure(const OrderedBody& orderedBody, int position) {
  if (position <= 0 && (literalCount == 0 || !isAggregateLiteral(orderedBody.literalAt(0))))
    return -1;
  addToConflictSet(orderedBody, position);
  // The literal has just been reached, so only its own variables can explain the failure, and the
  // nearest other position binding one of them is the first candidate.
  int target = closestBinder[position];
  while (target != -1 && hasNoAlternatives(orderedBody, target)) {
    // A position without alternatives passes the blame on: its variables join the conflict set,
    // and the search for a binder continues strictly below it, so the loop ends.
    addToConflictSet(orderedBody, target);
    target = computeClosestBinderCS(target);
  }
  return target;
}

int BACKJUMPING::targetAfterBackwardFailure(const OrderedBody& orderedBody, int position,
                                            int& lastSolutionTarget) {
  if (position <= 0) return -1;
  addToConflictSet(orderedBody, position);
  // The bound keeps the jump from passing an output binder that may still yield different
  // instances, even if the conflict set points further back.
  int target = std::max(computeClosestBinderCS(position), lastSolutionTarget);
  while (target != -1 && hasNoAlternatives(orderedBody, target)) {
    addToConflictSet(orderedBody, target);
    // The bound must drop before the next maximum is taken; otherwise the same target would come
    // out again and the loop would not end.
    if (target == lastSolutionTarget) lastSolutionTarget = closestBinderOV[target];
    target = std::max(computeClosestBinderCS(target), lastSolutionTarget);
  }
  // Landing on the bound uses it up, so it moves to the next output binder below. A target above
  // the bound leaves it unchanged.
  if (target != -1 && target == lastSolutionTarget)
    lastSolutionTarget = closestBinderOV[target];
  return target;
}

int BACKJUMPING::targetAfterSolution(const OrderedBody& orderedBody, int& lastSolutionTarget) {
  // Positions above the last output binder could only repeat the instance just produced, so they
  // are skipped. With output binders 1 and 4, and alternatives at 4, the target is 4 and the bound
  // becomes 1.
  int target = greatestBinderOV;
  lastSolutionTarget = target;
  while (target != -1 && hasNoAlternatives(orderedBody, target)) {
    addToConflictSet(orderedBody, target);
    lastSolutionTarget = closestBinderOV[target];
    // The conflict set can hold the target above the next output binder, because a position
    // without alternatives may depend on a variable bound in between.
    target = std::max(computeClosestBinderCS(target), lastSolutionTarget);
  }
  if (target != -1) lastSolutionTarget = closestBinderOV[target];
  return target;
}
