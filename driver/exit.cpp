// The ways a run ends: SafeExit for every ordinary end and fatal input error,
// InternalError for states that must not occur.
#include "driver/exit.h"

#include <cstdio>
#include <cstdlib>

void SafeExit(int status) {
  std::fflush(stdout);
  std::exit(status);
}

void InternalError(const char* what) {
  std::fflush(stdout);
  std::fprintf(stderr, "\nAn internal error occurred (%s).\n", what);
  std::fputs("Please report this, with the input that caused it, to the Ostrel developers.\n",
             stderr);
  std::exit(99);
}
