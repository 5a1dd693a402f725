// Fuzz target for the rule-language reader: scanner, grammar and rule construction on an
// in-memory input, with the program containers and the parse state emptied before each one.
#include <csetjmp>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>

#include "driver/arithmetic.h"
#include "driver/grammar.h"
#include "driver/parse_state.h"
#include "driver/parser_terms.h"
#include "driver/program.h"
#include "driver/program_flags.h"
#include "driver/rule_reader.h"
#include "model/term.h"

// The linker sends the program's calls of exit() here (-Wl,--wrap=exit).
extern "C" [[noreturn]] void __real_exit(int status);

namespace {

bool Reading = false;
std::jmp_buf BackToTarget;

// Empties what one input leaves behind, so that every input is read as the first one.
void resetProgram() {
  // An import or export line at the very end of the last input left the scanner waiting for
  // its line break; one line break ends that state.
  static char lineBreak[] = "\n";
  if (FILE* flush = fmemopen(lineBreak, 1, "r")) {
    yyin = flush;
    yyparse();
    std::fclose(flush);
  }
  EDB.clear();
  IDB.clear();
  Constraints.clear();
  WConstraints.clear();
  delete Query;
  Query = nullptr;
  for (std::size_t i = 1; i < ObjectIDs.size(); ++i) {
    delete ObjectIDs[i].parents;
    delete ObjectIDs[i].facts;
    delete ObjectIDs[i].rules;
    delete ObjectIDs[i].defeasible;
  }
  ObjectIDs.clear();
  registerDefaultObject();
  CurrentOID = 0;
  NegativeAtoms.clear();
  NamedConstants.clear();
  LocalVariables.clear();
  auxLiteralsForExpressions.clear();
  StrictRulesExist = false;
  ObjectsExist = false;
  IsIDBGround = IsConstraintsGround = IsWConstraintsGround = IsQueryGround = true;
  MaxInteger = -1;
  MaxIntegerSeen = 0;
  hasQuery = false;
  parser_errors = 0;
  parser_file = "fuzz.lp";
  parser_line = 1;
  ParserStateInternal = false;
}

}  // namespace

// A fatal input error ends the reading the way it ends the process; an internal error
// (status 99) is a finding.
extern "C" void __wrap_exit(int status) {
  if (!Reading) __real_exit(status);
  Reading = false;
  if (status == 99) {
    std::fputs("fuzz: internal error while reading\n", stderr);
    std::abort();
  }
  std::longjmp(BackToTarget, 1);
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  resetProgram();
  // fmemopen refuses an empty buffer; an empty input is read from an empty file instead.
  static char empty[1];
  FILE* input = size > 0 ? fmemopen(const_cast<std::uint8_t*>(data), size, "r")
                         : fmemopen(empty, 1, "w+");
  if (input == nullptr) return 0;
  yyin = input;
  Reading = true;
  if (setjmp(BackToTarget) == 0) yyparse();
  Reading = false;
  std::fclose(input);
  yyin = nullptr;
  return 0;
}
