// Fuzz target for the rule-language reader: scanner, grammar and rule construction on an
// in-memory input, with the program containers and the parse state emptied before each one.
#include "driver/ost.tab.h"
#include "reader_target.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  // An import or export line at the very end of the last input left the scanner waiting for
  // its line break; one line break ends that state.
  static char lineBreak[] = "\n";
  if (FILE* flush = fmemopen(lineBreak, 1, "r")) {
    yyin = flush;
    yyparse();
    std::fclose(flush);
  }
  fuzz::resetProgram("fuzz.lp");
  fuzz::readInMemory(data, size, yyin, yyparse, yylval);
  return 0;
}
