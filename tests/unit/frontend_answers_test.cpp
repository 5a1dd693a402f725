// Front-end answers end to end: input files read by their readers, the driver's steps after
// parsing, grounding in memory and the solving after grounding, compared on standard output.
#include <gtest/gtest.h>

#include <cstdio>
#include <iostream>
#include <regex>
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

namespace {

// The predicate table outlives a test: each planning run gets its own names, "q" in the
// domain text replaced by the tag.
std::string tagged(const char* domain, const std::string& tag) {
  return std::regex_replace(std::string(domain), std::regex("q"), tag);
}

// A lamp that switching turns on for good; the goal is left open to "-planlength=".
constexpr const char* kLamp =
    "fluents: lit_q. actions: on_q. always: executable on_q. noConcurrency. "
    "caused lit_q after on_q. inertial lit_q. goal: lit_q ?";

TEST_F(FrontendAnswers, PlansWithTheirStatesAndTheDialogue) {
  const std::string first =
      "STATE 0: \nACTIONS: on_T\nSTATE 1: lit_T\nACTIONS: on_T\nSTATE 2: lit_T\n"
      "PLAN: on_T; on_T\n\nCheck whether that plan is secure (y/n)? ";
  const std::string second =
      "\nSTATE 0: \nACTIONS: (no action)\nSTATE 1: \nACTIONS: on_T\nSTATE 2: lit_T\n"
      "PLAN: (no action); on_T\n\nCheck whether that plan is secure (y/n)? ";
  const std::string third =
      "\nSTATE 0: \nACTIONS: on_T\nSTATE 1: lit_T\nACTIONS: (no action)\nSTATE 2: lit_T\n"
      "PLAN: on_T; (no action)\n\nCheck whether that plan is secure (y/n)? ";
  const std::string secure = "The plan is secure.\n", search = "\nSearch for other plans (y/n)? ";
  struct Case {
    const char* answers;
    std::string out;
  } cases[] = {
      // Every plan, its security checked or not; the search ends when none is left.
      {"y\ny\nn\nyes\ny\ny\n", first + secure + search + second + search + third + secure + search},
      // "no", or the end of the input, ends the search.
      {"n\nno\n", first + search},
      {"y\n", first + secure + search},
  };
  int k = 0;
  for (const Case& c : cases) {
    SetUp();
    std::string tag = "T" + std::to_string(k++);
    std::string out = run({"-FP", "-planlength=2"}, {{"l.plan", tagged(kLamp, tag)}}, c.answers);
    EXPECT_EQ(out, std::regex_replace(c.out, std::regex("_T"), "_" + tag)) << c.answers;
  }
}

// Pushing may or may not open the door, pulling always does.
constexpr const char* kDoor =
    "fluents: open_q. actions: push_q. pull_q. "
    "always: executable push_q. executable pull_q. noConcurrency. "
    "caused open_q after pull_q. total open_q after push_q. inertial open_q. "
    "goal: open_q ? (1)";

TEST_F(FrontendAnswers, SecurityOfPlansWithANondeterministicAction) {
  const std::string both = "STATE 0: \nACTIONS: push_T\nSTATE 1: open_T\nPLAN: push_T\n\n"
                           "STATE 0: \nACTIONS: pull_T\nSTATE 1: open_T\nPLAN: pull_T\n";
  struct Case {
    std::vector<const char*> args;
    std::string out;
    const char* checks;  // the statistics line, when asked for
  } cases[] = {
      // Asked in the dialogue: the optimistic plan is not secure, the other one is.
      {{"-FP"},
       "STATE 0: \nACTIONS: push_T\nSTATE 1: open_T\nPLAN: push_T\n\n"
       "Check whether that plan is secure (y/n)? The plan is NOT secure.\n\n"
       "Search for other plans (y/n)? \n"
       "STATE 0: \nACTIONS: pull_T\nSTATE 1: open_T\nPLAN: pull_T\n\n"
       "Check whether that plan is secure (y/n)? The plan is secure.\n\n"
       "Search for other plans (y/n)? ",
       nullptr},
      // Secure planning rejects the candidate that pushes; no states are shown.
      {{"-FPsec", "-stats++"}, "PLAN: pull_T\n", "Plan sec.checks/cache hits: 2/0\n"},
      {{"-FPsec", "-FPsoundcheck=1"}, "PLAN (secure): pull_T\n", nullptr},
      {{"-FPsec", "-FPcompletecheck=1"}, "PLAN (security unknown): pull_T\n", nullptr},
      // Optimistic planning takes both.
      {{"-FPopt"}, both, nullptr},
  };
  int k = 0;
  for (const Case& c : cases) {
    SetUp();
    std::string tag = "S" + std::to_string(k++);
    std::string out = run(c.args, {{"d.plan", tagged(kDoor, tag)}}, "y\ny\ny\ny\n");
    EXPECT_EQ(out, std::regex_replace(c.out, std::regex("_T"), "_" + tag)) << c.args[0];
    if (c.checks) {
      EXPECT_NE(stderrText.find(c.checks), std::string::npos) << stderrText;
    }
  }
}

TEST_F(FrontendAnswers, OptimalPlansWithActionCosts) {
  const char* domain =
      "fluents: lit_c. actions: on_c costs 2. twice_c costs 3. "
      "always: executable on_c. executable twice_c. noConcurrency. "
      "caused lit_c after on_c. caused lit_c after twice_c. inertial lit_c. goal: lit_c ?";
  EXPECT_EQ(run({"-FPopt", "-planlength=2"}, {{"c.plan", domain}}),
            "STATE 0: \nACTIONS: (no action)\nSTATE 1: \nACTIONS: on_c:2\nSTATE 2: lit_c\n"
            "PLAN: (no action); on_c:2  COST: 2\n\n"
            "STATE 0: \nACTIONS: on_c:2\nSTATE 1: lit_c\nACTIONS: (no action)\nSTATE 2: lit_c\n"
            "PLAN: on_c:2; (no action)  COST: 2\n");
}

}  // namespace
