// The answers of an SQL file as tab-separated lines, and the text forms of the rule under
// construction (its head arguments, bindings and body atoms).
#include "frontends/sql_print.h"

#include <cstring>
#include <iostream>

#include "frontends/sql_bindings.h"
#include "frontends/sql_correlations.h"
#include "frontends/sql_state.h"

namespace {

// Whether the predicate's name up to its first "/" is the answer predicate.
bool isAnswerPredicate(unsigned predicate) {
  const char* name = ATOM::Predicates.getName(predicate);
  std::size_t length = std::strcspn(name, "/");
  return SQL_Interesting_Predicate.compare(0, std::string::npos, name, length) == 0;
}

// Integers and strings of at most 7 characters take a second tab, so short values align.
bool isShort(const TERM& term) {
  return term.isInt() || (term.isString() && std::strlen(term.getText()) <= 7);
}

}  // namespace

void SQLCallback(const INTERPRET* I) {
  const VATOMSET& atoms = I->positive;
  for (unsigned predicate = 0; predicate < atoms.size(); ++predicate) {
    if (atoms[predicate].empty() || !isAnswerPredicate(predicate)) continue;
    for (const ATOM& atom : atoms[predicate]) {
      if (const TERMS* args = atom.getParams())
        for (const TERM& term : *args) std::cout << term << (isShort(term) ? "\t\t" : "\t");
      std::cout << std::endl;
    }
  }
}

void HeadArguments::display(std::ostream& out, const std::string& separator,
                            const std::string& open, const std::string& close) const {
  if (arguments.empty()) return;
  out << open;
  for (std::size_t i = 0; i < arguments.size(); ++i) {
    if (i > 0) out << separator;
    arguments[i]->print(out);
  }
  out << close;
}

void Bindings::print_corr_att_binding(std::ostream& out, const std::string& correlation,
                                      const std::string& attribute) {
  Binding* binding;
  if (lookup(correlation, attribute, binding))
    binding->print(out);
  else
    out << "X" << variable_names.next();
}

void Correlations::print_correlation(std::ostream& out, const std::string& correlation) const {
  const std::string& relation = relationOf(correlation);
  out << "    " << relation;
  auto schema = sql_schemata.find(relation);
  if (schema == sql_schemata.end() || schema->second.empty()) return;
  out << "(";
  for (std::size_t i = 0; i < schema->second.size(); ++i) {
    if (i > 0) out << ", ";
    current_bindings.print_corr_att_binding(out, correlation, schema->second[i]);
  }
  out << ")";
}

void Bindings::display(std::ostream& out) const {
  bool first = true;
  for (const auto& [correlation, relation] : correlations) {
    out << (first ? " :-\n" : ",\n");
    correlations.print_correlation(out, correlation);
    first = false;
  }
  out << ".\n";
}
