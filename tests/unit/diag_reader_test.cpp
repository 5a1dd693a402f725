// Tests of the hypothesis and observation reader: tokens, literals and their weights, the
// error messages and counts, restarts after an error, and the typing of the predicates read.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "driver/grammar.h"
#include "frontends/diag.h"
#include "frontends/diag.tab.h"
#include "program_fixture.h"

namespace {

class DiagReaderTest : public ProgramFixture {
 protected:
  void SetUp() override {
    ProgramFixture::SetUp();
    diagH.clear();
    diagO.clear();
    FDiag = 0;
    parser_file = "d";
  }
  void TearDown() override {
    diagH.clear();
    diagO.clear();
    FDiag = 0;
    ProgramFixture::TearDown();
  }

  // Reads text as one file of the given kind.
  static void parse(std::string input, bool observations) {
    FILE* file = fmemopen(input.data(), input.size(), "r");
    parser_line = 1;
    diagParseLiterals = observations;
    diagyyin = file;
    diagyyparse();
    std::fclose(file);
    diagyyin = nullptr;
  }
  // The same; returns what went to standard error.
  static std::string read(const std::string& input, bool observations) {
    testing::internal::CaptureStderr();
    parse(input, observations);
    return testing::internal::GetCapturedStderr();
  }

  static std::string observations() {
    std::string out;
    for (const TLITERAL<ATOM>& literal : diagO) out += (out.empty() ? "" : " ") + text(literal);
    return out;
  }
  static std::string hypotheses() {
    std::string out;
    for (const WEIGHTEDATOM& h : diagH)
      out += (out.empty() ? "" : " ") + text(static_cast<const ATOM&>(h)) + ":" +
             std::to_string(h.weight);
    return out;
  }
};

TEST_F(DiagReaderTest, TokenCodes) {
  std::string input = "a1 , . ( ) [ ] not NoN 12 1234567890 12_34 \"x y\" nota";
  FILE* file = fmemopen(input.data(), input.size(), "r");
  parser_line = 1;
  diagyyrestart(file);
  std::vector<int> codes;
  std::vector<std::string> texts;
  testing::internal::CaptureStderr();
  for (int code; (code = diagyylex()) != 0;) {
    codes.push_back(code);
    if (code == ID || code == NUMBER) {
      texts.push_back(diagyylval.string);
      delete[] diagyylval.string;
    }
  }
  EXPECT_EQ(testing::internal::GetCapturedStderr(),
            "d: line 1: numeric constant 1234567890 is too long.\n");
  std::fclose(file);
  EXPECT_EQ(codes, (std::vector<int>{258, 261, 262, 263, 264, 266, 267, 265, 265, 259, 260, 258,
                                     258, 258}));
  EXPECT_EQ(texts, (std::vector<std::string>{"a1", "12", "12_34", "\"x y\"", "nota"}));
  EXPECT_EQ(parser_errors, 1);
}

// Observation files: what is read, what is reported, and how many errors are counted.
TEST_F(DiagReaderTest, Observations) {
  struct Case {
    std::string input;
    const char* read;
    const char* errors;
    int counted;
  };
  const Case cases[] = {
      {"", "", "", 0},
      {"% only a comment\n\n", "", "", 0},
      {"Not oa. NON ob. nota. nOn oc.", "not oa not ob nota not oc", "", 0},
      {"od(X, 12_34, 7, \"s\nt\").", "od(X,12_34,7,\"s\nt\")", "", 0},
      // The weighted one is dropped (counted, so the run fails); the message comes with
      // the "]".
      {"oe.\nof. [2]\nog.", "oe og", "d: line 2: Weights are not allowed in observations.\n", 1},
      // CR-LF is one line end; a lone CR is a stray character, counted like every other.
      {"oh.\r\noi\r.\noj.", "oh oi oj", "d: line 2: syntax error (\r).\n", 1},
      // A NUL byte and a byte of no UTF-8 character in the middle of the file.
      {std::string("or.\0os.\xc3 ot.", 12), "or os ot",
       "d: line 1: syntax error ().\nd: line 1: syntax error (\xc3).\n", 2},
      // What was read before a syntax error stays; the rest of the file is lost.
      {"ok. ol :- om. on.", "ok",
       "d: line 1: syntax error (:).\nd: line 1: syntax error (-).\nd: line 1: syntax error.\n", 3},
      {"oo(a", "", "d: line 1: syntax error.\n", 1},
      {"op(1234567890).", "",
       "d: line 1: numeric constant 1234567890 is too long.\nd: line 1: syntax error.\n", 2},
      {"oq. [x]", "", "d: line 1: syntax error.\n", 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.input);
    diagO.clear();
    parser_errors = 0;
    EXPECT_EQ(read(c.input, true), c.errors);
    EXPECT_EQ(observations(), c.read);
    EXPECT_EQ(parser_errors, c.counted);
  }
}

TEST_F(DiagReaderTest, HypothesesDropNegationAndKeepWeights) {
  EXPECT_EQ(read("not ha(a). hb.", false), "");
  EXPECT_EQ(hypotheses(), "ha(a):0 hb:0");
  diagH.clear();
  FDiag = 3;
  // The weight may stand on the next line; 2147483 is the largest that fits in thousandths.
  EXPECT_EQ(read("hc. [3]\nhd(1).\n[0] he. [2147483]", false), "");
  EXPECT_EQ(hypotheses(), "hc:3 hd(1):0 he:2147483");
  EXPECT_EQ(parser_errors, 0);
  EXPECT_EQ(read("hf. [2147484] hg. [1]", false),
            "d: line 1: Weight must not be greater than 2147483.\n");
  EXPECT_EQ(hypotheses(), "hc:3 hd(1):0 he:2147483 hg:1");
  EXPECT_EQ(parser_errors, 1);
}

// A million weighted hypotheses are all kept, in order, with their weights.
TEST_F(DiagReaderTest, MillionHypotheses) {
  constexpr unsigned count = 1000000;
  std::string input;
  for (unsigned i = 0; i < count; ++i)
    input += "h(" + std::to_string(i) + "). [" + std::to_string(i % 7) + "]\n";
  FDiag = 3;
  parser_errors = 0;
  EXPECT_EQ(read(input, false), "");
  EXPECT_EQ(parser_errors, 0);
  ASSERT_EQ(diagH.size(), count);
  EXPECT_EQ(text(static_cast<const ATOM&>(diagH[0])), "h(0)");
  EXPECT_EQ(text(static_cast<const ATOM&>(diagH.back())), "h(999999)");
  EXPECT_EQ(diagH.back().weight, (count - 1) % 7);
}

TEST_F(DiagReaderTest, NumbersRaiseTheLargestIntegerSeen) {
  int saved = MaxIntegerSeen;
  MaxIntegerSeen = 5;
  read("na(7, 3).", true);
  EXPECT_EQ(MaxIntegerSeen, 7);
  EXPECT_EQ(observations(), "na(7,3)");
  MaxIntegerSeen = saved;
}

// A file abandoned at a syntax error leaves nothing behind for the next one.
TEST_F(DiagReaderTest, NextFileReadFromItsStart) {
  read("ra. rb(", true);
  EXPECT_EQ(read("rc.", true), "");
  EXPECT_EQ(observations(), "ra rc");
}

TEST_F(DiagReaderTest, PredicatesBecomeRuleDefined) {
  // A predicate with facts: they move to the rules, in order, when a hypothesis names it.
  std::vector<TERM> one{num(1)}, two{num(2)};
  ATOM f1("ta/1", &one, PREDICATE_NAMES::typeEDB), f2("ta/1", &two, PREDICATE_NAMES::typeEDB);
  EDB.add(f2);
  EDB.add(f1);
  read("ta(1).", false);
  EXPECT_EQ(ATOM::Predicates.getType(f1.getIndex()), PREDICATE_NAMES::typeIDB);
  EXPECT_TRUE(EDB[f1.getIndex()].empty());
  ASSERT_EQ(IDB.size(), 2u);
  EXPECT_EQ(text(IDB[0]), "ta(1).");
  EXPECT_EQ(text(IDB[1]), "ta(2).");
  // A predicate not seen before, and one of an observation: rule-defined, nothing moves.
  read("not tb(x).", true);
  ATOM tb = atom("tb", {str("x")});
  EXPECT_EQ(tb.getType(), PREDICATE_NAMES::typeIDB);
  EXPECT_EQ(IDB.size(), 2u);
}

TEST_F(DiagReaderTest, WeightMismatchEndsTheRun) {
  struct Case {
    int variant;
    const char* input;
    const char* message;
  };
  const Case cases[] = {
      {0, "wa. [1]", "d: line 1: -FD selected but weighted hypothesis encountered. .\n"},
      {3, "wb.\n", "d: line 2: -FDmincost selected but unweighted hypothesis encountered..\n"},
  };
  for (const Case& c : cases) {
    FDiag = c.variant;
    EXPECT_EXIT(parse(c.input, false), testing::ExitedWithCode(1), testing::StrEq(c.message));
  }
}

}  // namespace
