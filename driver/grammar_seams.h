// What the grammar hands on to the rule builders that are not in this build yet: built-in
// atoms, arithmetic inside terms, aggregates, aggregate standardisation and choice rules.
#pragma once

#include <utility>
#include <vector>

#include "driver/arithmetic.h"
#include "model/atom.h"
#include "model/builtin.h"
#include "model/choice.h"
#include "model/conjunction.h"
#include "model/literal.h"
#include "model/term.h"

// An aggregate set as the grammar reads it: #function{terms : body}. Codes: 0 "#any",
// 1 "#avg", 2 "#count", 3 "#max", 4 "#min", 5 "#sum", 6 "#times".
struct AggregateSetSyntax {
  int function = 0;
  std::vector<TERM> terms;
  TCONJUNCTION<TLITERAL<ATOM> > body;
};

// The atom of an aggregate literal with its two guards (term, inclusive) as standardizeGuard
// made them. Aggregates are not in this build: reports a counted error and returns a plain
// atom named after the function. Takes the guards and the set. Returns a new heap atom.
ATOM* newAggregateFromGrammar(std::pair<TERM, bool>* lower, std::pair<TERM, bool>* upper,
                              AggregateSetSyntax* set);

// Rewrites the aggregate literals of a body before it is stored. Without aggregates in this
// build there is nothing to rewrite.
void standardizeBody(TCONJUNCTION<TLITERAL<ATOM> >& body);

// Stores the rules of a choice rule. Choice rules are not in this build: reports a counted
// error and stores nothing.
void newChoiceRule(const TCHOICE<ATOM, TLITERAL<ATOM> >& choice,
                   const TCONJUNCTION<TLITERAL<ATOM> >& body);
