// The ways a run ends: SafeExit for every ordinary end and fatal input error,
// InternalError for states that must not occur.
#include "driver/exit.h"

#include <cstdio>
#include <cstdlib>
#include <iostream>

#include "driver/options.h"
#include "driver/program.h"
#include "driver/program_flags.h"

void SafeExit(int status) {
  if (status == 0 && (OptionFrontend == 1 || OptionFrontend == 2) && !IsQueryGround)
    std::fputs("-3 0 0\n", stdout);
  if (OptionWait) {
    std::fputs("\n", stdout);
    std::fflush(stdout);
    // One line of at most 1024 characters; the end of input ends the wait as well.
    char line[1024 + 1];
    if (std::fgets(line, sizeof line, stdin) == nullptr) line[0] = '\0';
  }
  delete Query;
  Query = nullptr;
  if (!FreeMemoryAtExit) {
    std::cout.flush();
    std::cerr.flush();
    std::fflush(nullptr);
    std::_Exit(status);
  }
  std::fflush(stdout);
  std::exit(status);
}

void InternalError(const char* what) {
  std::fflush(stdout);
  std::fprintf(stderr, "\nAn internal error occurred (%s).\n", what);
  std::fputs("Please report this, with the input that caused it, to the Ostrel developers "
             "at ostrel@example.org.\n",
             stderr);
  std::exit(99);
}
