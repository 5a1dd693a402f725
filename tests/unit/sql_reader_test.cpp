// The SQL reader on whole files: constructs that end the run with their status and
// message, a failed parse that is counted and leaves the next file a fresh start.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "frontends/frontends.h"
#include "frontends/sql_state.h"
#include "program_fixture.h"

namespace {

// The tests feed whole SQL texts through read into sqlyyparse and compare what comes out: the
// return value, the captured error text and the rules left in IDB. The fixture derives from
// ProgramFixture, not from SqlFixture, so the translation state is not prepared here. Two reads
// within one test therefore show what the parser itself resets between files.
class SqlReader : public ProgramFixture {
 protected:
  void SetUp() override {
    ProgramFixture::SetUp();
    OptionFrontend = 5;
    parser_file = "q.sql";
  }

  // Reads the text as one ".sql" file; sqlyyparse's result.
  static int read(const std::string& text) {
    // The temporary file vanishes when it is closed, so a test leaves nothing behind on disk.
    std::FILE* file = std::tmpfile();
    std::fputs(text.c_str(), file);
    // After the write the position is at the end of the text. Without the rewind the parser would
    // meet the end of the file at once.
    std::rewind(file);
    // A second read in the same test would otherwise go on counting from the previous text's last
    // line.
    parser_line = 1;
    sqlyyin = file;
    // The tests see 0 for an accepted text, 1 for a syntax error and 2 when the parser stack runs
    // out.
    int result = sqlyyparse();
    std::fclose(file);
    return result;
  }

