// Rule instantiation and matching: the body search over the ordered body with cells and
// backjumping, unification of literals and compound terms, and the undoing of bindings.
#include <algorithm>
#include <climits>
#include <optional>
#include <set>
#include <utility>

#include "driver/exit.h"
#include "driver/program.h"
#include "grounding/grounding.h"
#include "model/aggregate.h"
#include "model/builtin.h"
#include "model/builtin_integers.h"
#include "model/complex_term.h"

namespace {

using PN = PREDICATE_NAMES;

}  // namespace

// Applies the substitution to the atom's arguments and writes the result into one scratch literal
// kept per predicate, so a test for a known atom builds no new one. The reference holds that
// instance only until the next call for the same predicate, which overwrites it. Instances are
// held by pointer, so growth of the vector does not move them.
const GROUNDING::LITERAL& GROUNDING::instance(const ATOM& atom, const TERM* subst) const {
  unsigned p = atom.getIndex();
  // Places count from 1, so that 0 can mean that the predicate has no instance yet; the slot is
  // therefore place - 1.
  std::uint32_t place = instanceOf.get(p);
  const TERMS* in = atom.getParams();
  if (!place) {
    instances.push_back(std::make_unique<LITERAL>(ATOM(p, in), false));
    place = static_cast<std::uint32_t>(instances.size());
    instanceOf.set(p, place);
  }
  std::unique_ptr<LITERAL>& slot = instances[place - 1];
  const TERMS* current = std::as_const(*slot).getParams();
  // The loops below write by index into the existing list, so it must first have the length of the
  // input. This also covers a switch between no list and a list.
  if ((in == nullptr) != (current == nullptr) || (in && in->size() != current->size())) {
    slot->setParams(in);
    current = std::as_const(*slot).getParams();
  }
  if (!in) return *slot;
  const std::size_t n = in->size();
  std::size_t j = 0;
  if (!current->isShared()) {
    TERMS* out = slot->getParams();
    for (; j < n; ++j) (*out)[j] = COMPLEX_TERM::bindTerm((*in)[j], subst);
    return *slot;
  }
  // The list is shared with an atom stored since (and with its status entry): it is
  // written, and so copied, only from the first argument that differs.
  for (; j < n; ++j) {
    // With bound arguments (a,b,d) over a shared (a,b,c), the first two compare equal and nothing
    // is copied; the third asks for the writable list and changes only the copy. When all
    // arguments are equal the list stays shared.
    TERM value = COMPLEX_TERM::bindTerm((*in)[j], subst);
    if (value == (*current)[j]) continue;
    TERMS* out = slot->getParams();
    (*out)[j] = value;
    for (++j; j < n; ++j) (*out)[j] = COMPLEX_TERM::bindTerm((*in)[j], subst);
  }
  return *slot;
}

// Undoes bindings back to a trail length noted earlier: each variable recorded since then becomes
// null again. Whoever binds a variable during matching must push it on the trail, or it would keep
// its value after a failed attempt.
void GROUNDING::unwind(std::size_t mark, TERM* subst) {
  while (trail.size() > mark) {
    subst[trail.back()] = TERM();
    trail.pop_back();
  }
}

// Puts the literal's still unbound variables on the trail before an evaluation that may bind them,
// so that unwind can clear them afterwards whether or not they were bound. A variable that occurs
// twice is recorded twice, which only clears it twice.
void GROUNDING::recordUnbound(const LITERAL& literal, const TERM* subst) {
  const TERMS* args = literal.getParams();
  if (!args) return;
  auto record = [&](const TERM& v) {
    if (subst[v.getIndex()].isNull()) trail.push_back(v.getIndex());
  };
  for (const TERM& arg : *args) {
    if (arg.isVar())
      record(arg);
    else if (arg.isComplex())
      arg.getComplex().foreachVar(record);
  }
}

// Returns the list without its first element, built once and then cached under the list's term
// index. The list must have at least one element, since the copy starts at begin() + 1;
// MatchComplexTerm tests this before calling. For [1,2,3] the result is [2,3].
TERM GROUNDING::listTail(const TERM& list) {
  auto found = listTails.find(list.getIndex());
  if (found != listTails.end()) return found->second;
  const std::vector<TERM>& elements = list.getComplex().getArgs();
  TERM tail = COMPLEX_TERM::makeList(std::vector<TERM>(elements.begin() + 1, elements.end()),
                                     true, false);
  listTails.emplace(list.getIndex(), tail);
  return tail;
}

void GROUNDING::computeHeadVars(const RULE& rule, HEAD_VARIABLES& set) {
  if (!rule.hasHead()) return;
  std::set<TERM> inside;
  for (const ATOM& atom : *rule.getHead()) {
    const TERMS* args = atom.getParams();
    if (!args) continue;
    for (const TERM& t : *args) {
      if (t.isVar())
        set.insert(static_cast<int>(t.getIndex()));
      else if (t.isComplex())
        t.getComplex().getComplexVars(inside);
    }
  }
  for (const TERM& v : inside) set.insert(static_cast<int>(v.getIndex()));
}

// Tells whether a position of the body keeps a cell during the search. The built-in test comes
// first, so a built-in that is not functional gets a cell even when negative; InstantiateBody
// relies on this when it hands cells.back() to MatchBuiltin.
bool GROUNDING::needsCell(const LITERAL& literal) {
  PN::TYPE type = literal.getType();
  // A functional built-in binds only the variables it is the binder of, which going back
  // over it unbinds (restoreOutputs); it needs no cell.
  if (type == PN::typeBuiltin) return !isFunctional(literal);
  return !literal.isNegative() && type != PN::typeAggregate;
}

// Works out whether the built-in is functional and stores the answer by predicate: 1 yes, -1 no,
// while the 0 left by resizing means not yet asked. Both vectors grow together, so an index that
// fits one fits the other.
bool GROUNDING::noteFunctional(const LITERAL& literal) {
  unsigned p = literal.getIndex();
  if (p >= functionalBuiltins.size()) {
    functionalBuiltins.resize(p + 1, 0);
    builtinObjects.resize(p + 1, nullptr);
  }
  bool functional = literal.isFunctionalBuiltin();
  functionalBuiltins[p] = functional ? 1 : -1;
  return functional;
}

