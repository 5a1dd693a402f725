// How the SQL translation ends on an error: the location lines its messages start with,
// the end of the process with one of its statuses, and constructs it does not translate.
#include "frontends/sql_errors.h"

#include <cstdio>
#include <cstdlib>
#include <iostream>

#include "driver/parse_state.h"

void SQLParseError() { std::cerr << "In statement ending at line " << parser_line << ":\n"; }

void sqlAtLine() { std::cerr << "At line " << parser_line << ":\n"; }

void sqlExit(int status) {
  std::cout.flush();
  std::cerr.flush();
  std::fflush(nullptr);
  std::exit(status);
}

void sqlUnsupported(const std::string& message) {
  sqlAtLine();
  std::cerr << message << "\n";
  sqlExit(4);
}
