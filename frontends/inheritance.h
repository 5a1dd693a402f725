// The object rewriting's parts that tests reach: the rule counter of overridable rules,
// the rewriting of one object and the insertion of an object argument.
#pragma once

#include "driver/program.h"

// Numbers the overridable rules over all objects: the guard of the next one is __ovrN.
extern int RuleID;

// Facts and rules of one object go to EDB and IDB with their object arguments; an
// overridable rule gets its guard. False when a fact of the object would be overridden,
// which cannot be rewritten (the message is on standard error then).
bool InheritanceRewritingRules(const OID& object);

// Inserts term as the atom's first argument; the predicate's recorded arity grows by one
// when the atom had as many arguments as it records.
void addOIDParam(ATOM& atom, const TERM& term);
