// The safety check of rules and bodies: positive ordinary atoms bind their variables,
// built-ins that compute an output bind it once their inputs are bound, assigning
// aggregates bind their guard, and negative literals, other built-ins and the remaining
// aggregates need their variables bound.
#include "driver/safety.h"

#include <cstddef>
#include <vector>

#include "model/aggregate.h"
#include "model/builtin.h"
#include "model/complex_term.h"
#include "model/rule.h"

namespace {

using LITERAL = TLITERAL<ATOM>;
using BOUND = std::vector<const LITERAL*>;

const BUILTIN_TYPE* builtinOf(const ATOM& atom) {
  auto it = BUILTIN_TYPE::index_builtin_map.find(atom.getIndex());
  return it == BUILTIN_TYPE::index_builtin_map.end() ? nullptr : it->second;
}

bool isBuiltin(const ATOM& atom) { return atom.getType() == PREDICATE_NAMES::typeBuiltin; }
bool isAggregate(const ATOM& atom) { return atom.getType() == PREDICATE_NAMES::typeAggregate; }

// A positive literal that binds the variables it holds: an ordinary atom, or a built-in
// that needs nothing bound.
bool bindsLikeAtom(const LITERAL& literal) {
  if (literal.isNegative() || isAggregate(literal)) return false;
  if (!isBuiltin(literal)) return true;
  const BUILTIN_TYPE* builtin = builtinOf(literal);
  return builtin != nullptr && builtin->getNeedToBeBound() == 0;
}

// A positive aggregate literal that assigns its value to its (lower) guard.
const AGGREGATEATOM* assigningAggregate(const LITERAL& literal) {
  if (literal.isNegative() || !isAggregate(literal)) return nullptr;
  const AGGREGATEATOM* aggregate = literal.getAggregate();
  return aggregate != nullptr && aggregate->assignment ? aggregate : nullptr;
}

bool occursIn(const TERM& arg, const TERM& x) {
  return arg == x || (arg.isComplex() && arg.getComplex().includesTerm(x));
}

bool savesOne(const LITERAL& literal, const TERM& x) {
  const TERMS* args = literal.getParams();
  if (bindsLikeAtom(literal)) {
    if (args)
      for (const TERM& arg : *args)
        if (occursIn(arg, x)) return true;
    return false;
  }
  if (const AGGREGATEATOM* aggregate = assigningAggregate(literal))
    return aggregate->lowerGuard.first == x;
  if (!isBuiltin(literal)) return false;
  const BUILTIN_TYPE* builtin = builtinOf(literal);
  if (builtin == nullptr || args == nullptr) return false;
  if (builtin->getId() == 0) {
    // X = c with a string constant or an integer on the other side.
    if (args->size() != 2) return false;
    const TERM &a = (*args)[0], &b = (*args)[1];
    return (a == x && (b.isString() || b.isInt())) || (b == x && (a.isString() || a.isInt()));
  }
  return builtin->canProduceOutput() && literal.isBuiltinOutputVar(x);
}

bool savesAny(const BOUND& literals, const TERM& x) {
  for (const LITERAL* literal : literals)
    if (savesOne(*literal, x)) return true;
  return false;
}

// Whether bound(v) holds for every variable of the argument: the argument itself when it
// is a variable, every variable inside it at any depth when it is a non-ground function
// term or list.
template <class F>
bool argumentBound(const TERM& arg, F bound) {
  if (arg.isVar()) return bound(arg);
  if (!arg.isComplex() || arg.getComplex().isGround()) return true;
  bool all = true;
  arg.getComplex().foreachVar([&](const TERM& v) {
    if (all && !bound(v)) all = false;
  });
  return all;
}

// Every variable of the arguments [0, count) is bound by the literals.
bool argumentsBound(const LITERAL& literal, std::size_t count, const BOUND& bound) {
  const TERMS* args = literal.getParams();
  if (args == nullptr) return true;
  if (count > args->size()) count = args->size();
  for (std::size_t i = 0; i < count; ++i)
    if (!argumentBound((*args)[i], [&](const TERM& v) { return savesAny(bound, v); }))
      return false;
  return true;
}

// An aggregate literal: its variable guards are bound, and every variable of the negated
// and built-in literals of its set is bound by the bound set or by the set itself (for a
// function term or list: all its variables by one of the two).
bool aggregateReady(const LITERAL& literal, const BOUND& bound) {
  const AGGREGATEATOM* aggregate = literal.getAggregate();
  if (aggregate == nullptr) return true;
  for (const TERM* guard : {&aggregate->lowerGuard.first, &aggregate->upperGuard.first})
    if (guard->isVar() && !savesAny(bound, *guard)) return false;
  const AGGREGATEFUNCTION* function = aggregate->getFunction();
  if (function == nullptr) return true;
  const TCONJUNCTION<LITERAL>& set = function->conjunction;
  auto byBound = [&](const TERM& v) { return savesAny(bound, v); };
  auto bySet = [&](const TERM& v) { return Saves(set, v); };
  for (const LITERAL& element : set) {
    if (!element.isNegative() && !isBuiltin(element)) continue;
    if (const TERMS* args = element.getParams())
      for (const TERM& arg : *args)
        if (!argumentBound(arg, byBound) && !argumentBound(arg, bySet)) return false;
  }
  return true;
}

bool ready(const LITERAL& literal, const BOUND& bound) {
  if (isAggregate(literal)) return aggregateReady(literal, bound);
  const TERMS* args = literal.getParams();
  std::size_t arity = args ? args->size() : 0;
  if (isBuiltin(literal)) {
    const BUILTIN_TYPE* builtin = builtinOf(literal);
    if (builtin != nullptr && builtin->canProduceOutput()) {
      long long k = builtin->getNeedToBeBound();
      if (k < 0) k += static_cast<long long>(arity);
      if (k < 0) k = 0;
      return argumentsBound(literal, static_cast<std::size_t>(k), bound);
    }
  }
  return argumentsBound(literal, arity, bound);
}

// Literals that bind from the start: positive ordinary atoms (and built-ins that need
// nothing bound), assigning aggregates, and negated propositional atoms.
bool bindsFromStart(const LITERAL& literal) {
  if (bindsLikeAtom(literal) || assigningAggregate(literal) != nullptr) return true;
  return literal.isNegative() && !isBuiltin(literal) && !isAggregate(literal) &&
         (literal.getParams() == nullptr || literal.getParams()->empty());
}

// Calls f on every variable of the atom's arguments, at any depth.
template <class F>
void foreachAtomVar(const ATOM& atom, F f) {
  if (const TERMS* args = atom.getParams())
    for (const TERM& arg : *args) {
      if (arg.isVar())
        f(arg);
      else if (arg.isComplex() && !arg.getComplex().isGround())
        arg.getComplex().foreachVar(f);
    }
}

}  // namespace

