// Choice constructs: the elements (atom and condition) of lower { a : C ; ... } upper, the
// guards, the inequality flag and the set of all variables they hold.
#pragma once

#include <set>
#include <utility>
#include <vector>

#include "model/atom.h"
#include "model/conjunction.h"
#include "model/literal.h"
#include "model/term.h"

template <class A, class L>
class TCHOICE;

// Exists only in the non-ground form. A value: it owns copies of everything it holds.
template <>
class TCHOICE<ATOM, TLITERAL<ATOM> > {
 public:
  using CONDITION = TCONJUNCTION<TLITERAL<ATOM> >;
  using GUARD = std::pair<TERM, bool>;  // the term and whether it is inclusive

  // No elements, no variables, guards 0 and 2147483647 (both inclusive), flag false.
  TCHOICE();

  // Appends the element and collects the variables of the atom and of every condition
  // literal.
  void add(const ATOM& atom, const CONDITION& condition);
  // The same, unless an element with an equal atom and the same condition literals (in any
  // order) is already present.
  void addUnique(const ATOM& atom, const CONDITION& condition);

  // Collect the guard's variables, then store it; no variable is ever removed.
  void setLowerGuard(const GUARD& guard);
  void setUpperGuard(const GUARD& guard);
  // Set together with both guards for a guard written with "!=".
  void setInequality(bool value) { inequality = value; }

  const std::vector<ATOM>& getAtoms() const { return atoms; }
  const std::vector<CONDITION>& getConditions() const { return conditions; }
  const std::set<TERM>& getVariables() const { return variables; }
  const GUARD& getLowerGuard() const { return lowerGuard; }
  const GUARD& getUpperGuard() const { return upperGuard; }
  bool isInequality() const { return inequality; }

 private:
  void collect(const TERM& term);
  void collect(const ATOM& atom);

  std::vector<ATOM> atoms;
  std::vector<CONDITION> conditions;
  std::set<TERM> variables;
  GUARD lowerGuard;
  GUARD upperGuard;
  bool inequality = false;
};
