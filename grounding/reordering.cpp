// The priority-driven body reordering: a greedy pass that places, position by position, the
// literal of best priority given the variables bound so far, with size estimates as ties.
#include "grounding/reordering.h"

#include <algorithm>
#include <iostream>

#include "driver/exit.h"
#include "driver/options.h"
#include "grounding/ordered_body.h"
#include "grounding/selectivity.h"
#include "model/aggregate.h"
#include "model/builtin.h"
#include "model/complex_term.h"

namespace {

using PN = PREDICATE_NAMES;

// An index missing from the map and one mapped to a null object both end the run as an internal
// error, so callers can use the reference without a check.
const BUILTIN_TYPE& builtinOf(const ATOM& atom) {
  auto it = BUILTIN_TYPE::index_builtin_map.find(atom.getIndex());
  if (it == BUILTIN_TYPE::index_builtin_map.end() || !it->second)
    InternalError("built-in predicate without built-in object");
  return *it->second;
}

// A term whose variables, at any depth, are all bound (constants trivially).
bool termBound(const TERM& t, const bool* bound) {
  if (t.isVar()) return bound[t.getIndex()];
  if (t.isComplex()) return !t.getComplex().isUnbound(bound);
  return true;
}


}  // namespace

// Decides whether a selectivity request also covers the delta interpretation. EDB predicates,
// built-ins and solved predicates are asked for without it.
bool OrderedBody::considersDelta(const ATOM& atom) const {
  PN::TYPE type = atom.getType();
  return type != PN::typeEDB && type != PN::typeBuiltin && !isSolved(atom.getIndex());
}

// Without a dictionary every selectivity is 0, so callers need no null test of their own.
double OrderedBody::selectivityOf(const ATOM& atom, unsigned argument, bool considerDelta) const {
  return dictionary ? dictionary->getSelectivity(atom, considerDelta, argument, delta) : 0.0;
}

// Aggregates and literals without an argument list count as 0 bound. In assignPriority the latter
// also have n = 0, so a propositional literal passes as fully bound.
unsigned OrderedBody::getNumberBound(const LITERAL& literal, const bool* bound) const {
  const TERMS* args = literal.getParams();
  if (literal.getType() == PN::typeAggregate || !args) return 0;
  unsigned count = 0;
  for (const TERM& arg : *args)
    if (termBound(arg, bound)) ++count;
  return count;
}

// The sign of needed picks the rule: 0 asks for nothing, k > 0 for the first k arguments, -k for
// all but the last k. With three arguments, 2 and -1 both check arguments 0 and 1.
bool OrderedBody::isEnoughBound(const LITERAL& literal, const bool* bound, int needed) const {
  if (needed == 0) return true;
  const TERMS* args = literal.getParams();
  if (!args) return false;
  std::size_t n = args->size();
  std::size_t checked;
  if (needed > 0) {
    checked = std::min(n, static_cast<std::size_t>(needed));
  } else {
    // Widened before the negation, so that even the smallest int can be negated. With more outputs
    // than arguments, checked becomes 0 and the literal counts as bound enough.
    std::size_t outputs = static_cast<std::size_t>(-static_cast<long long>(needed));
    checked = n > outputs ? n - outputs : 0;
  }
  for (std::size_t i = 0; i < checked; ++i)
    if (!termBound((*args)[i], bound)) return false;
  return true;
}

// An aggregate can be placed once its global variables are all bound. The one exception is an
// assignment with a single unbound global, which it may bind itself if isEvaluableAssignment
// agrees.
bool OrderedBody::aggrCanBePlaced(const LITERAL& literal, const bool* bound) const {
  unsigned written = writtenIndexOf(literal);
  unsigned unbound = 0;
  for (unsigned v : globalVariables[written])
    if (!bound[v]) ++unbound;
  if (unbound == 0) return true;
  const AGGREGATEATOM* aggregate = literal.getAggregate();
  if (unbound == 1 && aggregate && aggregate->assignment)
    return isEvaluableAssignment(literal, written, bound);
  return false;
}

