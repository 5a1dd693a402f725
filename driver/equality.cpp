// Elimination of the equality literals of a body: unification of the two sides, the
// substitution of its bindings into head and body, and the removal of the equalities.
#include "driver/equality.h"

#include <cstddef>
#include <utility>

#include "model/aggregate.h"
#include "model/builtin.h"
#include "model/complex_term.h"

namespace {

using LITERAL = TLITERAL<ATOM>;

bool isGroundTerm(const TERM& t) {
  return !t.isVar() && !t.isNull() && (!t.isComplex() || t.getComplex().isGround());
}

bool isFlatList(const TERM& t) {
  return t.isComplex() && t.getComplex().isList() && !t.getComplex().hasTail();
}

TERM substituteTerm(const TERM& t, const TERM& replacement, const TERM& replaced) {
  if (t == replaced) return replacement;
  if (!t.isComplex()) return t;
  // Nothing inside a ground term can be a variable.
  if (replaced.isVar() && t.getComplex().isGround()) return t;
  // Copies: interning below may move the table entry t refers to.
  const COMPLEX_TERM& complex = t.getComplex();
  int kind = complex.getKind();
  unsigned functorOrTail = complex.isFunction() ? complex.getFunctor() : (complex.hasTail() ? 1 : 0);
  std::vector<TERM> args = complex.getArgs();
  bool changed = false;
  for (TERM& arg : args) {
    TERM next = substituteTerm(arg, replacement, replaced);
    if (next != arg) {
      arg = next;
      changed = true;
    }
  }
  if (!changed) return t;
  // The same normal form as the parser's and the grounder's terms: [H|T] whose tail has
  // become a list is flattened, and a term without variables is marked ground, so that
  // it equals the same term written out.
  if (kind == COMPLEX_TERM::LIST && functorOrTail != 0 && isFlatList(args[1])) {
    std::vector<TERM> flat{args[0]};
    const std::vector<TERM>& tail = args[1].getComplex().getArgs();
    flat.insert(flat.end(), tail.begin(), tail.end());
    args = std::move(flat);
    functorOrTail = 0;
  }
  bool ground = true;
  for (const TERM& arg : args)
    if (!isGroundTerm(arg)) ground = false;
  return COMPLEX_TERM::intern(COMPLEX_TERM(kind, functorOrTail, std::move(args), ground));
}

void substituteAtom(ATOM& atom, const TERM& replacement, const TERM& replaced) {
  if (TERMS* params = atom.getParams()) {
    for (TERM& term : *params) term = substituteTerm(term, replacement, replaced);
    return;
  }
  AGGREGATEATOM* aggregate = atom.getAggregate();
  if (aggregate == nullptr) return;
  // Every literal of the set: a set that was not standardised can hold several.
  if (AGGREGATEFUNCTION* function = aggregate->function)
    for (LITERAL& literal : function->conjunction) substituteAtom(literal, replacement, replaced);
  if (aggregate->upperGuard.first == replaced) aggregate->upperGuard.first = replacement;
  if (aggregate->lowerGuard.first == replaced) aggregate->lowerGuard.first = replacement;
}

bool isEquality(const LITERAL& literal) {
  if (literal.isNegative() || literal.getType() != PREDICATE_NAMES::typeBuiltin) return false;
  auto it = BUILTIN_TYPE::index_builtin_map.find(literal.getIndex());
  return it != BUILTIN_TYPE::index_builtin_map.end() && it->second->getId() == 0 &&
         literal.getParams() != nullptr && literal.getParams()->size() == 2;
}

// The terms' structure: functor or list form, and the arguments (copied).
struct Structure {
  int kind;
  unsigned functorOrTail;
  std::vector<TERM> args;
  explicit Structure(const TERM& t) {
    const COMPLEX_TERM& complex = t.getComplex();
    kind = complex.getKind();
    functorOrTail = complex.isFunction() ? complex.getFunctor() : (complex.hasTail() ? 1 : 0);
    args = complex.getArgs();
  }
};

}  // namespace

