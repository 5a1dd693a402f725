// How the SQL translation ends on an error: the location lines its messages start with,
// the end of the process with one of its statuses, and constructs it does not translate.
#pragma once

#include <string>

// Writes "In statement ending at line N:" to standard error.
void SQLParseError();
// Writes "At line N:" to standard error.
void sqlAtLine();
// Flushes standard output and ends the process with the status (1 to 9).
[[noreturn]] void sqlExit(int status);
// "At line N:", the message, status 4: a construct whose translation would give wrong answers.
[[noreturn]] void sqlUnsupported(const std::string& message);
