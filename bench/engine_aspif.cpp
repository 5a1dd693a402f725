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

// The collected program with the facts the grounder decided; weak constraints that the
// facts violate already stand without literals.
void writeGroundProgram(const MainOptions&, bool, std::size_t) {
  GroundProgram program;
  program.rules.assign(GroundIDB.begin(), GroundIDB.end());
  program.constraints.assign(GroundConstraints.begin(), GroundConstraints.end());
  program.weakConstraints.assign(GroundWConstraints.begin(), GroundWConstraints.end());
  program.weakConstraints.insert(program.weakConstraints.end(), ViolatedWConstraints.begin(),
                                 ViolatedWConstraints.end());
  std::vector<std::string> facts;
  auto take = [&](const ATOM& a) {
    if (a.isCensored() || a.getType() == PREDICATE_NAMES::typeAggregate) return;
    std::ostringstream name;
    name << a;
    facts.push_back(name.str());
  };
  EDB.foreach(take);
  I.positive.foreach(take);
  std::cout << writeAspif(program, facts) << std::flush;
}

}  // namespace

int main(int argc, char** argv) {
  static CollectingOutputBuilder builder;
  static const GroundProgramConsumer consumer{&builder, writeGroundProgram};
  RunGroundProgramConsumer = &consumer;
  return ostMain(argc, argv);
}
