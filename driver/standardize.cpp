// Standardisation of the aggregate literals of a body: the aggregated variables must be
// free, each set gets the body literals that bind its global variables, and aggregates
// that wait for a value assigned by another are rewritten after it.
#include "driver/standardize.h"

#include <algorithm>
#include <cstddef>
#include <set>

#include "driver/aggregate_rules.h"
#include "driver/parse_state.h"
#include "driver/parser_terms.h"
#include "model/aggregate.h"
#include "model/builtin.h"
#include "model/complex_term.h"

namespace {

using LITERAL = TLITERAL<ATOM>;
using BODY = TCONJUNCTION<LITERAL>;

// Counts the error and returns, so checking goes on and one body can yield several messages.
void reportError(const char* msg) {
  yyerror(msg);
  ++parser_errors;
}

bool isAggregate(const LITERAL& literal) {
  return literal.getType() == PREDICATE_NAMES::typeAggregate;
}
bool isBuiltin(const LITERAL& literal) { return literal.getType() == PREDICATE_NAMES::typeBuiltin; }

// Gives null for a built-in whose index is not in the map, so callers test the result before using
// it.
const BUILTIN_TYPE* builtinOf(const LITERAL& literal) {
  auto it = BUILTIN_TYPE::index_builtin_map.find(literal.getIndex());
  return it == BUILTIN_TYPE::index_builtin_map.end() ? nullptr : it->second;
}

// getNeedToBeBound() of a built-in literal, 0 for any other literal.
int needToBeBound(const LITERAL& literal) {
  if (!isBuiltin(literal)) return 0;
  const BUILTIN_TYPE* builtin = builtinOf(literal);
  return builtin ? builtin->getNeedToBeBound() : 0;
}

// The number of leading input arguments: k, or the arity plus k for a negative k.
std::size_t inputCount(int k, std::size_t arity) {
  // With arity 3, k = -1 gives 2 inputs and k = 5 is cut to 3; k = -4 gives -1, which becomes 0
  // before the cast to an unsigned type.
  long long count = k < 0 ? static_cast<long long>(arity) + k : k;
  if (count < 0) return 0;
  return std::min(static_cast<std::size_t>(count), arity);
}

bool occursIn(const TERM& arg, const TERM& x) {
  return arg == x || (arg.isComplex() && arg.getComplex().includesTerm(x));
}

bool occursInParams(const LITERAL& literal, const TERM& x) {
  if (const TERMS* params = literal.getParams())
    for (const TERM& arg : *params)
      if (occursIn(arg, x)) return true;
  return false;
}

bool occursInConjunction(const BODY& conjunction, const TERM& x) {
  for (const LITERAL& literal : conjunction)
    if (occursInParams(literal, x)) return true;
  return false;
}

bool contains(const std::vector<TERM>& terms, const TERM& t) {
  return std::find(terms.begin(), terms.end(), t) != terms.end();
}

// A positive atom that binds what it holds: not an aggregate, not a built-in that needs
// arguments bound.
bool bindsAsAtom(const LITERAL& literal) {
  return !literal.isNegative() && !isAggregate(literal) && needToBeBound(literal) == 0;
}

// Negative literals, built-ins that need arguments bound, and aggregates that do not
// assign a value need their variables bound.
bool isBindingDependent(const LITERAL& literal) {
  // Together with bindsAsAtom this sorts the literals: a positive aggregate that assigns its value
  // is the one kind that falls in neither group.
  if (literal.isNegative()) return true;
  if (isAggregate(literal)) {
    const AGGREGATEATOM* aggregate = literal.getAggregate();
    return aggregate == nullptr || !aggregate->assignment;
  }
  return isBuiltin(literal) && needToBeBound(literal) != 0;
}

// Inserts into the part of the literal's sign, which stays sorted by atom order and free of
// repetitions.
void orderedInsert(BODY& conjunction, const LITERAL& literal) {
  auto first = literal.isNegative() ? conjunction.negBegin() : conjunction.posBegin();
  auto last = literal.isNegative() ? conjunction.negEnd() : conjunction.posEnd();
  // The != of atoms is used as a three-way comparison: 0 means equal and a negative value means
  // the left atom comes first. An atom already present with this sign leaves the conjunction as it
  // was.
  for (auto it = first; it != last; ++it)
    if ((it->getAtom() != literal.getAtom()) == 0) return;
  auto at = first;
  while (at != last && (at->getAtom() != literal.getAtom()) < 0) ++at;
  // The position counts from the start of the whole conjunction, not of the sign's part, because
  // the copy below runs over both parts. Inserting b into the positive atoms a, c stops at c, so b
  // takes the place of c and c moves one up.
  std::size_t position = static_cast<std::size_t>(at - conjunction.begin());
  BODY result;
  for (std::size_t k = 0; k < conjunction.size(); ++k) {
    if (k == position) result.appendRaw(literal);
    result.appendRaw(conjunction[k]);
  }
  // The loop above never reaches a position equal to the size, so a literal that belongs at the
  // very end is appended here.
  if (position == conjunction.size()) result.appendRaw(literal);
  // The raw appends are followed by one recomputation of the border between the positive and
  // negative parts, on which posBegin, negBegin and the next insertion rely.
  result.recomputeSplit();
  conjunction = std::move(result);
}

// A single set literal needs an auxiliary atom when it holds a variable that is not
// aggregated over, or a function term or list.
bool needsAuxiliary(const LITERAL& literal, const std::vector<TERM>& aggregated) {
  // With X aggregated over, p(X,1) needs no auxiliary atom, while p(X,Y) does because of Y and
  // p(f(X)) does because of the function term.
  if (const TERMS* params = literal.getParams())
    for (const TERM& arg : *params)
      if ((arg.isVar() && !contains(aggregated, arg)) || arg.isComplex()) return true;
  return false;
}

// The search of addLitsToSaveAuxBody; resolving marks the built-ins whose inputs are being
// bound further up, so that built-ins binding each other's inputs end the search.
bool saveTerm(const TERM& term, const BODY& body, BODY& saved, unsigned i,
              ADJACENCY_LIST& dependencies, unsigned& dependencyCount,
              std::vector<bool>& resolving) {
  // The body size stands for "no candidate". An atom holding the term wins at once; otherwise an
  // assigning aggregate is preferred, even over a built-in found earlier, and a built-in is taken
  // only while there is no other candidate.
  std::size_t candidate = body.size();
  bool candidateIsAggregate = false;
  for (std::size_t j = 0; j < body.size(); ++j) {
    const LITERAL& literal = body[j];
    if (bindsAsAtom(literal)) {
      if (occursInParams(literal, term)) {
        saved.add(literal);
        return true;
      }
    } else if (isAggregate(literal)) {
      const AGGREGATEATOM* aggregate = literal.getAggregate();
      // An aggregate cannot supply a value to its own set, hence j != i.
      if (j != i && aggregate != nullptr && aggregate->assignment &&
          aggregate->lowerGuard.first == term) {
        candidate = j;
        candidateIsAggregate = true;
      }
    } else if (isBuiltin(literal) && candidate == body.size() && !resolving[j]) {
      const BUILTIN_TYPE* builtin = builtinOf(literal);
      if (builtin != nullptr && builtin->canProduceOutput() && literal.isBuiltinOutputVar(term))
        candidate = j;
    }
  }
  if (candidate == body.size()) return false;
  if (candidateIsAggregate) {
    // The aggregate literal is not added to saved here, since its own set may still be rewritten;
    // solveAggrDep adds it later. The counter holds the number of entries over all lists, repeated
    // ones included.
    dependencies[i].push_back(static_cast<unsigned>(candidate));
    ++dependencyCount;
    return true;
  }

  const LITERAL& builtin = body[candidate];
  std::vector<TERM> unbound = unboundTermsInConjunction(builtin, saved);
  if (!unbound.empty()) {
    // The parameters can be dereferenced because a literal without any has no unbound terms.
    const TERMS& params = *builtin.getParams();
    int k = needToBeBound(builtin);
    std::size_t inputs = inputCount(k, params.size());
    resolving[candidate] = true;
    for (const TERM& u : unbound) {
      std::size_t position = 0;
      while (position < params.size() && !occursIn(params[position], u)) ++position;
      bool found = position < params.size();
      if (k == 0 || (found && position >= inputs)) continue;
      // Each unbound input is searched for in the same body and collected into the same saved set.
      // On failure the literals already collected stay there, and the caller decides by a safety
      // check of the extended set.
      if (!saveTerm(u, body, saved, i, dependencies, dependencyCount, resolving)) {
        resolving[candidate] = false;
        return false;
      }
    }
    resolving[candidate] = false;
  }
  saved.add(builtin);
  return true;
}

}  // namespace

