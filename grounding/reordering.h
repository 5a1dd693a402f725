// The priorities of the greedy body reordering: which literal the ordering places next, given
// the variables the literals placed so far bind. Lower is placed earlier.
#pragma once

enum PRIORITY : int {
  PRIORITY_BUILTIN_EVALUABLE = 0,   // built-in (not #rand) bound enough; #int fully bound
  PRIORITY_POSITIVE_BOUND = 1,      // positive ordinary literal, all arguments bound
  PRIORITY_NEGATIVE_BOUND = 2,      // negative ordinary literal, all arguments bound
  PRIORITY_POSITIVE_PARTIAL = 3,    // positive ordinary literal with an unbound argument
  PRIORITY_AGGREGATE = 4,           // aggregate that can be placed
  PRIORITY_INT_UNBOUND = 5,         // #int with an unbound argument
  PRIORITY_ISOLATED = 6,            // ordinary literal with empty arguments, or isolated
  PRIORITY_RAND = 7,                // #rand bound enough
  PRIORITY_BUILTIN_BLOCKED = 8,     // built-in whose needed arguments are not bound
  PRIORITY_NEGATIVE_UNBOUND = 9,    // negative ordinary literal with an unbound argument
  PRIORITY_AGGREGATE_BLOCKED = 10,  // aggregate that cannot be placed
};

// Built-in identifiers the priorities single out.
constexpr int BUILTIN_ID_INT = 6;
constexpr int BUILTIN_ID_RAND = 11;
