// The driver's steps between the end of input and the rewriting passes.
#include "driver/after_parsing.h"

unsigned afterParsing() { return 0; }
void checkObjectsAndStrictRules() {}
bool addStrongNegationConstraints() { return true; }
unsigned translateQuery() { return 0; }
void reportOdbcDirectives() {}
