// Test support for comparing with an independent solver: a ground program collected in
// memory written as aspif, and runs of clasp (and gringo) read back from their JSON output.
#pragma once

#include <cstdint>
#include <map>
#include <ostream>
#include <set>
#include <string>
#include <vector>

#include "tests/unit/engine_fixture.h"

// What a solver says about a program: its answer sets (atom names, sorted) and, with weak
// constraints, only the optimal ones and their cost (level -> thousandths, zeros left out).
struct SolverResult {
  std::set<std::vector<std::string> > answerSets;
  std::map<unsigned, std::uint64_t> optimum;
  bool operator==(const SolverResult& o) const {
    return answerSets == o.answerSets && optimum == o.optimum;
  }
};

// Readable listing for failure messages.
std::string describe(const SolverResult& result);
inline void PrintTo(const SolverResult& result, std::ostream* out) { *out << describe(result); }

// The program as aspif text. facts (names) are true in every answer set; every ordinary atom
// that is not censored is shown by its name; p and -p exclude each other. Weak constraints
// become minimize statements over an atom for their body (weights in thousandths, the level
// as priority); COUNT and SUM become weight bodies (a negative weight counts the complement
// literal), MIN and MAX auxiliary rules. Throws std::runtime_error for a TIMES aggregate.
std::string writeAspif(const GroundProgram& program, const std::vector<std::string>& facts);

// The statements the grounder just collected (GroundIDB, GroundConstraints, the weak
// constraints, violated ones included) and the names of the facts it decided (EDB and I).
void collectGroundProgram(GroundProgram& program, std::vector<std::string>& facts);

// Whether an executable of that name is on the PATH.
bool haveExecutable(const std::string& name);

// clasp --outf=2 -n 0 on aspif text (with --opt-mode=optN when it has minimize statements);
// costs are multiplied by costScale. Throws std::runtime_error when clasp cannot be run or
// its output cannot be read.
SolverResult solveAspif(const std::string& aspif, std::uint64_t costScale = 1);

// gringo on rule-language text in its own syntax, then solveAspif on its output with costs
// in thousandths (gringo's weights are whole units).
SolverResult solveSource(const std::string& text);

// The oracle's answer sets of program (optimal ones when it has weak constraints), with facts.
SolverResult solveByOracle(const GroundProgram& program, const std::vector<std::string>& facts);