// Pushes the cell that enumerates the candidates for one position. Cells form a stack in body
// order, so this is called on stepping forward onto a position and the matching pop is in
// backToLit. The index table must already be filled, because the key argument is chosen from what
// the index covers; -1 means no key.
void GROUNDING::createCell(const OrderedBody& ordering, int position, std::vector<cell>& cells,
                           const int* binders, const INTERPRET* d) {
  const LITERAL& literal = ordering.literalAt(static_cast<unsigned>(position));
  unsigned p = literal.getIndex();
  PN::TYPE type = literal.getType();
  const INDEX_TYPE* index = p < indices.size() ? indices[p] : nullptr;
  int parameter = -1;
  if (index && type != PN::typeBuiltin) {
    bool considerDelta = type != PN::typeEDB && !solved[p];
    parameter = chooseParameter(literal, position, binders, considerDelta, delta);
    // Only an argument the index covers can serve as the key.
    if (parameter != -1 && !index->covers(literal, parameter)) parameter = -1;
  }
  // The part of the interpretation to consider is recorded by the literal's written place in the
  // body, so the position in the current order is translated back first.
  int consider = ordering.getConsiderOf(ordering.getOldIdxFromNewIdx(static_cast<unsigned>(position)));
  cells.emplace_back(literal, substitution.get(), d, atomCountsI.data(), nullptr, consider,
                     index, parameter);
}

bool GROUNDING::negativeLiteralHolds(const LITERAL& literal) {
  const LITERAL& atom = instance(literal, substitution.get());
  if (literal.getType() == PN::typeEDB) return !edbFacts.contains(atom);
  ATOM_STATUS::BITS bits = statusOf(atom);
  ATOM_STATUS::BITS fails = ATOM_STATUS::TRUE_I;
  if (delta) fails |= ATOM_STATUS::trueIn(slotOf(delta));
  return !(bits & fails);
}

// Tests a literal without unbound arguments by one look-up instead of an enumeration. The parts to
// accept follow from consider: CONSIDER_DELTA without a delta interpretation leaves the mask at 0
// and matches nothing.
bool GROUNDING::matchBoundLiteral(const LITERAL& literal, int consider) const {
  const LITERAL& atom = instance(literal, substitution.get());
  if (literal.getType() == PN::typeEDB) return edbFacts.contains(atom);
  ATOM_STATUS::BITS bits = statusOf(atom);
  ATOM_STATUS::BITS truth = ATOM_STATUS::TRUE_I;
  if (delta) truth |= ATOM_STATUS::trueIn(slotOf(delta));
  lastMatchedTrue = bits & truth;
  ATOM_STATUS::BITS wanted = 0;
  if (consider == CONSIDER_I || consider == CONSIDER_BOTH)
    wanted |= ATOM_STATUS::TRUE_I | ATOM_STATUS::UNDEFINED_I;
  if ((consider == CONSIDER_DELTA || consider == CONSIDER_BOTH) && delta)
    wanted |= ATOM_STATUS::trueIn(slotOf(delta)) | ATOM_STATUS::undefinedIn(slotOf(delta));
  return bits & wanted;
}

// Finds the next candidate of the cell that agrees with the current bindings, binds the open
// variables to it and returns true; false means the candidates are used up. The cell keeps its
// place between calls, so calling again after the bindings are undone continues with the following
// candidate. A fully bound literal goes to matchBoundLiteral instead.
bool GROUNDING::Match(const LITERAL& literal, cell& c, TERM* subst, int position,
                      const int* binders) {
  lastMatchedArgs = nullptr;
  lastMatchedTrue = false;
  if (c.isAllBound()) return matchBoundLiteral(literal, c.getConsider());
  // The filters are plans for one body order. They are applied only when the caller passes the
  // same binders they were planned with and the position has at least one filter.
  const bool filtered = binders && binders == filterBinders && filterStructures &&
                        position >= 0 &&
                        static_cast<std::size_t>(position) < searchFilterEnd.size() &&
                        searchFilterEnd[static_cast<std::size_t>(position)] != 0;
  const TERMS& args = *literal.getParams();
  const ARGUMENT_BITS& unbound = c.getUnboundArguments();
  const INDEX_TYPE* index = literal.getIndex() < indices.size() ? indices[literal.getIndex()]
                                                                 : nullptr;
  // The status entry of a matched atom outside EDB is read when its instance is written.
  const bool hasStatus = literal.getType() != PN::typeEDB;
  while (!c.atEnd()) {
    const ATOM& candidate = **c.getSubstAtom();
    const TERMS& values = *candidate.getParams();
    std::size_t mark = trail.size();
    bool matched = true;
    for (std::size_t j = 0; j < args.size() && matched; ++j) {
      const TERM& arg = args[j];
      const TERM& value = values[j];
      bool open = unbound[static_cast<unsigned>(j)];
      // A variable that occurs twice is open in both places but null only at the first. For p(X,X)
      // against p(a,b), X is bound to a, then the second occurrence falls through to the last
      // branch, where a is compared with b and the candidate is rejected.
      if (open && arg.isVar() && subst[arg.getIndex()].isNull()) {
        subst[arg.getIndex()] = value;
        trail.push_back(arg.getIndex());
      } else if (open && arg.isComplex()) {
        matched = MatchComplexTerm(arg, value, subst);
      } else {
        matched = COMPLEX_TERM::bindTerm(arg, subst) == value;
      }
    }
    if (!matched) unwind(mark, subst);
    // A candidate from a true part is true in I or in the delta interpretation.
    const bool fromTrue = c.getPhase() == PART_TRUE_I || c.getPhase() == PART_TRUE_DELTA;
    // The cell moves on before the candidate is handed over, so the next call starts at the
    // following one. The phase was read above because this move may enter another part. The
    // candidate and its arguments are still used below, so they must refer to the stored atom and
    // not to the cursor.
    c.goToNextSubstAtom(literal, I, delta, subst, index);
    // A refused candidate is dropped here without a round trip through the search. The flag tells
    // InstantiateBody that the conflict set has already gone through those steps, which changes
    // how a later failure at this position picks its jump target.
    if (matched && filtered && !filtersHold(position)) {
      unwind(mark, subst);
      filterSkipped = true;
      continue;
    }
    if (matched) {
      if (hasStatus) known.prefetch(candidate);
      // From here on the bindings are undone through the cell's bits.
      trail.resize(mark);
      // Points at the stored atom's own argument list, so that a head atom with the same arguments
      // can share it. After a match by look-up the pointer stays null, as set at the start.
      lastMatchedArgs = &values;
      lastMatchedTrue = fromTrue;
      return true;
    }
  }
  return false;
}

