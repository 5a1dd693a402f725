// The program's entry point: hands the command line to the driver.
// Everything else lives in the ostrel_core library.
#include "driver/ost.h"

int main(int argc, char** argv) { return ostMain(argc, argv); }
