// The wall-clock timers of the driver's phases, zero at start.
#include "driver/timers.h"

TIMER timer[10];
