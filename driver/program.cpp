// The global program containers and program-wide values, created empty by the static
// initialisation and living until the process ends.
#include "driver/program.h"

// Keeps the program state shared by reading, rewriting and grounding; registerDefaultObject has to
// add the first entry of ObjectIDs, because index 0 stands for EDB and IDB.
VATOMSET EDB;
std::vector<TRULE<ATOM, TLITERAL<ATOM> > > IDB;
std::vector<TCONSTRAINT<TLITERAL<ATOM> > > Constraints;
std::vector<TWEAKCONSTRAINT<TLITERAL<ATOM> > > WConstraints;
TCONJUNCTION<TLITERAL<ATOM> >* Query = nullptr;

std::vector<TRULE<GATOM, TLITERAL<GATOM> > > GroundIDB;
std::vector<TCONSTRAINT<TLITERAL<GATOM> > > GroundConstraints;
std::vector<TWEAKCONSTRAINT<TLITERAL<GATOM> > > GroundWConstraints;
std::vector<TWEAKCONSTRAINT<TLITERAL<GATOM> > > ViolatedWConstraints;
INTERPRET I;

std::vector<OID> ObjectIDs;
unsigned CurrentOID = 0;
std::set<unsigned> NegativeAtoms;
bool StrictRulesExist = false;
unsigned numberVars = 0;
unsigned MaxWeakConstraintLevel = 0;
void (*CallbackAfterParsing)() = nullptr;

void registerDefaultObject() {
  ObjectIDs.push_back(OID{TERM("#defaultobject"), nullptr, &EDB, &IDB, nullptr});
}

void releaseObjects() {
  delete Query;
  // Null again, so a second call deletes nothing twice.
  Query = nullptr;
  // Starts at 1 because entry 0 points at the globals EDB and IDB, which must not be deleted;
  // deleting a null parents or defeasible pointer does nothing.
  for (std::size_t i = 1; i < ObjectIDs.size(); ++i) {
    delete ObjectIDs[i].parents;
    delete ObjectIDs[i].facts;
    delete ObjectIDs[i].rules;
    delete ObjectIDs[i].defeasible;
  }
  // OID has no destructor, so the deletes must come before the pointers are dropped here.
  ObjectIDs.clear();
}
