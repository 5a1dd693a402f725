// The command-line options: one global per option, initialised to its default,
// and the scan that sets them.
#pragma once

#include <set>
#include <string>

// Output filters of "-filter=" and "-pfilter=": name/arity texts ("p/0" to "p/9" per name).
extern std::set<std::string> PredFilter;
extern std::set<std::string> PredPFilter;

// "-v": the number of times it was given; above 0 the reading lines and the program name
// in parse errors are shown.
extern int OptionVerbosity;
