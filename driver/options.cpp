// The command-line options: one global per option, initialised to its default,
// and the scan that sets them.
#include "driver/options.h"

#include <climits>
#include <cstdlib>
#include <cstring>

#include "model/complex_term.h"
#include "model/term.h"

// Turns the command line into global option values and a MainOptions record. scanOptions walks the
// arguments from left to right and either sets a value directly or hands the text to a parser for
// bounded numbers, filters, heuristic sequences or cost bounds. A parser that rejects its text
// warns on stderr and lets the scan go on, while an unrecognised option ends it. Settings take
// effect at once, so the later of two conflicting options wins, whereas filters and sequences add
// up over repeated options. A second scan in the same process therefore needs resetOptions first
// to start from the defaults.
std::set<std::string> PredFilter;
// Filled by "-pfilter=" in the same "name/arity" form as PredFilter.
std::set<std::string> PredPFilter;

// Every scalar option with its default, once: the definitions and the reset use it.
#define OSTREL_SCALAR_OPTIONS(X)                      \
  X(int, OptionFrontend, 0)                           \
  X(int, FDiag, 0)                                    \
  X(int, FPlan, 0)                                    \
  X(bool, OptionFiniteCheck, true)                    \
  X(bool, OptionPrintFacts, true)                     \
  X(bool, OptionPrintSATlike, false)                  \
  X(bool, OptionTraceComputationWC, false)            \
  X(bool, OptionPrintWitness, false)                  \
  X(bool, OptionSilent, false)                        \
  X(int, OptionVerbosity, 0)                          \
  X(bool, OptionCostBound, false)                     \
  X(int, OptionStatsLevel, 0)                         \
  X(bool, OptionStatsGrounding, false)                \
  X(bool, OptionPrintMagic, false)                    \
  X(bool, OptionWait, false)                          \
  X(bool, OptionDisjunctiveMagicSets, true)           \
  X(bool, OptionSubsumptionCheckingAfterDMS, false)   \
  X(bool, OptionOptimizedDisjunctiveMagicSets, false) \
  X(bool, OptionMagicSetsExplicit, false)             \
  X(bool, OptionSubsumptionChecking, false)           \
  X(bool, OptionBasicRewrite, true)                   \
  X(bool, OptionProjectionRewrite, true)              \
  X(bool, OptionRewriteDeleteRules, true)             \
  X(bool, OptionGroundingProp, true)                  \
  X(unsigned, OptionGroundingReorder, 2)              \
  X(bool, OptionGroundingSemiNaive, true)             \
  X(bool, OptionUseHeuristics, true)                  \
  X(bool, OptionPartialChecksForwards, true)          \
  X(unsigned, OptionModelCheckMode, 0)                \
  X(bool, OptionUseOldPTs, true)                      \
  X(unsigned, OptionPTCacheSize, 5)                   \
  X(bool, OptionHeuristicsConsiderComplementaryPT, true) \
  X(unsigned, OptionHeuristicsCombineComplementaryPT, 0) \
  X(bool, OptionHeuristicsCanChooseComplementaryPT, true) \
  X(bool, OptionComputeGUS, true)                     \
  X(int, maxPlanLength, -1)                           \
  X(unsigned, minActions, 0)                          \
  X(unsigned, maxActions, 0)                          \
  X(unsigned, planCacheSize, 10000)                   \
  X(int, FPcheck, 0)                                  \
  X(int, FPsoundcheck, -1)                            \
  X(int, FPcompletecheck, -1)

#define OSTREL_DEFINE_OPTION(type, name, value) type name = value;
// Expands to one global definition per table row. A new scalar option needs only its row here to
// be both defined and reset.
OSTREL_SCALAR_OPTIONS(OSTREL_DEFINE_OPTION)
#undef OSTREL_DEFINE_OPTION

std::vector<unsigned> HeuristicSequence;
std::vector<unsigned> HeuristicSequenceChecker;
// Numbers above LargestCombinationKind are refused by the scan before they get here.
std::vector<unsigned> HeuristicCombinationSequence;

