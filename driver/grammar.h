// The rule-language parser as the driver and the front-ends use it: whole inputs, rule text
// handed over in memory, and the values the grammar keeps across statements.
#pragma once

#include <sstream>

// Parses the current input (yyin, from its start) to its end; statements go into the
// program containers, errors are counted in parser_errors. 0: accepted (also after
// recovered syntax errors), 1: recovery failed at the end of the input, 2: the parser's
// stack would exceed 10000 entries ("memory exhausted", counted; the rest is not read).
int yyparse();

// Parses the text written into the stream, then empties the stream. True when no error was
// counted meanwhile. The input being read (if any) resumes afterwards where it stood.
bool parseStringStream(std::ostringstream& text);

// The largest integer met in the input so far (numbers in terms and "#const" values).
extern int MaxIntegerSeen;
// Whether a query has been read.
extern bool hasQuery;
