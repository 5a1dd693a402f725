// Aggregate atoms from what the grammar read, and the auxiliary "aux#" predicates whose
// rules stand for an aggregate's symbolic set.
#pragma once

#include <utility>
#include <vector>

#include "model/aggregate.h"
#include "model/aggregate_function.h"
#include "model/atom.h"
#include "model/conjunction.h"
#include "model/literal.h"
#include "model/term.h"

// The atom of an aggregate literal: its function's predicate ("#count", ...; type 4) with
// the function made from the set and the two guards (term, inclusive). The assignment flag
// is set when both guards are the same variable with the same inclusiveness. "#any" and
// "#avg" are reported ("Unsupported aggregate predicate #avg", counted) and give a plain
// atom of that name. Takes the guards and the set; returns a new heap atom.
ATOM* newAggregate(std::pair<TERM, bool>* lower, std::pair<TERM, bool>* upper, AGGREGATEPRED* set);

// Whether var is a global variable of the aggregate not yet in chosen: not aggregated over,
// and found in a positive literal of ruleBody (at any depth of its arguments), or as the
// guard of a positive assignment aggregate there.
bool checkForAddition(const TERM& var, const std::vector<TERM>& chosen,
                      const AGGREGATEATOM& aggregate,
                      const TCONJUNCTION<TLITERAL<ATOM> >& ruleBody);

// Replaces the set of the aggregate literal (a literal of ruleBody) by one positive atom
// aux#...(globals, aggregated variables) and stores the rule that defines it, with auxBody
// as its body, unless an identical rule was made before. The atom's name is a canonical
// text of that rule, so equal sets share one predicate. LocalVariables is kept.
void buildAuxRule(TLITERAL<ATOM>& aggregate, const TCONJUNCTION<TLITERAL<ATOM> >& ruleBody,
                  const TCONJUNCTION<TLITERAL<ATOM> >& auxBody);