void resetOptions() {
// The same table now expands to assignments, so the defaults cannot drift apart from the initial
// values above.
#define OSTREL_RESET_OPTION(type, name, value) name = value;
  OSTREL_SCALAR_OPTIONS(OSTREL_RESET_OPTION)
#undef OSTREL_RESET_OPTION
  PredFilter.clear();
  // Containers are not in the table: a new one must be cleared here by hand, or its entries
  // survive into the next scan.
  PredPFilter.clear();
  HeuristicSequence.clear();
  HeuristicSequenceChecker.clear();
  HeuristicCombinationSequence.clear();
  // These three limits belong to the term model and so are missing from the table as well; -1 and
  // 0 stand for no limit.
  MaxInteger = -1;
  COMPLEX_TERM::MaxNesting = 0;
  COMPLEX_TERM::MaxList = 0;
}

namespace {

bool isDigit(char c) { return c >= '0' && c <= '9'; }

// Reads the decimal digits at p (none gives 0), saturating at limit; p ends after them.
std::uint64_t readDigits(const char*& p, std::uint64_t limit) {
  std::uint64_t value = 0;
  // The caller's pointer moves along, so comparing it with its old value tells whether there were
  // any digits, and the character it stops at can be checked as a delimiter.
  for (; isDigit(*p); ++p) {
    unsigned digit = static_cast<unsigned>(*p - '0');
    // The test comes before the multiplication, so the product cannot exceed limit. With limit
    // 4294967295 and value 429496729, digit 5 passes, as (4294967295 - 5) / 10 is 429496729, and
    // gives exactly the limit; digit 6 makes the quotient 429496728 and saturates. Once at the
    // limit, the value stays there while the remaining digits are skipped.
    value = value > (limit - digit) / 10 ? limit : value * 10 + digit;
  }
  return value;
}

// The leading digits of text as an unsigned number; text not starting with a digit gives 0.
unsigned unsignedValue(const char* text) {
  // Only this function's copy of the pointer advances, and whatever follows the digits is ignored:
  // "12abc" gives 12, "abc" gives 0.
  return static_cast<unsigned>(readDigits(text, UINT_MAX));
}

// The value of text when it is a bounded number, as parseBoundedIntOption accepts it.
bool boundedValue(const char* prefix, const char* arg, long long& value,
                  long long minimum = 0) {
  // Skips the prefix without checking it, so callers must have matched it first.
  const char* rest = arg + std::strlen(prefix);
  char* end = nullptr;
  value = std::strtoll(rest, &end, 10);
  // The end check refuses trailing text such as "12x". A number too large for long long is clamped
  // by strtoll to its largest value and fails the upper bound. The upper bound also keeps accepted
  // values within a 32-bit int, so the callers' casts lose nothing.
  if (*end != '\0' || value < minimum || value > 999999999) {
    std::fprintf(stderr,
                 "Argument to %s<n> must be an integer between %lld and 999999999 (inclusive) - "
                 "ignored.\n",
                 prefix, minimum);
    return false;
  }
  return true;
}

bool startsWith(const char* arg, const char* prefix) {
  // An argument equal to the prefix matches too, leaving an empty rest; an argument shorter than
  // the prefix differs at its terminating null.
  return std::strncmp(arg, prefix, std::strlen(prefix)) == 0;
}

// "-FPcheck=" and its two siblings: 1 or 2 store 0 or 1, anything else warns.
void parsePlanCheck(const char* rest, int& target, const char* warning) {
  // A second pointer keeps the start of the text, so that "no digits" can be told from the number
  // 0.
  const char* p = rest;
  std::uint64_t n = readDigits(p, UINT_MAX);
  // All the text must be digits: "2" stores 1, while "2x", "3" and an empty text leave the target
  // as it was and warn. Saturation keeps a huge number from wrapping round to 1 or 2.
  if (p != rest && *p == '\0' && (n == 1 || n == 2))
    target = static_cast<int>(n) - 1;
  else
    std::fprintf(stderr, "%s\n", warning);
  // Done after a warning too: a bad check number still selects this front-end and plan mode.
  OptionFrontend = 7;
  FPlan = 1;
}

void disableOptimizations() {
  // Takes effect at its place in the command line: "-O0 -OR" ends with both rewritings on, "-OR
  // -O0" with both off.
  OptionDisjunctiveMagicSets = false;
  OptionSubsumptionCheckingAfterDMS = false;
  OptionOptimizedDisjunctiveMagicSets = false;
  OptionSubsumptionChecking = false;
  OptionBasicRewrite = false;
  OptionProjectionRewrite = false;
  OptionGroundingProp = false;
  OptionGroundingSemiNaive = false;
  OptionUseHeuristics = false;
  OptionPartialChecksForwards = false;
  // The same value as "-OGo0" stores; the default is 2.
  OptionGroundingReorder = 0;
  // The one switch turned on here, which also undoes an earlier "-ORdr-".
  OptionRewriteDeleteRules = true;
}

}  // namespace

