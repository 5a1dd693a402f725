// The query flag's stand-in for builds without the rule-language grammar; the grammar's
// own definition takes its place at link time.
#include "grounding/output_builder.h"

[[gnu::weak]] bool hasQuery = false;
