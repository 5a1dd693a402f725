// The second half of the run: rewriting passes in their fixed order, magic sets with their
// refusals, the choice of grounder with the finite-domain check, the checks and listings
// after grounding and the end of the process.
#include "driver/run.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <iostream>
#include <memory>
#include <optional>
#include <sstream>
#include <string>
#include <unordered_set>

#include "driver/exit.h"
#include "driver/finite_check.h"
#include "driver/listings.h"
#include "driver/program.h"
#include "driver/stats.h"
#include "driver/program_flags.h"
#include "driver/timers.h"
#include "grounding/grounding-prop.h"
#include "grounding/grounding.h"
#include "model/aggregate.h"
#include "model/depgraph.h"
#include "model/gatomset.h"
#include "model/ginterpret.h"
#include "rewriting/rewrite.h"

namespace {

using RULE = TRULE<ATOM, TLITERAL<ATOM> >;

// Raises max to the largest variable number; true when a variable was seen. Aggregate
// literals count with their guards, aggregated terms and set literals.
bool termsMaxVar(const std::vector<TERM>& terms, unsigned& max) {
  bool found = false;
  for (const TERM& t : terms)
    if (t.getMaxVar(max)) found = true;
  return found;
}

bool conjunctionMaxVar(const TCONJUNCTION<TLITERAL<ATOM> >& body, unsigned& max);

bool atomMaxVar(const ATOM& atom, unsigned& max) {
  if (const TERMS* args = atom.getParams()) {
    bool found = false;
    for (const TERM& t : *args)
      if (t.getMaxVar(max)) found = true;
    return found;
  }
  const AGGREGATEATOM* aggregate = atom.getAggregate();
  if (aggregate == nullptr) return false;
  bool found = false;
  if (aggregate->lowerGuard.first.getMaxVar(max)) found = true;
  if (aggregate->upperGuard.first.getMaxVar(max)) found = true;
  if (const AGGREGATEFUNCTION* function = aggregate->getFunction()) {
    if (termsMaxVar(function->variables, max)) found = true;
    if (conjunctionMaxVar(function->conjunction, max)) found = true;
  }
  return found;
}

bool conjunctionMaxVar(const TCONJUNCTION<TLITERAL<ATOM> >& body, unsigned& max) {
  bool found = false;
  for (const TLITERAL<ATOM>& literal : body)
    if (atomMaxVar(literal, max)) found = true;
  return found;
}

}  // namespace

const GroundProgramConsumer* RunGroundProgramConsumer = nullptr;

void computeNumberVars() {
  unsigned max = 0;
  bool found = false;
  for (const RULE& rule : IDB) {
    if (const auto* head = rule.getHead())
      for (const ATOM& atom : *head)
        if (atomMaxVar(atom, max)) found = true;
    if (const auto* body = rule.getBody())
      if (conjunctionMaxVar(*body, max)) found = true;
  }
  for (const auto& constraint : Constraints)
    if (conjunctionMaxVar(constraint, max)) found = true;
  for (const auto& weak : WConstraints) {
    if (conjunctionMaxVar(weak, max)) found = true;
    if (weak.getWeight().getMaxVar(max)) found = true;
    if (weak.getLevel().getMaxVar(max)) found = true;
  }
  if (Query != nullptr && conjunctionMaxVar(*Query, max)) found = true;
  numberVars = found ? max + 1 : 0;
}

namespace {

template <class T>
void printOnePerLine(std::ostream& out, const std::vector<T>& statements) {
  for (const T& statement : statements) out << statement << '\n';
}

// The text of a predicate name that printers write: up to its arity suffix.
std::string printedPart(const char* name) {
  return std::string(name, PREDICATE_NAMES::printedLength(name));
}

}  // namespace

