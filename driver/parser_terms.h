// The terms, argument vectors, guards and range facts the grammar builds, the checks of
// named constants, object names and list built-in outputs, and the name tokens of terms.
#pragma once

#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

#include "model/atom.h"
#include "model/literal.h"
#include "model/names_table.h"
#include "model/rule.h"
#include "model/term.h"

// The variable numbering of the statement being read; cleared once it is stored.
extern LOCAL_VARIABLES LocalVariables;
// "#const" definitions: name to value.
extern std::unordered_map<NAMES_ITEM, TERM, NAMES_ITEM_hasher> NamedConstants;

// Every function below that returns a pointer returns a new heap object the caller
// deletes. Every message goes through yyerror and adds 1 to parser_errors.

// A variable (numbered in LocalVariables) when the name starts with an upper-case letter,
// else a string constant (a quoted name keeps its quotes).
TERM* newTERM(const char* name);
// What an identifier stands for as a term: the value of the "#const" of that name, else
// newTERM(name).
TERM* newNamedTERM(const char* name);
// Copies of t1 and of those of t2, t3, t4 that are not null, in this order.
std::vector<TERM>* newTERMS(const TERM* t1, const TERM* t2 = nullptr, const TERM* t3 = nullptr,
                            const TERM* t4 = nullptr);
// The interned function term functor(args).
TERM* newFTERM(const char* functor, const std::vector<TERM>& args, bool ground);
// The interned list; a ground [H|T] (elements = head, tail) is flattened.
TERM* newLTERM(const std::vector<TERM>& elements, bool ground, bool headTail);

// A guard of an aggregate or choice atom: a variable as it is, an integer as an inclusive
// bound; anything else is reported and gives the constant "#invalid_guard#", inclusive.
std::pair<TERM, bool>* standardizeGuard(const TERM* guard, bool inclusive, bool isLower);

// The facts predicate(i) for i from from to to (both integers, ascending); strongly
// negated when negative. The predicate name arrives with its arity ("p/1").
std::vector<TRULE<ATOM, TLITERAL<ATOM> > >* handleRangeFact(bool negative, const char* predicate,
                                                            const TERM& from, const TERM& to);

// Reports a name unfit for "#const" (each fault counted; the definition goes on).
void checkConstantName(const char* name);
// Reports "cannot redefine named constant 'name'".
void printRedefinitionError(const char* name);

// Appends the index of the first object named name to parents and returns parents; an
// unknown name is reported and leaves parents as it was.
std::vector<unsigned>* newOIDindex(std::vector<unsigned>* parents, const char* name);

// Reports a non-ground function term or list given as the last argument of a list built-in.
void checkTypeOfOutputArg(const TERM& term, const char* builtin);

// Appends the name token of one term to buffer: "_" and its number in renumbering for a
// variable, "$" and the string index, "#" and the integer value, "&" and the complex index,
// nothing for the unbound marker.
void identToToken(const TERM& term, std::string& buffer, LOCAL_VARIABLES& renumbering);
