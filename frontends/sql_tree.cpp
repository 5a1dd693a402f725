// The trees the SQL grammar builds for select items and conditions (column references and
// operators), the select-list step that makes the head arguments, and the conditions step.
#include "frontends/sql_tree.h"

#include <iostream>

#include "frontends/sql_correlations.h"
#include "frontends/sql_errors.h"
#include "frontends/sql_state.h"

namespace {

// Turns parsed select items and conditions into bindings. Both paths resolve a column's
// correlation first and then fetch its one stored binding, so a column named in the select list
// and in the condition shares the same variable. Select items append their bindings to
// head_arguments, and equalities unify the bindings of their two sides. Input that cannot be
// translated ends the process, with a status that depends on the kind of error.
[[noreturn]] void operatorsNotSupported() {
  SQLParseError();
  std::cerr << "Error: Operators other than = and AND are not supported yet.\n";
  sqlExit(4);
}

[[noreturn]] void internalError(const char* message) {
  SQLParseError();
  std::cerr << "Internal Error: " << message << "\n";
  sqlExit(5);
}

// The qualified correlation of a reference (inferred when not given), which must be one
// of the current FROM items.
void resolveCorrelation(SSC_RelSpec& column) {
  // The inferred name is written into the node, so the check below covers it too.
  if (column.correlation.empty())
    column.correlation = infer_correlation_from_attribute(column.attribute);
  if (!correlations.contains(column.correlation)) {
    sqlAtLine();
    std::cerr << "Error: Correlation " << column.correlation
              << " doesn't exist in the current context.\n";
    sqlExit(9);
  }
}

// The stored binding of the column, a new variable on first use.
Binding& bindingOf(const SSC_RelSpec& column) {
  Binding* binding;
  if (current_bindings.lookup(column.correlation, column.attribute, binding)) return *binding;
  current_bindings.insert(column.correlation, column.attribute,
                          Binding::variable(variable_names.next()));
  // Looked up again because callers need the stored object itself, not the temporary passed to
  // insert.
  if (!current_bindings.lookup(column.correlation, column.attribute, binding))
    internalError("A Binding just registered for a scalar value wasn't found again.");
  return *binding;
}

}  // namespace

SqlTree* newColumnTree(const std::string& correlation, const std::string& attribute) {
  return new SqlTree(new SSC_RelSpec(correlation, attribute));
}

SqlTree* newOperatorTree(int code, SqlTree* left, SqlTree* right) {
  return new SqlTree(new SSC_Operator(code), left, right);
}

void SSC_Operator::process() {
  SQLParseError();
  std::cerr << "Error: Complex select lists not supported yet.\n";
  sqlExit(4);
}

void SSC_RelSpec::process() {
  resolveCorrelation(*this);
  // Only the address is kept, so the binding must stay in place for as long as head_arguments is
  // in use.
  head_arguments.push_back(&bindingOf(*this));
}

void SelectList::process() {
  for (const std::unique_ptr<SqlTree>& item : items) {
    if (!item->node) {
      SQLParseError();
      std::cerr << "Error: Constants in select lists are not supported yet.\n";
      sqlExit(4);
    }
    item->node->process();
  }
}

void conditions_proc(SqlTree& tree) {
  // An explicit stack replaces recursion, so a long AND chain cannot exhaust the call stack.
  std::vector<const SqlTree*> pending{&tree};
  while (!pending.empty()) {
    const SqlTree* next = pending.back();
    pending.pop_back();
    conditions_proc1(*next, pending);
  }
}

void conditions_proc1(const SqlTree& tree, std::vector<const SqlTree*>& pending) {
  // An operand of AND may be empty as well, and then adds nothing.
  if (!tree.node) return;
  if (tree.node->type == 0) {
    SQLParseError();
    std::cerr << "Error: Scalar value encountered where boolean was expected.\n";
    sqlExit(7);
  }
  if (tree.node->type != 1) internalError("Undefined SSC_Tree Nodetype");
  const auto& op = static_cast<const SSC_Operator&>(*tree.node);
  if (op.code == SSC_Operator::And) {
    // Pushed right first, so the left side is taken next: in a = b AND c = d, new variables for a
    // and b are numbered before those for c and d.
    if (tree.right) pending.push_back(tree.right.get());
    if (tree.left) pending.push_back(tree.left.get());
  } else if (op.code == SSC_Operator::Equal) {
    if (!tree.left || !tree.right) internalError("An equality lacks an operand.");
    // This reference is still used after the next call, which may insert another binding.
    Binding& left = scalar_in_conditions_proc(*tree.left);
    Binding& right = scalar_in_conditions_proc(*tree.right);
    left.unify(right);
  } else {
    operatorsNotSupported();
  }
}

Binding& scalar_in_conditions_proc(const SqlTree& tree) {
  if (!tree.node) {
    SQLParseError();
    std::cerr << "Error: Constants in conditions are not supported yet.\n";
    sqlExit(4);
  }
  if (tree.node->type == 1) {
    int code = static_cast<const SSC_Operator&>(*tree.node).code;
    // An operand such as a + b ends here with status 4, while a nested a = b goes on to status 6.
    if (code != SSC_Operator::Equal && code != SSC_Operator::And) operatorsNotSupported();
    SQLParseError();
    std::cerr << "Error: Boolean operator encountered where scalar was expected.\n";
    sqlExit(6);
  }
  // The tree's reference is resolved in place, as in the select list.
  auto& column = static_cast<SSC_RelSpec&>(*tree.node);
  resolveCorrelation(column);
  return bindingOf(column);
}
