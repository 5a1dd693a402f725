// The answers of an SQL file: the tuples of its first answer predicate, one per line,
// from an interpretation the grounder has filled.
#pragma once

#include "model/interpret.h"

// Writes every true atom of I whose predicate is SQL_Interesting_Predicate to standard
// output: each argument followed by a tab (two after integers and short strings).
void SQLCallback(const INTERPRET* I);
