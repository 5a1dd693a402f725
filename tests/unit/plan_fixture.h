// A test fixture that empties the planning front-end's records, tables and reader state,
// and reads planning text from memory the way a ".plan" file is read.
#pragma once

#include <gtest/gtest.h>

#include <sstream>
#include <string>

#include "driver/grammar.h"
#include "frontends/frontends.h"
#include "frontends/plan_records.h"
#include "plan_state.h"
#include "program_fixture.h"

struct yy_buffer_state;
yy_buffer_state* planyy_scan_string(const char* text);

namespace {

template <class T>
std::string printed(const std::vector<T>& records) {
  std::ostringstream out;
  for (const T& record : records) out << record << "\n";
  return out.str();
}

class PlanFixture : public ProgramFixture {
 protected:
  void SetUp() override {
    ProgramFixture::SetUp();
    emptyPlanningState();
    OptionFrontend = 7;
    FPlan = 4;
    MaxInteger = -1;
    parser_file = "p.plan";
    parser_line = 1;
  }
  void TearDown() override {
    delete Goal;
    Goal = nullptr;
    ProgramFixture::TearDown();
  }

  // Reads the text as one planning file; its messages go to `errors`.
  void read(const std::string& text) {
    testing::internal::CaptureStderr();
    planyy_scan_string(text.c_str());
    planyyparse();
    errors = testing::internal::GetCapturedStderr();
  }

  std::string errors;
};

}  // namespace
