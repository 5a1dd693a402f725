// The engine test runner: reads, rewrites and grounds like ostrel, but keeps the ground
// program in memory and solves it, printing what the result callbacks print.
#include <iostream>
#include <vector>

#include "driver/ost.h"
#include "driver/options.h"
#include "driver/program.h"
#include "driver/program_flags.h"
#include "driver/run.h"
#include "engine/answer_sets.h"
#include "engine/callbacks.h"
#include "grounding/collecting_builder.h"
#include "model/gatom.h"

namespace {

// The answers of a non-ground query under "-brave" or "-cautious": the "#query" atoms among
// the input facts and those true in the accumulator after the search; nothing when no
// answer set was reported.
void printQueryAnswers() {
  if (IsQueryGround || (OptionFrontend != 1 && OptionFrontend != 2) || QueryI == nullptr)
    return;
  const auto found = ATOM::Predicates.find("#query");
  const unsigned queryPredicate = found.first;
  std::vector<const ATOM*> answers;
  if (found.second) {
    I.positive.foreach([&](const ATOM& atom) {
      if (atom.getIndex() == queryPredicate) answers.push_back(&atom);
    });
    for (unsigned index = 0; index < GINTERPRET::SIZE; ++index) {
      const ATOM* atom = &*GATOM::i2hTable[index];
      if (atom->getIndex() == queryPredicate && isTrueValue(QueryI->values[index]))
        answers.push_back(atom);
    }
  }
  std::cout << "Query answers: {";
  for (std::size_t i = 0; i < answers.size(); ++i)
    std::cout << (i == 0 ? "" : ", ") << *answers[i];
  std::cout << "}" << std::endl;
}

void solve(const MainOptions& options, bool nonGroundHcf, std::size_t nonGroundRules) {
  computeAnswerSets(options, nonGroundHcf, nonGroundRules);
  printQueryAnswers();
}

}  // namespace

int main(int argc, char** argv) {
  static CollectingOutputBuilder builder;
  static const GroundProgramConsumer consumer{&builder, solve};
  RunGroundProgramConsumer = &consumer;
  return ostMain(argc, argv);
}
