// Grounding in tests: emptying the program and ground containers, and grounding rule text
// into them through a given output builder (null: the numeric output).
#pragma once

#include <gtest/gtest.h>

#include <sstream>
#include <string>

#include "driver/grammar.h"
#include "driver/program.h"
#include "driver/rule_construction.h"
#include "grounding/grounding.h"
#include "grounding/output_builder.h"
#include "model/depgraph.h"
#include "model/gatom.h"

// Empties the program containers, the ground program and I, and clears the exit request.
inline void clearGroundProgram() {
  EDB.clear();
  IDB.clear();
  Constraints.clear();
  WConstraints.clear();
  GroundIDB.clear();
  GroundConstraints.clear();
  GroundWConstraints.clear();
  ViolatedWConstraints.clear();
  I.clear();
  MaxWeakConstraintLevel = 0;
  haveToExit = false;
}

// The same, and the ground-atom table emptied and open again.
inline void clearGroundContainers() {
  clearGroundProgram();
  GATOM::h2iTable.clear();
  GATOM::frozen = false;
}

// Empties the containers and reads the text into them, numberVars set for grounding.
inline void readGroundingInput(const std::string& text) {
  clearGroundContainers();
  std::ostringstream stream;
  stream << text;
  EXPECT_TRUE(parseStringStream(stream));
  unsigned max = 0;
  numberVars = getMaxVar(max) ? max + 1 : 0;
}

// Reads the text and grounds it; returns what the grounding wrote to standard output.
inline std::string groundText(const std::string& text, GroundingOutputBuilder* builder) {
  readGroundingInput(text);
  DEPGRAPH<ATOM> graph(IDB, {}, DG_PREDICATE_LEVEL | DG_SPECIAL_ORDERING);
  testing::internal::CaptureStdout();
  {
    GROUNDING grounder(&graph);
    grounder.setOutputBuilder(builder);
    grounder.init();
    bool invalid = false;
    EXPECT_TRUE(grounder.Ground(invalid));
  }
  return testing::internal::GetCapturedStdout();
}