bool Saves(const TCONJUNCTION<TLITERAL<ATOM> >& literals, const TERM& x) {
  for (const LITERAL& literal : literals)
    if (savesOne(literal, x)) return true;
  return false;
}

bool safeWeights(const std::pair<TERM, TERM>& weights, const TCONJUNCTION<TLITERAL<ATOM> >& body) {
  if (weights.first.isVar() && !Saves(body, weights.first)) return false;
  if (weights.second.isVar() && !Saves(body, weights.second)) return false;
  return true;
}

template <>
bool TCONJUNCTION<TLITERAL<ATOM> >::isSafe() const {
  BOUND bound;
  BOUND waiting;
  for (const LITERAL& literal : *this) (bindsFromStart(literal) ? bound : waiting).push_back(&literal);
  // Move the first ready literal into the bound set and start again, until none is ready.
  for (bool moved = true; moved && !waiting.empty();) {
    moved = false;
    for (std::size_t i = 0; i < waiting.size(); ++i)
      if (ready(*waiting[i], bound)) {
        bound.push_back(waiting[i]);
        waiting.erase(waiting.begin() + static_cast<std::ptrdiff_t>(i));
        moved = true;
        break;
      }
  }
  return waiting.empty();
}

template <>
bool TRULE<ATOM, TLITERAL<ATOM> >::isSafe() const {
  const BODY* body = getBody();
  bool headBound = true;
  if (const HEAD* head = getHead())
    for (const ATOM& atom : *head)
      foreachAtomVar(atom, [&](const TERM& x) {
        if (headBound && (body == nullptr || !Saves(*body, x))) headBound = false;
      });
  if (!headBound) return false;
  return body == nullptr || body->isSafe();
}
