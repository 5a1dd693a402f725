// The answer-set engine as one more solver of the peer comparisons: a collected ground
// program solved by the model generator to its optimum, in the comparisons' result form.
#pragma once

#include <string>
#include <vector>

#include "tests/unit/aspif_writer.h"
#include "tests/unit/engine_fixture.h"

// facts (names) are true in every answer set; p and -p exclude each other, as in the
// other solvers. Freezes the ground-atom table.
SolverResult solveByEngine(const GroundProgram& program, const std::vector<std::string>& facts);
