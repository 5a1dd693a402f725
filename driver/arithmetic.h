// Arithmetic inside terms: integer operations folded while a statement is read, the others
// replaced by auxiliary variables whose built-in literals wait for the statement's body.
#pragma once

#include <vector>

#include "model/atom.h"
#include "model/builtin.h"
#include "model/literal.h"
#include "model/term.h"

// The built-in literals that compute the arithmetic found inside the terms of the statement
// being read, in order of creation; the statement's body takes them when it completes.
extern std::vector<TLITERAL<ATOM> > auxLiteralsForExpressions;

// A new heap atom of the built-in's predicate over a copy of params. Takes the object: it
// is registered for the predicate when none is yet, otherwise deleted.
ATOM* newBuiltinATOM(BUILTIN_TYPE* builtin, const std::vector<TERM>* params);

// The term standing for left `operation` right: the folded integer when both are integers,
// else a fresh variable EcAzzOnE_n (n the length of the pending list) whose defining
// built-in literal operation(left, right, EcAzzOnE_n) is appended to
// auxLiteralsForExpressions. A zero divisor and a result outside the int range are not
// folded. Takes the operation object in both cases. Returns a new heap term.
TERM* createAuxLiteralForExpression(const TERM* left, BUILTIN_TYPE* operation, const TERM* right);