std::vector<TERM> unboundTermsInConjunction(const LITERAL& literal, const BODY& conjunction) {
  std::vector<TERM> result;
  const TERMS* params = literal.getParams();
  if (params == nullptr || params->empty()) return result;
  // A built-in that computes an output has just its leading inputs examined: with three arguments
  // and a need of -1, the first two. For other literals every argument counts.
  std::size_t examined = params->size();
  if (isBuiltin(literal)) {
    const BUILTIN_TYPE* builtin = builtinOf(literal);
    if (builtin != nullptr && builtin->canProduceOutput())
      examined = inputCount(builtin->getNeedToBeBound(), params->size());
  }
  // Only positive atoms of the conjunction count as binding. A variable computed by a built-in
  // there, or assigned by an aggregate, is still reported as unbound.
  auto bound = [&conjunction](const TERM& t) {
    for (auto it = conjunction.posBegin(); it != conjunction.posEnd(); ++it)
      if (bindsAsAtom(*it) && occursInParams(*it, t)) return true;
    return false;
  };
  for (std::size_t p = 0; p < examined; ++p) {
    const TERM& arg = (*params)[p];
    if (arg.isVar()) {
      if (!bound(arg)) result.push_back(arg);
    } else if (arg.isComplex()) {
      std::set<TERM> vars;
      arg.getComplex().getComplexVars(vars);
      for (const TERM& v : vars)
        if (!bound(v)) {
          // A function term or list is returned whole, and once, as soon as one of its variables
          // is unbound.
          result.push_back(arg);
          break;
        }
    }
  }
  return result;
}

