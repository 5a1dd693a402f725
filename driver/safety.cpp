// The safety check of rules and bodies: positive ordinary atoms bind their variables,
// built-ins that compute an output bind it once their inputs are bound, and negative
// literals and other built-ins need all their variables bound. Aggregate literals bind
// nothing and are accepted as they stand until they carry their guards and sets.
#include "driver/safety.h"

#include <cstddef>
#include <vector>

#include "model/builtin.h"
#include "model/complex_term.h"
#include "model/rule.h"

namespace {

using LITERAL = TLITERAL<ATOM>;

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

bool occursIn(const TERM& arg, const TERM& x) {
  return arg == x || (arg.isComplex() && arg.getComplex().includesTerm(x));
}

bool savesOne(const LITERAL& literal, const TERM& x) {
  const std::vector<TERM>* args = literal.getParams();
  if (bindsLikeAtom(literal)) {
    if (args)
      for (const TERM& arg : *args)
        if (occursIn(arg, x)) return true;
    return false;
  }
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

bool savesAny(const std::vector<const LITERAL*>& literals, const TERM& x) {
  for (const LITERAL* literal : literals)
    if (savesOne(*literal, x)) return true;
  return false;
}

// Every variable of the arguments [0, count), at any depth, is bound by the literals.
bool argumentsBound(const LITERAL& literal, std::size_t count,
                    const std::vector<const LITERAL*>& bound) {
  const std::vector<TERM>* args = literal.getParams();
  if (args == nullptr) return true;
  if (count > args->size()) count = args->size();
  for (std::size_t i = 0; i < count; ++i) {
    const TERM& arg = (*args)[i];
    if (arg.isVar()) {
      if (!savesAny(bound, arg)) return false;
    } else if (arg.isComplex() && !arg.getComplex().isGround()) {
      bool all = true;
      arg.getComplex().foreachVar([&](const TERM& v) {
        if (all && !savesAny(bound, v)) all = false;
      });
      if (!all) return false;
    }
  }
  return true;
}

bool ready(const LITERAL& literal, const std::vector<const LITERAL*>& bound) {
  const std::vector<TERM>* args = literal.getParams();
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

// Calls f on every variable of the atom's arguments, at any depth.
template <class F>
void foreachAtomVar(const ATOM& atom, F f) {
  if (const std::vector<TERM>* args = atom.getParams())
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
  std::vector<const LITERAL*> bound;
  std::vector<const LITERAL*> waiting;
  for (const LITERAL& literal : *this) {
    bool binds = bindsLikeAtom(literal) || isAggregate(literal) ||
                 (literal.isNegative() && !isBuiltin(literal) &&
                  (literal.getParams() == nullptr || literal.getParams()->empty()));
    (binds ? bound : waiting).push_back(&literal);
  }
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