// Matches a compound pattern with a value of the same kind and functor, binding pattern variables
// on the way. On failure it undoes its own bindings: f(X,b) against f(a,c) binds X to a, fails on
// the second argument and unbinds X.
bool GROUNDING::MatchComplexTerm(const TERM& pattern, const TERM& value, TERM* subst) {
  if (!value.isComplex()) return false;
  const COMPLEX_TERM& p = pattern.getComplex();
  const COMPLEX_TERM& v = value.getComplex();
  if (p.getKind() != v.getKind()) return false;
  if (p.isFunction() && p.getFunctor() != v.getFunctor()) return false;
  std::size_t mark = trail.size();
  const std::vector<TERM>& pa = p.getArgs();
  const std::vector<TERM>& va = v.getArgs();
  bool matched;
  // A pattern with a tail has two arguments, the head element and the rest. [H|T] against [1,2,3]
  // binds H to 1 and T to [2,3]. An empty list fails first, which also keeps listTail from being
  // called on it.
  if (p.hasTail()) {
    matched = !va.empty() && MatchComplexTermArg(pa[0], va[0], subst) &&
              MatchComplexTermArg(pa[1], listTail(value), subst);
  } else {
    matched = pa.size() == va.size();
    for (std::size_t j = 0; j < pa.size() && matched; ++j)
      matched = MatchComplexTermArg(pa[j], va[j], subst);
  }
  if (!matched) unwind(mark, subst);
  return matched;
}

// Matches one inner argument. Only a compound pattern that contains variables is taken apart; a
// ground one is compared as a whole. A free variable is bound and put on the trail, while a bound
// one must equal the value.
bool GROUNDING::MatchComplexTermArg(const TERM& pattern, const TERM& value, TERM* subst) {
  if (pattern.isComplex() && !pattern.getComplex().isGround())
    return MatchComplexTerm(pattern, value, subst);
  if (pattern.isVar()) {
    TERM& slot = subst[pattern.getIndex()];
    if (slot.isNull()) {
      slot = value;
      trail.push_back(pattern.getIndex());
      return true;
    }
    return slot == value;
  }
  return pattern == value;
}

// Undoes what a match at this position bound, using the arguments that were open when its cell was
// made. Bound arguments are left alone, since their values come from earlier positions.
void GROUNDING::Restore(const LITERAL& literal, const ARGUMENT_BITS& bits, TERM* subst,
                        int position, const int* binders) {
  const TERMS* args = literal.getParams();
  if (!args) return;
  for (unsigned j = 0; j < bits.size() && j < args->size(); ++j) {
    if (!bits[j]) continue;
    const TERM& arg = (*args)[j];
    if (arg.isVar()) {
      subst[arg.getIndex()] = TERM();
    } else if (arg.isComplex()) {
      // A function term can be open although some of its variables were bound earlier. In
      // p(f(X,Y)) with X bound at position 0, only Y belongs to this position, and clearing X
      // would destroy a binding still in use. Without binders every variable of the term is
      // cleared.
      arg.getComplex().foreachVar([&](const TERM& v) {
        if (!binders || binders[v.getIndex()] == position) subst[v.getIndex()] = TERM();
      });
    }
  }
}

// Classifies what must be undone when the search goes back over a position: a cell, the outputs of
// a positive functional built-in, or nothing. Negative built-ins count as nothing because
// InstantiateBody clears their bindings right after the test.
unsigned char GROUNDING::stepAt(const OrderedBody& ordering, unsigned position,
                               const int* binders) {
  const LITERAL& literal = ordering.literalAt(position);
  if (needsCell(literal)) return StepCell;
  if (literal.getType() != PN::typeBuiltin || literal.isNegative() || !binders) return StepNone;
  bool binds = false;
  auto check = [&](const TERM& v) {
    if (binders[v.getIndex()] == static_cast<int>(position)) binds = true;
  };
  if (const TERMS* args = literal.getParams())
    for (const TERM& arg : *args) {
      if (arg.isVar())
        check(arg);
      else if (arg.isComplex())
        arg.getComplex().foreachVar(check);
    }
  return binds ? StepOutputs : StepNone;
}

// Stores the step kind of each position, together with the ordering it belongs to. That pointer
// does not change when the ordering is reordered, so this must run again after each Reorder;
// noteFilters reads the result and has to come after it.
void GROUNDING::noteSteps(const OrderedBody& ordering) {
  const int* binders = ordering.getBinders();
  unsigned n = ordering.getLiteralCount();
  searchSteps.resize(n);
  for (unsigned p = 0; p < n; ++p) searchSteps[p] = stepAt(ordering, p, binders);
  searchStepsOf = &ordering;
}

// Finds, for each position with candidates, the run of positive functional built-ins directly
// behind it that Match can test early. If position 0 is followed by two such built-ins and then an
// ordinary literal, searchFilterEnd[0] becomes 3, one past the last filter. The value 0 means no
// filters.
void GROUNDING::noteFilters(const OrderedBody& ordering, BACKJUMPING& bj, const int* binders) {
  const unsigned n = ordering.getLiteralCount();
  searchFilterEnd.assign(n, 0);
  for (unsigned p = 0; p < n; ++p) {
    const LITERAL& literal = ordering.literalAt(p);
    if (searchSteps[p] != StepCell || literal.getType() == PN::typeBuiltin) continue;
    // A failure of such a built-in right after stepping onto it may go back to p, whose
    // next candidate is then tried: a step Match can take itself.
    unsigned f = p + 1;
    while (f < n) {
      // The run stops at a built-in whose closest binder lies before p: another candidate at p
      // could not change its outcome, and the jump has to go further back, which is left to the
      // search.
      const LITERAL& next = ordering.literalAt(f);
      if (next.getType() != PN::typeBuiltin || next.isNegative() || !isFunctional(next) ||
          bj.getClosestBinder(static_cast<int>(f)) < static_cast<int>(p))
        break;
      ++f;
    }
    if (f > p + 1) searchFilterEnd[p] = static_cast<int>(f);
  }
  filterSteps.clear();
  filterPlanBegin.assign(n, -1);
  filterResults.resize(n);
  for (unsigned p = 0; p < n; ++p)
    if (searchFilterEnd[p] != 0) planFilters(ordering, p, binders);
  filterMemos.assign(n, FilterMemo());
  filterStructures = &bj;
  filterBinders = binders;
}