bool addLitsToSaveAuxBody(const TERM& term, const BODY& body, BODY& saved, unsigned aggregateIndex,
                          ADJACENCY_LIST& dependencies, unsigned& dependencyCount) {
  // The marks start afresh for each search, one for each body literal.
  std::vector<bool> resolving(body.size(), false);
  return saveTerm(term, body, saved, aggregateIndex, dependencies, dependencyCount, resolving);
}

// Works in rounds: an aggregate is completed once those it depends on have empty lists. If
// aggregate 0 waits for 2 and 2 waits for 1, the first round completes 2 and the second completes
// 0. A round that completes nothing while entries remain means a cycle, and the result is false.
bool solveAggrDep(ADJACENCY_LIST& dependencies, unsigned& dependencyCount, BODY& body,
                  std::vector<std::pair<BODY, bool> >& extendedSets,
                  std::vector<BODY>& bindingLiterals) {
  bool resolvedSome = true;
  while (dependencyCount != 0 && resolvedSome) {
    resolvedSome = false;
    for (std::size_t i = 0; i < dependencies.size(); ++i) {
      if (dependencies[i].empty()) continue;
      bool ready = std::all_of(dependencies[i].begin(), dependencies[i].end(),
                               [&dependencies](unsigned j) { return dependencies[j].empty(); });
      if (!ready) continue;
      for (unsigned j : dependencies[i]) {
        // The set receives the assigning aggregate in its rewritten form, together with the
        // literals that bind that aggregate's own set. These are recorded for i as well, so an
        // aggregate that depends on i inherits the whole chain.
        orderedInsert(extendedSets[i].first, body[j]);
        bindingLiterals[i].add(body[j]);
        for (const LITERAL& literal : bindingLiterals[j]) {
          orderedInsert(extendedSets[i].first, literal);
          bindingLiterals[i].add(literal);
        }
        // Counted down once for each entry, even when a repeated entry inserts nothing new, to
        // match the counting in saveTerm.
        --dependencyCount;
      }
      // The empty list marks this aggregate as completed, which can make later ones ready in the
      // same round.
      dependencies[i].clear();
      buildAuxRule(body[i], body, extendedSets[i].first);
      resolvedSome = true;
    }
  }
  return dependencyCount == 0;
}

