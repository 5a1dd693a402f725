// STUB: the planning translation after parsing, until it exists. A run that reaches it
// ends with a message and status 1.
#include "frontends/frontends.h"
#include "frontends/unavailable.h"

void PlanCallbackAfterParsing() { FrontendUnavailable("planning"); }
