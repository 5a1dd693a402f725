// A test fixture that empties the global program containers and parse state before each
// test, and helpers that build terms, atoms and bodies the way the parser names them.
#pragma once

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "driver/options.h"
#include "driver/parse_state.h"
#include "driver/parser_terms.h"
#include "driver/program.h"
#include "driver/program_flags.h"
#include "grounding/output_builder.h"
#include "model/conjunction.h"
#include "model/disjunction.h"
#include "model/literal.h"
#include "model/rule.h"

namespace {

using LIT = TLITERAL<ATOM>;
using BODY = TCONJUNCTION<LIT>;
using HEAD = TDISJUNCTION<ATOM>;
using RULE = TRULE<ATOM, LIT>;

[[maybe_unused]] TERM var(unsigned n) { return TERM(TERM::KIND::VARIABLE, n); }
[[maybe_unused]] TERM num(int v) { return TERM(v, 0); }
[[maybe_unused]] TERM str(const char* s) { return TERM(s); }

// An atom of name/arity, as the parser names predicates.
[[maybe_unused]] ATOM atom(const std::string& name, std::vector<TERM> args = {}) {
  std::string full = name + "/" + std::to_string(args.size());
  return ATOM(full.c_str(), args.empty() ? nullptr : &args, PREDICATE_NAMES::typeUndef);
}

[[maybe_unused]] HEAD headOf(std::vector<ATOM> atoms) {
  HEAD h;
  for (ATOM& a : atoms) h.add(std::move(a));
  return h;
}

[[maybe_unused]] BODY bodyOf(std::vector<LIT> literals) {
  BODY b;
  for (const LIT& l : literals) b.add(l);
  return b;
}

template <class T>
std::string text(const T& value) {
  std::ostringstream out;
  out << value;
  return out.str();
}

// Every test starts with empty containers, no objects but the default one, no errors, and
// error lines of the form "t.lp: line 7: message.".
class ProgramFixture : public ::testing::Test {
 protected:
  void SetUp() override {
    EDB.clear();
    IDB.clear();
    Constraints.clear();
    WConstraints.clear();
    releaseObjects();
    registerDefaultObject();
    CurrentOID = 0;
    NegativeAtoms.clear();
    NamedConstants.clear();
    LocalVariables.clear();
    StrictRulesExist = false;
    ObjectsExist = false;
    IsIDBGround = IsConstraintsGround = IsWConstraintsGround = IsQueryGround = true;
    OptionFrontend = 0;
    parser_errors = 0;
    parser_file = "t.lp";
    parser_line = 7;
    ParserStateInternal = false;
  }
  void TearDown() override {
    releaseObjects();
    ParserStateInternal = true;
  }

  // Declares an object with the given parents; returns its index.
  unsigned addObject(const char* name, std::vector<unsigned> parents) {
    ObjectIDs.push_back(OID{TERM(name),
                            parents.empty() ? nullptr : new std::vector<unsigned>(parents),
                            new VATOMSET(), new std::vector<RULE>(), new std::set<ATOM>()});
    return static_cast<unsigned>(ObjectIDs.size() - 1);
  }
};

}  // namespace
