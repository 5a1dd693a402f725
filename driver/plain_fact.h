// Plain facts read whole by the scanner at the start of a statement: whether the short way
// gives what the grammar would, the atom a fact stands for, and its store.
#pragma once

#include <cstddef>

#include "model/atom.h"

// A plain fact is a lower-case name, optionally followed by arguments in parentheses, and a
// full stop, with no blank in between; an argument is an integer of at most nine digits
// (with a leading minus or not), a lower-case name, a quoted string without line break, or a
// function term over such simple arguments.

// Whether the plain fact text[0, length) (a line break may follow it there) may be taken the
// short way: the grammar would take it without a message, since no name is a keyword ("not",
// "non") and no number lies above the "#maxint" bound when one is set. Such a keyword inside
// a string also says no.
bool plainFactFits(const char* text, std::size_t length);

// The atom of a plain fact that fits, built as the grammar builds it: arguments from left to
// right (named constants replaced, negative integers by negation of the number), then the
// function terms' functors, then the predicate "name/arity". Raises MaxIntegerSeen.
ATOM readPlainFact(const char* text);

// Stores the plain fact text[0, length) (zero-terminated; a line break may follow the fact
// there) as the grammar stores a fact statement, and says so; false, with nothing done, when
// it does not fit or arithmetic of an earlier statement still waits for a body: then the
// grammar must read it.
bool storePlainFact(const char* text, std::size_t length);
