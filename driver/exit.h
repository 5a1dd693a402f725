// The ways a run ends: SafeExit for every ordinary end and fatal input error,
// InternalError for states that must not occur.
#pragma once

// Whether the end of a run releases the grounder's and the program's memory. Freeing
// millions of small nodes one by one only delays the end of the process, so ordinary builds
// leave that to the operating system; the sanitizer builds free everything, so that the
// leak checker sees every allocation released.
#ifdef OSTREL_FREE_AT_EXIT
inline constexpr bool FreeMemoryAtExit = true;
#else
inline constexpr bool FreeMemoryAtExit = false;
#endif

// Writes the final "-3 0 0" line for brave or cautious reasoning over a non-ground query
// (status 0 only), waits for a line of standard input under "-wait", flushes the output and
// ends the process (without the global destructors unless FreeMemoryAtExit).
[[noreturn]] void SafeExit(int status);

// Reports a state that must not occur and ends the process with status 99.
[[noreturn]] void InternalError(const char* what);