bool parseBoundedIntOption(const char* prefix, const char* arg, int& target) {
  // False means only that this is some other option, so the scan tries the next branch.
  if (!startsWith(arg, prefix)) return false;
  long long value = 0;
  // A refused number leaves the target at its earlier value. The lower bound is 0 here, so "-N=-1"
  // is refused and MaxInteger's -1 comes only from its default.
  if (boundedValue(prefix, arg, value)) target = static_cast<int>(value);
  // True even for a refused number: the option was recognised and the warning is already out, so
  // the scan must not go on to report it as unknown.
  return true;
}

bool parseBoundedIntOption(const char* prefix, const char* arg, unsigned& target,
                           unsigned minimum) {
  if (!startsWith(arg, prefix)) return false;
  long long value = 0;
  // The minimum is checked while the value is still signed, so a negative number is refused
  // instead of turning into a large unsigned one.
  if (boundedValue(prefix, arg, value, minimum)) target = static_cast<unsigned>(value);
  return true;
}

void addFilteredPredicate(std::set<std::string>& set, const std::string& name, unsigned arity) {
  // Builds the key form of the filter sets: name "p" with arity 2 becomes "p/2".
  set.insert(name + "/" + std::to_string(arity));
}

void ParseFilteredPredicates(const char* list, std::set<std::string>& set) {
  const char* p = list;
  while (*p != '\0') {
    const char* comma = std::strchr(p, ',');
    std::string item = comma ? std::string(p, comma) : std::string(p);
    // An item that contains a slash is stored exactly as written, with no check of what follows
    // the slash. It is the way to name an arity above 9.
    if (item.find('/') != std::string::npos) {
      set.insert(item);
    } else {
      // A bare name stands for arities 0 to 9: "p" inserts the ten keys "p/0" to "p/9". The set
      // absorbs keys that are already there.
      for (unsigned arity = 0; arity <= 9; ++arity) addFilteredPredicate(set, item, arity);
    }
    if (!comma) break;
    // After a trailing comma this points at the terminating null and the loop ends, so "p," means
    // the same as "p".
    p = comma + 1;
  }
}

void ParseHeuristicSpecification(const char* argument, std::size_t prefixLength,
                                 std::vector<unsigned>& sequence, unsigned largest) {
  // The caller passes the whole argument; only the text behind the prefix is read.
  const char* p = argument + prefixLength;
  while (*p != '\0') {
    const char* item = p;
    // Without a leading digit the pointer stays put, which the next test takes as a bad item.
    // Saturation keeps an over-long number from wrapping round to a small one that would be
    // accepted.
    std::uint64_t value = isDigit(*p) ? readDigits(p, UINT_MAX) : 0;
    if (item == p || value > largest) {
      std::fprintf(stderr, "Warning: Heuristic specification is bad: '%s'\n", item);
      // Numbers read before the bad item stay in the sequence: "2,x" keeps 2 and warns about "x".
      break;
    }
    sequence.push_back(static_cast<unsigned>(value));
    if (*p == ',') {
      ++p;
      // Tested here because the loop condition would end quietly on "2,"; the 2 is kept, only the
      // warning is added.
      if (*p == '\0') {
        std::fputs("Warning: Heuristic specification terminated by comma.\n", stderr);
        break;
      }
    } else if (*p != '\0') {
      std::fprintf(stderr, "Warning: Heuristic specification contains a bad delimiter: '%c'\n",
                   *p);
      break;
    }
  }
  // Looks at the whole sequence, not just this call's share: after "--heuristic=1", a later
  // "--heuristic=" adds nothing and gives no warning.
  if (sequence.empty())
    std::fputs("Warning: Empty heuristic specification. Using default heuristic.\n", stderr);
}

