// The command-line options: one global per option, initialised to its default,
// and the scan that sets them.
#include "driver/options.h"

std::set<std::string> PredFilter;
std::set<std::string> PredPFilter;
int OptionVerbosity = 0;
