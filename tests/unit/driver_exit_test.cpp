// Tests of the driver's exit paths and fixed texts: SafeExit, InternalError, the
// parse-error output after reading, yyerror's line forms and the banner.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <string>

#include "driver/banner.h"
#include "driver/exit.h"
#include "driver/options.h"
#include "driver/ost.h"
#include "driver/parse_state.h"
#include "driver/program_flags.h"

namespace {

// Inside a death test: standard output joins standard error, which the test matches.
void stdoutToStderr() {
  // Text already buffered must go out first, or it would be written to standard error after the
  // switch and spoil the match.
  std::fflush(stdout);
  dup2(STDERR_FILENO, STDOUT_FILENO);
}

// The driver functions under test take their input from globals, so every test starts from the
// same values and puts them back afterwards. Calls that end the process run in a death test, where
// the settings are made inside the child and never reach the parent. Calls that return run in the
// test process with their output captured.
class DriverExit : public ::testing::Test {
 protected:
  void SetUp() override { reset(); }
  void TearDown() override { reset(); }
  static void reset() {
    resetOptions();
    // A ground query keeps SafeExit from writing its query line, so a test that wants the line has
    // to set this to false.
    IsQueryGround = true;
    parser_errors = 0;
    parser_file.clear();
    parser_line = 0;
    ParserStateInternal = true;
    WhoAmI = "ostrel";
  }
};

TEST_F(DriverExit, SafeExitWritesTheOpenQueryLineOnlyOnSuccessOfBraveOrCautious) {
  // The line needs all three conditions: frontend 1 or 2, a query that is not ground, and status
  // 0. The other rows each miss one or more of them. The anchors make the pattern cover the whole
  // output, so "^$" demands that nothing was written.
  struct Row {
    int frontend;
    bool queryGround;
    int status;
    const char* output;
  } rows[] = {
      {1, false, 0, "^-3 0 0\n$"}, {2, false, 0, "^-3 0 0\n$"}, {1, false, 1, "^$"},
      {1, true, 0, "^$"},          {0, false, 0, "^$"},         {3, false, 0, "^$"},
  };
  for (const Row& row : rows) {
    EXPECT_EXIT(
        {
          stdoutToStderr();
          OptionFrontend = row.frontend;
          IsQueryGround = row.queryGround;
          SafeExit(row.status);
        },
        ::testing::ExitedWithCode(row.status), row.output)
        << row.frontend << " " << row.queryGround << " " << row.status;
  }
}

// The line break that comes with the wait follows the query line in the first part. In the second
// it stands alone, which also shows that the wait applies to a status other than 0.
TEST_F(DriverExit, SafeExitWaitsAfterTheLastLine) {
  // Rewinding flushes the line to the temporary file and moves its offset back to the start. The
  // duplicated descriptor shares that offset, so standard input begins with the line.
  EXPECT_EXIT(
      {
        stdoutToStderr();
        std::FILE* in = std::tmpfile();
        std::fputs("a line\n", in);
        std::rewind(in);
        dup2(fileno(in), STDIN_FILENO);
        OptionFrontend = 2;
        IsQueryGround = false;
        OptionWait = true;
        SafeExit(0);
      },
      ::testing::ExitedWithCode(0), "^-3 0 0\n\n$");
  EXPECT_EXIT(
      {
        stdoutToStderr();
        std::FILE* in = std::fopen("/dev/null", "r");
        dup2(fileno(in), STDIN_FILENO);
        OptionWait = true;
        SafeExit(3);  // at the end of standard input the wait ends at once
      },
      ::testing::ExitedWithCode(3), "^\n$");
}

TEST_F(DriverExit, InternalErrorEndsWithStatus99) {
  // No redirection is needed, as the message goes to standard error. The parentheses and full
  // stops are escaped because the text is matched as a regular expression.
  EXPECT_EXIT(InternalError("freeze violation"), ::testing::ExitedWithCode(99),
              "^\nAn internal error occurred \\(freeze violation\\)\\.\n"
              "Please report this, with the input that caused it, to the Ostrel developers "
              "at ostrel@example.org\\.\n$");
}

TEST_F(DriverExit, CountedParseErrorsGiveTheFixedOutput) {
  EXPECT_EXIT(
      {
        stdoutToStderr();
        ParserStateInternal = false;
        parser_errors = 2;
        endOfInput();
      },
      ::testing::ExitedWithCode(1), "^0 2 0\n\n-1 Parsed Program:\n-3 0 1\n\n$");

  // The fixture leaves this flag true, so it must be false here for the check after the call to
  // prove anything.
  ParserStateInternal = false;
  endOfInput();  // no error: the run goes on
  EXPECT_TRUE(ParserStateInternal);
}

TEST_F(DriverExit, YyerrorLineForms) {
  // Verbosity 1 puts the program name in front and the position in parentheses, and an empty file
  // name leaves only the line number. The internal form drops both, even with a file name, a line
  // and verbosity 1 set.
  struct Row {
    bool internal;
    int verbosity;
    const char* file;
    const char* line;
  } rows[] = {
      {false, 0, "p.txt", "p.txt: line 3: syntax error.\n"},
      {false, 1, "p.txt", "ostrel (p.txt: line 3): syntax error.\n"},
      {false, 0, "", "line 3: syntax error.\n"},
      {false, 1, "", "ostrel (line 3): syntax error.\n"},
      {true, 1, "p.txt", "Internal parser invocation: syntax error.\n"},
  };
  for (const Row& row : rows) {
    ParserStateInternal = row.internal;
    OptionVerbosity = row.verbosity;
    parser_file = row.file;
    parser_line = 3;
    ::testing::internal::CaptureStderr();
    EXPECT_EQ(yyerror("syntax error"), 0);
    EXPECT_EQ(::testing::internal::GetCapturedStderr(), row.line);
  }
  // Five messages have been printed by now and the count is still zero, so code that reports an
  // error through yyerror has to count it separately.
  EXPECT_EQ(parser_errors, 0);  // yyerror never counts
}

// Built from the same macros as the banner, so the comparison does not depend on the day or the
// compiler of the build.
const std::string BannerLine =
    "Ostrel [build QOR/" OSTREL_BUILD_DATE "   " OSTREL_COMPILER "]\n\n";

TEST_F(DriverExit, BannerShowsTheLicenceHeadUnderVerbose) {
  ::testing::internal::CaptureStdout();
  printBanner();
  EXPECT_EQ(::testing::internal::GetCapturedStdout(), BannerLine);

  // Under -v: the first three paragraphs without the blank lines between them.
  std::string licence = LicenseText;
  std::string head;
  std::size_t start = 0;
  for (int paragraph = 0; paragraph < 3; ++paragraph) {
    std::size_t end = licence.find("\n\n", start);
    // Stops before the arithmetic below, where npos + 1 would wrap round to 0.
    ASSERT_NE(end, std::string::npos);
    // Keeps one of the two line breaks, and the next start skips both. For "ab\n\ncd" the end is
    // 2, "ab\n" is appended and the search goes on at 4.
    head += licence.substr(start, end + 1 - start);
    start = end + 2;
  }
  EXPECT_NE(licence.find_first_not_of('\n', start), std::string::npos);  // a fourth one
  EXPECT_EQ(licence.find("\n\n", start), std::string::npos);             // and no fifth
  EXPECT_NE(licence.back(), '\n');

  OptionVerbosity = 1;
  ::testing::internal::CaptureStdout();
  printBanner();
  EXPECT_EQ(::testing::internal::GetCapturedStdout(), BannerLine + head + "\n");
}

TEST_F(DriverExit, ShortUsageNamesTheProgram) {
  // A name with a path shows that the usage text prints WhoAmI as it stands, without cutting it
  // down to the last part.
  WhoAmI = "./bin/x";
  ::testing::internal::CaptureStderr();
  printUsage(stderr, false);
  EXPECT_EQ(::testing::internal::GetCapturedStderr(),
            "usage: ./bin/x {FRONTEND} {OPTIONS} [filename [filename [...]]]\n\n"
            "Specify -help for more detailed usage information.\n\n");
}

}  // namespace