std::unique_ptr<DEPGRAPH<ATOM> > checkFinitenessWithFallback(
    std::unique_ptr<DEPGRAPH<ATOM> > graph, std::optional<std::vector<RULE> >& savedRules) {
  static const std::vector<TCONSTRAINT<TLITERAL<ATOM> > > none;
  std::ostringstream reasons;
  if (checkFinitenessSafety(*graph, reasons)) return graph;
  if (!savedRules) {
    std::cerr << reasons.str() << std::flush;
    SafeExit(1);
  }
  graph.reset();
  timer[5].start();
  graph = std::make_unique<DEPGRAPH<ATOM> >(*savedRules, none,
                                            DG_PREDICATE_LEVEL | DG_SPECIAL_ORDERING,
                                            DEPGRAPH<ATOM>::ORDERING_DATA::RELEASE);
  timer[5].stop();
  std::ostringstream again;
  if (!checkFinitenessSafety(*graph, again)) {
    std::cerr << again.str() << std::flush;
    SafeExit(1);
  }
  if (OptionMagicSetsExplicit) {
    std::fputs("The magic set rewriting generated a program, for which termination is not "
               "guaranteed.\nUse option -nofinitecheck in order to evaluate this program "
               "anyway.\n",
               stderr);
    SafeExit(1);
  }
  // Swapping keeps the rules where the graph points at them.
  IDB.swap(*savedRules);
  return graph;
}

void markQueryConstraints(unsigned count) {
  if (count > Constraints.size()) InternalError("more query constraints than constraints");
  for (std::size_t i = Constraints.size() - count; i < Constraints.size(); ++i)
    Constraints[i].setQueryMade(true);
}

namespace {

// Whether the predicate is generated and gets a printable name.
bool needsPrintableName(unsigned i) {
  return ATOM::Predicates.isHidden(i) &&
         ATOM::Predicates.getType(i) != PREDICATE_NAMES::typeAggregate &&
         std::strcmp(ATOM::Predicates.getName(i), "#query") != 0;
}

}  // namespace

void renameGeneratedPredicates(unsigned& counter) {
  const unsigned count = static_cast<unsigned>(ATOM::Predicates.size());
  unsigned first = 0;
  while (first < count && !needsPrintableName(first)) ++first;
  // Most programs have none: the set of every name is not built for them.
  if (first == count) return;

  // A name counts as taken when some predicate prints as it, so that a user predicate
  // pred0/2 keeps a generated one from printing as pred0 too.
  std::unordered_set<std::string> taken;
  ATOM::Predicates.forEachByName(
      [&taken](unsigned, const char* name, unsigned) { taken.insert(printedPart(name)); });

  for (unsigned i = first; i < count; ++i) {
    if (!needsPrintableName(i)) continue;
    std::string name;
    do {
      name = "pred" + std::to_string(counter++);
    } while (taken.count(name) || ATOM::Predicates.find(name.c_str()).second);
    if (!ATOM::Predicates.rename(i, name.c_str())) InternalError("predicate renaming");
    taken.insert(name);
  }
}

bool Magic(bool aggregatesUsed) {
  const char* reason = nullptr;
  bool userConstraints = false;
  for (const auto& constraint : Constraints)
    if (!constraint.isQueryMade()) userConstraints = true;
  if (Query == nullptr)
    reason = "No query supplied.";
  else if (userConstraints)
    reason = "The program contains integrity constraints.";
  else if (!WConstraints.empty())
    reason = "The program contains weak constraints.";
  else if (aggregatesUsed)
    reason = "The program contains aggregates.";
  else if (IDB.empty())
    reason = "IDB is empty or has become empty due to optimizations.";
  if (reason != nullptr) {
    if (OptionMagicSetsExplicit)
      std::fprintf(stderr, "Warning: %s\nWarning: Magic Sets not applied.\n", reason);
    return false;
  }

  MagicSets rewriter(IDB, Constraints, WConstraints, Query, IsQueryGround);
  rewriter.rewrite(IsQueryGround);
  if (OptionPrintMagic) rewriter.normalizeMagicPredicateNames();
  return true;
}

void printMagicProgram(std::ostream& out) {
  const char prefix = TERM::varPrefix;
  TERM::varPrefix = 'X';
  printOnePerLine(out, IDB);
  printOnePerLine(out, Constraints);
  printOnePerLine(out, WConstraints);
  TERM::varPrefix = prefix;
  out.flush();
}

