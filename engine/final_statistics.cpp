// The statistics block written at the end of a run with "-stats" or "-stats++": the
// generator's statistics and times together with the driver's phase times.
#include <iostream>

#include "driver/options.h"
#include "driver/timers.h"
#include "engine/callbacks.h"
#include "frontends/plan_security.h"

namespace {

// Timer 9 covers everything before model generation.
void printTotal(const char* label, const TIMER* engineTime) {
  std::cerr << label;
  // The engine's timers leave out the time before model generation, so timer 9 is added: 2 s in
  // the engine after 3 s of preparation prints as 5 s. A null engineTime means there is no time to
  // report.
  if (engineTime != nullptr)
    std::cerr << *engineTime + timer[9];
  else
    std::cerr << "n/a";
  std::cerr << "\n (including instantiation)\n";
}

void printEngineTotals(const MODEL_GENERATOR& generator) {
  generator.printStatistics(std::cerr);
  // When no answer set was computed, both totals are passed as null and show "n/a", even though
  // the timers themselves may have run.
  bool found = generator.computed != 0;
  printTotal("Time for first answer set : ", found ? &generator.firstAnswerSetTimer : nullptr);
  printTotal("Time for all answer sets  : ", found ? &generator.generatorTimer : nullptr);
}

void printDriverTimes() {
  const bool detailed = OptionStatsLevel >= 2;
  if (detailed) {
    std::cerr << "Parsing                   : " << timer[0] << '\n'
              << "Rewriting-Basic           : " << timer[1] << '\n'
              << "Rewriting-Projection      : " << timer[2] << '\n'
              << "SubsumptionChecking       : " << timer[3] << '\n';
  }
  std::cerr << "Instantiation time        : " << timer[4] << '\n';
  if (detailed) {
    std::cerr << " Depgraph                 : " << timer[5] << '\n'
              << " Postprocessing           : " << timer[6] << '\n'
              << " Constraints              : " << timer[7] << '\n';
    // Only the lowest bit of FPlan is tested: 5 passes, 4 does not.
    if (OptionFrontend == 7 && (FPlan & 1) != 0) printPlanCheckStatistics(std::cerr);
  }
}

}  // namespace

void PrintFinalStatistics(const MODEL_GENERATOR* generator) {
  // Without a generator, one over empty programs supplies zero engine times.
  GRULES noRules;
  GCONSTRAINTS noConstraints;
  GWEAKCONSTRAINTS noWeakConstraints;
  const unsigned noModelsWanted = 0;
  // The generator keeps references to the three empty programs, so it is declared after them and
  // destroyed before them. It sits outside the branch because printTimers still needs it at the
  // end.
  std::unique_ptr<MODEL_GENERATOR> empty;
  if (generator != nullptr) {
    printEngineTotals(*generator);
  } else {
    // FLAG_GUS is not set, so the constructor queues no components. The null costs become COST(0,
    // 0) there.
    empty = std::make_unique<MODEL_GENERATOR>(
        noRules, noConstraints, noWeakConstraints, nullptr, nullptr, nullptr, noModelsWanted,
        nullptr, MODEL_GENERATOR::FLAG_MODEL_CHECKS, nullptr, nullptr, false, nullptr, false,
        false, false, false, 0, 0, std::vector<unsigned>(), std::vector<unsigned>());
    // There is no engine time to add here, so timer 9 alone is the total; printTotal with a null
    // time would write "n/a" instead.
    std::cerr << "Time for first answer set : " << timer[9] << "\n (including instantiation)\n"
              << "Time for all answer sets  : " << timer[9] << "\n (including instantiation)\n";
  }
  printDriverTimes();
  (generator != nullptr ? generator : empty.get())->printTimers(std::cerr);
  std::cerr << "\n(Timers are informational only and must not be used for benchmarks.  See\n"
               "<https://en.wikipedia.org/wiki/Benchmark_(computing)> for further information.)\n";
}
