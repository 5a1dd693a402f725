// The model generator's "-stats" and "-stats++" blocks: the search statistics (depths,
// choices, lookaheads, checks, answer sets) and the split of its time.
#include <iomanip>
#include <ostream>

#include "driver/options.h"
#include "engine/check.h"
#include "engine/generate.h"

namespace {

// Entry i of the per-level counts; levels never counted (the counts are kept only at
// statistics level 2) read 0.
unsigned reachedAt(const std::vector<unsigned>& levelReached, unsigned i) {
  return i < levelReached.size() ? levelReached[i] : 0;
}

}  // namespace

std::ostream& MODEL_GENERATOR::printStatistics(std::ostream& out) const {
  const bool detailed = OptionStatsLevel >= 2;
  out << "Maximum recursion level   : ";
  if (wfInconsistent) {
    out << "n/a (inconsistency in well-founded computation)\n";
  } else if (maxLevel == 0) {
    out << "n/a (initial partial model check failed)\n";
  } else {
    // Levels are reported as depths: the root, level 1, is depth 0.
    out << maxLevel - 1 << '\n';
    if (detailed) {
      unsigned long long consistent = 0;
      for (unsigned i = 1; i < maxLevel; ++i) {
        unsigned times = reachedAt(levelReached, i);
        char fill = out.fill(' ');
        out << "         Reached level " << std::setw(3) << i << ": " << times << " times\n";
        out.fill(fill);
        consistent += times;
      }
      out << "=> Consistent choices     : " << consistent << '\n';
      out << "Inconsistent choices      : " << inconsistentChoices << '\n';
    }
    out << "Choice Points             : " << choicePoints << '\n';
  }
  if (detailed) {
    out << "Lookaheads performed      : " << lookaheads << '\n'
        << " Inconsistent lookaheads  : " << inconsistentLookaheads << '\n'
        << " Pruning lookaheads       : " << pruningLookaheads << '\n'
        << "Choice Points (internal)  : " << internalChoicePoints << '\n'
        << "Partial checks forwards   : " << forwardChecks << '\n'
        << "         forwards (failed): " << forwardChecksFailed << '\n'
        << "Partial checks backtracking: " << backtrackingChecks << '\n'
        << "      backtracking (quick): " << quickBacktrackingChecks << '\n'
        << "Answer set candidates     : " << candidates << '\n'
        << "Total model checks        : " << modelChecks << '\n'
        << "Answer sets computed      : " << computed << '\n'
        << '\n';
  }
  out << "Answer sets printed       : " << printed << '\n';
  return out;
}

std::ostream& MODEL_GENERATOR::printTimers(std::ostream& out) const {
  const bool detailed = OptionStatsLevel >= 2;
  out << "Model Generator time      : "
      << generatorTimer - modelCheckTimer - partialCheckTimer - callbackTimer << '\n';
  if (detailed) {
    out << " DS Initialisation        : " << initialisationTimer << '\n'
        << " Depgraph                 : " << depgraphTimer << '\n'
        << " Well-founded computation : " << wellFoundedTimer << '\n'
        << " PT computation           : " << ptTimer << '\n'
        << " Frontend callbacks       : " << callbackTimer << '\n';
  }
  // The quick re-tests run inside the partial checks, so their time is not added again.
  out << "Model Checker time        : " << modelCheckTimer + partialCheckTimer << '\n';
  if (flags & FLAG_MODEL_CHECKS) {
    out << " Total Model Check time   : " << modelCheckTimer << '\n'
        << " Partial Model Check time : " << partialCheckTimer << '\n';
    if (detailed) {
      out << "  Quick Partial Check time: " << quickCheckTimer << '\n';
      // The stability checker's own lines: worst check times, largest inner check.
      ModelCheckerStats(out);
    }
  }
  return out;
}