// Rejects the assignment if an unbound global is a plain argument of the auxiliary atom: the
// unbound variable must be one the aggregate computes, not one that selects its set.
bool OrderedBody::isEvaluableAssignment(const LITERAL& literal, unsigned writtenIndex,
                                        const bool* bound) const {
  const ATOM* aux = auxiliaryAtom(literal);
  const std::set<unsigned>& globals = globalVariables[writtenIndex];
  if (aux && aux->getParams())
    for (const TERM& arg : *aux->getParams())
      if (arg.isVar() && globals.count(arg.getIndex()) && !bound[arg.getIndex()]) return false;
  // An assignment is evaluated only over a final extension of its set.
  if (!solved || !aux || !solved[aux->getIndex()]) return false;
  return isComplete(aux->getIndex());
}

// The priority depends on the variables bound so far, so AdvancedReordering asks again for each
// remaining literal at each position. Only built-ins and aggregates have a blocked priority; a
// negative literal with unbound arguments merely sorts late.
PRIORITY OrderedBody::assignPriority(const LITERAL& literal, const bool* bound) const {
  PN::TYPE type = literal.getType();
  if (type == PN::typeAggregate)
    return aggrCanBePlaced(literal, bound) ? PRIORITY_AGGREGATE : PRIORITY_AGGREGATE_BLOCKED;
  const TERMS* args = literal.getParams();
  unsigned n = args ? static_cast<unsigned>(args->size()) : 0;
  // A null argument list does not count as isolated, only an existing empty one does. Built-ins
  // are kept out because their binding needs must be checked first.
  if (type != PN::typeBuiltin && args && (args->empty() || isIsolated(literal)))
    return PRIORITY_ISOLATED;
  bool fullyBound = getNumberBound(literal, bound) == n;
  if (type != PN::typeBuiltin) {
    if (literal.isNegative())
      return fullyBound ? PRIORITY_NEGATIVE_BOUND : PRIORITY_NEGATIVE_UNBOUND;
    return fullyBound ? PRIORITY_POSITIVE_BOUND : PRIORITY_POSITIVE_PARTIAL;
  }
  const BUILTIN_TYPE& builtin = builtinOf(literal);
  int id = builtin.getId();
  // Tested before the general fully bound case, or #rand with all arguments bound would be placed
  // first instead of after the ordinary literals.
  if (id == BUILTIN_ID_RAND)
    return fullyBound || isEnoughBound(literal, bound, builtin.getNeedToBeBound())
               ? PRIORITY_RAND
               : PRIORITY_BUILTIN_BLOCKED;
  if (fullyBound) return PRIORITY_BUILTIN_EVALUABLE;
  if (id == BUILTIN_ID_INT) return PRIORITY_INT_UNBOUND;
  return isEnoughBound(literal, bound, builtin.getNeedToBeBound()) ? PRIORITY_BUILTIN_EVALUABLE
                                                                   : PRIORITY_BUILTIN_BLOCKED;
}

// Estimates the cost of matching a positive literal next, starting from its size; smaller is
// better. For size 100 and one variable occurring twice, with current and initial domain 10, the
// estimate is 100 * 10 / (10 * 10) = 10. If the variable is bound and the selectivity is 5, it
// falls to 10 * 5 / 100 = 0.5.
double OrderedBody::priorityPosStdLiteral(const LITERAL& literal, unsigned size,
                                          const bool* bound, const double* domains,
                                          const double* initialDomains,
                                          const unsigned* argumentOccurrences) const {
  double estimate = static_cast<double>(size);
  const TERMS* args = literal.getParams();
  if (!args) return estimate;
  for (unsigned j = 0; j < args->size(); ++j) {
    const TERM& arg = (*args)[j];
    // Constants and function terms leave the estimate as it is, even when a function term contains
    // bound variables.
    if (!arg.isVar()) continue;
    unsigned v = arg.getIndex();
    double initial = initialDomains[v];
    if (argumentOccurrences[v] > 1) estimate = estimate * domains[v] / (initial * initial);
    if (bound[v])
      estimate = estimate * selectivityOf(literal, j, considersDelta(literal)) / (initial * initial);
  }
  return estimate;
}

