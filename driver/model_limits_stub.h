// STUB: stands in for the term model's limits that the option scan sets, until the term
// model exists. Replace its includes by the model's term headers and delete both files.
#pragma once

// The integer bound of "-N=" and "#maxint"; -1 means no bound.
extern int MaxInteger;

// Only the two nesting and list limits of the function-term class.
struct COMPLEX_TERM {
  static unsigned MaxNesting;  // "-maxnesting=", 0 = no limit
  static unsigned MaxList;     // "-maxlist=", 0 = no limit
};
