// A brute-force answer-set oracle for small ground programs: every set of ordinary atoms
// that is a model and a minimal model of its reduct, with its cost per level.
#pragma once

#include <cstdint>
#include <vector>

#include "tests/unit/engine_fixture.h"

struct BruteForceAnswerSet {
  std::vector<bool> atoms;            // by ground-atom index; aggregate atoms false
  std::vector<std::uint64_t> costs;   // level L at L-1, in thousandths
};

// The truth of a ground atom under M: an ordinary atom its membership, an aggregate atom
// its function over the elements true in M against the guards.
bool holdsIn(const GATOM& atom, const std::vector<bool>& M);

// Every answer set of the program (at most about 14 ordinary atoms), in the order of their
// atom sets read as binary numbers; aggregates must not be recursive.
std::vector<BruteForceAnswerSet> bruteForceAnswerSets(const GroundProgram& program);

// Those of minimal cost, comparing from the highest level down.
std::vector<BruteForceAnswerSet> optimalAnswerSets(const GroundProgram& program);
