// What every reader shares while input is read, and yyerror, which writes every
// parse error line of the system.
#include "driver/parse_state.h"

#include <cstdio>

#include "driver/options.h"

std::string WhoAmI;
std::string parser_file;
int parser_line = 0;
int parser_errors = 0;
bool ParserStateInternal = true;

int yyerror(const char* msg) {
  if (ParserStateInternal) {
    std::fprintf(stderr, "Internal parser invocation: %s.\n", msg);
    return 0;
  }
  std::string line;
  if (OptionVerbosity > 0) line += WhoAmI + " (";
  if (!parser_file.empty()) line += parser_file + ": ";
  line += "line " + std::to_string(parser_line);
  if (OptionVerbosity > 0) line += ")";
  line += ": ";
  line += msg;
  line += ".\n";
  std::fputs(line.c_str(), stderr);
  return 0;
}
