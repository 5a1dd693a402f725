// STUB: the term model's limits that the option scan sets, until the term model exists.
// Delete together with model_limits_stub.h.
#include "driver/model_limits_stub.h"

int MaxInteger = -1;
unsigned COMPLEX_TERM::MaxNesting = 0;
unsigned COMPLEX_TERM::MaxList = 0;
