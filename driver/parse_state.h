// What every reader shares while input is read: the program name, the current file and
// line, the error count, the internal-invocation flag, and the one error-line writer.
#pragma once

#include <string>

// The program name as the command line gave it; the usage text and "-v" messages show it.
extern std::string WhoAmI;
// The input being read; empty for standard input.
extern std::string parser_file;
// The current line of that input; the scanners advance it.
extern int parser_line;
// The number of counted input errors; every check that counts adds 1 itself.
extern int parser_errors;
// True except while the driver reads the input files: rule text parsed then comes from
// the system itself and its errors are reported as internal.
extern bool ParserStateInternal;

// Writes one error line for the current input position to standard error; does not count.
int yyerror(const char* msg);
