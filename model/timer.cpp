// TIMER: reading the wall clock, keeping seconds and microseconds normalised while
// intervals are added up, sums and differences of timers, and their printed form.
#include "model/timer.h"

#include <climits>
#include <cstdio>
#include <iomanip>

TIMER::Clock TIMER::clock = &TIMER::systemClock;

int TIMER::systemClock(timeval* now) { return gettimeofday(now, nullptr); }

namespace {

bool readClock(timeval& now) {
    if (TIMER::clock(&now) != 0) {
        std::fputs("Warning: gettimeofday failed, timing results will be wrong\n", stderr);
        return false;
    }
    return true;
}

// One borrow or carry brings microseconds of two normalised values back to 0..999999.
void normalise(long long& secs, long long& micros) {
    if (micros < 0) {
        secs -= 1;
        micros += 1000000;
    } else if (micros > 999999) {
        secs += 1;
        micros -= 1000000;
    }
}

} // namespace

void TIMER::start() {
    running = true;
    timeval now;
    if (readClock(now))
        add(-static_cast<long long>(now.tv_sec), -static_cast<long long>(now.tv_usec));
}

void TIMER::stop() {
    running = false;
    timeval now;
    if (readClock(now))
        add(now.tv_sec, now.tv_usec);
}

// While a timer runs its seconds hold a negative clock reading; the sum is taken in 64
// bits and brought back to int modulo 2^32, so clock values past the int range still
// give the right interval once the timer stops.
void TIMER::add(long long clockSeconds, long long clockMicroseconds) {
    long long secs = static_cast<long long>(seconds) + clockSeconds;
    long long micros = static_cast<long long>(microseconds) + clockMicroseconds;
    normalise(secs, micros);
    seconds = static_cast<int>(static_cast<unsigned>(secs));
    microseconds = static_cast<int>(micros);
}

namespace {

TIMER combine(const TIMER& a, const TIMER& b, int sign) {
    long long secs = static_cast<long long>(a.seconds) + sign * static_cast<long long>(b.seconds);
    long long micros =
        static_cast<long long>(a.microseconds) + sign * static_cast<long long>(b.microseconds);
    normalise(secs, micros);
    TIMER result;
    result.running = a.running || b.running;
    if (secs < INT_MIN || secs > INT_MAX) {
        result.seconds = -1;
        return result;
    }
    result.seconds = static_cast<int>(secs);
    result.microseconds = static_cast<int>(micros);
    return result;
}

} // namespace

TIMER operator+(const TIMER& a, const TIMER& b) { return combine(a, b, 1); }

TIMER operator-(const TIMER& a, const TIMER& b) { return combine(a, b, -1); }

std::ostream& operator<<(std::ostream& out, const TIMER& timer) {
    if (timer.seconds < 0 || timer.microseconds < 0)
        return out << "TIMING ERROR.";
    char fill = out.fill('0');
    out << timer.seconds << '.' << std::setw(6) << timer.microseconds;
    out.fill(fill);
    return out;
}
