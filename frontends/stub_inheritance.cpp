// STUB: the object rewriting until the inheritance front-end exists.
// A run that reaches it ends with a message and status 1.
#include "frontends/frontends.h"
#include "frontends/unavailable.h"

void InheritanceRewriting(const std::vector<OID>&) { FrontendUnavailable("object"); }
