// STUB: the front-end entry points until the front-ends exist. A run that reaches one
// ends with a message and status 1; replace each as its front-end lands.
#include <cstdio>

#include "driver/exit.h"
#include "frontends/frontends.h"

FILE* diagyyin = nullptr;
FILE* sqlyyin = nullptr;
FILE* planyyin = nullptr;
bool diagParseLiterals = false;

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
