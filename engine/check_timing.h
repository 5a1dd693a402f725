// Wall-clock stamps of the stability checker's timing statistics: a reading and the
// elapsed seconds between two readings.
#pragma once

struct CHECK_STAMP {
  long long seconds;
  long long microseconds;
};

// The wall clock now; a failed reading warns on standard error and counts as zero.
CHECK_STAMP checkClock();
// end minus start in seconds, the microseconds normalised first.
double elapsedSeconds(const CHECK_STAMP& start, const CHECK_STAMP& end);
