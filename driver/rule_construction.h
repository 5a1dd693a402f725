// Storing parsed statements: rules and facts, constraints, strongly negated atoms, the
// defeasible marks of objects, and the largest variable number of the stored program.
#pragma once

#include <vector>

#include "model/atom.h"
#include "model/conjunction.h"
#include "model/literal.h"
#include "model/rule.h"
#include "model/term.h"

// Stores a rule or fact of the object CurrentOID after equality elimination and the
// safety check ("Rule is not safe", counted); copies go into the containers, the caller
// keeps its rule (changed in place by the equality elimination). Clears LocalVariables.
void newRule(TRULE<ATOM, TLITERAL<ATOM> >& rule);
// The same for a rule the caller gives up: what is stored takes its parts, and the rule is
// left in a valid but unspecified state.
void newRule(TRULE<ATOM, TLITERAL<ATOM> >&& rule);
// Stores a ground fact of the object CurrentOID as newRule stores a fact without body, and
// takes it. Clears LocalVariables.
void newFact(ATOM&& fact);
// Stores an integrity constraint after equality elimination and the safety check
// ("Constraint is not safe", counted). Clears LocalVariables.
void newConstraint(TCONJUNCTION<TLITERAL<ATOM> >& body);
// Makes the predicate rule-defined (type 2); facts it had in EDB become rules without body
// at the end of IDB, in set order.
void makeRuleDefined(unsigned predicate);
// Marks the atom as defeasible in the ancestors along parents that define it as a fact or
// a rule head; null parents do nothing.
void set_defeasible(const ATOM& atom, const std::vector<unsigned>* parents);
// A new heap atom of the strongly negated predicate "-name" (no second '-') over a copy of
// params (null: propositional); records the predicate in NegativeAtoms.
ATOM* newNegativeATOM(const char* name, const std::vector<TERM>* params);
// Raises max to the largest variable number of the atom's arguments (at any depth) or of
// its aggregate; true when it has any variable.
bool getAtomMaxVar(const ATOM& atom, unsigned& max);
// Raises max to the largest variable number in IDB (heads and bodies), Constraints,
// WConstraints and Query, aggregates included; true when any variable was seen.
bool getMaxVar(unsigned& max);
