// The values chosen for the columns a SELECT block mentions: one binding per
// (correlation, attribute), the unification that equalities cause, and the head arguments.
#pragma once

#include <map>
#include <ostream>
#include <string>
#include <vector>

#include "model/atom.h"
#include "model/conjunction.h"
#include "model/literal.h"
#include "model/term.h"

// A column's value in the rule being built: a variable number or a constant's text.
class Binding {
 public:
  static Binding variable(unsigned number);
  static Binding constant(const std::string& text);

  bool isVariable = true;
  unsigned number = 0;
  std::string text;

  // Takes the other's kind and value.
  void setTo(const Binding& other);
  // Makes this binding and other equal everywhere in current_bindings; two different
  // constants end the process (status 3).
  void unify(Binding& other);
  // The rule term: a variable, or the interned string constant.
  TERM term() const;
  // "X" and the number, or the text.
  void print(std::ostream& out) const;
};

// correlation -> attribute -> binding. The map's nodes never move, so the addresses handed
// out stay valid until the bindings are cleared.
class Bindings {
 public:
  using Attributes = std::map<std::string, Binding>;

  // Whether the pair is bound; out is its stored binding, or a dummy when absent.
  bool lookup(const std::string& correlation, const std::string& attribute, Binding*& out);
  // Stores a copy for a new pair; a pair already present is unified with binding.
  void insert(const std::string& correlation, const std::string& attribute,
              const Binding& binding);
  // Every stored variable with that number takes the binding's value.
  void setTo(unsigned number, const Binding& binding);
  void clear() { entries.clear(); }

  std::map<std::string, Attributes>::const_iterator begin() const { return entries.begin(); }
  std::map<std::string, Attributes>::const_iterator end() const { return entries.end(); }

  // The stored binding of the pair, or a fresh variable "X" n drawn from variable_names.
  void print_corr_att_binding(std::ostream& out, const std::string& correlation,
                              const std::string& attribute);
  // " :-" and the body atoms (one per line, separated by ","), then "."; just "." without
  // correlations.
  void display(std::ostream& out) const;
  // The body the rule of the current SELECT block gets.
  TCONJUNCTION<TLITERAL<ATOM> > integrate() const;

 private:
  std::map<std::string, Attributes> entries;
};

// The head's arguments in select-list order, pointing into current_bindings.
class HeadArguments {
 public:
  void push_back(Binding* binding) { arguments.push_back(binding); }
  void clear() { arguments.clear(); }
  std::size_t size() const { return arguments.size(); }
  const std::vector<Binding*>& items() const { return arguments; }

  // The head: one atom of name/arity over the arguments' terms.
  std::vector<ATOM> integrate(const std::string& name) const;
  // open, the arguments joined by separator, close; nothing without arguments.
  void display(std::ostream& out, const std::string& separator, const std::string& open,
               const std::string& close) const;

 private:
  std::vector<Binding*> arguments;
};

extern Bindings current_bindings;
extern HeadArguments head_arguments;
