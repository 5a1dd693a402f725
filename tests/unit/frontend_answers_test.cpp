// Front-end answers end to end: input files read by their readers, the driver's steps after
// parsing, grounding in memory and the solving after grounding, compared on standard output.
#include <gtest/gtest.h>

#include <cstdio>
#include <iostream>
#include <sstream>
#include <string>
#include <vector>

#include "driver/after_parsing.h"
#include "driver/run.h"
#include "engine/answer_sets.h"
#include "frontends/diag.h"
#include "plan_check_fixture.h"

namespace {

struct InputFile {
  std::string name, text;
};

class FrontendAnswers : public PlanCheckFixture {
 protected:
  void SetUp() override {
    PlanCheckFixture::SetUp();
    resetOptions();
    diagH.clear();
    diagO.clear();
  }
  void TearDown() override {
    diagH.clear();
    diagO.clear();
    resetOptions();
    PlanCheckFixture::TearDown();
  }

  // Reads one file with the reader its suffix selects, as the driver does.
  static void readFile(const InputFile& f) {
    std::FILE* file = std::tmpfile();
    std::fputs(f.text.c_str(), file);
    std::rewind(file);
    parser_file = f.name.c_str();
    parser_line = 1;
    auto is = [&](const char* suffix) { return f.name.ends_with(suffix); };
    if (is(".hyp") || is(".obs")) {
      diagParseLiterals = is(".obs");
      diagyyin = file;
      diagyyparse();
    } else if (is(".sql")) {
      sqlyyin = file;
      sqlyyparse();
    } else if (is(".plan")) {
      planyyin = file;
      planyyparse();
    } else {
      std::ostringstream text;
      text << f.text;
      parseStringStream(text);
    }
    std::fclose(file);
  }

  // Options and files as on a command line; dialogue answers on standard input. Returns
  // what the solving wrote to standard output.
  static std::string run(std::vector<const char*> args, const std::vector<InputFile>& files,
                         const std::string& answers = "") {
    args.insert(args.begin(), "ostrel");
    MainOptions options;
    EXPECT_EQ(scanOptions(static_cast<int>(args.size()), args.data(), options), ScanResult::Run);
    for (const InputFile& f : files) readFile(f);
    EXPECT_EQ(parser_errors, 0);
    ParserStateInternal = true;
    testing::internal::CaptureStderr();
    afterParsing();
    computeNumberVars();
    DEPGRAPH<ATOM> graph(IDB, Constraints, DG_PREDICATE_LEVEL | DG_SPECIAL_ORDERING);
    CollectingOutputBuilder builder;
    testing::internal::CaptureStdout();
    {
      GROUNDING grounder(&graph);
      grounder.setOutputBuilder(&builder);
      grounder.init();
      bool invalid = false;
      EXPECT_TRUE(grounder.Ground(invalid));
    }
    testing::internal::GetCapturedStdout();
    freeze();
    std::istringstream input(answers);
    std::streambuf* keep = std::cin.rdbuf(input.rdbuf());
    testing::internal::CaptureStdout();
    computeAnswerSets(options, false, IDB.size());
    std::string out = testing::internal::GetCapturedStdout();
    std::cin.rdbuf(keep);
    stderrText = testing::internal::GetCapturedStderr();
    return out;
  }
  static std::string stderrText;
};
std::string FrontendAnswers::stderrText;

TEST_F(FrontendAnswers, DiagnosesOfAnAbductiveProblem) {
  const std::vector<InputFile> files = {
      {"t.lp", "wet :- rain. wet :- sprinkler."},
      {"t.hyp", "rain. sprinkler."},
      {"t.obs", "wet."},
  };
  EXPECT_EQ(run({"-FDmin"}, files), "Diagnosis: rain\n\nDiagnosis: sprinkler\n\n");
}

TEST_F(FrontendAnswers, TuplesOfAnSqlQuery) {
  const std::vector<InputFile> files = {
      {"t.lp", "r(1, ab). r(2, abcdefgh). s(ab)."},
      {"q.sql", "DATALOG SCHEMA r(a, b), s(b);\nSELECT a, b FROM r;\n"},
  };
  EXPECT_EQ(run({"-FS"}, files), "1\t\tab\t\t\n2\t\tabcdefgh\t\n");
}

}  // namespace
