// The pieces every diagnosis encoding is built from: generated atoms of rule-defined
// predicates, hypothesis numbers, the plain-name test, rule appending and refusals.
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "driver/rule_construction.h"
#include "frontends/diag.h"

ATOM ruleDefinedAtom(const std::string& fullName, const std::vector<TERM>& args) {
  // Interned untyped, then made rule-defined: a theory that gave the predicate facts only
  // keeps them, as rules.
  ATOM atom(fullName.c_str(), args.empty() ? nullptr : &args, PREDICATE_NAMES::typeUndef);
  makeRuleDefined(atom.getIndex());
  return atom;
}

ATOM generatedAtom(const std::string& name, const std::vector<TERM>& args) {
  return ruleDefinedAtom(name + "/" + std::to_string(args.size()), args);
}

TERM hypothesisNumber(unsigned i) { return TERM(std::to_string(i).c_str()); }

bool hasPlainName(unsigned predicate, const char* name) {
  const char* full = ATOM::Predicates.getName(predicate);
  std::size_t length = std::strlen(name);
  return std::strncmp(full, name, length) == 0 && (full[length] == '/' || full[length] == '\0');
}

void appendRule(DiagRules& rules, const ATOM& head, const DiagBody* body) {
  TDISJUNCTION<ATOM> disjunction;
  disjunction.add(head);
  rules.emplace_back(&disjunction, body);
}

void refuseDiagnosis(const char* message) {
  std::fprintf(stderr, "%s\n", message);
  std::exit(1);
}
