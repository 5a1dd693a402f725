// STUB: stands in for the rule-language scanner and grammar until they exist.
// It reads nothing and counts no error; remove this file when the grammar lands.
#include "driver/rule_reader.h"

FILE* yyin = nullptr;

int yyparse() { return 0; }
