// What the SQL grammar and its scanner share: the token reader, its restart on a new
// file, and the reporting routine of both.
#pragma once

#include <cstdio>

// The next token of sqlyyin (0 at its end) and its value in sqlyylval.
int sqlyylex();
// Drops whatever was read ahead and reads input from its start.
void sqlyyrestart(FILE* input);
// One error line through yyerror; counts nothing.
int sqlyyerror(const char* msg);