// True means that a, the best so far, keeps its place. Equal priorities keep a as well, so the
// starting order decides, except between two partly bound positive literals, where the estimates
// decide.
bool OrderedBody::precede(const LITERAL& a, const LITERAL& b, PRIORITY priorityA,
                          PRIORITY priorityB, const bool* bound, const double* domains,
                          const double* initialDomains,
                          const unsigned* argumentOccurrences) const {
  if (priorityA != PRIORITY_POSITIVE_PARTIAL || priorityB != PRIORITY_POSITIVE_PARTIAL)
    return priorityA <= priorityB;
  // Records that the result rests on sizes and selectivities, which can change between runs.
  // AdvancedReordering then does not keep the order for reuse.
  usedEstimates = true;
  unsigned sizeA = getSize(a), sizeB = getSize(b);
  double estimateA =
      priorityPosStdLiteral(a, sizeA, bound, domains, initialDomains, argumentOccurrences);
  double estimateB =
      priorityPosStdLiteral(b, sizeB, bound, domains, initialDomains, argumentOccurrences);
  if (estimateB > estimateA) return true;
  // Equal estimates go to the smaller relation, then to the literal with more unbound arguments,
  // and a full tie keeps a. The subtraction is done in a signed type so that it cannot wrap.
  if (estimateB == estimateA) {
    if (sizeA < sizeB) return true;
    if (sizeA == sizeB) {
      long long unboundA = static_cast<long long>(a.getArity()) - getNumberBound(a, bound);
      long long unboundB = static_cast<long long>(b.getArity()) - getNumberBound(b, bound);
      return unboundA >= unboundB;
    }
  }
  return false;
}

// Expects both arrays zeroed and indexed by variable. The initial domain of a variable is the
// largest selectivity it has in a positive ordinary literal: 4 in one and 10 in another give 10.
void OrderedBody::computeDomainsAndOccurrences(double* initialDomains,
                                               unsigned* argumentOccurrences) const {
  for (unsigned i = 0; i < literalCount; ++i) {
    const LITERAL& literal = (*body)[i];
    const TERMS* args = literal.getParams();
    if (literal.getType() == PN::typeAggregate || !args) continue;
    bool domainSource = !literal.isNegative() && literal.getType() != PN::typeBuiltin;
    for (unsigned j = 0; j < args->size(); ++j) {
      const TERM& arg = (*args)[j];
      if (!arg.isVar()) continue;
      unsigned v = arg.getIndex();
      // Counts argument positions, not literals, so a variable written twice in one literal
      // already counts as 2. Negative literals and built-ins add to this count but not to the
      // domain.
      ++argumentOccurrences[v];
      if (domainSource) {
        double s = selectivityOf(literal, j, considersDelta(literal));
        if (s > initialDomains[v]) initialDomains[v] = s;
      }
    }
  }
}