// Translates a run of filters into steps on plain integers, so that they can be evaluated without
// touching the substitution. The plan covers the whole run or is dropped: one built-in that is not
// an integer operation, or has an unsuitable argument, sends the position to the general
// evaluation in firstRefusing.
void GROUNDING::planFilters(const OrderedBody& ordering, unsigned position, const int* binders) {
  const unsigned end = static_cast<unsigned>(searchFilterEnd[position]);
  const std::size_t first = filterSteps.size();
  for (unsigned g = position + 1; g < end; ++g) {
    const LITERAL& literal = ordering.literalAt(g);
    const int id = literal.getBuiltinID();
    const unsigned arity = integerBuiltinArity(id);
    const TERMS* args = literal.getParams();
    if (arity == 0 || !args || args->size() != arity) break;
    FilterStep step;
    step.id = id;
    step.arity = arity;
    step.comparison = isIntegerComparison(id);
    bool planned = true;
    for (unsigned j = 0; j < arity && planned; ++j) {
      const TERM& arg = (*args)[j];
      FilterOperand& operand = step.args[j];
      if (arg.isInt()) {
        operand = {FilterOperand::Constant, arg.getInt()};
        continue;
      }
      if (!arg.isVar() || !binders) {
        planned = false;
        continue;
      }
      const int v = static_cast<int>(arg.getIndex());
      const int binder = binders[v];
      // Bound at this position or earlier, so the value is in the substitution by the time the
      // filter runs.
      if (binder >= 0 && binder <= static_cast<int>(position)) {
        operand = {FilterOperand::Variable, v};
      } else if (binder == static_cast<int>(g)) {
        // The result of an integer operation, bound here.
        planned = j + 1 == arity && !isIntegerComparison(id);
        operand = {FilterOperand::Output, v};
        step.binds = true;
      } else if (binder > static_cast<int>(position) && binder < static_cast<int>(g)) {
        // The variable is the output of an earlier filter, which a planned run keeps only in
        // filterResults. With position 0 and binder 1, the step is the first of this plan and the
        // result index is 0. The check makes sure that step really yields this variable.
        const FilterStep& earlier = filterSteps[first + static_cast<unsigned>(binder) - position - 1];
        planned = earlier.binds && earlier.args[earlier.arity - 1].value == v;
        operand = {FilterOperand::Result, binder - static_cast<int>(position) - 1};
      } else {
        planned = false;
      }
    }
    if (!planned) break;
    filterSteps.push_back(step);
  }
  // The run holds end - position - 1 built-ins; fewer steps mean that the loop stopped early. The
  // partial plan is then cut off, so that the plans of other positions stay contiguous, and the
  // entry in filterPlanBegin remains -1.
  if (filterSteps.size() - first == end - position - 1) {
    filterPlanBegin[position] = static_cast<int>(first);
  } else {
    filterSteps.resize(first);
  }
}

// Evaluates the planned filters for the current candidate and returns the position of the first
// that refuses, the end of the run if none does, or FilterUnknown when a variable holds something
// other than an integer. It reads the substitution but does not write it, so nothing needs
// undoing.
int GROUNDING::firstRefusingPlanned(int position) {
  const int end = searchFilterEnd[static_cast<std::size_t>(position)];
  const FilterStep* steps = filterSteps.data() + filterPlanBegin[static_cast<std::size_t>(position)];
  const TERM* subst = substitution.get();
  long long* results = filterResults.data();
  for (int g = position + 1; g < end; ++g) {
    const FilterStep& step = steps[g - position - 1];
    if ((step.id == 0 || step.id == 1) && step.args[0].kind == FilterOperand::Variable &&
        step.args[1].kind == FilterOperand::Variable) {
      // Integers are interned, so equal terms have equal values: no value is read.
      const TERM& a = subst[step.args[0].value];
      const TERM& b = subst[step.args[1].value];
      if (!a.isInt() || !b.isInt()) return FilterUnknown;
      // Id 0 requires equal terms and id 1 different ones. With a equal to b, id 0 gives true !=
      // true and passes, while id 1 gives true != false and refuses.
      if ((a == b) != (step.id == 0)) return g;
      continue;
    }
    long long in[3];
    // When the step binds its last argument there is no value to read for it yet; the evaluation
    // supplies it.
    unsigned reads = step.binds ? step.arity - 1 : step.arity;
    for (unsigned j = 0; j < reads; ++j) {
      const FilterOperand& operand = step.args[j];
      switch (operand.kind) {
        case FilterOperand::Constant: in[j] = operand.value; break;
        case FilterOperand::Result: in[j] = results[operand.value]; break;
        default: {
          const TERM& value = subst[operand.value];
          if (!value.isInt()) return FilterUnknown;
          in[j] = value.getInt();
        }
      }
    }
    long long result = 0;
    if (!evaluateIntegerBuiltin(step.id, in, result)) return g;
    if (step.comparison) continue;
    // A computed result must fit an int to become a term, so INT_MAX + 1 is a refusal and not a
    // wrapped value. If the last argument is already known the result is compared with it: 2 + 1
    // against 4 refuses.
    if (step.binds) {
      if (result < INT_MIN || result > INT_MAX) return g;
      results[g - position - 1] = result;
    } else if (result != in[step.arity - 1]) {
      return g;
    }
  }
  return end;
}

