// Elimination of the equality literals of a body: the terms of X = Y are unified and the
// substitution is applied to the whole statement.
#pragma once

#include <vector>

#include "model/atom.h"
#include "model/conjunction.h"
#include "model/disjunction.h"
#include "model/literal.h"
#include "model/term.h"

// Removes the positive equality literals of body after applying their unifications to
// head (null for a constraint) and body; false when an equality can never hold (the
// statement is then to be dropped; substitutions already made stay in it).
// others (may be null) are further terms that take the same substitutions: the weight and
// level of a weak constraint.
bool bindTermOfBuiltinEquality(TDISJUNCTION<ATOM>* head, TCONJUNCTION<TLITERAL<ATOM> >& body,
                               std::vector<TERM>* others = nullptr);

// Unifies left and right by substitution into head (may be null) and body: a variable is
// replaced by a constant, a function term or list, or by the smaller-numbered of two
// variables. Function terms and lists are unified argument by argument, each pair seeing
// the substitutions of the pairs before it. False when the terms cannot be unified.
bool unifyTerms(TDISJUNCTION<ATOM>* head, TCONJUNCTION<TLITERAL<ATOM> >& body, TERM left,
                TERM right, std::vector<TERM>* others = nullptr);

// Every element equal to replaced becomes replacement; function terms and lists are
// rebuilt with their arguments substituted, at any depth, and interned.
void substitute(std::vector<TERM>& terms, const TERM& replacement, const TERM& replaced);
// The same for the arguments of every head atom (head may be null) and body literal, and
// for the set literals and guards of aggregate literals.
void substitute(TDISJUNCTION<ATOM>* head, TCONJUNCTION<TLITERAL<ATOM> >& body,
                const TERM& replacement, const TERM& replaced);