void printListingsAfterGrounding(unsigned listingMask, std::ostream& out) {
  if (listingMask & ListGroundIDB) printOnePerLine(out, GroundIDB);
  if (listingMask & ListGroundConstraints) printOnePerLine(out, GroundConstraints);
  if (listingMask & ListGroundWConstraints) printOnePerLine(out, GroundWConstraints);
  if (listingMask & ListInterpretation) {
    out << "< {";
    I.positive.foreach([&out](const ATOM& atom) { out << atom << ' '; });
    out << "} , {";
    I.undefined.foreach([&out](const ATOM& atom) { out << atom << ' '; });
    out << "} >\n";
  }
  out.flush();
}

bool costBoundExceeded(const std::vector<std::uint64_t>& costBoundList) {
  const unsigned levels = MaxWeakConstraintLevel;
  if (levels == 0) return false;
  // The comparison starts at the highest level and stops at a level without a bound, so a
  // list that does not bound the highest level is never exceeded; this also keeps the
  // tables below as short as the list the user gave, whatever the highest level is.
  if (costBoundList.size() < levels || costBoundList[levels - 1] == CostBoundNone) return false;
  // Level k at position k - 1. Items are capped so that scaling cannot wrap; the sums of
  // int weights cannot leave 64 bits.
  std::vector<std::uint64_t> bounds(levels, CostBoundNone);
  for (std::size_t i = 0; i < costBoundList.size() && i < levels; ++i)
    if (costBoundList[i] != CostBoundNone) bounds[i] = costBoundList[i] * 1000;
  std::vector<std::int64_t> sums(levels, 0);

  for (const auto& weak : ViolatedWConstraints) {
    int level = weak.getLevel().getInt();
    if (level < 1 || static_cast<unsigned>(level) > levels)
      InternalError("weak constraint beyond the highest level");
    sums[level - 1] += weak.getWeight().getInt();
    for (unsigned k = levels; k-- > 0;) {
      if (bounds[k] == CostBoundNone || sums[k] < 0) break;  // below the bound
      std::uint64_t sum = static_cast<std::uint64_t>(sums[k]);
      if (sum > bounds[k]) return true;
      if (sum < bounds[k]) break;
    }
  }
  return false;
}

void printDependencyGraphs(std::ostream& out) {
  const DEPGRAPH<ATOM> with(IDB, Constraints,
                            DG_PREDICATE_LEVEL | DG_NEGATIVE_AND_DISJUNCTIVE_EDGES);
  const DEPGRAPH<ATOM> without(IDB, Constraints, DG_PREDICATE_LEVEL | DG_SPECIAL_ORDERING);
  const DEPGRAPH<GATOM> groundWith(GroundIDB, GroundConstraints,
                                   DG_NEGATIVE_AND_DISJUNCTIVE_EDGES);
  const DEPGRAPH<GATOM> groundWithout(GroundIDB, GroundConstraints, 0);

  out << "The nonground DG without negation and disjunction uses Marvena's ordering.\n";
  out << "DG with negations and disjunctions:\n\n";
  with.debug(out);
  out << "\n\n";
  out << "DG without negations and disjunctions:\n\n";
  without.debug(out);
  out << "\n\n";
  out << "GDG with negations and disjunctions:\n\n";
  groundWith.debug(out);
  out << "\n\n";
  out << "GDG without negations and disjunctions:\n\n";
  groundWithout.debug(out);
  out << "\n\n";
  out.flush();
}

void endWithDependencyGraphs() {
  printDependencyGraphs(std::cout);
  std::fflush(stdout);
  std::exit(0);
}

