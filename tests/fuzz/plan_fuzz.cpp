// Fuzz target for the planning reader on an in-memory input, with its records and tables
// emptied first. A first line "%! ..." with "-FPc" reads language C, "-N=NUM" sets the bound.
#include "driver/options.h"
#include "frontends/frontends.h"
#include "frontends/plan.tab.h"
#include "reader_target.h"
#include "tests/unit/plan_state.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  fuzz::resetProgram("fuzz.plan");
  emptyPlanningState();
  bool languageC = fuzz::firstLineHas(data, size, "-FPc");
  OptionFrontend = languageC ? 6 : 7;
  FPlan = languageC ? 0 : 4;
  MaxInteger = fuzz::firstLineNumber(data, size, "-N=", -1);
  fuzz::readInMemory(data, size, planyyin, planyyparse, planyylval);
  return 0;
}