// Selects greedily: position d gets the best of the literals from d on, which then binds its
// variables and so changes the priorities for the next position. A blocked literal as the best
// ends the pass early, with the positions before d already arranged.
void OrderedBody::AdvancedReordering() {
  if (builtinStatus == 0 && aggregateStatus == 0 && literalCount - tailCount <= 1) return;
  // Decided by priorities alone, the order depends on the order it starts from and on
  // nothing that changes between configurations: the same start gives the same result.
  if (reuseReordering()) {
    if (!noGroundFlag && OptionStatsGrounding) printReorderedRule(std::cerr);
    return;
  }
  // The starting order must be saved before any swap, since reuseReordering compares against it.
  // Clearing the flag here means that an early return leaves no order to reuse.
  reorderedFrom.assign(order.begin(), order.end());
  reorderedValid = false;
  usedEstimates = false;

  std::size_t n = occurrences.size();
  initialDomains.assign(n, 0.0);
  argumentOccurrences.assign(n, 0);
  // The buffer is replaced only when too small and may hold marks from an earlier body, hence the
  // fill below.
  if (boundSize < n || !boundVariables) {
    boundVariables.reset(new bool[n + 1]);
    boundSize = n;
  }
  bool* bound = boundVariables.get();
  std::fill_n(bound, n, false);
  computeDomainsAndOccurrences(initialDomains.data(), argumentOccurrences.data());
  // The copy shrinks as literals are placed, while initialDomains stays fixed as the divisor.
  domains = initialDomains;

  for (unsigned d = 0; d < literalCount; ++d) {
    unsigned best = d;
    PRIORITY bestPriority = assignPriority(literalAt(d), bound);
    for (unsigned i = d + 1; i < literalCount; ++i) {
      PRIORITY priority = assignPriority(literalAt(i), bound);
      if (!precede(literalAt(best), literalAt(i), bestPriority, priority, bound, domains.data(),
                   initialDomains.data(), argumentOccurrences.data())) {
        best = i;
        bestPriority = priority;
      }
    }

    // This is the highest priority value, so all the literals left are aggregates that cannot be
    // placed. The cycle is reported only if the auxiliary predicate is solved and complete;
    // otherwise the pass stops without setting the status.
    if (bestPriority == PRIORITY_AGGREGATE_BLOCKED) {
      const LITERAL& literal = literalAt(best);
      const ATOM* aux = auxiliaryAtom(literal);
      if (solved && aux && isSolved(aux->getIndex()) && isComplete(aux->getIndex())) {
        std::cerr << "Cyclic assignment dependency for _"
                  << literal.getAggregate()->lowerGuard.first.getIndex() << " in " << literal
                  << '\n';
        aggregateStatus = 2;
      }
      return;
    }
    // Whatever else is left is at best another blocked built-in, a negative literal or a blocked
    // aggregate. None of them can bind the missing variables, so going on would not help.
    if (bestPriority == PRIORITY_BUILTIN_BLOCKED) {
      std::cerr << "Cyclic dependency among aggregates and builtins \n";
      builtinStatus = 2;
      return;
    }

    // The literal displaced from d moves to the old position of the best one, which can alter
    // later ties.
    swapPositions(d, best);
    const LITERAL& placed = literalAt(d);
    PN::TYPE type = placed.getType();
    const TERMS* args = placed.getParams();
    if (type == PN::typeAggregate) {
      const ATOM* aux = auxiliaryAtom(placed);
      // The auxiliary predicate's statistics are filled in when its aggregate is placed, unless
      // already computed, and without the delta.
      if (aux && dictionary && !dictionary->isComputed(aux->getIndex()))
        dictionary->computeSelectivity(*aux, false, delta);
      const AGGREGATEATOM* aggregate = placed.getAggregate();
      // Only a positive assignment binds its guard variable; other aggregates bind nothing.
      if (!placed.isNegative() && aggregate && aggregate->assignment &&
          aggregate->lowerGuard.first.isVar())
        bound[aggregate->lowerGuard.first.getIndex()] = true;
    } else if (!placed.isNegative() && args) {
      for (unsigned j = 0; j < args->size(); ++j) {
        const TERM& arg = (*args)[j];
        if (!arg.isVar()) continue;
        unsigned v = arg.getIndex();
        double x = type == PN::typeBuiltin ? 1.0
                                           : selectivityOf(placed, j, considersDelta(placed));
        // Scales the domain by the placed literal's share of the initial one. With initial domain
        // 10, selectivity 4 gives 4 * 10 / 10 = 4, and a later literal with selectivity 5 gives 5
        // * 4 / 10 = 2. A built-in counts as selectivity 1.
        domains[v] = x * domains[v] / initialDomains[v];
      }
      // Binds variables nested in function terms too, unlike the domain update above, which
      // handles plain variable arguments only.
      forEachVariable(*args, [bound](const TERM& v) { bound[v.getIndex()] = true; });
    }
  }

  statisticsUsed = usedEstimates;
  // An order is reusable only if priorities alone chose it. Aggregates rule it out as well, since
  // their priority depends on which predicates are solved and complete.
  reorderedValid = !usedEstimates && aggregateStatus == 0 && builtinStatus != 2;
  if (reorderedValid) reorderedTo.assign(order.begin(), order.end());
  reorderedBody = body;
  if (!noGroundFlag && OptionStatsGrounding) printReorderedRule(std::cerr);
}

// Requires the same body and the same starting order, then puts the saved order back position by
// position. The size test must come before std::equal, which does not check the length of
// reorderedFrom.
bool OrderedBody::reuseReordering() {
  if (!reorderedValid || reorderedBody != body || aggregateStatus != 0 ||
      reorderedFrom.size() != literalCount ||
      !std::equal(order.begin(), order.end(), reorderedFrom.begin()))
    return false;
  for (unsigned p = 0; p < literalCount; ++p) place(reorderedTo[p], p);
  return true;
}

// Walks positions rather than written indices, so it shows the chosen order.
void OrderedBody::printReorderedRule(std::ostream& out) const {
  if (!OptionStatsGrounding) return;
  out << "               Ordered Body:\n               ";
  for (unsigned p = 0; p < literalCount; ++p) {
    const LITERAL& literal = literalAt(p);
    if (p > 0) out << ", ";
    if (literal.isNegative()) out << "not ";
    out << literal.getAtom();
  }
  out << '\n';
}
