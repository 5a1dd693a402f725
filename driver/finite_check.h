// The finite-domain check: refuses, before grounding, a program whose recursive rules may
// build ever deeper function terms or lists, or ever larger values through built-ins.
#pragma once

#include <map>
#include <ostream>

#include "model/atom.h"
#include "model/depgraph.h"
#include "model/literal.h"
#include "model/rule.h"
#include "model/term.h"

// One occurrence of a variable inside a function term or list of an atom.
struct ARG_AND_NEST_LEVEL {
  unsigned p_index;     // the atom's predicate
  unsigned arg_index;   // the atom's argument holding the function term or list, from 0
  unsigned nest_level;  // 1 for a direct argument of that term, 2 one level deeper, ...
};

// Variable number to its occurrences inside function terms and lists; variables that are
// plain arguments of an atom are not recorded.
class NESTED_VARS : public std::multimap<unsigned, ARG_AND_NEST_LEVEL> {
 public:
  // For a function term or list standing at nesting level: records its direct variables at
  // level + 1 and descends into its complex arguments. Returns the deepest level reached,
  // at least level + 1.
  static unsigned addNestedVars(const TERM& term,
                                std::multimap<unsigned, ARG_AND_NEST_LEVEL>& vars,
                                unsigned level, unsigned p_index, unsigned arg_index);
};

// Whether X is a direct argument of a positive, ordinary body literal of the rule (or the
// guard of an assignment aggregate) whose predicate lies outside the components of the
// rule's head atoms; such a literal bounds X from below.
bool isBlocked(const TERM& X, const TRULE<ATOM, TLITERAL<ATOM> >& rule,
               const DEPGRAPH<ATOM>& graph);

// True when the program of the graph is safe to ground. Otherwise writes the first rule
// found to reason, between "Termination is not guaranteed because of rule:" and a line of
// advice, and returns false.
bool checkFinitenessSafety(const DEPGRAPH<ATOM>& graph, std::ostream& reason);
