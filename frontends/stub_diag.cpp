// STUB: the diagnosis reader and translation until the diagnosis front-end exists.
// A run that reaches one ends with a message and status 1.
#include "frontends/frontends.h"
#include "frontends/unavailable.h"

FILE* diagyyin = nullptr;
bool diagParseLiterals = false;
std::vector<WEIGHTEDATOM> diagH;
std::vector<TLITERAL<ATOM> > diagO;

int diagyyparse() { FrontendUnavailable("diagnosis"); }

void CreateDiagnosis(std::vector<TRULE<ATOM, TLITERAL<ATOM> > >&,
                     std::vector<TCONSTRAINT<TLITERAL<ATOM> > >&,
                     std::vector<TWEAKCONSTRAINT<TLITERAL<ATOM> > >&,
                     const std::vector<WEIGHTEDATOM>&, const std::vector<TLITERAL<ATOM> >&) {
  FrontendUnavailable("diagnosis");
}