void standardizeBody(BODY& body) {
  std::vector<TERM> collected;
  bool hasAggregate = false;
  for (const LITERAL& literal : body)
    if (isAggregate(literal)) {
      hasAggregate = true;
      if (const AGGREGATEATOM* aggregate = literal.getAggregate())
        if (const AGGREGATEFUNCTION* function = aggregate->getFunction())
          collected.insert(collected.end(), function->variables.begin(), function->variables.end());
    }
  if (!hasAggregate) return;

  // The tables below and the stored dependencies are indexed by position in the body, so the
  // literals must keep their places until solveAggrDep has returned.
  const std::size_t n = body.size();
  ADJACENCY_LIST dependencies(n);
  unsigned dependencyCount = 0;
  std::vector<std::pair<BODY, bool> > extendedSets(n, {BODY(), false});
  std::vector<BODY> bindingLiterals(n);
  // Restored at the end, so changes to LocalVariables during the rewriting do not outlast the
  // call. The early return above comes before any change.
  LOCAL_VARIABLES saved = LocalVariables;

  for (std::size_t i = 0; i < n; ++i) {
    if (!isAggregate(body[i])) continue;
    AGGREGATEATOM* aggregate = body[i].getAggregate();
    const AGGREGATEFUNCTION* function = aggregate ? aggregate->getFunction() : nullptr;
    if (function == nullptr) continue;
    // A copy: buildAuxRule replaces the set this refers to.
    const std::vector<TERM> own = function->variables;

    // The aggregated terms are variables of the set, used nowhere else in the body and not
    // as the guard of any aggregate.
    bool notFree = false;
    for (const TERM& t : own)
      if (!t.isVar() || !occursInConjunction(function->conjunction, t)) notFree = true;
    // The loop includes the aggregate itself, so aggregating over X with X as its own guard is
    // refused too. The sets of other aggregates are left to the next check.
    for (std::size_t j = 0; j < n && !notFree; ++j) {
      if (isAggregate(body[j])) {
        const AGGREGATEATOM* other = body[j].getAggregate();
        if (other &&
            (contains(own, other->lowerGuard.first) || contains(own, other->upperGuard.first)))
          notFree = true;
      } else {
        for (const TERM& t : own)
          if (occursInParams(body[j], t)) notFree = true;
      }
    }
    if (notFree) {
      reportError("Terms to be aggregated over must be free variables");
      continue;
    }

    // If one aggregate ranges over X and another over Y with p(X,Y) in its set, the second is
    // reported. Both may aggregate over the same name, since own variables are skipped.
    for (const TERM& v : collected)
      if (v.isVar() && !contains(own, v) && occursInConjunction(function->conjunction, v))
        reportError(
            "Variables to be aggregated over can not be used in a different aggregate atom");

    BODY extended;
    for (const LITERAL& literal : function->conjunction) orderedInsert(extended, literal);

    // Comparing with this value later shows whether the search made this aggregate wait for
    // another one.
    unsigned before = dependencyCount;
    bool notSaved = false;
    for (const LITERAL& literal : extended) {
      if (!isBindingDependent(literal)) continue;
      for (const TERM& u : unboundTermsInConjunction(literal, extended))
        if (!addLitsToSaveAuxBody(u, body, bindingLiterals[i], static_cast<unsigned>(i),
                                  dependencies, dependencyCount))
          notSaved = true;
    }
    // Inserted only after the loop, which iterates over extended and would be upset by a change to
    // it.
    for (const LITERAL& literal : bindingLiterals[i]) orderedInsert(extended, literal);

    // A failed search alone is no error: the set may bind the variable itself through a built-in,
    // which unboundTermsInConjunction does not count. The full safety check settles it.
    if (notSaved && !extended.isSafe()) {
      reportError("Aggregate conjunction is not safe");
      extendedSets[i] = {BODY(), false};
      continue;
    }
    extendedSets[i] = {extended, true};

    if (dependencyCount != before) continue;  // rewritten once its dependencies are
    if (extended.size() != 1 || needsAuxiliary(extended[0], own))
      buildAuxRule(body[i], body, extended);
  }

  // Runs after the loop so that every aggregate without dependencies already has its final form
  // when it is copied into the sets of others. Two aggregates that each need the other's value end
  // in this error.
  if (!solveAggrDep(dependencies, dependencyCount, body, extendedSets, bindingLiterals))
    reportError("Cyclic dependency among aggregates");
  LocalVariables = saved;
}