// Returns the first filter that refuses the current bindings, or the end of the run. The plan is
// tried first; if there is none, or a value is not an integer, the built-ins are evaluated in the
// ordinary way. That binds their outputs in the substitution, so these are cleared again before
// returning.
int GROUNDING::firstRefusing(int position) {
  if (filterPlanBegin[static_cast<std::size_t>(position)] >= 0) {
    int f = firstRefusingPlanned(position);
    if (f != FilterUnknown) return f;
  }
  const OrderedBody& ordering = *searchStepsOf;
  const int end = searchFilterEnd[static_cast<std::size_t>(position)];
  int f = position + 1;
  while (f < end && MatchBuiltin(ordering.literalAt(static_cast<unsigned>(f)), nullptr)) ++f;
  // The search evaluates the built-ins again once the candidate is handed on.
  for (int g = f - 1; g > position; --g)
    if (searchSteps[static_cast<std::size_t>(g)] == StepOutputs)
      restoreOutputs(ordering.literalAt(static_cast<unsigned>(g)), substitution.get(), g,
                     filterBinders);
  return f;
}

// Returns false only when the candidate can be dropped on the spot. True does not imply that every
// filter held: if a refusal would make the search jump below this position, the candidate is
// handed on and the search meets the same failure itself.
bool GROUNDING::filtersHold(int position) {
  const int f = firstRefusing(position);
  if (f == searchFilterEnd[static_cast<std::size_t>(position)]) return true;
  // The steps the search would take: the success at the position and at the built-ins
  // before f, the failure at f and the jump it leads to. Only a jump back to the position
  // itself is taken here; otherwise the conflict set is put back and the search takes the
  // same steps itself.
  const OrderedBody& ordering = *searchStepsOf;
  BACKJUMPING& bj = *filterStructures;
  // These steps change a conflict set of one word alike whenever they start from the
  // same one (the jumps over positions without alternatives read no other state).
  FilterMemo* memo = nullptr;
  std::uint64_t before = 0;
  // The memo is keyed by the refusing filter and the conflict word before the steps. When both
  // repeat, which is common for many candidates at one position, the stored outcome replaces the
  // replay below. A larger conflict set or pending positions rule this out.
  if (bj.isOneWord() && !bj.hasPendingPositions()) {
    memo = &filterMemos[static_cast<std::size_t>(position)];
    before = bj.getConflictWord();
    if (memo->failing == f && memo->before == before) {
      if (memo->skip) bj.setConflictWord(memo->after);
      return !memo->skip;
    }
  }
  // The replay changes the real conflict set, so a copy is kept for the case where the jump does
  // not end here. When it does end here the changes stay, as the search would have made them.
  bj.saveConflictSet(filterSaved);
  for (int g = position; g < f; ++g) bj.deleteFromConflictSet(ordering, g);
  bj.addToConflictSet(ordering, f);
  int target = bj.getClosestBinder(f);
  while (target != -1 && bj.hasNoAlternatives(ordering, target)) {
    bj.addToConflictSet(ordering, target);
    target = bj.computeClosestBinderCS(target);
  }
  const bool skip = target == position;
  if (memo) *memo = {f, before, skip ? bj.getConflictWord() : before, skip};
  if (skip) return false;
  bj.restoreConflictSet(filterSaved);
  return true;
}

// Clears the variables that the built-in at this position bound, leaving those bound elsewhere.
// Unlike Restore, it does nothing when there are no binders, since outputs cannot then be told
// from inputs.
void GROUNDING::restoreOutputs(const LITERAL& literal, TERM* subst, int position,
                               const int* binders) {
  const TERMS* args = literal.getParams();
  if (!args || !binders) return;
  for (const TERM& arg : *args) {
    if (arg.isVar()) {
      if (binders[arg.getIndex()] == position) subst[arg.getIndex()] = TERM();
    } else if (arg.isComplex()) {
      arg.getComplex().foreachVar([&](const TERM& v) {
        if (binders[v.getIndex()] == position) subst[v.getIndex()] = TERM();
      });
    }
  }
}

// Takes the search back to the target, undoing the bindings of every position passed and of the
// target too. Cells above the target are popped, but the target's own stays, so that Match can
// continue with its next candidate. From 4 to 2, positions 4, 3 and 2 are undone and current ends
// at 2. Target -1 undoes everything and leaves current at 0.
void GROUNDING::backToLit(OrderedBody& ordering, int& current, const int& target,
                          std::vector<cell>& cells, TERM* subst) {
  int a = current;
  if (a < target || a == -1) return;
  const int* binders = ordering.getBinders();
  for (;;) {
    const LITERAL& literal = ordering.literalAt(static_cast<unsigned>(a));
    if (literal.getType() == PN::typeAggregate) {
      AGGREGATEATOM* aggregate = const_cast<LITERAL&>(literal).getAggregate();
      const TERM& lower = aggregate->lowerGuard.first;
      // Pending values serve a return to this very position; a jump below it changes the
      // bindings they were computed for, so they go with the set and the bounds.
      if (!(a == target && aggregate->assignment && lower.isVar() &&
            !aggregate->assignmentValues.empty())) {
        aggregate->assignmentValues.clear();
        if (AGGREGATEFUNCTION* function = aggregate->function) {
          function->initBounds();
          function->clearSet();
        }
        if (aggregate->assignment && lower.isVar()) subst[lower.getIndex()] = TERM();
      }
    } else {
      // The step of the position as the search noted it; worked out here for a search
      // that did not (its order is the ordering's own either way).
      unsigned char step = static_cast<std::size_t>(a) < searchSteps.size() &&
                                   searchStepsOf == &ordering
                               ? searchSteps[static_cast<std::size_t>(a)]
                               : stepAt(ordering, static_cast<unsigned>(a), binders);
      if (step == StepCell) {
        // Going down position by position keeps the top cell that of position a; skipping a pop
        // would restore the wrong arguments from here on.
        if (!cells.empty()) {
          Restore(literal, cells.back().getUnboundArguments(), subst, a, binders);
          if (a > target) cells.pop_back();
        }
      } else if (step == StepOutputs) {
        restoreOutputs(literal, subst, a, binders);
      }
    }
    if (a > target && a != 0) --current;
    if (a - 1 < target || a == 0) break;
    --a;
  }
  ordering.setCurrent(current);
}

