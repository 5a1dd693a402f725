// What the grammar hands on to the rule builders that are not in this build yet: built-in
// atoms, arithmetic inside terms, aggregates, aggregate standardisation and choice rules.
#pragma once

#include <utility>
#include <vector>

#include "model/atom.h"
#include "model/builtin.h"
#include "model/choice.h"
#include "model/conjunction.h"
#include "model/literal.h"
#include "model/term.h"

// The built-in literals that compute the arithmetic found inside the terms of the statement
// being read, in order of creation; the statement's body takes them when it completes.
extern std::vector<TLITERAL<ATOM> > auxLiteralsForExpressions;

// A new heap atom of the built-in's predicate over a copy of params. Takes the object: it
// is registered for the predicate when none is yet, otherwise deleted.
ATOM* newBuiltinATOM(BUILTIN_TYPE* builtin, const std::vector<TERM>* params);

// The term standing for left `operation` right: the folded integer when both are integers
// (and no division by zero), else a fresh variable EcAzzOnE_n whose defining built-in
// literal is appended to auxLiteralsForExpressions. Takes the operation object in both
// cases. Returns a new heap term.
TERM* createAuxLiteralForExpression(const TERM* left, BUILTIN_TYPE* operation, const TERM* right);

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
