// The search steps at built-in and aggregate literals: built-ins are evaluated by their
// objects; an aggregate's ground set and bounds are computed from EDB and I, then tested.
#include <algorithm>
#include <climits>
#include <vector>

#include "driver/exit.h"
#include "driver/program.h"
#include "grounding/grounding.h"
#include "model/aggregate.h"
#include "model/aggregate_function.h"
#include "model/builtin.h"
#include "model/complex_term.h"

namespace {

using PN = PREDICATE_NAMES;

// A guard's integer value: its own, or the integer its variable is bound to.
bool guardValue(const AGGREGATEATOM::GUARD& guard, const TERM* subst, long long& value) {
  TERM t = guard.first;
  if (t.isVar()) t = subst[t.getIndex()];
  if (!t.isInt()) return false;
  value = t.getInt();
  return true;
}

// The test of an aggregate literal whose set and bounds are computed: a positive literal
// holds unless the aggregate is certainly false, a negative one holds unless it is
// certainly true. A guard without an integer value makes either fail.
bool evaluateAggregate(const AGGREGATEATOM& aggregate, bool negative, const TERM* subst) {
  const AGGREGATEFUNCTION* function = aggregate.getFunction();
  if (function->isUndefinedOnEmptySet()) return false;
  long long lower, upper;
  if (!guardValue(aggregate.lowerGuard, subst, lower) ||
      !guardValue(aggregate.upperGuard, subst, upper))
    return false;
  long long lowest = aggregate.lowerGuard.second ? lower : lower + 1;
  long long highest = aggregate.upperGuard.second ? upper : upper - 1;
  long long min = function->min, max = function->max;
  bool possible = highest >= lowest && max >= lowest && highest >= min;
  if (!possible) return negative;
  return !negative || !aggregate.isSatisfied(subst);
}

// The argument of a partly bound set literal to look its atoms up by: a bound one that
// the index covers, else the first bound one (fresh is then true); -1 when no argument or
// every argument is bound.
int setLookupArgument(const TLITERAL<ATOM>& literal, const TERM* subst, const INDEX_TYPE* index,
                      bool& fresh) {
  fresh = false;
  const TERMS* args = literal.getParams();
  if (!args) return -1;
  int first = -1;
  bool open = false;
  for (unsigned j = 0; j < args->size(); ++j) {
    const TERM& t = (*args)[j];
    bool bound = t.isVar() ? !subst[t.getIndex()].isNull()
                           : !t.isComplex() || t.getComplex().isGround();
    if (!bound) {
      open = true;
      continue;
    }
    if (index && j < index->getArity() && index->isIndexed(j)) return static_cast<int>(j);
    if (first == -1) first = static_cast<int>(j);
  }
  if (!open || first == -1) return -1;
  fresh = true;
  return first;
}

}  // namespace

bool GROUNDING::MatchBuiltin(const LITERAL& literal, cell* c) {
  unsigned p = literal.getIndex();
  const BUILTIN_TYPE* builtin = p < builtinObjects.size() ? builtinObjects[p] : nullptr;
  if (!builtin) {
    auto found = BUILTIN_TYPE::index_builtin_map.find(p);
    if (found == BUILTIN_TYPE::index_builtin_map.end() || !found->second)
      InternalError("built-in predicate without built-in object");
    builtin = found->second;
    // Kept for the next evaluation once the predicate's entry exists (isFunctional).
    if (p < builtinObjects.size()) builtinObjects[p] = builtin;
  }
  if (builtin->isFunctional())
    return static_cast<const FUNCTIONAL_BUILTIN*>(builtin)->evaluate(literal, substitution.get());
  if (!c) InternalError("enumerating built-in without its cell");
  return static_cast<const NON_FUNCTIONAL_BUILTIN*>(builtin)->evaluate(
      literal, substitution.get(), c->enumerationValue);
}

bool GROUNDING::isRecursiveAggregate(const AGGREGATEATOM& aggregate, unsigned component) const {
  if (component == ~0u || !depGraph) return false;
  const AGGREGATEFUNCTION* function = aggregate.getFunction();
  if (!function) return false;
  if (!function->conjunction.empty())
    return depGraph->getAtomComponent(function->conjunction[0].getAtom()) >= component;
  const AGGREGATESET* set = function->getSet();
  if (!set) return false;
  for (const AGGREGATESET::ELEMENT& element : set->elements) {
    unsigned node = DEPGRAPH<ATOM>::getNode(element.second.getTheRealOne());
    if (!depGraph->isNode(node) || depGraph->getComponentOf(node) >= component) return true;
  }
  return false;
}

