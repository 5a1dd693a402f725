// What the grammar hands on to the rule builders: built-in atoms and arithmetic inside terms
// here; aggregates, aggregate standardisation and choice rules through their own headers.
#pragma once

#include <utility>
#include <vector>

#include "driver/aggregate_rules.h"
#include "driver/choice_rules.h"
#include "driver/standardize.h"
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
