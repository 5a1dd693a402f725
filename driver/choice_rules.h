// Choice rules: the translation of L {a1 : C1; ...} U :- B into disjunctive rules,
// auxiliary rules and a counting constraint.
#pragma once

#include <vector>

#include "model/choice.h"
#include "model/conjunction.h"
#include "model/literal.h"
#include "model/term.h"

// Stores the rules of one choice rule (body empty when none was written): a "#choice_n"
// rule for a body of two or more literals, "ai v #choice-out_p(...)" for every element and,
// unless the guards are the defaults, "#choice-in_n" rules and a constraint with a "#count"
// aggregate over them. n counts the choice rules of the run. The aggregates of the body and
// of the conditions are standardised like those of a rule body. Clears LocalVariables.
void newChoiceRule(const TCHOICE<ATOM, TLITERAL<ATOM> >& choice,
                   const TCONJUNCTION<TLITERAL<ATOM> >& body);

// The variables of the body's literals (inside function terms and lists too, and the guard
// variables of aggregate literals) that also occur in the choice, ascending; a new heap
// vector, or null when there are none.
std::vector<TERM>* computeBodyVariablesInChoiceRule(const TCHOICE<ATOM, TLITERAL<ATOM> >& choice,
                                                    const TCONJUNCTION<TLITERAL<ATOM> >& body);
