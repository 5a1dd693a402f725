// The rule of one SELECT block: head and body from the bindings and correlations,
// the checks that the SQL text can be translated soundly, storing it, and the reset.
#include "frontends/sql_rules.h"

#include <algorithm>
#include <iostream>
#include <memory>

#include "driver/rule_construction.h"
#include "frontends/sql_bindings.h"
#include "frontends/sql_correlations.h"
#include "frontends/sql_errors.h"
#include "frontends/sql_state.h"
#include "model/disjunction.h"
#include "model/rule.h"

namespace {

using Body = TCONJUNCTION<TLITERAL<ATOM> >;

const std::vector<std::string>* columnsOf(const std::string& relation) {
  auto it = sql_schemata.find(relation);
  return it == sql_schemata.end() ? nullptr : &it->second;
}

// Every rule of one head name has the same number of arguments.
void checkHeadArity(const std::string& name, std::size_t arity) {
  auto [known, added] = head_arities.emplace(name, arity);
  if (added || known->second == arity) return;
  SQLParseError();
  std::cerr << "Error: The select list has " << arity << " column(s), but " << name << " has "
            << known->second << ".\n";
  sqlExit(1);
}

// Without declared columns a relation's atom could not be matched with its facts.
void checkRelationsDeclared() {
  for (const auto& [correlation, relation] : correlations) {
    const std::vector<std::string>* columns = columnsOf(relation);
    if (columns != nullptr && !columns->empty()) continue;
    SQLParseError();
    std::cerr << "Error: Relation '" << relation << "' has no declared columns.\n"
              << "       Declare them with DATALOG SCHEMA or in the column list of its WITH "
                 "element.\n";
    sqlExit(1);
  }
}

// A column the relation does not declare has no place in its atom: its value is unknown.
void checkColumnsDeclared() {
  for (const auto& [correlation, attributes] : current_bindings) {
    const std::string& relation = correlations.relationOf(correlation);
    const std::vector<std::string>& columns = *columnsOf(relation);
    for (const auto& [attribute, binding] : attributes) {
      if (std::find(columns.begin(), columns.end(), attribute) != columns.end()) continue;
      SQLParseError();
      std::cerr << "Error: reference to undefined attribute '" << correlation << "."
                << attribute << "'\n"
                << "       Relation " << relation << " has no column " << attribute << ".\n";
      sqlExit(1);
    }
  }
}

}  // namespace

void Correlations::integrate_correlation(const std::string& correlation, Body& body) const {
  const std::string& relation = relationOf(correlation);
  std::vector<std::string>& columns = sql_schemata[relation];
  std::vector<TERM> terms;
  terms.reserve(columns.size());
  for (const std::string& column : columns) {
    Binding* binding;
    if (current_bindings.lookup(correlation, column, binding))
      terms.push_back(binding->term());
    else
      terms.push_back(TERM(TERM::KIND::VARIABLE, variable_names.next()));
  }
  std::string predicate = relation + "/" + std::to_string(terms.size());
  ATOM atom(predicate.c_str(), terms.empty() ? nullptr : &terms, PREDICATE_NAMES::typeUndef);
  body.add(TLITERAL<ATOM>(std::move(atom), false));
}

// Every correlation of the FROM clause gets its atom, mentioned or not: a relation only
// listed there still restricts the answers.
Body Bindings::integrate() const {
  Body body;
  for (const auto& [correlation, relation] : correlations)
    correlations.integrate_correlation(correlation, body);
  return body;
}

void integrate_rules(const std::string& name) {
  checkHeadArity(name, head_arguments.size());
  checkRelationsDeclared();
  checkColumnsDeclared();

  TDISJUNCTION<ATOM> head;
  for (ATOM& atom : head_arguments.integrate(name)) head.add(std::move(atom));
  Body body = current_bindings.integrate();
  TRULE<ATOM, TLITERAL<ATOM> > rule(&head, &body);
  if (!rule.isSafe()) {
    SQLParseError();
    std::cerr << "Internal Error: The rule of this query is not safe.\n";
    sqlExit(5);
  }
  newRule(std::move(rule));
}

void resetQuerySpecification() {
  correlations.clear();
  correlations_reverse.clear();
  current_bindings.clear();
  head_arguments.clear();
  variable_names.reset();
}

void endOfQuerySpecification(SelectList* selectList, SqlTree* condition) {
  std::unique_ptr<SelectList> items(selectList);
  std::unique_ptr<SqlTree> tree(condition);
  items->process();
  conditions_proc(*tree);
  integrate_rules(querynames.back());
  resetQuerySpecification();
}
