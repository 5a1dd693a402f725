// Fuzz target for the SQL3 reader on an in-memory input: the reader starts its own per-file
// state and its scanner on each input; the program read is emptied first.
#include "driver/options.h"
#include "frontends/frontends.h"
#include "frontends/sql.tab.h"
#include "reader_target.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  fuzz::resetProgram("fuzz.sql");
  OptionFrontend = 5;
  fuzz::readInMemory(data, size, sqlyyin, sqlyyparse, sqlyylval);
  return 0;
}
