// Tests of TIMER with a scripted clock: accumulation with borrow and carry, a fresh
// timer, and the warning when the clock cannot be read.
#include <gtest/gtest.h>

#include <deque>

#include "model/timer.h"

namespace {

// Clock readings handed out in order; a reading with a negative second fails.
std::deque<timeval> readings;

// Removes the front reading before testing it, so a failing call uses up its entry too and leaves
// *now untouched. Each start or stop needs one queued reading, because front on an empty deque is
// undefined.
int scriptedClock(timeval* now) {
    timeval next = readings.front();
    readings.pop_front();
    if (next.tv_sec < 0)
        return -1;
    *now = next;
    return 0;
}

// TIMER::clock is static and so shared by all timers; TearDown puts the system clock back, or
// later tests would read from the script.
class TimerTest : public ::testing::Test {
protected:
    void SetUp() override {
        readings.clear();
        TIMER::clock = &scriptedClock;
    }
    void TearDown() override { TIMER::clock = &TIMER::systemClock; }

    static void at(long sec, long usec) { readings.push_back(timeval{sec, usec}); }
};

TEST_F(TimerTest, NewTimerReadsZero) {
    TIMER timer;
    EXPECT_EQ(timer.seconds, 0);
    EXPECT_EQ(timer.microseconds, 0);
    EXPECT_FALSE(timer.running);
    TIMER array[10]{};
    EXPECT_EQ(array[9].seconds, 0);
    EXPECT_EQ(array[9].microseconds, 0);
}

TEST_F(TimerTest, IntervalsAccumulateWithBorrowAndCarry) {
    TIMER timer;
    at(5, 999999);
    at(7, 0);
    timer.start();
    EXPECT_TRUE(timer.running);
    // start subtracts the reading from the total, so a running timer holds an offset, not elapsed
    // time: 0 - 5.999999 is stored as -6 s plus 1 us. stop then adds 7 s, leaving 1.000001.
    EXPECT_EQ(timer.seconds, -6); // -5 s -999999 us, borrowed into range
    EXPECT_EQ(timer.microseconds, 1);
    timer.stop();
    EXPECT_FALSE(timer.running);
    EXPECT_EQ(timer.seconds, 1);
    EXPECT_EQ(timer.microseconds, 1);

    at(8, 0);
    at(8, 999999);
    // The earlier total is kept: 1.000001 - 8 gives -7 s and 1 us, and adding 8.999999 makes 2 s
    // exactly.
    timer.start();
    timer.stop(); // 1.000001 + 0.999999 carries into the seconds
    EXPECT_EQ(timer.seconds, 2);
    EXPECT_EQ(timer.microseconds, 0);
}

TEST_F(TimerTest, ClockBeyondIntRangeStillGivesTheInterval) {
    TIMER timer;
    // Both readings exceed 2147483647, the largest 32-bit int, yet their difference is only 3.25
    // s. The literals need a 64-bit long.
    at(4000000000L, 250000);
    at(4000000003L, 500000);
    timer.start();
    timer.stop();
    EXPECT_EQ(timer.seconds, 3);
    EXPECT_EQ(timer.microseconds, 250000);
}

TEST_F(TimerTest, FailingClockWarnsAndKeepsValue) {
    TIMER timer;
    at(10, 0);
    at(12, 500000);
    timer.start();
    timer.stop();

    // One failure for start and one for stop: each warns and still flips running, but neither
    // changes the 2.5 s already measured.
    at(-1, 0);
    at(-1, 0);
    testing::internal::CaptureStderr();
    timer.start();
    EXPECT_TRUE(timer.running);
    timer.stop();
    EXPECT_FALSE(timer.running);
    EXPECT_EQ(testing::internal::GetCapturedStderr(),
              "Warning: gettimeofday failed, timing results will be wrong\n"
              "Warning: gettimeofday failed, timing results will be wrong\n");
    EXPECT_EQ(timer.seconds, 2);
    EXPECT_EQ(timer.microseconds, 500000);
}

// Uses plain TEST, without the scripted clock, so the interval is unpredictable and only its
// bounds can be checked.
TEST(Timer, SystemClockMeasuresNonNegativeTime) {
    TIMER timer;
    timer.start();
    timer.stop();
    EXPECT_GE(timer.seconds, 0);
    EXPECT_GE(timer.microseconds, 0);
    EXPECT_LE(timer.microseconds, 999999);
}

} // namespace
