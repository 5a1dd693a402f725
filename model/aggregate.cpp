// Aggregate atoms: copies and instantiation, the satisfied and violated tests, interning
// into the function table, the aggregate part of the atom order, and printing.
#include "model/aggregate.h"

#include <algorithm>
#include <climits>

// Carries an aggregate atom from instantiation to a shared, interned form and decides its truth
// from two guards and the function's bounds. An atom first owns its function; moveToHashes puts
// the element set and then the function into static tables, saves the atom's own bounds and frees
// the owned object. The tests and the comparison read through getFunction, getMin and getMax, so
// they work in both states. Satisfied and violated are separate one-sided checks: when both say
// no, the literal is still undecided.
AGGREGATEATOM::FUNCTION_TABLE AGGREGATEATOM::h2iAggregateFunctionTable;
std::vector<AGGREGATEFUNCTION*> AGGREGATEATOM::i2hAggregateFunctionTable;
unsigned AGGREGATEATOM::aggregateFunctionsCount = 0;

namespace {

// The instantiated guard: a bound variable takes its value; an integer becomes inclusive,
// an exclusive one moved by step (+1 below, -1 above). A guard that would leave the int
// range, or that has no integer value, keeps its exclusiveness.
AGGREGATEATOM::GUARD instantiateGuard(const AGGREGATEATOM::GUARD& guard, const TERM* subst,
                                      int step) {
  // A variable without a binding stays in the guard as it is. An exclusive lower guard X bound to
  // 3 becomes 4 inclusive, an exclusive upper one becomes 2.
  TERM t = guard.first;
  if (t.isVar() && subst && !subst[t.getIndex()].isNull()) t = subst[t.getIndex()];
  if (guard.second || !t.isInt()) return {t, guard.second};
  long long v = static_cast<long long>(t.getInt()) + step;
  if (v < INT_MIN || v > INT_MAX) return {t, false};
  return {TERM(static_cast<int>(v), 0), true};
}

// The integer value of a guard: its own, or the variable's binding.
bool guardValue(const AGGREGATEATOM::GUARD& guard, const TERM* subst, long long& value) {
  TERM t = guard.first;
  if (t.isVar()) {
    if (!subst) return false;
    t = subst[t.getIndex()];
  }
  if (!t.isInt()) return false;
  value = t.getInt();
  return true;
}

int compareBool(bool a, bool b) { return a == b ? 0 : (a ? 1 : -1); }

int compareGuards(const AGGREGATEATOM::GUARD& a, const AGGREGATEATOM::GUARD& b) {
  if (int c = compareBool(a.second, b.second)) return c;
  return a.first != b.first;
}

int compareSets(const AGGREGATESET* a, const AGGREGATESET* b) {
  // A missing set sorts before a present one, and two missing sets are equal.
  if (!a || !b) return a == b ? 0 : (a ? 1 : -1);
  if (a->count != b->count) return a->count < b->count ? -1 : 1;
  std::size_t n = std::min(a->elements.size(), b->elements.size());
  for (std::size_t i = 0; i < n; ++i) {
    const AGGREGATESET::ELEMENT &x = a->elements[i], &y = b->elements[i];
    if (int c = x.first != y.first) return c;
    unsigned xi = x.second.getIndex(), yi = y.second.getIndex();
    // Among equal values the atom with the larger table index comes first: 7 against 4 gives -1.
    if (xi != yi) return xi > yi ? -1 : 1;
  }
  return 0;
}

}  // namespace

AGGREGATEATOM::AGGREGATEATOM()
    : lowerGuard(TERM(0, 0), true), upperGuard(TERM(INT_MAX, 0), true) {}

AGGREGATEATOM::AGGREGATEATOM(AGGREGATEFUNCTION* function, const GUARD& lower, const GUARD& upper,
                             bool assignment)
    : function(function), lowerGuard(lower), upperGuard(upper), assignment(assignment) {}

// An interned source has no owned function: the copy then shares the table entry through
// functionIndex and needs the saved own bounds.
AGGREGATEATOM::AGGREGATEATOM(const AGGREGATEATOM& other)
    : function(other.function ? other.function->newAggregateFunction() : nullptr),
      functionIndex(other.functionIndex),
      lowerGuard(other.lowerGuard),
      upperGuard(other.upperGuard),
      assignment(other.assignment),
      assignmentValues(other.assignmentValues),
      ownMin(other.ownMin),
      ownMax(other.ownMax),
      ownMayEndEmpty(other.ownMayEndEmpty) {}

AGGREGATEATOM::AGGREGATEATOM(const AGGREGATEATOM& other, const TERM* subst)
    : lowerGuard(instantiateGuard(other.lowerGuard, subst, 1)),
      upperGuard(instantiateGuard(other.upperGuard, subst, -1)),
      assignment(other.assignment),
      assignmentValues(other.assignmentValues) {
  // The source may be interned already; the instance still gets a clone of its own, which can
  // change without touching the shared function.
  if (const AGGREGATEFUNCTION* source = other.getFunction())
    function = source->newAggregateFunction(subst);
}

// Only an owned function is freed here; interned ones belong to the keys of
// h2iAggregateFunctionTable.
AGGREGATEATOM::~AGGREGATEATOM() { delete function; }

