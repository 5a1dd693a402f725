// A test fixture for the SQL translation: empty program containers and a fresh translation
// state, as at the start of an SQL file.
#pragma once

#include "frontends/sql_state.h"
#include "program_fixture.h"

namespace {

class SqlFixture : public ProgramFixture {
 protected:
  void SetUp() override {
    ProgramFixture::SetUp();
    sqlStartOfFile();
  }
  void TearDown() override {
    sqlEndOfFile();
    ProgramFixture::TearDown();
  }
};

}  // namespace
