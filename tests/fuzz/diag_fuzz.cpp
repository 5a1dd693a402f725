// Fuzz target for the hypothesis and observation reader on an in-memory input. A first line
// "%! ..." with ".obs" reads observations, with "-FDmincost" weighted hypotheses.
#include "driver/options.h"
#include "frontends/diag.h"
#include "frontends/diag.tab.h"
#include "reader_target.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  fuzz::resetProgram("fuzz.hyp");
  diagH.clear();
  diagO.clear();
  diagParseLiterals = fuzz::firstLineHas(data, size, ".obs");
  OptionFrontend = 3;
  FDiag = fuzz::firstLineHas(data, size, "-FDmincost") ? 3 : 0;
  fuzz::readInMemory(data, size, diagyyin, diagyyparse, diagyylval);
  return 0;
}
