// The values chosen for the columns a SELECT block mentions: one binding per
// (correlation, attribute), the unification that equalities cause, and the head arguments.
#include "frontends/sql_bindings.h"

#include <iostream>

#include "frontends/sql_errors.h"

// Holds the column values of one SELECT block and keeps equal columns equal by substitution: when
// a variable meets another value, its number is replaced in every stored entry. Bindings::insert
// starts this through Binding::unify, which writes back with Bindings::setTo on the global
// current_bindings. The head list points into that store, so it sees later replacements, and the
// rule head has to be built before the store is cleared.
Bindings current_bindings;
HeadArguments head_arguments;

namespace {
// What a failed lookup hands out; never stored.
Binding __dummy_binding;
}  // namespace

Binding Binding::variable(unsigned number) {
  Binding b;
  b.number = number;
  return b;
}

Binding Binding::constant(const std::string& text) {
  Binding b;
  b.isVariable = false;
  b.text = text;
  return b;
}

void Binding::setTo(const Binding& other) {
  isVariable = other.isVariable;
  number = other.number;
  text = other.text;
}

// Of two variables this one gives way: X1 unified with X2 turns each stored X1 into X2. A constant
// replaces a variable on either side.
void Binding::unify(Binding& other) {
  if (isVariable && other.isVariable && number == other.number) return;
  if (isVariable) {
    // The number is kept because setTo overwrites it, and the stored entries are found by it.
    unsigned renamed = number;
    Binding value = other;
    setTo(value);
    current_bindings.setTo(renamed, value);
  } else if (other.isVariable) {
    unsigned renamed = other.number;
    Binding value = *this;
    other.setTo(value);
    current_bindings.setTo(renamed, value);
  } else if (text != other.text) {
    SQLParseError();
    std::cerr << "Error: One condition will always be false.\n"
              << "         The query will always be empty.\n"
              << "Error: Cannot handle this yet.\n";
    sqlExit(3);
  }
}

TERM Binding::term() const {
  return isVariable ? TERM(TERM::KIND::VARIABLE, number) : TERM(text.c_str());
}

void Binding::print(std::ostream& out) const {
  if (isVariable)
    out << "X" << number;
  else
    out << text;
}

bool Bindings::lookup(const std::string& correlation, const std::string& attribute,
                      Binding*& out) {
  out = &__dummy_binding;
  auto c = entries.find(correlation);
  if (c == entries.end()) return false;
  auto a = c->second.find(attribute);
  if (a == c->second.end()) return false;
  out = &a->second;
  return true;
}

void Bindings::insert(const std::string& correlation, const std::string& attribute,
                      const Binding& binding) {
  auto [position, added] = entries[correlation].emplace(attribute, binding);
  if (!added) {
    // unify may write to its argument, so it gets a copy of the const one. If the entry holds the
    // constant a and X3 arrives, the stored X3 entries become a.
    Binding given = binding;
    position->second.unify(given);
  }
}

void Bindings::setTo(unsigned number, const Binding& binding) {
  for (auto& [correlation, attributes] : entries)
    for (auto& [attribute, stored] : attributes)
      if (stored.isVariable && stored.number == number) stored.setTo(binding);
}

std::vector<ATOM> HeadArguments::integrate(const std::string& name) const {
  std::vector<TERM> terms;
  terms.reserve(arguments.size());
  for (const Binding* binding : arguments) terms.push_back(binding->term());
  std::string predicate = name + "/" + std::to_string(terms.size());
  std::vector<ATOM> head;
  // Two arguments under the name q give q/2; an empty list is passed as a null pointer.
  head.emplace_back(predicate.c_str(), terms.empty() ? nullptr : &terms,
                    PREDICATE_NAMES::typeUndef);
  return head;
}