void ParseCostBoundSpecification(const char* list, std::vector<std::uint64_t>& bounds) {
  const char* p = list;
  while (*p != '\0') {
    if (*p == '_') {
      // A marker keeps the place of a skipped entry, so later bounds hold their positions: "5,_,7"
      // gives 5, CostBoundNone, 7.
      bounds.push_back(CostBoundNone);
      ++p;
    } else if (isDigit(*p)) {
      // Larger numbers are stored as CostBoundMaxItem, without a warning.
      bounds.push_back(readDigits(p, CostBoundMaxItem));
    } else {
      std::fprintf(stderr, "Warning: costbound specification is bad: '%s'\n", p);
      break;
    }
    // An entry must be followed by a comma or the end. In "_3" the marker is stored first, then
    // the 3 is reported as a bad delimiter and reading stops.
    if (*p == ',') {
      ++p;
      if (*p == '\0') {
        std::fputs("Warning: costbound specification terminated by comma.\n", stderr);
        break;
      }
    } else if (*p != '\0') {
      std::fprintf(stderr, "Warning: costbound specification contains a bad delimiter: '%c'\n",
                   *p);
      break;
    }
  }
  if (bounds.empty())
    std::fputs("Warning: Empty costbound specification. Using default costbound.\n", stderr);
}

