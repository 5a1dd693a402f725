// The trees the SQL grammar builds for select items and conditions (column references and
// operators), the select-list step that makes the head arguments, and the conditions step.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "frontends/sql_bindings.h"

// A tree node: type 0 a column reference, 1 an operator.
class SSC_Node {
 public:
  explicit SSC_Node(int type) : type(type) {}
  virtual ~SSC_Node() = default;
  // The select-list step for an item with this node at its top.
  virtual void process() = 0;

  const int type;
};

// Codes: 0 "=", 6 OR, 7 AND, 8 NOT, 9 "+", 10 "-", 11 "*", 12 "/", 13 unary minus.
class SSC_Operator : public SSC_Node {
 public:
  enum Code { Equal = 0, Or = 6, And = 7, Not = 8, Plus = 9, Minus = 10, Times = 11,
              Divide = 12, Negate = 13 };
  explicit SSC_Operator(int code) : SSC_Node(1), code(code) {}
  // An expression in the select list ends the process (status 4).
  void process() override;

  const int code;
};

// A column reference; the correlation is empty when not qualified, "*" for "SELECT *".
class SSC_RelSpec : public SSC_Node {
 public:
  SSC_RelSpec(std::string correlation, std::string attribute)
      : SSC_Node(0), correlation(std::move(correlation)), attribute(std::move(attribute)) {}
  // Appends the column's binding (made on first use) to head_arguments.
  void process() override;

  std::string correlation;
  std::string attribute;
};

// A node and its subtrees; an empty tree (no node) stands for no condition or a number.
// Binary operators have both children, NOT and unary minus the left one.
template <class T>
struct BinTree {
  BinTree() = default;
  explicit BinTree(T* node, BinTree* left = nullptr, BinTree* right = nullptr)
      : node(node), left(left), right(right) {}
  BinTree(const BinTree&) = delete;
  BinTree& operator=(const BinTree&) = delete;
  // Without recursion: a long chain of conditions must not exhaust the stack.
  ~BinTree() {
    std::vector<std::unique_ptr<BinTree> > pending;
    if (left) pending.push_back(std::move(left));
    if (right) pending.push_back(std::move(right));
    while (!pending.empty()) {
      std::unique_ptr<BinTree> tree = std::move(pending.back());
      pending.pop_back();
      if (tree->left) pending.push_back(std::move(tree->left));
      if (tree->right) pending.push_back(std::move(tree->right));
    }
  }

  std::unique_ptr<T> node;
  std::unique_ptr<BinTree> left;
  std::unique_ptr<BinTree> right;
};

using SqlTree = BinTree<SSC_Node>;

// The grammar's node constructors; each takes its subtrees.
SqlTree* newColumnTree(const std::string& correlation, const std::string& attribute);
SqlTree* newOperatorTree(int code, SqlTree* left, SqlTree* right = nullptr);

// The select items in order.
class SelectList {
 public:
  void push_back(SqlTree* item) { items.emplace_back(item); }
  // Each item's step in order: head_arguments gets one binding per item.
  void process();

 private:
  std::vector<std::unique_ptr<SqlTree> > items;
};

// Unifies the two sides of every equality of the condition; an empty tree does nothing.
void conditions_proc(SqlTree& tree);
// One node of a condition; the subtrees of an AND go onto pending, left one on top.
void conditions_proc1(const SqlTree& tree, std::vector<const SqlTree*>& pending);
// The stored binding of an operand.
Binding& scalar_in_conditions_proc(const SqlTree& tree);
