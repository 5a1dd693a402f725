// The command-line options: one global per option, initialised to its default,
// and the scan that sets them.
#pragma once

#include <climits>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <set>
#include <string>
#include <vector>

// Output filters of "-filter=" and "-pfilter=": name/arity texts ("p/0" to "p/9" per name).
extern std::set<std::string> PredFilter;
extern std::set<std::string> PredPFilter;

// Front-ends: 0 none, 1 brave, 2 cautious, 3 abductive diagnosis, 4 consistency-based
// diagnosis, 5 SQL3, 6 planning in C, 7 planning in K.
extern int OptionFrontend;
// Diagnosis kind: 0 plain, 1 subset-minimal, 2 single error, 3 minimal cost.
extern int FDiag;
// Planning kind bits: 1 secure, 2 optimistic, 4 interactive.
extern int FPlan;

extern bool OptionFiniteCheck;         // "-finitecheck" (default), "-nofinitecheck"
extern bool OptionPrintFacts;          // "-facts" (default), "-nofacts"
extern bool OptionPrintSATlike;        // "-satlike"
extern bool OptionTraceComputationWC;  // "-wctrace"
extern bool OptionPrintWitness;        // "--witness"
extern bool OptionSilent;              // "-silent"
extern int OptionVerbosity;            // "-v" sets 1
extern bool OptionCostBound;           // some "-costbound=" was given
extern int OptionStatsLevel;           // "-stats" 1, "-stats++" 2
extern bool OptionStatsGrounding;      // "-stats-grounding++"
extern bool OptionPrintMagic;          // "--print-magic"
extern bool OptionWait;                // "-wait"

// Optimisations (the short names are those the statistics list).
extern bool OptionDisjunctiveMagicSets;           // ODMS, default true
extern bool OptionSubsumptionCheckingAfterDMS;    // ODMS+
extern bool OptionOptimizedDisjunctiveMagicSets;  // OODMS
extern bool OptionMagicSetsExplicit;              // magic sets asked for explicitly
extern bool OptionSubsumptionChecking;            // OS
extern bool OptionBasicRewrite;                   // ORb, default true
extern bool OptionProjectionRewrite;              // ORp, default true
extern bool OptionRewriteDeleteRules;             // ORdr, default true
extern bool OptionGroundingProp;                  // OGp, default true
extern unsigned OptionGroundingReorder;           // OGo, default 2
extern bool OptionGroundingSemiNaive;             // OGs, default true
extern bool OptionUseHeuristics;                  // OH, default true
extern bool OptionPartialChecksForwards;          // OPf, default true
extern unsigned OptionModelCheckMode;             // "-OMm=", default 0

// Answer-set engine settings, stored only.
extern bool OptionUseOldPTs;                           // default true
extern unsigned OptionPTCacheSize;                     // default 5
extern bool OptionHeuristicsConsiderComplementaryPT;   // default true
extern unsigned OptionHeuristicsCombineComplementaryPT;  // default 0
extern bool OptionHeuristicsCanChooseComplementaryPT;  // default true
extern bool OptionComputeGUS;                          // default true
extern std::vector<unsigned> HeuristicSequence;             // "--heuristic="
extern std::vector<unsigned> HeuristicSequenceChecker;      // "--cheuristic="
extern std::vector<unsigned> HeuristicCombinationSequence;  // "--combineheuristic="

// Planning.
extern int maxPlanLength;       // "-planlength=", default -1
extern unsigned minActions;     // "-planminactions=", default 0
extern unsigned maxActions;     // "-planmaxactions=", default 0
extern unsigned planCacheSize;  // "-plancache=", default 10000
extern int FPcheck;             // "-FPcheck=", default 0
extern int FPsoundcheck;        // "-FPsoundcheck=", default -1
extern int FPcompletecheck;     // "-FPcompletecheck=", default -1

// A cost-bound level without a bound ("_"). Items are held in 64 bits and capped at
// CostBoundMaxItem, so scaling by 1000 can neither wrap nor meet this marker.
constexpr std::uint64_t CostBoundNone = UINT64_MAX;
constexpr std::uint64_t CostBoundMaxItem = (UINT64_MAX - 1) / 1000;

// Listing bits of "--print-...".
enum : unsigned {
  ListEDB = 0x1,
  ListIDB = 0x2,
  ListGroundIDB = 0x4,
  ListConstraints = 0x8,
  ListGroundConstraints = 0x10,
  ListWConstraints = 0x20,
  ListGroundWConstraints = 0x40,
  ListInterpretation = 0x80,
};

// The options the main flow keeps to itself.
struct MainOptions {
  unsigned modelsWanted = 0;  // 0 = all
  std::vector<std::uint64_t> costBoundList;  // one bound per level, from level 1
  bool deterministicOnly = false;
  bool wellFounded = false;
  bool instantiateOnly = false;
  bool printDependencyGraphs = false;
  bool readStandardInput = false;
  unsigned listingMask = 0;
  bool noModelCheck = false;
  unsigned inputFiles = 0;  // arguments not beginning with "-"
};

// How the scan ended: run on, or end the run at once for "-license", "-h"/"-help" or an
// unknown option (later arguments are then not examined).
enum class ScanResult { Run, License, Help, Unknown };

// Examines argv[1] to argv[argc-1] once, left to right, setting the option globals and
// `locals`. Writes the options' warnings to standard error; prints nothing else.
ScanResult scanOptions(int argc, const char* const* argv, MainOptions& locals);

// Puts every option global back to its default (for tests).
void resetOptions();

// For an argument beginning with prefix: sets target to the rest when it is a whole
// number from minimum to 999999999 (an empty rest is 0), otherwise warns and keeps target.
// Returns false when the argument does not begin with prefix.
bool parseBoundedIntOption(const char* prefix, const char* arg, int& target);
bool parseBoundedIntOption(const char* prefix, const char* arg, unsigned& target,
                           unsigned minimum = 0);

// Enters name "/" arity into the filter set.
void addFilteredPredicate(std::set<std::string>& set, const std::string& name, unsigned arity);
// Enters each comma-separated item of list; an item without "/" for the arities 0 to 9.
void ParseFilteredPredicates(const char* list, std::set<std::string>& set);
// Appends the comma-separated numbers after the first prefixLength characters; a number
// above largest is a bad item and ends the reading, like any other.
void ParseHeuristicSpecification(const char* argument, std::size_t prefixLength,
                                 std::vector<unsigned>& sequence, unsigned largest = UINT_MAX);
// The combination kinds run from 0 to this.
constexpr unsigned LargestCombinationKind = 8;
// Appends the comma-separated cost-bound items of list ("_" = CostBoundNone).
void ParseCostBoundSpecification(const char* list, std::vector<std::uint64_t>& bounds);
