// The SQL answer printer over a hand-filled interpretation, and the text forms of the rule
// under construction.
#include <gtest/gtest.h>

#include <algorithm>
#include <sstream>
#include <string>
#include <vector>

#include "frontends/sql_bindings.h"
#include "frontends/sql_correlations.h"
#include "frontends/sql_print.h"
#include "frontends/sql_state.h"
#include "sql_fixture.h"

namespace {

class SqlPrint : public SqlFixture {
 protected:
  static std::string answers(const INTERPRET& interpretation) {
    ::testing::internal::CaptureStdout();
    SQLCallback(&interpretation);
    return ::testing::internal::GetCapturedStdout();
  }
};

TEST_F(SqlPrint, AnswerLinesOfTheFirstQueryOnly) {
  INTERPRET interpretation;
  EXPECT_EQ(answers(interpretation), "");
  // Other predicates, also of later statements and WITH elements, and undefined atoms.
  interpretation.positive.add(atom("sql2ost__intern1", {num(1)}));
  interpretation.positive.add(atom("t", {str("ab")}));
  interpretation.positive.add(atom("sql2ost__intern00", {str("ab")}));
  interpretation.undefined.add(atom("sql2ost__intern0", {num(9), num(9)}));
  EXPECT_EQ(answers(interpretation), "");

  interpretation.positive.add(atom("sql2ost__intern0", {str("ab"), str("abcdefgh")}));
  interpretation.positive.add(atom("sql2ost__intern0", {num(123456789), str("abcdefg")}));
  interpretation.positive.add(atom("sql2ost__intern0", {num(-5)}));
  interpretation.positive.add(atom("sql2ost__intern0"));
  std::string printed = answers(interpretation);
  // One line per atom; predicate indices depend on what other tests interned first, so the
  // lines are compared without their order.
  std::vector<std::string> lines;
  std::istringstream in(printed);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  std::sort(lines.begin(), lines.end());
  EXPECT_EQ(lines, (std::vector<std::string>{"", "-5\t\t", "123456789\t\tabcdefg\t\t",
                                             "ab\t\tabcdefgh\t"}));
}

TEST_F(SqlPrint, RuleUnderConstruction) {
  declareRelation("r", {"a", "b"});
  declareRelation("s", {"c"});
  newcorrelation("x", "r");
  newcorrelation("s", "s");
  current_bindings.insert("x", "b", Binding::variable(0));
  current_bindings.insert("s", "c", Binding::constant("k"));
  Binding* b;
  current_bindings.lookup("x", "b", b);
  head_arguments.push_back(b);
  current_bindings.lookup("s", "c", b);
  head_arguments.push_back(b);
  variable_names.next();

  std::ostringstream out;
  head_arguments.display(out, ", ", "head(", ")");
  current_bindings.display(out);
  EXPECT_EQ(out.str(), "head(X0, k) :-\n    s(k),\n    r(X1, X0).\n");

  std::ostringstream none;
  HeadArguments().display(none, ", ", "(", ")");
  EXPECT_EQ(none.str(), "");
}

}  // namespace
