// Choice constructs: adding elements with and without duplicates, setting guards, and the
// collection of variables from atoms, conditions and guards.
#include "model/choice.h"

#include <algorithm>

#include "model/complex_term.h"

namespace {

using LITERAL = TLITERAL<ATOM>;

// The literals of a condition in literal order; a multiset view for comparing conditions.
std::vector<const LITERAL*> sortedLiterals(const TCONJUNCTION<LITERAL>& condition) {
  std::vector<const LITERAL*> sorted;
  sorted.reserve(condition.size());
  for (const LITERAL& literal : condition) sorted.push_back(&literal);
  // Positive literals order before negative ones, so this sorts each part on its own.
  std::sort(sorted.begin(), sorted.end(),
            [](const LITERAL* a, const LITERAL* b) { return (*a != *b) < 0; });
  return sorted;
}

bool sameLiterals(const TCONJUNCTION<LITERAL>& a, const TCONJUNCTION<LITERAL>& b) {
  if (a.size() != b.size()) return false;
  std::vector<const LITERAL*> x = sortedLiterals(a), y = sortedLiterals(b);
  for (std::size_t i = 0; i < x.size(); ++i)
    if (!(*x[i] == *y[i])) return false;
  return true;
}

}  // namespace

TCHOICE<ATOM, TLITERAL<ATOM> >::TCHOICE()
    : lowerGuard(TERM(0, 0), true), upperGuard(TERM(2147483647, 0), true) {}

void TCHOICE<ATOM, TLITERAL<ATOM> >::collect(const TERM& term) {
  if (term.isVar())
    variables.insert(term);
  else if (term.isComplex())
    term.getComplex().getComplexVars(variables);
}

// Only argument lists contribute: an aggregate literal of a condition adds nothing.
void TCHOICE<ATOM, TLITERAL<ATOM> >::collect(const ATOM& atom) {
  if (const TERMS* args = atom.getParams())
    for (const TERM& term : *args) collect(term);
}

void TCHOICE<ATOM, TLITERAL<ATOM> >::add(const ATOM& atom, const CONDITION& condition) {
  atoms.push_back(atom);
  conditions.push_back(condition);
  collect(atom);
  for (const TLITERAL<ATOM>& literal : condition) collect(literal.getAtom());
}

void TCHOICE<ATOM, TLITERAL<ATOM> >::addUnique(const ATOM& atom, const CONDITION& condition) {
  for (std::size_t i = 0; i < atoms.size(); ++i)
    if ((atoms[i] != atom) == 0 && sameLiterals(conditions[i], condition)) return;
  add(atom, condition);
}

void TCHOICE<ATOM, TLITERAL<ATOM> >::setLowerGuard(const GUARD& guard) {
  collect(guard.first);
  lowerGuard = guard;
}

void TCHOICE<ATOM, TLITERAL<ATOM> >::setUpperGuard(const GUARD& guard) {
  collect(guard.first);
  upperGuard = guard;
}
