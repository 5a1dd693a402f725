// The SQL translation's parts: bindings and their unification, head arguments that follow
// renamings, relation declarations, and the checks of states the grammar cannot build.
#include <gtest/gtest.h>

#include <sstream>
#include <string>

#include "frontends/sql_bindings.h"
#include "frontends/sql_correlations.h"
#include "frontends/sql_rules.h"
#include "frontends/sql_state.h"
#include "frontends/sql_tree.h"
#include "sql_fixture.h"

namespace {

// The helpers look at the shared translation state, current_bindings and head_arguments, which
// SqlFixture starts afresh for each test. Most tests call the translation functions directly and
// then read the outcome back as text, without a parser in between.
class SqlTranslation : public SqlFixture {
 protected:
  // The reference is to the stored entry and not to a copy, so unify changes the table itself and
  // the address can serve as a head argument. The pair must have been inserted before.
  static Binding& bound(const std::string& correlation, const std::string& attribute) {
    Binding* binding;
    EXPECT_TRUE(current_bindings.lookup(correlation, attribute, binding));
    return *binding;
  }
  // The text is built from the bindings as they are at the time of the call, so calling it again
  // after a unification shows the renaming.
  static std::string head() {
    std::ostringstream out;
    head_arguments.display(out, ", ", "(", ")");
    return out.str();
  }
};

TEST_F(SqlTranslation, HeadArgumentsFollowEveryRenaming) {
  current_bindings.insert("r", "a", Binding::variable(0));
  current_bindings.insert("r", "b", Binding::variable(1));
  head_arguments.push_back(&bound("r", "a"));
  head_arguments.push_back(&bound("r", "b"));
  // The entry of r.a is listed twice, so one renaming has to show in two positions.
  head_arguments.push_back(&bound("r", "a"));
  // Many later entries must not move the ones the head points at.
  for (unsigned i = 0; i < 2000; ++i)
    current_bindings.insert("c" + std::to_string(i), "a", Binding::variable(2 + i));
  // The binding c7.a holds variable 2 + 7 = 9. The left side takes over the right side's variable,
  // so X0 becomes X9 in the first and third positions.
  bound("r", "a").unify(bound("c7", "a"));
  EXPECT_EQ(head(), "(X9, X1, X9)");
  // Now 9 is replaced by 1. The binding r.a is not named here but holds 9 since the previous step,
  // so it must change too.
  bound("c7", "a").unify(bound("r", "b"));
  EXPECT_EQ(head(), "(X1, X1, X1)");
  // A constant reaches every binding of the variable, whichever side holds it.
  current_bindings.insert("s", "k", Binding::constant("x"));
  // Here the constant is on the left and c0.a, variable 2, takes it. The next call has the
  // constant on the right and replaces variable 1, which r.a, r.b and c7.a share by then.
  bound("s", "k").unify(bound("c0", "a"));
  bound("r", "a").unify(bound("s", "k"));
  EXPECT_EQ(head(), "(x, x, x)");
  EXPECT_EQ(text(bound("c0", "a").term()), "x");
  // Variable 3 took part in none of the unifications and keeps its number.
  EXPECT_EQ(text(bound("c1", "a").term()), "_3");
  // Inserting a known pair unifies it with the given binding.
  current_bindings.insert("c1", "a", Binding::constant("y"));
  EXPECT_EQ(text(bound("c1", "a").term()), "y");
}

TEST_F(SqlTranslation, DifferentConstantsEquatedEndWithStatus3) {
  parser_line = 4;
  current_bindings.insert("r", "a", Binding::constant("x"));
  current_bindings.insert("r", "b", Binding::constant("y"));
  // The exit happens in the child process that EXPECT_EXIT starts, so the bindings of the test
  // process stay as they were.
  EXPECT_EXIT(bound("r", "a").unify(bound("r", "b")), ::testing::ExitedWithCode(3),
              ::testing::Eq(std::string("In statement ending at line 4:\n"
                                        "Error: One condition will always be false.\n"
                                        "         The query will always be empty.\n"
                                        "Error: Cannot handle this yet.\n")));
}

// Condition trees the grammar never builds.
TEST_F(SqlTranslation, MisplacedConditionNodesEndTheRun) {
  parser_line = 4;
  newcorrelation("r", "r");
  // Each call builds new nodes, so no two rows share a tree and each can be freed on its own.
  auto column = [] { return newColumnTree("r", "a"); };
  auto equality = [&] { return newOperatorTree(SSC_Operator::Equal, column(), column()); };
  struct Row {
    SqlTree* tree;
    int status;
    const char* message;
  };
  // A column fails with 7 both as the whole condition and as an operand of And. An equality below
  // Equal fails with 6, and Plus, a scalar operator without translation, with 4.
  const Row rows[] = {
      {column(), 7, "Error: Scalar value encountered where boolean was expected.\n"},
      {newOperatorTree(SSC_Operator::And, equality(), column()), 7,
       "Error: Scalar value encountered where boolean was expected.\n"},
      {newOperatorTree(SSC_Operator::Equal, column(), equality()), 6,
       "Error: Boolean operator encountered where scalar was expected.\n"},
      {newOperatorTree(SSC_Operator::Equal, newOperatorTree(SSC_Operator::Plus, column(), column()),
                       column()),
       4, "Error: Operators other than = and AND are not supported yet.\n"},
  };
  for (const Row& row : rows) {
    // The row's tree is owned from here on and freed in the test process, whatever happens in the
    // child.
    std::unique_ptr<SqlTree> tree(row.tree);
    EXPECT_EXIT(conditions_proc(*tree), ::testing::ExitedWithCode(row.status),
                ::testing::Eq("In statement ending at line 4:\n" + std::string(row.message)));
  }
}

// The chain grows on its left side, 200000 And nodes deep. A walk that recursed into the left
// operand would need a stack frame for each.
TEST_F(SqlTranslation, LongConditionChainsNeedNoDeepStack) {
  declareRelation("r", {"a", "b"});
  newcorrelation("r", "r");
  SqlTree* tree =
      newOperatorTree(SSC_Operator::Equal, newColumnTree("", "a"), newColumnTree("", "b"));
  for (int i = 0; i < 200000; ++i)
    tree = newOperatorTree(
        SSC_Operator::And, tree,
        newOperatorTree(SSC_Operator::Equal, newColumnTree("r", "b"), newColumnTree("r", "a")));
  // Destroying the tree at the end of the test has to cope with the same depth as conditions_proc.
  std::unique_ptr<SqlTree> condition(tree);
  conditions_proc(*condition);
  EXPECT_EQ(text(bound("r", "a").term()), text(bound("r", "b").term()));
}

TEST_F(SqlTranslation, DeclarationsPairEachColumnOnce) {
  declareRelation("r", {"a", "b", "a"});
  declareRelation("s", {"b"});
  declareRelation("r", {"b", "c"});
  std::string pairs;
  // The expected text relies on the iteration order, by column and then by relation. The pair a:r
  // is gone because the second declaration of r drops the columns it does not repeat.
  for (const auto& [column, relation] : attribute_affiliations)
    pairs += column + ":" + relation + " ";
  EXPECT_EQ(pairs, "b:r b:s c:r ");
  EXPECT_EQ(sql_schemata["r"], (std::vector<std::string>{"b", "c"}));
}

}  // namespace
