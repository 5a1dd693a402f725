// The rule-language reader as the driver calls it: the input stream and the parser
// that reads one whole input from it.
#pragma once

#include <cstdio>

extern FILE* yyin;
int yyparse();
