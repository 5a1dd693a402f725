// TIMER: an accumulating wall-clock stopwatch, held as seconds and microseconds.
// The clock it reads can be replaced, so that tests can feed it fixed readings.
#pragma once

#include <sys/time.h>

#include <ostream>

class TIMER {
public:
    // Reads the wall clock into *now; returns 0 on success, like gettimeofday.
    using Clock = int (*)(timeval* now);
    // The clock every timer reads; defaults to gettimeofday.
    static Clock clock;
    static int systemClock(timeval* now);

    // Begins an interval: subtracts the current time from the accumulated value.
    void start();
    // Ends it: adds the current time, so the value grows by the interval's length.
    void stop();

    int seconds = 0;
    int microseconds = 0; // 0 to 999999 after every operation
    bool running = false;

private:
    void add(long long clockSeconds, long long clockMicroseconds);
};

// Sums and differences of two timers' values, with one carry or borrow of a second. A
// result outside the range of the seconds is negative, so that it prints as an error.
TIMER operator+(const TIMER& a, const TIMER& b);
TIMER operator-(const TIMER& a, const TIMER& b);

// Seconds, ".", six digits of microseconds; "TIMING ERROR." for a negative value (a running
// timer holds one). The stream's fill character is left as it was.
std::ostream& operator<<(std::ostream& out, const TIMER& timer);
