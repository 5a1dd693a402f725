// STUB: the front-end entry points until the front-ends exist. A run that reaches one
// ends with a message and status 1; replace each as its front-end lands.
#include <cstdio>

#include "driver/exit.h"
#include "frontends/frontends.h"

FILE* diagyyin = nullptr;
FILE* sqlyyin = nullptr;
FILE* planyyin = nullptr;
bool diagParseLiterals = false;
std::vector<WEIGHTEDATOM> diagH;
std::vector<TLITERAL<ATOM> > diagO;

namespace {

[[noreturn]] void unavailable(const char* frontend) {
  std::fprintf(stderr, "The %s frontend is not available in this build.\n", frontend);
  SafeExit(1);
}

}  // namespace

int diagyyparse() { unavailable("diagnosis"); }

int sqlyyparse() { unavailable("SQL"); }

int planyyparse() { unavailable("planning"); }

void PlanCallbackAfterParsing() { unavailable("planning"); }

void CreateDiagnosis(std::vector<TRULE<ATOM, TLITERAL<ATOM> > >&,
                     std::vector<TCONSTRAINT<TLITERAL<ATOM> > >&,
                     std::vector<TWEAKCONSTRAINT<TLITERAL<ATOM> > >&,
                     const std::vector<WEIGHTEDATOM>&, const std::vector<TLITERAL<ATOM> >&) {
  unavailable("diagnosis");
}

void InheritanceRewriting(const std::vector<OID>&) { unavailable("object"); }
