// The ways a run ends: SafeExit for every ordinary end and fatal input error,
// InternalError for states that must not occur.
#pragma once

[[noreturn]] void SafeExit(int status);
[[noreturn]] void InternalError(const char* what);
