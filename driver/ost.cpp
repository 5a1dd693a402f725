// The driver's main flow: option scan, reading the inputs, the passes and the end of the run.
// Placeholder until the driver lands.
#include "driver/ost.h"

#include <cstdio>

int ostMain(int argc, char** argv) {
  (void)argc;
  (void)argv;
  std::fputs("not yet\n", stderr);
  return 1;
}