template <class L>
bool GROUNDING::MatchAggregate(L& literal, TERM* subst) {
  AGGREGATEATOM* aggregate = literal.getAggregate();
  AGGREGATEFUNCTION* function = aggregate ? aggregate->function : nullptr;
  if (!function || function->conjunction.empty())
    InternalError("aggregate literal without its own set literal");
  // Every visit computes the set afresh.
  function->initBounds();
  function->clearSet();

  // A bound lower-guard variable turns an assignment into a comparison for good.
  const TERM& lower = aggregate->lowerGuard.first;
  const TERM& upper = aggregate->upperGuard.first;
  if (lower.isVar() && !subst[lower.getIndex()].isNull()) aggregate->assignment = false;
  if (!aggregate->assignment) {
    if (lower.isVar() && !subst[lower.getIndex()].isInt()) return false;
    if (upper.isVar() && !subst[upper.getIndex()].isInt()) return false;
  }

  const LITERAL& set = function->conjunction[0];
  unsigned p = set.getIndex();
  if (p >= atomCountsI.size() || atomCountsI[p] == 0) {
    // No atom of the set's predicate exists: no element.
    function->finishBounds();
    return true;
  }
  const TERM& valueTerm = function->variables.empty() ? TERM() : function->variables[0];
  bool edb = set.getType() == PN::typeEDB;
  // matched: the argument list of the atom the set literal matched, null when it was
  // looked up bound; an element then shares that list instead of a copy of its own.
  auto report = [&](const TERMS* matched) {
    const LITERAL& element = instance(set, subst);
    // Facts of EDB have no status entry; nothing of EDB is undefined.
    ATOM_STATUS::BITS bits = edb ? 0 : statusOf(element);
    TERM value = COMPLEX_TERM::bindTerm(valueTerm, subst);
    if (edb ? edbFacts.contains(element) : (bits & ATOM_STATUS::TRUE_I)) {
      function->notifyTrueTerm(value);
    } else if (bits & ATOM_STATUS::UNDEFINED_I) {
      function->addElement(value, matched ? GATOM(ATOM::sharingArgs(p, matched)) : GATOM(element));
      function->notifyUndefinedTerm(value);
    }
  };

  // A bound argument spares a scan of the whole predicate: the set's predicate is final, so
  // an index made for it now stays complete.
  bool fresh;
  int argument = setLookupArgument(set, subst, p < indices.size() ? indices[p] : nullptr, fresh);
  if (fresh) createIndexFor(indices, set, static_cast<unsigned>(argument), false, nullptr);
  const INDEX_TYPE* index = p < indices.size() ? indices[p] : nullptr;
  cell c(set, subst, nullptr, atomCountsI.data(), nullptr, CONSIDER_I, index, argument);
  if (c.isAllBound()) {
    report(nullptr);
  } else {
    // The set literal's variables that are open now are the ones each match binds.
    std::size_t mark = trail.size();
    recordUnbound(set, subst);
    std::size_t end = trail.size();
    while (Match(set, c, subst, 0, nullptr)) {
      report(lastMatchedArgs);
      for (std::size_t k = mark; k < end; ++k) subst[trail[k]] = TERM();
    }
    trail.resize(mark);
    // An index yields its atoms in the order they were indexed; the elements keep the order
    // of the atom set, as a scan of the predicate finds them.
    if (c.getIndexArgument() != -1 && function->set && function->set->elements.size() > 1)
      std::sort(function->set->elements.begin(), function->set->elements.end(),
                [](const AGGREGATESET::ELEMENT& a, const AGGREGATESET::ELEMENT& b) {
                  return (a.second.getTheRealOne() != b.second.getTheRealOne()) < 0;
                });
  }
  function->finishBounds();
  return true;
}

bool GROUNDING::MatchAggregateLiteral(const LITERAL& literal, unsigned component) {
  LITERAL& l = const_cast<LITERAL&>(literal);
  AGGREGATEATOM* aggregate = l.getAggregate();
  if (!aggregate || !aggregate->function) InternalError("aggregate literal without function");
  if (isRecursiveAggregate(*aggregate, component)) return true;

  TERM* subst = substitution.get();
  const TERM lower = aggregate->lowerGuard.first;
  bool pending = aggregate->assignment && lower.isVar() && !aggregate->assignmentValues.empty();
  if (!pending) {
    if (!MatchAggregate(l, subst)) return false;
    if (!(aggregate->assignment && lower.isVar()))
      return evaluateAggregate(*aggregate, l.isNegative(), subst);
    AGGREGATEFUNCTION* function = aggregate->function;
    aggregate->assignmentValues.clear();
    function->computeAssignmentValues(aggregate->assignmentValues, function->min);
  }

  // An assignment: the candidate values in turn, until one of them passes the test. A
  // value that fails leaves the rest to this position rather than to an earlier one,
  // whose bindings they were not computed for.
  while (!aggregate->assignmentValues.empty()) {
    subst[lower.getIndex()] = TERM(aggregate->assignmentValues.front(), 0);
    aggregate->assignmentValues.pop_front();
    if (evaluateAggregate(*aggregate, l.isNegative(), subst)) return true;
  }
  subst[lower.getIndex()] = TERM();
  return false;
}

template bool GROUNDING::MatchAggregate<ATOM>(ATOM&, TERM*);
template bool GROUNDING::MatchAggregate<GROUNDING::LITERAL>(LITERAL&, TERM*);
