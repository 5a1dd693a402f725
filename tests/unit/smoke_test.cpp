// Checks that the test binary links the core library.
// Real tests live beside it, one file per model concept.
#include <gtest/gtest.h>

#include "driver/ost.h"

TEST(Smoke, Links) { EXPECT_NE(&ostMain, nullptr); }
