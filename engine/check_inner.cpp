// The inner checks of the stability checker: the SAT procedure or an inner model generator
// over the unfounded-set encoding, their timing, and the checker's statistics.
#include <sys/time.h>

#include <algorithm>
#include <iostream>
#include <vector>

#include "driver/exit.h"
#include "driver/options.h"
#include "engine/check.h"
#include "engine/check_timing.h"
#include "engine/sat.h"

unsigned global_max_rwiplus = 0;
double global_worst_inner_time = 0;
double global_worst_time = 0;
GATOMSET* global_ufset = nullptr;
bool* global_ufsetInitialized = nullptr;

CHECK_STAMP checkClock() {
  timeval now;
  if (gettimeofday(&now, nullptr) != 0) {
    std::cerr << "Warning: gettimeofday failed, timing results will be wrong\n";
    return CHECK_STAMP{0, 0};
  }
  return CHECK_STAMP{static_cast<long long>(now.tv_sec), static_cast<long long>(now.tv_usec)};
}

double elapsedSeconds(const CHECK_STAMP& start, const CHECK_STAMP& end) {
  long long seconds = end.seconds - start.seconds;
  long long micro = end.microseconds - start.microseconds;
  while (micro < 0) {
    micro += 1000000;
    --seconds;
  }
  seconds += micro / 1000000;
  micro %= 1000000;
  return static_cast<double>(seconds) + static_cast<double>(micro) / 1000000.0;
}

namespace {

void reportFlag() {
  if (global_ufsetInitialized) *global_ufsetInitialized = true;
}

// The inner check by the SAT procedure: true when the encoding has no model.
template <class P>
bool isUNSAT_SAT(const P& program, const GINTERPRET& I, const GATOMSET& chosenTrue,
                 const GATOMSET& X) {
  // Reused from check to check, so that a check allocates nothing once it has grown.
  static SAT_CLAUSES clauses;
  if (encodeForSat(program, I, chosenTrue, X, clauses) > 0) {
    if (!run_sat(clauses, X, global_ufset)) return true;
    // The model (an unfounded set) is in *global_ufset; the flag is only raised over a set
    // that really holds it.
    if (global_ufset) reportFlag();
    return false;
  }
  // No rule supports any atom of X: every non-empty subset is unfounded. The non-emptiness
  // clause comes first and holds only positive literals.
  if (clauses.ends.front() > 0 && global_ufset) {
    global_ufset->reset();
    global_ufset->membership[clauses.literals.front() / 2] = 1;
    reportFlag();
  }
  return false;
}

// The inner search only asks whether a model exists: the first one ends it.
bool stopAtFirstModel(MODEL_GENERATOR*, const INTERPRET*, const GINTERPRET*) { return false; }

}  // namespace

unsigned innerGeneratorModels(GRULES& rules, GCONSTRAINTS& constraints) {
  GWEAKCONSTRAINTS noWeakConstraints;
  const unsigned oneModel = 1;
  // The checker's comparison indices; index 6 alone when none were given.
  std::vector<unsigned> sequence = HeuristicSequenceChecker;
  if (sequence.empty()) sequence.push_back(6);
  MODEL_GENERATOR inner(rules, constraints, noWeakConstraints, nullptr, nullptr, nullptr,
                        oneModel, nullptr, 0, stopAtFirstModel, nullptr, false, nullptr, false,
                        false, false, false, 0, 0, sequence, HeuristicCombinationSequence);
  inner.run();
  return inner.computed;
}

template <class P>
bool isUNSAT_MG(const P& program, const GINTERPRET& I, const GATOMSET& chosenTrue,
                const GATOMSET& X) {
  GRULES outRules;
  GCONSTRAINTS outConstraints;
  if (TransformAllRules(program, I, chosenTrue, X, outRules, outConstraints) == 0) return false;
  // The encoding is satisfiable exactly when the inner search finds a model.
  return innerGeneratorModels(outRules, outConstraints) == 0;
}

template <class P>
bool ExecuteInnerMCAlgorithm(const P& program, const GINTERPRET& I, const GATOMSET& chosenTrue,
                             const GATOMSET& X, unsigned count, unsigned inner) {
  global_max_rwiplus = std::max(global_max_rwiplus, count);
  CHECK_STAMP start = checkClock();
  bool stable = true;
  if (count > 0) {
    if (inner == MCM_MODEL_GENERATOR) stable = isUNSAT_MG(program, I, chosenTrue, X);
    else if (inner == MCM_SAT) stable = isUNSAT_SAT(program, I, chosenTrue, X);
    else InternalError("model check");
  }
  global_worst_inner_time =
      std::max(global_worst_inner_time, elapsedSeconds(start, checkClock()));
  return stable;
}

template bool isUNSAT_MG(const GRULES&, const GINTERPRET&, const GATOMSET&, const GATOMSET&);
template bool isUNSAT_MG(const GPROGRAM&, const GINTERPRET&, const GATOMSET&, const GATOMSET&);
template bool ExecuteInnerMCAlgorithm(const GRULES&, const GINTERPRET&, const GATOMSET&,
                                      const GATOMSET&, unsigned, unsigned);
template bool ExecuteInnerMCAlgorithm(const GPROGRAM&, const GINTERPRET&, const GATOMSET&,
                                      const GATOMSET&, unsigned, unsigned);

void ModelCheckerStats(std::ostream& out) {
  out << "Worst single MC time      : " << global_worst_time << "s\n";
  out << "Worst single inner MC time: " << global_worst_inner_time << "s\n";
  out << "Max. atoms for inner MC   : " << global_max_rwiplus << "\n";
}
