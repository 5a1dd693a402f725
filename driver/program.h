// The global program containers that the readers fill and the passes read, the objects
// of the inheritance extension, and the program-wide values the driver keeps.
#pragma once

#include <set>
#include <vector>

#include "model/atom.h"
#include "model/atomset.h"  // declares ObjectsExist
#include "model/conjunction.h"
#include "model/constraint.h"
#include "model/gatom.h"
#include "model/interpret.h"
#include "model/literal.h"
#include "model/rule.h"
#include "model/term.h"

// One object of the inheritance extension, kept by value in ObjectIDs. The pointed-to
// containers live until the process ends; entry 0 uses EDB and IDB.
struct OID {
  TERM identifier;                                      // the name, a string constant
  std::vector<unsigned>* parents;                       // indices into ObjectIDs; null: none
  VATOMSET* facts;                                      // the object's facts
  std::vector<TRULE<ATOM, TLITERAL<ATOM> > >* rules;    // the object's rules
  std::set<ATOM>* defeasible;                           // atoms a descendant overrides; null: none
};

// Facts of predicates without rules (the default object's fact set).
extern VATOMSET EDB;
// Rules of the default object, facts of rule-defined predicates, and the #query rule.
extern std::vector<TRULE<ATOM, TLITERAL<ATOM> > > IDB;
extern std::vector<TCONSTRAINT<TLITERAL<ATOM> > > Constraints;
extern std::vector<TWEAKCONSTRAINT<TLITERAL<ATOM> > > WConstraints;
// The query conjunction; null while none was read. SafeExit releases it.
extern TCONJUNCTION<TLITERAL<ATOM> >* Query;

// Ground statements the grounders keep in memory.
extern std::vector<TRULE<GATOM, TLITERAL<GATOM> > > GroundIDB;
extern std::vector<TCONSTRAINT<TLITERAL<GATOM> > > GroundConstraints;
extern std::vector<TWEAKCONSTRAINT<TLITERAL<GATOM> > > GroundWConstraints;
// Weak constraints violated in every answer set (the propositional grounder fills it).
extern std::vector<TWEAKCONSTRAINT<TLITERAL<GATOM> > > ViolatedWConstraints;
// The true and undefined atoms the grounder derives.
extern INTERPRET I;

// The objects; entry 0 is the default object once registerDefaultObject has run.
extern std::vector<OID> ObjectIDs;
// The object whose statements are being read (0: the default object).
extern unsigned CurrentOID;
// Predicate indices of strongly negated predicates ("-p"), in ascending order.
extern std::set<unsigned> NegativeAtoms;
// Set by the grammar when a strict rule ("!") was read.
extern bool StrictRulesExist;
// One more than the largest variable number of the program, or 0: the length of the
// grounder's substitution arrays.
extern unsigned numberVars;
// The highest weak-constraint level met while grounding (0: none).
extern unsigned MaxWeakConstraintLevel;
// Called once after all input has been read when set (the planning front-end sets it).
extern void (*CallbackAfterParsing)();

// Interns "#defaultobject" as a string constant and makes it entry 0 of ObjectIDs with
// EDB, IDB, no parents and no defeasible set. Call once, before any input is read.
void registerDefaultObject();
// Frees the query and the containers of every object after the default one and empties
// ObjectIDs, so that another program can be read in the same process.
void releaseObjects();
