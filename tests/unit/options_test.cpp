// Tests of the command-line scan: option values, groups overriding each other, the
// warnings of malformed values and where the scan stops.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "model/complex_term.h"
#include "model/term.h"
#include "driver/options.h"

namespace {

// Outcome of one scan: the returned verdict, the per-run settings and the exact text written to
// stderr. Options that are not per-run settings land in globals, which the tests read directly.
struct Scan {
  ScanResult result;
  MainOptions locals;
  std::string warnings;
};

// Most options are process-wide globals, so they are reset before each test and again afterwards
// to leave nothing behind for other tests. SetUp runs once per test, not per scan: tests that loop
// over rows call resetOptions themselves, and consecutive scans without a reset build on each
// other.
class OptionScan : public ::testing::Test {
 protected:
  void SetUp() override { resetOptions(); }
  void TearDown() override { resetOptions(); }

  // Takes the arguments by value because it puts a program name in front, as in a real argv. That
  // first entry is not counted as an input file.
  static Scan scan(std::vector<std::string> args) {
    args.insert(args.begin(), "ostrel");
    // These pointers borrow from the strings in args, so they are collected only after the
    // insertion, which moves the strings. They stay valid through the call because args outlives
    // it.
    std::vector<const char*> argv;
    for (const std::string& a : args) argv.push_back(a.c_str());
    // Each call starts with fresh locals, so per-run settings never carry over from an earlier
    // scan, unlike the globals.
    Scan s;
    ::testing::internal::CaptureStderr();
    s.result = scanOptions(static_cast<int>(argv.size()), argv.data(), s.locals);
    // Fetching the text also ends the capture. It has to happen before the next scan, since gtest
    // allows one stderr capture at a time.
    s.warnings = ::testing::internal::GetCapturedStderr();
    return s;
  }
};

// Common tail of the range warning for options that accept 0. Tests put the option's own prefix in
// front and compare the whole text, newline included.
const std::string BoundWarning =
    " must be an integer between 0 and 999999999 (inclusive) - ignored.\n";

// The first few settings are moved off their defaults by hand, so the checks on them show that
// resetOptions restores values and empties containers rather than finding them untouched.
TEST_F(OptionScan, DefaultsAfterReset) {
  OptionFrontend = 5;
  OptionGroundingReorder = 0;
  planCacheSize = 1;
  PredFilter.insert("p/1");
  HeuristicSequence.push_back(3);
  MaxInteger = 7;
  resetOptions();
  EXPECT_EQ(OptionFrontend, 0);
  EXPECT_EQ(OptionGroundingReorder, 2u);
  EXPECT_EQ(planCacheSize, 10000u);
  // Here -1 means that no check was chosen. It cannot be 0, because 0 is what -FPsoundcheck=1
  // stores.
  EXPECT_EQ(FPsoundcheck, -1);
  EXPECT_EQ(maxPlanLength, -1);
  EXPECT_EQ(OptionPTCacheSize, 5u);
  EXPECT_TRUE(OptionFiniteCheck && OptionBasicRewrite && OptionProjectionRewrite &&
              OptionRewriteDeleteRules && OptionGroundingProp && OptionDisjunctiveMagicSets &&
              OptionUseOldPTs && OptionComputeGUS && OptionPrintFacts);
  EXPECT_FALSE(OptionCostBound || OptionWait || OptionMagicSetsExplicit);
  EXPECT_TRUE(PredFilter.empty());
  EXPECT_TRUE(HeuristicSequence.empty());
  EXPECT_EQ(MaxInteger, -1);
}

// Files and options may be mixed freely. "--" does not end the options: b after it is still
// counted as a file, and -silent after that is still read as an option.
TEST_F(OptionScan, FilesAreCountedAndOptionsSet) {
  Scan s = scan({"a.lp", "-v", "--", "b", "-silent", "-wait", "-det", "-instantiate",
                 "--depgraph", "-nofinitecheck", "-satlike"});
  EXPECT_EQ(s.result, ScanResult::Run);
  EXPECT_EQ(s.locals.inputFiles, 2u);
  EXPECT_TRUE(s.locals.readStandardInput && s.locals.deterministicOnly &&
              s.locals.instantiateOnly && s.locals.printDependencyGraphs);
  EXPECT_EQ(OptionVerbosity, 1);
  EXPECT_TRUE(OptionSilent && OptionWait && OptionPrintSATlike);
  EXPECT_FALSE(OptionFiniteCheck);
  EXPECT_EQ(s.warnings, "");
}

// The trailing -v acts as a probe: had the scan gone on, the verbosity would be 1. The first
// ending argument decides, so -bogus before -h gives Unknown, not Help. Names must match exactly,
// including case, which is why "-h=" and "-V" are unknown.
TEST_F(OptionScan, EndingOptionsStopTheScan) {
  struct Row {
    std::vector<std::string> args;
    ScanResult result;
  } rows[] = {
      {{"-h", "-v"}, ScanResult::Help},
      {{"-help", "-v"}, ScanResult::Help},
      {{"-license", "-v"}, ScanResult::License},
      {{"-", "-v"}, ScanResult::Unknown},
      {{"-bogus", "-h", "-v"}, ScanResult::Unknown},
      {{"-h=", "-v"}, ScanResult::Unknown},
      {{"-V"}, ScanResult::Unknown},
  };
  for (const Row& row : rows) {
    resetOptions();
    Scan s = scan(row.args);
    EXPECT_EQ(s.result, row.result) << row.args[0];
    EXPECT_EQ(OptionVerbosity, 0) << row.args[0] << ": later arguments must not be examined";
  }
}

// Exactly one of the two target pointers is set in each row, because the globals differ in
// signedness. A refused value leaves the default from resetOptions, so the expected number is then
// -1 for MaxInteger but 10000 for planCacheSize. An empty value is read as 0 without a warning.
TEST_F(OptionScan, BoundedIntegerOptions) {
  struct Row {
    const char* arg;
    int* intTarget;
    unsigned* unsignedTarget;
    long long expected;
    const char* warnedPrefix;  // null: no warning
  } rows[] = {
      {"-N=5", &MaxInteger, nullptr, 5, nullptr},
      {"-N=", &MaxInteger, nullptr, 0, nullptr},
      {"-N=999999999", &MaxInteger, nullptr, 999999999, nullptr},
      {"-N=1000000000", &MaxInteger, nullptr, -1, "-N="},
      {"-N=12abc", &MaxInteger, nullptr, -1, "-N="},
      {"-N=-1", &MaxInteger, nullptr, -1, "-N="},
      {"-N=99999999999999999999999", &MaxInteger, nullptr, -1, "-N="},
      {"-planlength=12", &maxPlanLength, nullptr, 12, nullptr},
      {"-planlength=x", &maxPlanLength, nullptr, -1, "-planlength="},
      {"-maxnesting=3", nullptr, &COMPLEX_TERM::MaxNesting, 3, nullptr},
      {"-maxlist=4", nullptr, &COMPLEX_TERM::MaxList, 4, nullptr},
      {"-maxlist=4.5", nullptr, &COMPLEX_TERM::MaxList, 0, "-maxlist="},
      {"-planminactions=2", nullptr, &minActions, 2, nullptr},
      {"-planmaxactions=3", nullptr, &maxActions, 3, nullptr},
      {"-plancache=1000000000", nullptr, &planCacheSize, 10000, "-plancache="},
      {"-plancache=0", nullptr, &planCacheSize, 0, nullptr},
  };
  for (const Row& row : rows) {
    resetOptions();
    Scan s = scan({row.arg});
    EXPECT_EQ(s.result, ScanResult::Run) << row.arg;
    // Widening to long long lets one column hold both the -1 of the signed settings and the full
    // range of the unsigned ones.
    long long value = row.intTarget ? static_cast<long long>(*row.intTarget)
                                    : static_cast<long long>(*row.unsignedTarget);
    EXPECT_EQ(value, row.expected) << row.arg;
    // For "-N=12abc" this builds "Argument to -N=<n> must be an integer between 0 and 999999999
    // (inclusive) - ignored." and a newline.
    std::string warning =
        row.warnedPrefix ? "Argument to " + std::string(row.warnedPrefix) + "<n>" + BoundWarning
                         : "";
    EXPECT_EQ(s.warnings, warning) << row.arg;
  }
}

// A lookahead cache holds at least one candidate: 0 would make every node look exhausted.
TEST_F(OptionScan, LookaheadCacheSizeStartsAtOne) {
  // BoundWarning cannot be reused here because the lower bound is 1. An empty value is refused as
  // well, although the options starting at 0 accept it.
  const std::string warning =
      "Argument to --ptcache=<n> must be an integer between 1 and 999999999 (inclusive) - "
      "ignored.\n";
  struct Row {
    const char* arg;
    // In the refused rows this is 5, the default that resetOptions restores.
    unsigned expected;
    bool warned;
  } rows[] = {
      {"--ptcache=1", 1, false},         {"--ptcache=999999999", 999999999, false},
      {"--ptcache=0", 5, true},          {"--ptcache=", 5, true},
      {"--ptcache=3x", 5, true},         {"--ptcache=1000000000", 5, true},
  };
  for (const Row& row : rows) {
    resetOptions();
    Scan s = scan({row.arg});
    EXPECT_EQ(s.result, ScanResult::Run) << row.arg;
    EXPECT_EQ(OptionPTCacheSize, row.expected) << row.arg;
    EXPECT_EQ(s.warnings, row.warned ? warning : "") << row.arg;
  }
}

// The first value differs from the default of -1, so a result of 7 shows that a bad argument
// leaves the setting alone instead of resetting it.
TEST_F(OptionScan, BadValueKeepsThePreviousOne) {
  Scan s = scan({"-N=7", "-N=abc"});
  EXPECT_EQ(MaxInteger, 7);
  EXPECT_EQ(s.warnings, "Argument to -N=<n>" + BoundWarning);
}

// A name without an arity stands for arities 0 to 9, so "p" becomes ten entries while "q/2" stays
// one. The two options fill separate sets.
TEST_F(OptionScan, Filters) {
  scan({"-filter=p,q/2", "-pfilter=r"});
  std::set<std::string> expected{"q/2"};
  for (int a = 0; a <= 9; ++a) expected.insert("p/" + std::to_string(a));
  EXPECT_EQ(PredFilter, expected);
  EXPECT_EQ(PredPFilter.size(), 10u);
  EXPECT_TRUE(PredPFilter.count("r/9"));

  // The parser adds to the set it is given and does not clear it, so the calls below accumulate.
  // Empty text and a trailing comma add nothing.
  std::set<std::string> set;
  ParseFilteredPredicates("", set);
  ParseFilteredPredicates("a/1,", set);
  EXPECT_EQ(set, std::set<std::string>{"a/1"});
  ParseFilteredPredicates(",b/0", set);  // an empty item before a comma: "/0" to "/9"
  // One entry from a/1, ten from the empty item and one from b/0 make 12.
  EXPECT_EQ(set.size(), 12u);
  EXPECT_TRUE(set.count("/0") && set.count("/9") && set.count("b/0"));
}

// Parsing stops at the first bad item or delimiter and keeps what came before it, so "4;5" yields
// only 4. Repeated options append to one list. The warning about an empty specification depends on
// that whole list, not on the current argument: an empty second -costbound= after a first one with
// 1 is silent.
TEST_F(OptionScan, CostBounds) {
  // "_" in an argument stores this marker, so later bounds keep their positions: "3,_,5" gives
  // three entries, not two.
  const std::uint64_t none = CostBoundNone;
  struct Row {
    std::vector<std::string> args;
    std::vector<std::uint64_t> bounds;
    std::string warnings;
  } rows[] = {
      {{"-costbound=3,_,5"}, {3, none, 5}, ""},
      {{"-costbound=3,"}, {3}, "Warning: costbound specification terminated by comma.\n"},
      {{"-costbound="}, {}, "Warning: Empty costbound specification. Using default costbound.\n"},
      {{"-costbound=x"},
       {},
       "Warning: costbound specification is bad: 'x'\n"
       "Warning: Empty costbound specification. Using default costbound.\n"},
      {{"-costbound=2,-1"}, {2}, "Warning: costbound specification is bad: '-1'\n"},
      {{"-costbound=4;5"}, {4}, "Warning: costbound specification contains a bad delimiter: ';'\n"},
      {{"-costbound=_5"}, {none}, "Warning: costbound specification contains a bad delimiter: '5'\n"},
      {{"-costbound=1", "-costbound=_,2"}, {1, none, 2}, ""},
      {{"-costbound=1", "-costbound="}, {1}, ""},
      // A huge item is capped so that scaling by 1000 neither wraps nor means "no bound".
      {{"-costbound=4294967295,99999999999999999999999"}, {4294967295u, CostBoundMaxItem}, ""},
  };
  for (const Row& row : rows) {
    resetOptions();
    Scan s = scan(row.args);
    EXPECT_EQ(s.locals.costBoundList, row.bounds) << row.args[0];
    EXPECT_EQ(s.warnings, row.warnings) << row.args[0];
    // The switch goes on even when no bound was accepted, as with "-costbound=" or "-costbound=x".
    EXPECT_TRUE(OptionCostBound) << row.args[0];
  }
  // The comparison is strict because a capped item times 1000 must stay distinct from the marker
  // for no bound.
  EXPECT_LT(CostBoundMaxItem * 1000, CostBoundNone);
}

// A bad item is quoted together with all the text after it, so ",1" is reported whole. The second
// warning, about using the default, appears only if nothing was accepted before the bad item.
TEST_F(OptionScan, HeuristicSpecifications) {
  struct Row {
    const char* arg;
    std::vector<unsigned> sequence;
    std::string warnings;
  } rows[] = {
      {"--heuristic=1,2,3", {1, 2, 3}, ""},
      {"--heuristic=1,2;3", {1, 2},
       "Warning: Heuristic specification contains a bad delimiter: ';'\n"},
      {"--heuristic=4,", {4}, "Warning: Heuristic specification terminated by comma.\n"},
      {"--heuristic=5,x7", {5}, "Warning: Heuristic specification is bad: 'x7'\n"},
      {"--heuristic=",
       {},
       "Warning: Empty heuristic specification. Using default heuristic.\n"},
      {"--heuristic=,1",
       {},
       "Warning: Heuristic specification is bad: ',1'\n"
       "Warning: Empty heuristic specification. Using default heuristic.\n"},
  };
  for (const Row& row : rows) {
    resetOptions();
    Scan s = scan({row.arg});
    EXPECT_EQ(HeuristicSequence, row.sequence) << row.arg;
    EXPECT_EQ(s.warnings, row.warnings) << row.arg;
  }

  resetOptions();
  // Each option fills its own sequence, so the checker's heuristics and the combination kinds
  // leave HeuristicSequence empty.
  scan({"--cheuristic=6", "--cheuristic=7", "--combineheuristic=2"});
  EXPECT_EQ(HeuristicSequenceChecker, (std::vector<unsigned>{6, 7}));  // appended
  EXPECT_EQ(HeuristicCombinationSequence, std::vector<unsigned>{2});
  EXPECT_TRUE(HeuristicSequence.empty());
}

// A kind of 9 ends the parse, so the valid 1 after it is lost too. The value 4294967296 is 2 to
// the 32nd: cut to 32 bits it would become 0, a valid kind, so it has to be refused before any
// narrowing.
TEST_F(OptionScan, CombinationKindsAboveEightAreRefused) {
  struct Row {
    const char* arg;
    std::vector<unsigned> kinds;
    std::string warnings;
  } rows[] = {
      {"--combineheuristic=0,8", {0, 8}, ""},
      {"--combineheuristic=2,9,1", {2}, "Warning: Heuristic specification is bad: '9,1'\n"},
      {"--combineheuristic=4294967296",
       {},
       "Warning: Heuristic specification is bad: '4294967296'\n"
       "Warning: Empty heuristic specification. Using default heuristic.\n"},
  };
  for (const Row& row : rows) {
    resetOptions();
    Scan s = scan({row.arg});
    EXPECT_EQ(HeuristicCombinationSequence, row.kinds) << row.arg;
    EXPECT_EQ(s.warnings, row.warnings) << row.arg;
  }
  // Comparison indices keep their whole range.
  resetOptions();
  scan({"--heuristic=9,1017"});
  EXPECT_EQ(HeuristicSequence, (std::vector<unsigned>{9, 1017}));
}

// The model count accepts "all" as 0 and, unlike the bounded options, turns unreadable text into
// 0. Too large a number is held at 4294967295, the largest 32-bit unsigned value, instead of
// wrapping.
TEST_F(OptionScan, UnsignedValues) {
  Scan s = scan({"-n=3", "--ptcache=17", "--combinecomplpt=2", "-OMm=5"});
  EXPECT_EQ(s.locals.modelsWanted, 3u);
  EXPECT_EQ(OptionPTCacheSize, 17u);
  EXPECT_EQ(OptionHeuristicsCombineComplementaryPT, 2u);
  EXPECT_EQ(OptionModelCheckMode, 5u);
  // The earlier -n=3 shows that "all" really writes 0 over a previous count.
  EXPECT_EQ(scan({"-n=3", "-n=all"}).locals.modelsWanted, 0u);
  EXPECT_EQ(scan({"-n=x"}).locals.modelsWanted, 0u);
  EXPECT_EQ(scan({"-n=-1"}).locals.modelsWanted, 0u);  // no sign, no wrap
  EXPECT_EQ(scan({"-n=99999999999"}).locals.modelsWanted, 4294967295u);
}

// The second scan runs without a reset, so its options have to turn back on the very switches that
// the first one turned off.
TEST_F(OptionScan, EngineSwitches) {
  scan({"--pospts", "--nocomplpt", "--cannotchoosecomplpt", "--noGUS", "--witness", "-nofacts",
        "-wctrace"});
  EXPECT_FALSE(OptionUseOldPTs || OptionHeuristicsConsiderComplementaryPT ||
               OptionHeuristicsCanChooseComplementaryPT || OptionComputeGUS || OptionPrintFacts);
  EXPECT_TRUE(OptionPrintWitness && OptionTraceComputationWC);
  scan({"--negpts", "--complpt", "--canchoosecomplpt", "--GUS", "-facts"});
  EXPECT_TRUE(OptionUseOldPTs && OptionHeuristicsConsiderComplementaryPT &&
              OptionHeuristicsCanChooseComplementaryPT && OptionComputeGUS && OptionPrintFacts);
}

TEST_F(OptionScan, StatisticsAndListings) {
  // The comma operator runs the scan first and then reads the global. The extra parentheses keep
  // the macro from taking the comma as an argument separator. The last option wins, so a plain
  // -stats lowers level 2 to 1.
  EXPECT_EQ((scan({"-stats++", "-stats"}), OptionStatsLevel), 1);
  EXPECT_EQ((scan({"-stats", "-stats++"}), OptionStatsLevel), 2);
  Scan s = scan({"--print-edb", "--print-idb", "--print-gidb", "--print-constraints",
                 "--print-gconstraints", "--print-wconstraints", "--print-gwconstraints",
                 "--print-interpret", "-stats-grounding++", "--print-magic"});
  // The eight listing options together fill the low eight bits. -stats-grounding++ and
  // --print-magic set globals and add nothing to the mask.
  EXPECT_EQ(s.locals.listingMask, 0xFFu);
  EXPECT_TRUE(OptionStatsGrounding && OptionPrintMagic);
  // Two listings give two bits, 0x80 and 0x04. Nothing remains from the full mask above because
  // the locals are new.
  EXPECT_EQ(scan({"--print-gidb", "--print-interpret"}).locals.listingMask, 0x84u);
  EXPECT_TRUE(scan({"--well-founded"}).locals.wellFounded);
  EXPECT_TRUE(scan({"-wf"}).locals.wellFounded);
  EXPECT_TRUE(scan({"-OM-"}).locals.noModelCheck);
}

// -O0 overrides what stood before it: it clears the magic-set switches that -OMS turned on, and
// turns rule deletion back on after -ORdr- turned it off. The record that magic sets were chosen
// explicitly survives.
TEST_F(OptionScan, DisableAllOptimizations) {
  scan({"-ORdr-", "-OMS", "-O0"});
  EXPECT_FALSE(OptionDisjunctiveMagicSets || OptionSubsumptionCheckingAfterDMS ||
               OptionOptimizedDisjunctiveMagicSets || OptionSubsumptionChecking ||
               OptionBasicRewrite || OptionProjectionRewrite || OptionGroundingProp ||
               OptionGroundingSemiNaive || OptionUseHeuristics || OptionPartialChecksForwards);
  EXPECT_EQ(OptionGroundingReorder, 0u);
  EXPECT_TRUE(OptionRewriteDeleteRules);  // set, not cleared
  EXPECT_TRUE(OptionMagicSetsExplicit);   // unchanged

  resetOptions();
  // -O0 is not final: an option after it can turn a single optimization on again.
  scan({"-O0", "-OGp"});
  EXPECT_TRUE(OptionGroundingProp);
  resetOptions();
  scan({"-OGp-", "-O0"});
  EXPECT_FALSE(OptionGroundingProp);
}

// In the rows that switch something off, the three switches start on, so the expected values
// separate what is cleared from what is left. -ODMS- leaves OptionOptimizedDisjunctiveMagicSets
// on, -OODMS- clears only that one, and -OMS- clears all three. Only -OODMS- among them still
// counts as an explicit choice.
TEST_F(OptionScan, MagicSetOptions) {
  struct Row {
    const char* arg;
    bool allOnBefore;  // the three magic-set switches set first, to show what is cleared
    bool explicitly, odms, odmsPlus, oodms;
  } rows[] = {
      {"-OMS", false, true, true, false, true},   {"-OMS-", true, false, false, false, false},
      {"-ODMS", false, true, true, false, false}, {"-ODMS-", true, false, false, false, true},
      {"-ODMS+", false, true, true, true, false}, {"-OODMS", false, true, true, false, true},
      {"-OODMS-", true, false, true, true, false},
  };
  for (const Row& row : rows) {
    resetOptions();
    if (row.allOnBefore)
      OptionDisjunctiveMagicSets = OptionSubsumptionCheckingAfterDMS =
          OptionOptimizedDisjunctiveMagicSets = true;
    scan({row.arg});
    EXPECT_EQ(OptionMagicSetsExplicit, row.explicitly) << row.arg;
    EXPECT_EQ(OptionDisjunctiveMagicSets, row.odms) << row.arg;
    EXPECT_EQ(OptionSubsumptionCheckingAfterDMS, row.odmsPlus) << row.arg;
    EXPECT_EQ(OptionOptimizedDisjunctiveMagicSets, row.oodms) << row.arg;
  }
}

// Order matters within a group: -OR- clears the rewritings, including the projection one that is
// on by default, and -ORb then brings back a single one.
TEST_F(OptionScan, RewritingAndGroundingSwitches) {
  scan({"-OR-", "-ORb", "-OS", "-ORdr-", "-OGo1", "-OGs-", "-OH-", "-OPf-"});
  EXPECT_TRUE(OptionBasicRewrite && OptionSubsumptionChecking);
  EXPECT_FALSE(OptionProjectionRewrite || OptionRewriteDeleteRules ||
               OptionGroundingSemiNaive || OptionUseHeuristics || OptionPartialChecksForwards);
  EXPECT_EQ(OptionGroundingReorder, 1u);
  // This scan continues from the state left above, so each switch has to be flipped by its own
  // option or by its group. -OR followed by -ORp- leaves projection off.
  scan({"-OR", "-ORp-", "-OS-", "-ORdr", "-OGo2", "-OGs", "-OH", "-OPf"});
  EXPECT_TRUE(OptionBasicRewrite && OptionRewriteDeleteRules && OptionGroundingSemiNaive &&
              OptionUseHeuristics && OptionPartialChecksForwards);
  EXPECT_FALSE(OptionProjectionRewrite || OptionSubsumptionChecking);
  EXPECT_EQ(OptionGroundingReorder, 2u);
}

TEST_F(OptionScan, FrontendsLastOneWins) {
  struct Row {
    const char* arg;
    int frontend, diag, plan;
  } rows[] = {
      {"-brave", 1, 0, 0},     {"-FB", 1, 0, 0},        {"-cautious", 2, 0, 0},
      {"-FC", 2, 0, 0},        {"-FD", 3, 0, 0},        {"-FDmincost", 3, 3, 0},
      {"-FDmin", 3, 1, 0},     {"-FDsingle", 3, 2, 0},  {"-FR", 4, 0, 0},
      {"-FRmin", 4, 1, 0},     {"-FRsingle", 4, 2, 0},  {"-FS", 5, 0, 0},
      {"-FPc", 6, 0, 0},       {"-FP", 7, 0, 4},        {"-FPopt", 7, 0, 2},
      {"-FPsec", 7, 0, 1},
  };
  for (const Row& row : rows) {
    resetOptions();
    // The scan runs inside this assertion, so it must come before the checks that read the
    // globals.
    EXPECT_EQ(scan({row.arg}).warnings, "");
    EXPECT_EQ(OptionFrontend, row.frontend) << row.arg;
    EXPECT_EQ(FDiag, row.diag) << row.arg;
    EXPECT_EQ(FPlan, row.plan) << row.arg;
  }
  resetOptions();
  // The diagnosis mode goes from 1 with -FDmin to 2 with -FRsingle, and -cautious does not clear
  // it. The rows above therefore need a reset between them.
  scan({"-FDmin", "-FRsingle", "-cautious"});
  EXPECT_EQ(OptionFrontend, 2);
  EXPECT_EQ(FDiag, 2);  // only the front-end changed
}

// The check numbers are stored one lower than typed: 1 becomes 0 and 2 becomes 1.
TEST_F(OptionScan, PlanningChecks) {
  Scan s = scan({"-FPcheck=2", "-FPsoundcheck=1", "-FPcompletecheck=2"});
  EXPECT_EQ(FPcheck, 1);
  EXPECT_EQ(FPsoundcheck, 0);
  EXPECT_EQ(FPcompletecheck, 1);
  EXPECT_EQ(s.warnings, "");

  resetOptions();
  // A refused -FPcheck falls back to check 1, stored as 0, while the other two stay at -1.
  s = scan({"-FPc", "-FPcheck=3", "-FPsoundcheck=", "-FPcompletecheck=1x"});
  EXPECT_EQ(s.warnings,
            "-FPcheck Ignored - Implemented checks are 1 and 2. Check defaults to FPcheck=1.\n"
            "-FPsoundcheck Ignored - Implemented checks are 1 and 2.\n"
            "-FPcompletecheck Ignored - Implemented checks are 1 and 2.\n");
  EXPECT_EQ(FPcheck, 0);
  EXPECT_EQ(FPsoundcheck, -1);
  EXPECT_EQ(FPcompletecheck, -1);
  // -FPc alone would give front-end 6. The check options after it select 7 and plan mode 1 even
  // though their values were refused.
  EXPECT_EQ(OptionFrontend, 7);
  EXPECT_EQ(FPlan, 1);
}

}  // namespace
