// Plain facts read whole by the scanner at the start of a statement: whether the short way
// gives what the grammar would, the atom a fact stands for, and its store.
#pragma once

#include "model/atom.h"

// A plain fact is a lower-case name, optionally followed by arguments in parentheses, and a
// full stop, with no blank in between; an argument is an integer of at most nine digits
// (with a leading minus or not), a lower-case name, a quoted string without line break, or a
// function term over such simple arguments.
//
// A plain fact fits, and may be taken the short way, when the grammar would take it without
// a message: no name is a keyword ("not", "non") and no number lies above the "#maxint"
// bound when one is set. Such a keyword inside a string also says no.

// The atom of the zero-terminated plain fact text, which fits, built as the grammar builds
// it: arguments from left to right (named constants replaced, negative integers by negation
// of the number), then the function terms' functors, then the predicate "name/arity".
// Raises MaxIntegerSeen.
ATOM readPlainFact(const char* text);

// Stores the plain fact that starts at text as the grammar stores a fact statement and
// returns its end (just past the full stop); null, with nothing done, when there is none
// that fits or arithmetic of an earlier statement still waits for a body: then the grammar
// must read it. The fact ends at the first byte that cannot go on with it; a NUL byte lies
// at end or before it (such as the end marker of a scanner buffer), and every byte before
// end may be read.
const char* storePlainFact(const char* text, const char* end);