AGGREGATEFUNCTION* AGGREGATEATOM::getFunction() {
  if (function) return function;
  if (functionIndex < i2hAggregateFunctionTable.size())
    return i2hAggregateFunctionTable[functionIndex];
  return nullptr;
}

const AGGREGATEFUNCTION* AGGREGATEATOM::getFunction() const {
  return const_cast<AGGREGATEATOM*>(this)->getFunction();
}

int AGGREGATEATOM::getMin() const { return function ? function->min : ownMin; }

int AGGREGATEATOM::getMax() const { return function ? function->max : ownMax; }

bool AGGREGATEATOM::mayEndEmpty() const {
  return function ? function->mayEndEmpty() : ownMayEndEmpty;
}

bool AGGREGATEATOM::isSatisfied(const TERM* subst) const {
  long long L, U;
  if (!guardValue(lowerGuard, subst, L) || !guardValue(upperGuard, subst, U)) return false;
  if (mayEndEmpty()) return false;
  long long min = getMin(), max = getMax();
  // With bounds 3 to 5, a lower guard of 3 passes only when inclusive, while 2 passes either way.
  bool lowerOk = L < min || (lowerGuard.second && L == min);
  bool upperOk = max < U || (upperGuard.second && U == max);
  return lowerOk && upperOk;
}

bool AGGREGATEATOM::isSatisfied() const { return isSatisfied(nullptr); }

bool AGGREGATEATOM::isViolated(const TERM* subst) const {
  long long L, U;
  if (!guardValue(lowerGuard, subst, L) || !guardValue(upperGuard, subst, U)) return true;
  // Exclusive guards are tightened in long long, so INT_MAX + 1 does not overflow. Exclusive
  // guards 3 and 4 give lo 4 and hi 3: no integer fits, whatever the bounds are.
  long long lo = lowerGuard.second ? L : L + 1;
  long long hi = upperGuard.second ? U : U - 1;
  return hi < lo || getMax() < lo || hi < getMin();
}

void AGGREGATEATOM::moveToHashes() {
  if (!function) return;
  if (function->set) {
    // The set goes first because a function key's hash and equality use setIndex. The contents may
    // be moved out, so what is deleted next is just the owned shell.
    function->setIndex = AGGREGATEFUNCTION::internSet(std::move(*function->set));
    delete function->set;
    function->set = nullptr;
  }
  // The clone becomes the table key. When an equal key exists, try_emplace leaves the temporary
  // key unmoved and its destructor frees the clone.
  AGGREGATEFUNCTION* clone = function->newAggregateFunction();
  if (!clone) return;
  // Must be read before the delete below, since getMin, getMax and mayEndEmpty answer from these
  // copies once function is null.
  ownMin = function->min;
  ownMax = function->max;
  ownMayEndEmpty = function->mayEndEmpty();
  unsigned next = static_cast<unsigned>(i2hAggregateFunctionTable.size());
  auto [it, inserted] = h2iAggregateFunctionTable.try_emplace(FUNCTION_KEY(clone), next);
  if (inserted) {
    // The pointer stays good when the map grows, as unordered_map does not move its nodes on a
    // rehash.
    i2hAggregateFunctionTable.push_back(it->first.function);
    ++aggregateFunctionsCount;
  }
  functionIndex = it->second;
  delete function;
  function = nullptr;
}

void AGGREGATEATOM::printGuard(const GUARD& guard, std::ostream& out) {
  if (guard.first.isVar())
    out << guard.first;
  else if (guard.first.isInt())
    out << guard.first.getInt();
}

int compareAggregateAtoms(const AGGREGATEATOM& a, const AGGREGATEATOM& b) {
  if (int c = compareGuards(a.lowerGuard, b.lowerGuard)) return c;
  if (int c = compareGuards(a.upperGuard, b.upperGuard)) return c;
  if (int c = compareBool(a.assignment, b.assignment)) return c;
  const AGGREGATEFUNCTION *fa = a.getFunction(), *fb = b.getFunction();
  if (!fa || !fb) return fa == fb ? 0 : (fa ? 1 : -1);
  // The symbolic sets.
  bool hasA = !fa->conjunction.empty(), hasB = !fb->conjunction.empty();
  if (hasA != hasB) return hasA ? 1 : -1;
  if (hasA) {
    if (int c = compare(&fa->variables, &fb->variables)) return c;
    if (fa->conjunction.size() != fb->conjunction.size())
      return fa->conjunction.size() < fb->conjunction.size() ? -1 : 1;
    for (std::size_t i = 0; i < fa->conjunction.size(); ++i)
      if (int c = fa->conjunction[i] != fb->conjunction[i]) return c;
  }
  if (int c = compareSets(fa->getSet(), fb->getSet())) return c;
  // Uses getMin rather than the function's min, which atoms interned to the same entry share.
  if (a.getMin() != b.getMin()) return a.getMin() < b.getMin() ? -1 : 1;
  return 0;
}

std::ostream& operator<<(std::ostream& out, const AGGREGATEATOM& aggregate) {
  AGGREGATEATOM::printGuard(aggregate.lowerGuard, out);
  out << (aggregate.lowerGuard.second ? " <= " : " < ");
  if (const AGGREGATEFUNCTION* function = aggregate.getFunction()) out << *function;
  out << (aggregate.upperGuard.second ? " <= " : " < ");
  AGGREGATEATOM::printGuard(aggregate.upperGuard, out);
  return out;
}