void runAfterReading(MainOptions& locals, unsigned queryConstraints) {
  markQueryConstraints(queryConstraints);

  // Basic rewriting, always.
  bool builtinsUsed = false, aggregatesUsed = false, negationUsed = false;
  timer[1].start();
  BasicRewriting(IDB, Constraints, WConstraints, builtinsUsed, aggregatesUsed, negationUsed,
                 locals.wellFounded);
  timer[1].stop();
  computeNumberVars();

  // Projection rewriting; then the generated predicates get printable names.
  if (OptionProjectionRewrite) {
    timer[2].start();
    if (!IsIDBGround) ProjectionRewriting(IDB);
    if (!IsConstraintsGround) ProjectionRewriting(Constraints, IDB);
    timer[2].stop();
    unsigned counter = 0;
    renameGeneratedPredicates(counter);
  }

  if (OptionSubsumptionChecking) {
    timer[3].start();
    SubsumptionCheckingRewriting(IDB, 0);
    timer[3].stop();
  }

  // Magic sets. The rules before the rewriting are kept in case its program fails the
  // finite-domain check.
  std::optional<std::vector<RULE> > savedRules;
  if (Query != nullptr && (OptionDisjunctiveMagicSets || OptionOptimizedDisjunctiveMagicSets)) {
    if (!negationUsed || OptionMagicSetsExplicit) {
      if (negationUsed)
        std::fputs("Warning: The program contains negative literals.\n"
                   "The correctness of Magic Sets is only guaranteed for super-coherent "
                   "programs.\n",
                   stderr);
      std::vector<RULE> before = IDB;
      if (Magic(aggregatesUsed)) savedRules = std::move(before);
    }
    if (OptionPrintMagic) {
      if (OptionBasicRewrite)
        std::fputs("Warning: predicates without definitions are simplified by basic "
                   "rewriting. This behavior of Ostrel can be disabled by using the "
                   "command-line option -ORb-.\n",
                   stderr);
      printMagicProgram(std::cout);
      SafeExit(1);
    }
  }

  printListingsBeforeGrounding(locals.listingMask);
  computeNumberVars();

  // Grounding.
  if ((OptionGroundingReorder == 0 || OptionGroundingReorder == 1) && builtinsUsed) {
    std::fputs("Options -OGo0 and -OGo1 are not applicable if builtins are used.\n", stderr);
    SafeExit(1);
  }
  const GroundProgramConsumer* consumer = RunGroundProgramConsumer;
  bool groundingInvalid = false, nonGroundHcf = false;
  const std::size_t nonGroundRules = IDB.size();
  if (OptionGroundingProp && !consumer && IsIDBGround && IsConstraintsGround && IsWConstraintsGround &&
      IsQueryGround && !builtinsUsed) {
    timer[4].start();
    GroundPropositionalInput(IDB, Constraints, WConstraints, EDB, GroundIDB, GroundConstraints,
                             GroundWConstraints, ViolatedWConstraints, locals.instantiateOnly);
    timer[4].stop();
  } else {
    const std::vector<TCONSTRAINT<TLITERAL<ATOM> > > none;
    // No rule is added from here on: the vector loses the slack of its growth.
    IDB.shrink_to_fit();
    timer[5].start();
    auto graph = std::make_unique<DEPGRAPH<ATOM> >(IDB, none,
                                                   DG_PREDICATE_LEVEL | DG_SPECIAL_ORDERING,
                                                   DEPGRAPH<ATOM>::ORDERING_DATA::RELEASE);
    timer[5].stop();
    if (OptionFiniteCheck) graph = checkFinitenessWithFallback(std::move(graph), savedRules);
    if (consumer) nonGroundHcf = graph->isHCF();
    auto grounder = std::make_unique<GROUNDING>(graph.get());
    if (consumer) grounder->setOutputBuilder(consumer->builder);
    // A consumer's engine runs next: the grounder's structures go before it starts.
    const bool release = FreeMemoryAtExit || consumer;
    grounder->setReleaseAtEnd(release);
    // The rules are read after grounding only by the full statistics and the graph listing.
    if (OptionStatsLevel < 2 && !locals.printDependencyGraphs) grounder->setReleasableRules(&IDB);
    grounder->init();
    grounder->Ground(groundingInvalid);
    if (release) {
      grounder.reset();
      graph.reset();
      savedRules.reset();
    } else {
      // Nothing reads them again; the end of the process releases them.
      (void)grounder.release();
      (void)graph.release();
    }
  }

  printListingsAfterGrounding(locals.listingMask, std::cout);

  if (costBoundExceeded(locals.costBoundList)) SafeExit(1);

  GATOM::frozen = true;
  GINTERPRET::SIZE = GATOMSET::SIZE = static_cast<unsigned>(GATOM::i2hTable.size());

  if (OptionStatsLevel > 0) printStatistics(std::cerr);

  if (locals.printDependencyGraphs) endWithDependencyGraphs();
  if (consumer) consumer->solve(locals, nonGroundHcf, nonGroundRules);
  SafeExit(groundingInvalid ? 1 : 0);
}
