// What the grammar hands on to the rule builders: built-in atoms and arithmetic inside terms,
// aggregates, aggregate standardisation and choice rules, each from its own header.
#pragma once

#include "driver/aggregate_rules.h"
#include "driver/arithmetic.h"
#include "driver/choice_rules.h"
#include "driver/standardize.h"