  // Each rule is followed by a newline, in the order IDB holds them, so the expected strings also
  // fix the order in which rules were made. Without rules the result is empty.
  static std::string rules() {
    std::string all;
    for (const RULE& rule : IDB) all += text(rule) + "\n";
    return all;
  }
};

const char* const Schema = "DATALOG SCHEMA r(a, b), s(b, c);\n";

// EXPECT_EXIT runs each read in a child process. The exit ends only that child, and nothing it
// parsed reaches the next row.
TEST_F(SqlReader, UntranslatableQueriesEndTheRun) {
  struct Row {
    const char* query;
    int status;
    const char* message;
  };
  const Row rows[] = {
      // Constructs whose rules would give wrong answers.
      {"SELECT a FROM r WHERE a <> b;", 4,
       "At line 2:\nComparison operators other than = are not supported yet\n"},
      {"SELECT a FROM r WHERE a = b AND b >= a;", 4,
       "At line 2:\nComparison operators other than = are not supported yet\n"},
      {"SELECT a FROM r EXCEPT SELECT b FROM s;", 4,
       "At line 2:\nError: EXCEPT is not supported yet.\n"},
      {"SELECT a FROM r INTERSECT ALL SELECT b FROM s;", 4,
       "At line 2:\nError: INTERSECT is not supported yet.\n"},
      {"WITH t(x) AS (SELECT a FROM r)\nUNLESS (EXISTS SELECT a FROM r) SELECT x FROM t;", 4,
       "At line 3:\nError: UNLESS is not supported yet.\n"},
      {"VALUES 1;", 4, "At line 2:\nError: VALUES is not supported yet.\n"},
      {"TABLE r;", 4, "At line 2:\nError: TABLE is not supported yet.\n"},
      {"SELECT a FROM TABLE (SELECT a FROM r);", 4,
       "At line 2:\nError: TABLE is not supported yet.\n"},
      {"SELECT a FROM r, (SELECT b FROM s) AS t;", 4,
       "At line 2:\nError: Queries in FROM are not supported yet.\n"},
      {"SELECT a FROM r WHERE NOT a = b;", 4,
       "In statement ending at line 2:\nError: Operators other than = and AND are not supported "
       "yet.\n"},
      {"SELECT -a FROM r;", 4,
       "In statement ending at line 2:\nError: Complex select lists not supported yet.\n"},
      // Numbers have no translation.
      {"SELECT 1.5e3 FROM r;", 4,
       "In statement ending at line 2:\nError: Constants in select lists are not supported yet.\n"},
      {"SELECT a FROM r WHERE -1 = a;", 4,
       "In statement ending at line 2:\nError: Constants in conditions are not supported yet.\n"},
      // Columns and relations without a declaration, heads of two widths.
      {"SELECT r.z FROM r;", 1,
       "In statement ending at line 2:\nError: reference to undefined attribute 'r.z'\n"
       "       Relation r has no column z.\n"},
      {"SELECT a FROM r, s WHERE r.c = s.c;", 1,
       "In statement ending at line 2:\nError: reference to undefined attribute 'r.c'\n"
       "       Relation r has no column c.\n"},
      {"SELECT a FROM r, q;", 1,
       "In statement ending at line 2:\nError: Relation 'q' has no declared columns.\n"
       "       Declare them with DATALOG SCHEMA or in the column list of its WITH element.\n"},
      {"WITH t AS (SELECT a FROM r) SELECT t.a FROM t;", 1,
       "In statement ending at line 2:\nError: Relation 't' has no declared columns.\n"
       "       Declare them with DATALOG SCHEMA or in the column list of its WITH element.\n"},
      {"WITH t(x) AS (SELECT a, b FROM r) SELECT x FROM t;", 1,
       "In statement ending at line 2:\nError: The select list has 2 column(s), but t has 1.\n"},
      {"SELECT a FROM r UNION SELECT b, c FROM s;", 1,
       "In statement ending at line 2:\n"
       "Error: The select list has 2 column(s), but sql2ost__intern0 has 1.\n"},
      {"DATALOG SCHEMA r(c);\nSELECT a FROM r;", 1,
       "Error: reference to undefined attribute 'a'\n"},
      // The other texts of a correlation registered twice, and an unknown correlation.
      {"SELECT a FROM s AS r, r;", 8,
       "At Selectlist on line 2:\nError: Correlation r already exists.\n"
       "       You've used this unaliased relation as a correlation before.\n"},
      {"SELECT a FROM r, s AS r;", 8,
       "At Selectlist on line 2:\nError: Correlation r already exists.\n"
       "       You've used this correlation as an unaliased relation before.\n"},
      {"SELECT a FROM r AS x, s AS x;", 8,
       "At Selectlist on line 2:\nError: Correlation x already exists.\n"},
      {"SELECT q.a FROM r;", 9,
       "At line 2:\nError: Correlation q doesn't exist in the current context.\n"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.query);
    // The Eq matcher demands the whole error output. A plain string would be taken as a regular
    // expression that may match just a part, and the parentheses in "column(s)" would act as
    // grouping.
    EXPECT_EXIT(read(std::string(Schema) + row.query + "\n"), ::testing::ExitedWithCode(row.status),
                ::testing::Eq(std::string(row.message)));
  }
}

// Relation r is declared twice, once with a repeated column, and then named again by a WITH
// element. The unqualified b must still resolve to the single relation r.
TEST_F(SqlReader, RedeclaredRelationsPairTheirColumnsOnce) {
  EXPECT_EQ(read("DATALOG SCHEMA r(a, b);\nDATALOG SCHEMA r(a, b, a), s(c);\n"
                 "WITH r(a, b) AS (SELECT a, b FROM r) SELECT b FROM r;\n"),
            0);
  // In the last query b is met first and becomes _0. The unmentioned column a is filled with _1,
  // and the declared order a, b gives r(_1,_0). The WITH rule keeps its own name as head and uses
  // up no generated number.
  EXPECT_EQ(rules(), "r(_0,_1) :- r(_0,_1).\nsql2ost__intern0(_0) :- r(_1,_0).\n");
  EXPECT_EQ(parser_errors, 0);
}

TEST_F(SqlReader, SyntaxErrorIsCountedAndTheNextFileStartsAfresh) {
  ::testing::internal::CaptureStderr();
  EXPECT_EQ(read("DATALOG SCHEMA r(a, b);\nSELECT a FROM r;\nSELECT b FROM r WHERE;\nSELECT x"), 1);
  EXPECT_EQ(parser_errors, 1);
  // No fixture code runs between the two reads, so success here depends on the clean-up after the
  // failed parse.
  EXPECT_EQ(read("DATALOG SCHEMA s(c);\nSELECT c FROM s;\n"), 0);
  EXPECT_EQ(::testing::internal::GetCapturedStderr(), "q.sql: line 3: syntax error.\n");
  // The rule made before the error stays; the second file's head names start again.
  EXPECT_EQ(rules(), "sql2ost__intern0(_0) :- r(_0,_1).\nsql2ost__intern0(_0) :- s(_0).\n");
  EXPECT_EQ(SQL_Interesting_Predicate, "sql2ost__intern0");
}

TEST_F(SqlReader, StackOverflowIsCounted) {
  ::testing::internal::CaptureStderr();
  // The nesting of 20000 parentheses is deeper than the parser stack may grow. The parser gives up
  // with 2 instead of crashing, and parser_errors still rises by one.
  EXPECT_EQ(read(std::string(20000, '(') + "SELECT a FROM r" + std::string(20000, ')') + ";\n"), 2);
  EXPECT_EQ(::testing::internal::GetCapturedStderr(), "q.sql: line 1: memory exhausted.\n");
  EXPECT_EQ(parser_errors, 1);
}

}  // namespace
