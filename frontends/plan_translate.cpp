// The translation of one planning statement into a timed rule of the rule language: its
// typing literals, its time arguments and time literal, and the parse of its text.
#include <algorithm>
#include <cstdio>
#include <iostream>
#include <sstream>
#include <string>

#include "driver/exit.h"
#include "driver/grammar.h"
#include "driver/options.h"
#include "frontends/plan_records.h"

namespace {

constexpr const char* ExecPrefix = "$exec_";

bool startsWith(const std::string& text, const char* prefix) {
  return text.compare(0, std::char_traits<char>::length(prefix), prefix) == 0;
}

bool startsUpper(const std::string& text) { return !text.empty() && text[0] >= 'A' && text[0] <= 'Z'; }

// The declaration that types the atom: the first with its name, an executability atom
// typed by its action's declaration.
const KRULE* declarationOf(const KATOM& atom) {
  std::string name = startsWith(atom.name, ExecPrefix) ? atom.name.substr(6) : atom.name;
  for (const KRULE& declaration : declarations)
    if (declaration.headAtom && declaration.headAtom->name == name) return &declaration;
  return nullptr;
}

// One argument text in a form that keeps only letters and digits, so that "$" can separate
// the parts of a generated name: "_" doubles, any other character becomes "_" and two hex
// digits.
void appendEncoded(std::string& out, const std::string& text) {
  static const char* hex = "0123456789abcdef";
  for (unsigned char c : text) {
    if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9')) {
      out += static_cast<char>(c);
    } else if (c == '_') {
      out += "__";
    } else {
      out += '_';
      out += hex[c >> 4];
      out += hex[c & 15];
    }
  }
}

// A variable of a requires-part that the declaration head does not mention, fresh for the
// typed atom: "V$", the variable, then the atom's name and arguments, each after a "$".
// No input can spell it (input names hold no "$"), and different atoms give different names.
std::string freshVariable(const std::string& variable, const KATOM& atom) {
  std::string name = "V$" + variable + "$";
  appendEncoded(name, atom.name);
  if (atom.params)
    for (const std::string& arg : *atom.params) {
      name += '$';
      appendEncoded(name, arg);
    }
  return name;
}

// The requires literal with the declaration head's arguments replaced by the atom's.
KLITERAL typingLiteral(const KLITERAL& requirement, const KATOM& declared, const KATOM& atom) {
  if (!requirement.atom.params) return requirement;
  KLITERAL literal{requirement.naf, KATOM(requirement.atom.negated, requirement.atom.name.c_str(), nullptr)};
  literal.atom.params.emplace();
  std::size_t shared = 0;
  if (declared.params && atom.params) shared = std::min(declared.params->size(), atom.params->size());
  for (const std::string& arg : *requirement.atom.params) {
    std::size_t i = 0;
    while (i < shared && (*declared.params)[i] != arg) ++i;
    if (i < shared)
      literal.atom.params->push_back((*atom.params)[i]);
    else if (startsUpper(arg))
      literal.atom.params->push_back(freshVariable(arg, atom));
    else
      literal.atom.params->push_back(arg);
  }
  return literal;
}

bool isTimed(const std::string& name) { return isAction(name) || isFluent(name); }

}  // namespace

void KRULE::save() {
  std::vector<KATOM> typed;
  if (headAtom) typed.push_back(*headAtom);
  if (ifList)
    for (const KLITERAL& literal : *ifList)
      if (isFluent(literal.atom.name) && (literal.naf || (OptionFrontend == 6 && headAtom)))
        typed.push_back(literal.atom);
  if (afterList)
    for (const KLITERAL& literal : *afterList)
      if (literal.naf && isTimed(literal.atom.name)) typed.push_back(literal.atom);

  for (const KATOM& atom : typed) {
    const KRULE* declaration = declarationOf(atom);
    if (declaration == nullptr || !declaration->ifList || declaration->ifList->empty()) continue;
    if (!ifList) ifList.emplace();
    for (const KLITERAL& requirement : *declaration->ifList)
      ifList->push_back(typingLiteral(requirement, *declaration->headAtom, atom));
  }
}

void KRULE::translate() {
  const KRULE before = *this;
  const std::string t = initial ? "0" : "T$1";

  std::ostringstream text;
  bool actionHead = false;
  if (headAtom) {
    actionHead = isAction(headAtom->name) || startsWith(headAtom->name, ExecPrefix);
    headAtom->push_back_param(t.c_str());
    text << *headAtom;
    if (guess) text << " v -" << *headAtom;
  } else if (!ifList && (FPlan & 2) == 0) {
    // A violated transition constraint derives $abs instead of being forbidden.
    text << "$abs";
  }

  if (ifList)
    for (KLITERAL& literal : *ifList) {
      if (!isTimed(literal.atom.name)) continue;
      if (isAction(literal.atom.name) && !actionHead) {
        std::fputs("Actions must not be used in the if-part of causation rules.\n", stderr);
        SafeExit(1);
      }
      if (OptionFrontend == 6 && headAtom) {
        literal.naf = !literal.naf;
        literal.atom.negated = !literal.atom.negated;
      }
      literal.atom.push_back_param(t.c_str());
    }
  if (afterList)
    for (KLITERAL& literal : *afterList)
      if (isTimed(literal.atom.name) || startsWith(literal.atom.name, ExecPrefix))
        literal.atom.push_back_param("T$");

  text << " :- ";
  if (ifList) text << *ifList;
  if (afterList) text << (ifList ? ", " : "") << *afterList;
  bool body = ifList || afterList;
  if (body) text << ", ";
  if (afterList)
    text << "$nexttime(T$," << t << ")";
  else if (headAtom && actionHead)
    text << "$actiontime(" << t << ")";
  else if (headAtom || body)
    text << "$time(" << t << ")";
  text << ".";

  if (!parseStringStream(text)) {
    std::cerr << "Error while translating rule:\n   " << before << "\n";
    SafeExit(1);
  }
}
