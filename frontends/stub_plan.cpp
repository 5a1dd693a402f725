// STUB: the planning reader and its after-parsing hook until the planning front-end
// exists. A run that reaches one ends with a message and status 1.
#include "frontends/frontends.h"
#include "frontends/unavailable.h"

FILE* planyyin = nullptr;

int planyyparse() { FrontendUnavailable("planning"); }

void PlanCallbackAfterParsing() { FrontendUnavailable("planning"); }
