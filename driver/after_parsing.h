// The driver's steps between the end of input and the rewriting passes: objects and
// strict rules, the front-end hand-over, strong-negation constraints, the query, the
// object rewriting and the report of the import and export directives.
#pragma once

// Runs all of these steps in order and returns how many constraints were made from the
// query. Fatal findings end the run through SafeExit(1).
unsigned afterParsing();

// ObjectsExist from ObjectIDs; strict rules without objects end the run.
void checkObjectsAndStrictRules();
// Appends the constraint :- p(X0,...), -p(X0,...) for every strongly negated predicate
// whose positive counterpart is used too. False when an arity mismatch was reported.
bool addStrongNegationConstraints();
// Turns Query into constraints (by OptionFrontend) and, when it has variables, into the
// rule #query(X0,...,Xm) :- Query appended to IDB. Returns the number of constraints made.
// Brave or cautious reasoning without a query ends the run.
unsigned translateQuery();
// Writes that the import and export directives read are ignored.
void reportOdbcDirectives();