// Chooses where to resume after a complete match. It starts from the greatest binder of the output
// variables and passes over positions without alternatives, adding them to the conflict set. With
// no target left the search is finished.
void GROUNDING::backFromSolutionFound(OrderedBody& ordering, int& current, BACKJUMPING& bj,
                                      int& lastSolutionTarget, bool& finished,
                                      std::vector<cell>& cells) {
  // On entry current is one past the last literal; the undoing must start at a real position.
  current = static_cast<int>(ordering.getLiteralCount()) - 1;
  int target = bj.computeGreatestBinderOV();
  lastSolutionTarget = target;
  while (target != -1 && bj.hasNoAlternatives(ordering, target)) {
    bj.addToConflictSet(ordering, target);
    lastSolutionTarget = bj.getClosestBinderOV(target);
    // The higher of the two positions wins, so that a jump guided by conflicts does not pass over
    // further solutions. With a conflict binder of 1 and a solution target of 3, the search
    // resumes at 3.
    target = std::max(bj.computeClosestBinderCS(target), lastSolutionTarget);
  }
  if (target == -1)
    finished = true;
  else
    lastSolutionTarget = bj.getClosestBinderOV(target);
  backToLit(ordering, current, target, cells, substitution.get());
}

// Instantiates one rule for one iteration: orders the body, prepares the head variables and runs
// the search. A rule without a body goes directly to the ground program. With exit set, the
// ordering and head variables are local; otherwise they live in a cache keyed by the rule's
// address, so the rule must not move between iterations.
void GROUNDING::InstantiateRule(const RULE& rule, bool exit, bool& newAtoms, INTERPRET* d,
                                INTERPRET* nx, unsigned iteration, unsigned component) {
  if (!rule.hasBody() || rule.getBody()->empty()) {
    AddToGroundIDB(rule, newAtoms, d, nx, component);
    return;
  }
  const TCONJUNCTION<LITERAL>& body = *rule.getBody();
  // A positive literal of an undefined predicate cannot match, so the rule has no instances.
  for (auto it = body.posBegin(); it != body.posEnd(); ++it)
    if (it->getType() == PN::typeUndef) return;

  // A recursive rule keeps its ordering's storage from one iteration to the next.
  std::optional<OrderedBody> ownOrdering;
  CachedBackjumping* cached = nullptr;
  if (exit) {
    ownOrdering.emplace(body, atomCountsI.data(), solved.get(), complete.get(), exit, iteration, d);
  } else {
    cached = &backjumpingCache[&rule];
    if (cached->ordering)
      cached->ordering->rebuild(body, atomCountsI.data(), solved.get(), complete.get(), exit,
                                iteration, d);
    else
      cached->ordering = std::make_unique<OrderedBody>(body, atomCountsI.data(), solved.get(),
                                                       complete.get(), exit, iteration, d);
  }
  OrderedBody& ordering = cached ? *cached->ordering : *ownOrdering;
  if (ordering.invalidAggregate()) {
    status = 2;
    return;
  }
  if (ordering.invalidBuiltin()) {
    status = 3;
    return;
  }
  // This order cannot yield an instance. An exit rule has just the one; a recursive rule tries its
  // following orders until one is usable or they run out.
  if (ordering.noGround()) {
    if (exit) return;
    do {
      if (ordering.atEnd()) return;
      ordering.Reorder();
    } while (ordering.noGround());
  }

  // A recursive rule's head variables are kept with its backjumping structures.
  std::optional<HEAD_VARIABLES> own;
  // The backjumping structures are given this pointer. For a recursive rule they outlast this
  // call, so the set is kept in the same cache entry and not on the stack.
  HEAD_VARIABLES* headVariables;
  if (exit) {
    own.emplace(10);
    headVariables = &*own;
    computeHeadVars(rule, *headVariables);
  } else {
    if (!cached->headVariables) {
      cached->headVariables = std::make_unique<HEAD_VARIABLES>(10);
      computeHeadVars(rule, *cached->headVariables);
    }
    headVariables = cached->headVariables.get();
  }
  ruleCache = cached;
  InstantiateBody<RULE>(ordering, CLAUSE_RULE, exit, rule, newAtoms, d, nx,
                        &GROUNDING::AddToGroundIDB, component, headVariables);
  // InstantiateBody returns before taking the pointer when the ordering has no literals; clearing
  // it here keeps a later clause from picking up this rule's entry.
  ruleCache = nullptr;
}

// For each head atom, finds the first positive ordinary body literal with an identical argument
// list, or -1. For in(X,Y) with edge(X,Y) at position 0 the source is 0; for p(Y,X) it is -1.
// Positions refer to the current order, so a new order needs a new call.
void GROUNDING::findHeadSources(const RULE& rule, const OrderedBody& ordering,
                                std::vector<int>& sources) {
  const TDISJUNCTION<ATOM>& head = *rule.getHead();
  sources.assign(head.size(), -1);
  const unsigned n = ordering.getLiteralCount();
  std::size_t i = 0;
  for (const ATOM& atom : head) {
    const TERMS* args = atom.getParams();
    if (args && !atom.isAggregate()) {
      for (unsigned position = 0; position < n; ++position) {
        const LITERAL& literal = ordering.literalAt(position);
        PN::TYPE type = literal.getType();
        if (literal.isNegative() || literal.isAggregate() ||
            (type != PN::typeEDB && type != PN::typeIDB && type != PN::typeQuery))
          continue;
        const TERMS* bodyArgs = literal.getParams();
        if (bodyArgs && compare(args, bodyArgs) == 0) {
          sources[i] = static_cast<int>(position);
          break;
        }
      }
    }
    ++i;
  }
}