ScanResult scanOptions(int argc, const char* const* argv, MainOptions& locals) {
  // Starts at 1 because argv[0] is the program's name.
  for (int i = 1; i < argc; ++i) {
    const char* arg = argv[i];
    // Input files are only counted here, not opened or remembered; an empty argument counts as one
    // too.
    if (arg[0] != '-') {
      ++locals.inputFiles;
      continue;
    }
    // Compares the whole argument, so "-stats" does not catch "-stats++" and the order of such
    // branches does not matter.
    auto is = [arg](const char* name) { return std::strcmp(arg, name) == 0; };
    // The value after a prefix option's name, or null when arg does not begin with it.
    auto after = [arg](const char* prefix) -> const char* {
      return startsWith(arg, prefix) ? arg + std::strlen(prefix) : nullptr;
    };
    // Set inside the branch conditions below. An empty value is still a non-null pointer, so
    // "-filter=" counts as recognised and adds nothing. The branches with empty bodies have done
    // their work in the condition, where parseBoundedIntOption stores the number.
    const char* rest = nullptr;

    // General and output options.
    if (is("-n=all")) locals.modelsWanted = 0;
    else if ((rest = after("-n="))) locals.modelsWanted = unsignedValue(rest);
    else if (parseBoundedIntOption("-N=", arg, MaxInteger)) {
    } else if ((rest = after("-costbound="))) {
      ParseCostBoundSpecification(rest, locals.costBoundList);
      // Set whatever the list held, so the flag can be on while costBoundList is empty.
      OptionCostBound = true;
    } else if (is("-det")) locals.deterministicOnly = true;
    else if (is("-wf") || is("--well-founded")) locals.wellFounded = true;
    else if (is("-instantiate")) locals.instantiateOnly = true;
    else if (is("-finitecheck")) OptionFiniteCheck = true;
    else if (is("-nofinitecheck")) OptionFiniteCheck = false;
    else if (parseBoundedIntOption("-maxnesting=", arg, COMPLEX_TERM::MaxNesting)) {
    } else if (parseBoundedIntOption("-maxlist=", arg, COMPLEX_TERM::MaxList)) {
    } else if ((rest = after("-filter="))) ParseFilteredPredicates(rest, PredFilter);
    else if ((rest = after("-pfilter="))) ParseFilteredPredicates(rest, PredPFilter);
    else if (is("-facts")) OptionPrintFacts = true;
    else if (is("-nofacts")) OptionPrintFacts = false;
    else if (is("-satlike")) OptionPrintSATlike = true;
    else if (is("-wctrace")) OptionTraceComputationWC = true;
    else if (is("--witness")) OptionPrintWitness = true;
    else if (is("-silent")) OptionSilent = true;
    else if (is("-v")) OptionVerbosity = 1;
    else if (is("--depgraph")) locals.printDependencyGraphs = true;

    // Answer-set engine options.
    else if (is("--negpts")) OptionUseOldPTs = true;
    else if (is("--pospts")) OptionUseOldPTs = false;
    else if (parseBoundedIntOption("--ptcache=", arg, OptionPTCacheSize, 1)) {
      // From 1: a cache of no items would make every search node look exhausted.
    } else if (is("--complpt")) OptionHeuristicsConsiderComplementaryPT = true;
    else if (is("--nocomplpt")) OptionHeuristicsConsiderComplementaryPT = false;
    else if ((rest = after("--combinecomplpt=")))
      OptionHeuristicsCombineComplementaryPT = unsignedValue(rest);
    else if (is("--canchoosecomplpt")) OptionHeuristicsCanChooseComplementaryPT = true;
    else if (is("--cannotchoosecomplpt")) OptionHeuristicsCanChooseComplementaryPT = false;
    else if (is("--GUS")) OptionComputeGUS = true;
    else if (is("--noGUS")) OptionComputeGUS = false;
    else if (after("--heuristic="))
      ParseHeuristicSpecification(arg, std::strlen("--heuristic="), HeuristicSequence);
    else if (after("--cheuristic="))
      ParseHeuristicSpecification(arg, std::strlen("--cheuristic="), HeuristicSequenceChecker);
    else if (after("--combineheuristic="))
      ParseHeuristicSpecification(arg, std::strlen("--combineheuristic="),
                                  HeuristicCombinationSequence, LargestCombinationKind);

    // Statistics and listings.
    else if (is("-stats")) OptionStatsLevel = 1;
    else if (is("-stats++")) OptionStatsLevel = 2;
    else if (is("-stats-grounding++")) OptionStatsGrounding = true;
    else if (is("--print-magic")) OptionPrintMagic = true;
    else if (is("--print-edb")) locals.listingMask |= ListEDB;
    else if (is("--print-idb")) locals.listingMask |= ListIDB;
    else if (is("--print-gidb")) locals.listingMask |= ListGroundIDB;
    else if (is("--print-constraints")) locals.listingMask |= ListConstraints;
    else if (is("--print-gconstraints")) locals.listingMask |= ListGroundConstraints;
    else if (is("--print-wconstraints")) locals.listingMask |= ListWConstraints;
    else if (is("--print-gwconstraints")) locals.listingMask |= ListGroundWConstraints;
    else if (is("--print-interpret")) locals.listingMask |= ListInterpretation;

    // Optimisations.
    else if (is("-O0")) disableOptimizations();
    else if (is("-OMS")) OptionMagicSetsExplicit = OptionOptimizedDisjunctiveMagicSets = true;
    else if (is("-OMS-")) {
      // Turns off both magic-set variants and the subsumption check that follows them, but leaves
      // OptionMagicSetsExplicit as an earlier option set it.
      OptionDisjunctiveMagicSets = OptionSubsumptionCheckingAfterDMS = false;
      OptionOptimizedDisjunctiveMagicSets = false;
    } else if (is("-ODMS")) OptionMagicSetsExplicit = OptionDisjunctiveMagicSets = true;
    else if (is("-ODMS-")) OptionDisjunctiveMagicSets = OptionSubsumptionCheckingAfterDMS = false;
    else if (is("-ODMS+")) {
      OptionMagicSetsExplicit = OptionDisjunctiveMagicSets = true;
      // What sets "-ODMS+" apart from "-ODMS", which leaves this flag alone: "-ODMS+ -ODMS" keeps
      // it on, and "-ODMS-" clears it.
      OptionSubsumptionCheckingAfterDMS = true;
    } else if (is("-OODMS")) OptionMagicSetsExplicit = OptionOptimizedDisjunctiveMagicSets = true;
    else if (is("-OODMS-")) OptionOptimizedDisjunctiveMagicSets = false;
    else if (is("-OS")) OptionSubsumptionChecking = true;
    else if (is("-OS-")) OptionSubsumptionChecking = false;
    else if (is("-OR")) OptionBasicRewrite = OptionProjectionRewrite = true;
    else if (is("-OR-")) OptionBasicRewrite = OptionProjectionRewrite = false;
    else if (is("-ORb")) OptionBasicRewrite = true;
    else if (is("-ORb-")) OptionBasicRewrite = false;
    else if (is("-ORp")) OptionProjectionRewrite = true;
    else if (is("-ORp-")) OptionProjectionRewrite = false;
    else if (is("-ORdr")) OptionRewriteDeleteRules = true;
    else if (is("-ORdr-")) OptionRewriteDeleteRules = false;
    else if (is("-OGp")) OptionGroundingProp = true;
    else if (is("-OGp-")) OptionGroundingProp = false;
    else if (is("-OGo0")) OptionGroundingReorder = 0;
    else if (is("-OGo1")) OptionGroundingReorder = 1;
    else if (is("-OGo2")) OptionGroundingReorder = 2;
    else if (is("-OGs")) OptionGroundingSemiNaive = true;
    else if (is("-OGs-")) OptionGroundingSemiNaive = false;
    else if (is("-OH")) OptionUseHeuristics = true;
    else if (is("-OH-")) OptionUseHeuristics = false;
    else if (is("-OM-")) locals.noModelCheck = true;
    else if ((rest = after("-OMm="))) OptionModelCheckMode = unsignedValue(rest);
    else if (is("-OPf-")) OptionPartialChecksForwards = false;
    else if (is("-OPf")) OptionPartialChecksForwards = true;

    // Front-ends and the rest.
    else if (is("-brave") || is("-FB")) OptionFrontend = 1;
    else if (is("-cautious") || is("-FC")) OptionFrontend = 2;
    else if (is("-FD")) OptionFrontend = 3, FDiag = 0;
    else if (is("-FDmincost")) OptionFrontend = 3, FDiag = 3;
    else if (is("-FDmin")) OptionFrontend = 3, FDiag = 1;
    else if (is("-FDsingle")) OptionFrontend = 3, FDiag = 2;
    else if (is("-FR")) OptionFrontend = 4, FDiag = 0;
    else if (is("-FRmin")) OptionFrontend = 4, FDiag = 1;
    else if (is("-FRsingle")) OptionFrontend = 4, FDiag = 2;
    else if (is("-FPc")) OptionFrontend = 6, FPlan = 0;
    else if (is("-FP")) OptionFrontend = 7, FPlan = 4;
    else if (is("-FPopt")) OptionFrontend = 7, FPlan = 2;
    else if (is("-FPsec")) OptionFrontend = 7, FPlan = 1;
    else if ((rest = after("-FPcheck=")))
      parsePlanCheck(rest, FPcheck,
                     "-FPcheck Ignored - Implemented checks are 1 and 2. Check defaults to "
                     "FPcheck=1.");
    else if ((rest = after("-FPsoundcheck=")))
      parsePlanCheck(rest, FPsoundcheck,
                     "-FPsoundcheck Ignored - Implemented checks are 1 and 2.");
    else if ((rest = after("-FPcompletecheck=")))
      parsePlanCheck(rest, FPcompletecheck,
                     "-FPcompletecheck Ignored - Implemented checks are 1 and 2.");
    else if (parseBoundedIntOption("-planlength=", arg, maxPlanLength)) {
    } else if (parseBoundedIntOption("-planminactions=", arg, minActions)) {
    } else if (parseBoundedIntOption("-planmaxactions=", arg, maxActions)) {
    } else if (parseBoundedIntOption("-plancache=", arg, planCacheSize)) {
    } else if (is("-FS")) OptionFrontend = 5;
    else if (is("-wait")) OptionWait = true;
    else if (is("--")) locals.readStandardInput = true;
    else if (is("-license")) return ScanResult::License;
    else if (is("-h") || is("-help")) return ScanResult::Help;
    else return ScanResult::Unknown;
  }
  // Reached when no argument was unknown or asked for the licence or help, so also for an empty
  // command line. Refused numbers and lists do not change the result. On the early returns,
  // options already scanned stay set and later arguments are not looked at.
  return ScanResult::Run;
}
