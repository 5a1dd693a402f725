// The driver's main flow: option scan, reading the inputs, the passes and the end of the run.
// The steps after reading slot in where the run now ends for want of a grounder.
#include "driver/ost.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "driver/after_parsing.h"
#include "driver/banner.h"
#include "driver/exit.h"
#include "driver/options.h"
#include "driver/parse_state.h"
#include "driver/program.h"
#include "driver/rule_reader.h"
#include "driver/run.h"
#include "frontends/frontends.h"

namespace {

bool endsWith(const char* name, std::size_t length, const char* suffix) {
  std::size_t n = std::strlen(suffix);
  return std::strcmp(name + length - n, suffix) == 0;
}

// Conflicting options end the run before any input is read.
void checkOptionConflicts(const MainOptions& locals) {
  const char* conflict = nullptr;
  if (locals.deterministicOnly && OptionFrontend != 0)
    conflict = "Option -det is not applicable for front-ends.";
  else if (locals.wellFounded && OptionFrontend != 0)
    conflict = "Option -wf (--well-founded) is not applicable for front-ends.";
  else if (OptionTraceComputationWC && OptionCostBound)
    conflict = "Options -costbound and -wctrace are not applicable together.";
  if (conflict) {
    std::fprintf(stderr, "%s\n", conflict);
    SafeExit(1);
  }
}

// Reads one input file with the reader its name selects. A file that cannot be opened is
// reported and skipped; it is no parse error.
void readInputFile(const char* name) {
  parser_file = name;
  parser_line = 0;
  FILE* file = std::fopen(name, "r");
  if (file == nullptr) {
    yyerror("can't open input");
    return;
  }
  if (OptionVerbosity > 0) std::printf("Reading \"%s\"\n", name);

  // The reader by suffix. A planning file needs a name before its suffix, so a file
  // named just ".plan" is rule language.
  parser_line = 1;
  std::size_t n = std::strlen(name);
  if (n > 3 && endsWith(name, n, ".hyp")) {
    diagParseLiterals = false;
    diagyyin = file;
    diagyyparse();
  } else if (n > 3 && endsWith(name, n, ".obs")) {
    diagParseLiterals = true;
    diagyyin = file;
    diagyyparse();
  } else if (n > 3 && endsWith(name, n, ".sql")) {
    if (OptionFrontend != 5) {
      std::fputs("SQL frontend not selected.\n", stderr);
      std::exit(1);
    }
    sqlyyin = file;
    sqlyyparse();
  } else if (n > 5 && endsWith(name, n, ".plan")) {
    if (OptionFrontend != 6 && OptionFrontend != 7) {
      std::fputs("No planning frontend selected.\n", stderr);
      std::exit(1);
    }
    planyyin = file;
    planyyparse();
  } else {
    yyin = file;
    yyparse();
  }
  std::fclose(file);

  if (OptionVerbosity > 0) std::printf("\n");
}

// "--": standard input, read after every file, as rule language.
void readStandardInput() {
  parser_file = "";
  parser_line = 1;
  yyin = stdin;
  yyparse();
}

}  // namespace

void endOfInput() {
  ParserStateInternal = true;
  if (parser_errors != 0) {
    std::fputs("0 2 0\n\n-1 Parsed Program:\n-3 0 1\n\n", stdout);
    SafeExit(1);
  }
}

int ostMain(int argc, char** argv) {
  WhoAmI = argc > 0 && argv[0] != nullptr ? argv[0] : "ostrel";

  MainOptions locals;
  switch (scanOptions(argc, argv, locals)) {
    case ScanResult::License:
      printBanner();
      std::printf("%s\n", LicenseText);
      return 0;
    case ScanResult::Help:
      printBanner();
      printUsage(stdout, true);
      return 0;
    case ScanResult::Unknown:
      printBanner();
      std::fflush(stdout);
      printUsage(stderr, false);
      return -1;
    case ScanResult::Run:
      break;
  }

  if (locals.inputFiles == 0 && !locals.readStandardInput) {
    if (OptionVerbosity > 0) return 0;
    printUsage(stderr, false);
    return -1;
  }

  checkOptionConflicts(locals);

  registerDefaultObject();
  ParserStateInternal = false;

  for (int i = 1; i < argc; ++i)
    if (argv[i][0] != '-') readInputFile(argv[i]);
  if (locals.readStandardInput) readStandardInput();

  endOfInput();

  // Objects and strict rules, the front-end hand-over, strong-negation consistency, the
  // query, the object rewriting and the import and export directives.
  unsigned queryConstraints = afterParsing();

  // The rewriting passes, grounding and the end of the run.
  runAfterReading(locals, queryConstraints);
}
