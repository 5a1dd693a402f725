// Test fixture of the answer-set engine: ground programs built from small text, interned as
// ground atoms, and a model generator over them with all its constructor arguments.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/generate.h"

// A ground program held by value; the generator keeps references into it.
struct GroundProgram {
  GRULES rules;
  GCONSTRAINTS constraints;
  GWEAKCONSTRAINTS weakConstraints;
  unsigned levels = 0;  // the highest weak-constraint level
  bool hasAggregates = false;
};

// Empties the ground-atom table and lifts its freeze; sizes go back to 0.
void resetGroundAtoms();

// The ground atom of a propositional name ("a" is a/0), interned when new.
GATOM groundAtom(const std::string& name);

// Appends the statements of text to program. Statements end with "."; a rule is
// "h1 v h2 :- l1, not l2." (a fact has no ":-"), a constraint ":- l1, l2.", a weak
// constraint ":~ l1, l2. [w:l]" (w in whole units). A body literal may be an aggregate atom:
// "L <= #count{a, b} <= U", "#sum{2:a, 3:b} >= L", "#count{a, b} <= U" (guards inclusive).
void parseGroundProgram(const std::string& text, GroundProgram& program);

class EngineFixture : public ::testing::Test {
 protected:
  void SetUp() override { resetGroundAtoms(); }
  void TearDown() override {
    generator.reset();
    interpretation.reset();
    resetGroundAtoms();
  }

  // Parses text into program.
  void load(const std::string& text) { parseGroundProgram(text, program); }
  // Freezes the atom table, sets the sizes and constructs the generator over program.
  MODEL_GENERATOR& build(MODEL_GENERATOR::FLAGS flags = MODEL_GENERATOR::FLAG_MODEL_CHECKS,
                         unsigned modelsWanted = 0, const COST* bound = nullptr,
                         const COST* initialCost = nullptr);
  // build, then init over an all-undefined interpretation that records its trail; the
  // result of init.
  bool start(MODEL_GENERATOR::FLAGS flags = MODEL_GENERATOR::FLAG_MODEL_CHECKS);

  GATOM at(const std::string& name) const;
  TruthValue value(const std::string& name) const {
    return interpretation->values[at(name).getIndex()];
  }
  // Gives the atom a value as a choice would and propagates; the result of Propagate.
  bool assume(const std::string& name, TruthValue v);
  // Opens the next level: a marker on the interpretation's trails.
  void openLevel();
  // Undoes everything above level d: trails, values, chosen-true atoms.
  void undoToLevel(unsigned d);

  GroundProgram program;
  std::unique_ptr<MODEL_GENERATOR> generator;
  std::unique_ptr<GINTERPRET> interpretation;
  unsigned modelsWantedValue = 0;
  std::vector<std::size_t> chosenAtLevel;
};
