// The driver's main flow: the whole run from the command line to the exit status.
// `main` only calls ostMain.
#pragma once

int ostMain(int argc, char** argv);
