// The driver's main flow: the whole run from the command line to the exit status.
// `main` only calls ostMain.
#pragma once

// Returns 0 or -1 for the ends during the option scan and for a run without input;
// every other end of the run leaves the process through SafeExit or a direct exit.
int ostMain(int argc, char** argv);

// After the last input has been read: leaves the reading state and, when any reader
// counted an error, writes the short parse-error output and ends through SafeExit(1).
void endOfInput();
