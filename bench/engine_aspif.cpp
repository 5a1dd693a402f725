// The engine benchmark's converter: reads, rewrites and grounds like ostrel, and writes the
// ground program as aspif to standard output, for an independent solver to read.
#include <iostream>
#include <sstream>
#include <string>
#include <vector>

#include "driver/ost.h"
#include "driver/program.h"
#include "driver/run.h"
#include "grounding/collecting_builder.h"
#include "model/predicates.h"
#include "tests/unit/aspif_writer.h"

namespace {

// The collected program with the facts the grounder decided, as aspif.
void writeGroundProgram(const MainOptions&, bool, std::size_t) {
  GroundProgram program;
  std::vector<std::string> facts;
  collectGroundProgram(program, facts);
  std::cout << writeAspif(program, facts) << std::flush;
}

}  // namespace

int main(int argc, char** argv) {
  static CollectingOutputBuilder builder;
  static const GroundProgramConsumer consumer{&builder, writeGroundProgram};
  RunGroundProgramConsumer = &consumer;
  return ostMain(argc, argv);
}
