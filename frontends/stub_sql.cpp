// STUB: the SQL3 reader until the SQL3 front-end exists.
// A run that reaches it ends with a message and status 1.
#include "frontends/frontends.h"
#include "frontends/unavailable.h"

FILE* sqlyyin = nullptr;

int sqlyyparse() { FrontendUnavailable("SQL"); }