// Runs the backtracking search for one clause. A literal that holds moves the search one position
// on, and past the last one add receives the clause with the substitution complete. A failure
// extends the conflict set and jumps back to a position that can change the outcome. When a
// recursive rule exhausts one order, the search starts over with the next.
template <class T>
void GROUNDING::InstantiateBody(OrderedBody& ordering, const TYPECLAUSE& typeClause, bool& exit,
                                const T& clause, bool& newAtoms, INTERPRET* d, INTERPRET* nx,
                                ADD<T> add, unsigned component, HEAD_VARIABLES* headVariables) {
  const int n = static_cast<int>(ordering.getLiteralCount());
  TERM* subst = substitution.get();
  if (n == 0) {
    (this->*add)(clause, newAtoms, d, nx, component);
    return;
  }

  // A recursive rule's structures are kept for its next iteration.
  std::unique_ptr<BACKJUMPING> ownStructures;
  CachedBackjumping* cached = nullptr;
  // The steps, filters and head sources of the search before are this search's too when
  // it searched the same clause over structures found the same.
  bool prepared = false;
  if (typeClause == CLAUSE_RULE && !exit) {
    cached = ruleCache ? ruleCache : &backjumpingCache[&clause];
    ruleCache = nullptr;
    BACKJUMPING::keyOf(ordering, complete.get(), solved.get(), backjumpingKey);
    // An equal key means that the stored structures fit this ordering, so only the conflict set of
    // the previous search must be emptied. The noted steps and filters can be kept only if no
    // other clause was searched in between, which the second test checks.
    if (cached->structures && cached->key == backjumpingKey) {
      cached->structures->clearConflictSet();
      prepared = preparedFor == &clause && preparedStructures == cached->structures.get();
    } else {
      cached->structures = std::make_unique<BACKJUMPING>(ordering, headVariables);
      cached->structures->computeStructures(ordering, complete.get(), solved.get(), typeClause);
      cached->key.swap(backjumpingKey);
    }
  } else {
    ownStructures = std::make_unique<BACKJUMPING>(ordering, headVariables);
    ownStructures->computeStructures(ordering, complete.get(), solved.get(), typeClause);
  }
  BACKJUMPING& bj = cached ? *cached->structures : *ownStructures;
  int lastSolutionTarget = -1;
  // Must precede the first createCell, which can use an argument as key only if the index covers
  // it.
  computeIndices(indices, ordering, solved.get(), delta);
  const int* binders = ordering.getBinders();
  // The search's vectors keep their storage from one body to the next.
  std::vector<cell>& cells = searchCells;
  cells.clear();
  // There is at most one cell per position, so with this room the vector does not reallocate
  // during the search.
  cells.reserve(static_cast<std::size_t>(n));
  // A head atom whose arguments are those of a positive body literal shares the argument
  // list of the atom that literal matched (in(X,Y) | out(X,Y) :- edge(X,Y)).
  std::vector<const TERMS*>& matchedArgs = searchMatchedArgs;
  matchedArgs.assign(static_cast<std::size_t>(n), nullptr);
  // By written index: the positive literal's atom is true (in I or the delta), as its
  // match found; the instance's body then goes without it, with no look-up.
  std::vector<unsigned char>& matchedTrue = searchMatchedTrue;
  matchedTrue.assign(static_cast<std::size_t>(n), 0);
  std::vector<const TERMS*>& matchedBodyArgs = searchMatchedBodyArgs;
  matchedBodyArgs.assign(static_cast<std::size_t>(n), nullptr);
  std::vector<int>& headSources = searchHeadSources;
  std::vector<const TERMS*>& headArgs = searchHeadArgs;
  int current = 0;
  ordering.setCurrent(0);
  // The notes themselves are still valid; only the three pointers that ForgetSteps cleared after
  // the previous search have to be set again.
  if (prepared) {
    searchStepsOf = &ordering;
    filterStructures = &bj;
    filterBinders = binders;
  } else {
    headSources.clear();
    if constexpr (std::is_same_v<T, RULE>) findHeadSources(clause, ordering, headSources);
    noteSteps(ordering);
    noteFilters(ordering, bj, binders);
  }
  preparedFor = cached ? &clause : nullptr;
  preparedStructures = cached ? cached->structures.get() : nullptr;
  // The noted steps and filters serve this search only.
  struct ForgetSteps {
    const OrderedBody*& of;
    BACKJUMPING*& structures;
    const int*& filterBinders;
    ~ForgetSteps() {
      of = nullptr;
      structures = nullptr;
      filterBinders = nullptr;
    }
  } forgetSteps{searchStepsOf, filterStructures, filterBinders};
  if (searchSteps[0] == StepCell) createCell(ordering, 0, cells, binders, d);
  // True while the current position was reached by stepping on from the one before, false after a
  // jump back. The two cases use different rules for the next jump target.
  bool forward = true;
  bool finished = false;

  for (;;) {
    ordering.setCurrent(current);
    const LITERAL& literal = ordering.literalAt(static_cast<unsigned>(current));
    PN::TYPE type = literal.getType();
    bool ok;
    if (type == PN::typeAggregate) {
      ok = MatchAggregateLiteral(literal, component);
    } else if (type == PN::typeBuiltin) {
      bool functional = isFunctional(literal);
      if (literal.isNegative() && functional) {
        // A negative literal has no cell to undo its bindings through; an output the
        // evaluation binds must not outlive the test.
        std::size_t mark = trail.size();
        recordUnbound(literal, subst);
        ok = !MatchBuiltin(literal, nullptr);
        unwind(mark, subst);
      } else {
        ok = MatchBuiltin(literal, functional ? nullptr : &cells.back());
        if (literal.isNegative()) ok = !ok;
      }
    } else if (literal.isNegative()) {
      ok = negativeLiteralHolds(literal);
    } else {
      // If Match drops candidates through the filters and then runs out, the position has in
      // effect been returned to, so the failure is treated like one after a jump back.
      filterSkipped = false;
      ok = Match(literal, cells.back(), subst, current, binders);
      if (ok) {
        matchedArgs[static_cast<std::size_t>(current)] = lastMatchedArgs;
        // Head sources go by position in the order, but the clause's body is read as written, so
        // these two arrays use the written index.
        const unsigned written = ordering.getOldIdxFromNewIdx(static_cast<unsigned>(current));
        matchedTrue[written] = lastMatchedTrue;
        matchedBodyArgs[written] = lastMatchedArgs;
      } else if (filterSkipped)
        forward = false;
    }

    if (ok) {
      bj.deleteFromConflictSet(ordering, current);
      ++current;
      if (current == n) {
        ordering.setCurrent(current);
        // The pointers set here lend the matched argument lists and truth flags to the add call.
        // They are reset straight after it, because the following matches overwrite the arrays.
        if (!headSources.empty()) {
          headArgs.resize(headSources.size());
          for (std::size_t i = 0; i < headSources.size(); ++i)
            headArgs[i] = headSources[i] < 0 ? nullptr
                                             : matchedArgs[static_cast<std::size_t>(headSources[i])];
          headArgsFrom = headArgs.data();
        }
        matchedTrueFrom = matchedTrue.data();
        matchedArgsFrom = matchedBodyArgs.data();
        (this->*add)(clause, newAtoms, d, nx, component);
        matchedTrueFrom = nullptr;
        matchedArgsFrom = nullptr;
        headArgsFrom = nullptr;
        backFromSolutionFound(ordering, current, bj, lastSolutionTarget, finished, cells);
        forward = false;
        if (finished) break;
      } else {
        // A cell is made only when a position is entered from below. After a jump back the
        // position still has its cell, and making a new one would repeat its candidates.
        if (searchSteps[static_cast<std::size_t>(current)] == StepCell)
          createCell(ordering, current, cells, binders, d);
        forward = true;
      }
      continue;
    }

    int target = -1;
    if (type == PN::typeAggregate) {
      bj.addToConflictSet(ordering, current);
      target = bj.getClosestBinder(current);
      while (target != -1 && bj.hasNoAlternatives(ordering, target)) {
        bj.addToConflictSet(ordering, target);
        target = bj.computeClosestBinderCS(target);
      }
      if (target >= current) InternalError("jump target not below the failing literal");
      backToLit(ordering, current, target, cells, subst);
      if (target != -1) {
        forward = false;
        continue;
      }
      break;
    }

    if (current != 0) {
      bj.addToConflictSet(ordering, current);
      // On first arrival the literal failed under the bindings it was given, so its closest binder
      // is the place to change them. After a return, earlier candidates here may have led to
      // solutions, so the target is the higher of the conflict binder and lastSolutionTarget.
      if (forward) {
        target = bj.getClosestBinder(current);
        while (target != -1 && bj.hasNoAlternatives(ordering, target)) {
          bj.addToConflictSet(ordering, target);
          target = bj.computeClosestBinderCS(target);
        }
      } else {
        target = std::max(bj.computeClosestBinderCS(current), lastSolutionTarget);
        while (target != -1 && bj.hasNoAlternatives(ordering, target)) {
          bj.addToConflictSet(ordering, target);
          if (target == lastSolutionTarget)
            lastSolutionTarget = bj.getClosestBinderOV(target);
          target = std::max(bj.computeClosestBinderCS(target), lastSolutionTarget);
        }
        // Once the search lands on the solution target, that target is used up and moves down to
        // the next binder of an output variable.
        if (target != -1 && target == lastSolutionTarget)
          lastSolutionTarget = bj.getClosestBinderOV(target);
      }
      // Each jump must go strictly backwards; staying in place would test the same literal under
      // the same bindings again without end.
      if (target >= current) InternalError("jump target not below the failing literal");
      backToLit(ordering, current, target, cells, subst);
      if (target != -1) {
        forward = false;
        continue;
      }
    } else {
      // Failure at position 0 leaves nowhere to jump. The target is still -1, so this clears the
      // bindings and pops the cell before another order is tried.
      backToLit(ordering, current, target, cells, subst);
    }

    // This configuration is exhausted; a recursive rule goes on with its next delta literal.
    if (typeClause != CLAUSE_RULE || exit || ordering.atEnd()) break;
    bool restart = false;
    for (;;) {
      ordering.Reorder();
      if (!ordering.noGround()) {
        restart = true;
        break;
      }
      if (ordering.atEnd()) break;
    }
    if (!restart) break;
    // Everything derived from the old order is rebuilt: indices before cells, since cells choose
    // their key from them, and steps before filters, since filters read the steps. The binders are
    // fetched anew because the variables may now be bound at other positions.
    computeIndices(indices, ordering, solved.get(), delta);
    binders = ordering.getBinders();
    if constexpr (std::is_same_v<T, RULE>) findHeadSources(clause, ordering, headSources);
    std::fill(matchedArgs.begin(), matchedArgs.end(), nullptr);
    bj.resetStructures(headVariables);
    lastSolutionTarget = -1;
    bj.computeStructures(ordering, complete.get(), solved.get(), typeClause);
    // Recomputed over structures of an earlier order, they differ from fresh ones.
    if (cached) cached->key.clear();
    // The notes now describe a later order, while the next iteration begins with its own first
    // one, so it must not take them over.
    preparedFor = nullptr;
    cells.clear();
    current = 0;
    noteSteps(ordering);
    noteFilters(ordering, bj, binders);
    if (searchSteps[0] == StepCell) createCell(ordering, 0, cells, binders, d);
    forward = true;
  }
}

// The template body is defined in this source file, so each clause type that other sources search
// with is instantiated here for them to link against.
template void GROUNDING::InstantiateBody<GROUNDING::RULE>(
    OrderedBody&, const TYPECLAUSE&, bool&, const RULE&, bool&, INTERPRET*, INTERPRET*,
    ADD<RULE>, unsigned, HEAD_VARIABLES*);
template void GROUNDING::InstantiateBody<GROUNDING::CONSTRAINT>(
    OrderedBody&, const TYPECLAUSE&, bool&, const CONSTRAINT&, bool&, INTERPRET*, INTERPRET*,
    ADD<CONSTRAINT>, unsigned, HEAD_VARIABLES*);
template void GROUNDING::InstantiateBody<GROUNDING::WEAKCONSTRAINT>(
    OrderedBody&, const TYPECLAUSE&, bool&, const WEAKCONSTRAINT&, bool&, INTERPRET*,
    INTERPRET*, ADD<WEAKCONSTRAINT>, unsigned, HEAD_VARIABLES*);
