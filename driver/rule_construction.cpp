// Storing parsed statements into the program containers.
#include "driver/rule_construction.h"

void newRule(TRULE<ATOM, TLITERAL<ATOM> >&) {}
void newConstraint(TCONJUNCTION<TLITERAL<ATOM> >&) {}
void set_defeasible(const ATOM&, const std::vector<unsigned>*) {}
ATOM* newNegativeATOM(const char* name, const std::vector<TERM>* params) {
  return new ATOM(name, params, PREDICATE_NAMES::typeUndef);
}
bool getMaxVar(unsigned&) { return false; }
