// Subsumption checking between rules. This build finds no subsumed rule: the rules stay as
// they are.
#include "rewriting/rewrite.h"

bool SubsumptionCheckingRewriting(std::vector<TRULE<ATOM, TLITERAL<ATOM> > >&, unsigned) {
  return true;
}
