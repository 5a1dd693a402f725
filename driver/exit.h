// The ways a run ends: SafeExit for every ordinary end and fatal input error,
// InternalError for states that must not occur.
#pragma once

// Writes the final "-3 0 0" line for brave or cautious reasoning over a non-ground query
// (status 0 only), waits for a line of standard input under "-wait", and ends the process.
[[noreturn]] void SafeExit(int status);

// Reports a state that must not occur and ends the process with status 99.
[[noreturn]] void InternalError(const char* what);
