// STUB support: the message and exit of a front-end that is not in this build yet.
// Each front-end's stub file uses it until that front-end replaces the stub.
#pragma once

#include <cstdio>

#include "driver/exit.h"

[[noreturn]] inline void FrontendUnavailable(const char* frontend) {
  std::fprintf(stderr, "The %s frontend is not available in this build.\n", frontend);
  SafeExit(1);
}