void substitute(std::vector<TERM>& terms, const TERM& replacement, const TERM& replaced) {
  for (TERM& term : terms) term = substituteTerm(term, replacement, replaced);
}

void substitute(TDISJUNCTION<ATOM>* head, TCONJUNCTION<TLITERAL<ATOM> >& body,
                const TERM& replacement, const TERM& replaced) {
  if (head != nullptr)
    for (ATOM& atom : *head) substituteAtom(atom, replacement, replaced);
  for (LITERAL& literal : body) substituteAtom(literal, replacement, replaced);
}

bool unifyTerms(TDISJUNCTION<ATOM>* head, TCONJUNCTION<TLITERAL<ATOM> >& body, TERM left,
                TERM right, std::vector<TERM>* others) {
  // Pairs still to unify, the next one at the back. Every substitution is applied to them
  // too, so a later pair sees the bindings of the earlier ones.
  std::vector<TERM> pending{right, left};
  while (!pending.empty()) {
    TERM a = pending.back();
    pending.pop_back();
    TERM b = pending.back();
    pending.pop_back();
    if (a.isVar() || b.isVar()) {
      TERM replaced, replacement;
      if (a.isVar() && b.isVar()) {
        if (a == b) continue;
        bool aFirst = a.getIndex() < b.getIndex();
        replacement = aFirst ? a : b;
        replaced = aFirst ? b : a;
      } else {
        replaced = a.isVar() ? a : b;
        replacement = a.isVar() ? b : a;
        if (replacement.isNull()) return false;
        // Occurs check: X = f(X) has no finite solution.
        if (replacement.isComplex() && replacement.getComplex().includesTerm(replaced))
          return false;
      }
      substitute(head, body, replacement, replaced);
      substitute(pending, replacement, replaced);
      if (others != nullptr) substitute(*others, replacement, replaced);
      continue;
    }
    if (a.getKind() != b.getKind()) return false;
    if (!a.isComplex()) {
      // Constants and integers are interned once per value; unbound markers are all equal.
      if (!(a == b)) return false;
      continue;
    }
    if (a == b) continue;
    Structure x(a), y(b);
    // [H|T] against an element list: H takes the first element, T the list of the rest.
    if (x.kind == COMPLEX_TERM::LIST && y.kind == COMPLEX_TERM::LIST &&
        x.functorOrTail != y.functorOrTail) {
      Structure& elements = x.functorOrTail == 0 ? x : y;
      if (elements.args.empty()) return false;
      std::vector<TERM> rest(elements.args.begin() + 1, elements.args.end());
      bool ground = true;
      for (const TERM& t : rest)
        if (!isGroundTerm(t)) ground = false;
      elements.args.resize(2);
      elements.args[1] = COMPLEX_TERM::makeList(std::move(rest), ground, false);
      elements.functorOrTail = 1;
    }
    if (x.kind != y.kind || x.functorOrTail != y.functorOrTail || x.args.size() != y.args.size())
      return false;
    for (std::size_t i = x.args.size(); i-- > 0;) {
      pending.push_back(y.args[i]);
      pending.push_back(x.args[i]);
    }
  }
  return true;
}

bool bindTermOfBuiltinEquality(TDISJUNCTION<ATOM>* head, TCONJUNCTION<TLITERAL<ATOM> >& body,
                               std::vector<TERM>* others) {
  std::vector<std::size_t> equalities;
  for (std::size_t i = 0; i < body.size(); ++i) {
    if (!isEquality(body[i])) continue;
    // Copies: the unification rewrites the body, this literal included.
    TERM first = (*body[i].getParams())[0], second = (*body[i].getParams())[1];
    if (!unifyTerms(head, body, first, second, others)) return false;
    equalities.push_back(i);
  }
  for (std::size_t i = equalities.size(); i-- > 0;)
    body.remove(body.begin() + static_cast<std::ptrdiff_t>(equalities[i]));
  return true;
}
