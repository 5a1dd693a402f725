// Test support for the rewriting passes: builds rules and constraints from a small written
// form, with predicate names made unique per test so that interned names do not leak.
#pragma once

#include <gtest/gtest.h>

#include <cctype>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "model/builtin.h"
#include "model/complex_term.h"
#include "model/constraint.h"
#include "model/literal.h"
#include "model/rule.h"

namespace rules_text {

using LIT = TLITERAL<ATOM>;
using BODY = TCONJUNCTION<LIT>;
using HEAD = TDISJUNCTION<ATOM>;
using RULE = TRULE<ATOM, LIT>;
using CONSTRAINT = TCONSTRAINT<LIT>;

// The built-ins the written form knows, registered on first use as the parser does.
inline BUILTIN_TYPE* newBuiltin(const std::string& name) {
  if (name == "==") return new EQUALITY_BUILTIN;
  if (name == "!=") return new INEQUALITY_BUILTIN;
  if (name == "<") return new LESS_BUILTIN;
  if (name == ">") return new GREATER_BUILTIN;
  if (name == "#succ") return new SUCC_BUILTIN;
  if (name == "#prec") return new PREC_BUILTIN;
  if (name == "+") return new ADD_BUILTIN;
  if (name == "*") return new MULT_BUILTIN;
  if (name == "-") return new SUBT_BUILTIN;
  return nullptr;
}

// Reads "h1 v h2 :- l1, not l2." (head or body may be missing). Upper-case identifiers are
// variables numbered from 0 in order of appearance, lower-case ones string constants or
// function terms, digits integers; built-ins are written in prefix form (#succ(X,Y),
// ==(X,Y)). Every ordinary predicate is interned as name/arity followed by the tag.
class Reader {
 public:
  Reader(const std::string& text, const std::string& tag) : text(text), tag(tag) {}

  bool hasHead = false, hasBody = false;
  HEAD head;
  BODY body;

  void read() {
    skip();
    if (!peek(":-")) {
      hasHead = true;
      head.add(atom());
      while (word() == "v") {
        take(1);
        head.add(atom());
      }
    }
    if (peek(":-")) {
      take(2);
      hasBody = true;
      do {
        bool negative = false;
        if (word() == "not") {
          take(3);
          negative = true;
        }
        body.add(LIT(atom(), negative));
      } while (accept(','));
    }
    if (!accept('.')) ADD_FAILURE() << "no '.' at " << pos << " in " << text;
  }

 private:
  void skip() {
    while (pos < text.size() && std::isspace(static_cast<unsigned char>(text[pos]))) ++pos;
  }
  bool peek(const char* s) { return text.compare(pos, std::string(s).size(), s) == 0; }
  void take(std::size_t n) {
    pos += n;
    skip();
  }
  bool accept(char c) {
    if (pos < text.size() && text[pos] == c) {
      take(1);
      return true;
    }
    return false;
  }
  static bool identChar(char c) {
    return std::isalnum(static_cast<unsigned char>(c)) || c == '_' || c == '#';
  }
  std::string word() {
    std::size_t end = pos;
    while (end < text.size() && identChar(text[end])) ++end;
    return text.substr(pos, end - pos);
  }
  std::string name() {
    std::string w = word();
    if (w.empty()) {
      static const char* symbols[] = {"==", "!=", "<=", ">=", "<", ">", "+", "*", "-"};
      for (const char* s : symbols)
        if (peek(s)) {
          w = s;
          break;
        }
    }
    take(w.size());
    return w;
  }
  std::vector<TERM> arguments() {
    std::vector<TERM> args;
    if (!accept('(')) return args;
    do args.push_back(term());
    while (accept(','));
    if (!accept(')')) ADD_FAILURE() << "no ')' at " << pos << " in " << text;
    return args;
  }
  TERM term() {
    std::string w = name();
    if (std::isdigit(static_cast<unsigned char>(w[0]))) return TERM(std::stoi(w), 0);
    if (std::isupper(static_cast<unsigned char>(w[0]))) {
      auto [it, added] = vars.emplace(w, static_cast<unsigned>(vars.size()));
      return TERM(TERM::KIND::VARIABLE, it->second);
    }
    if (pos < text.size() && text[pos] == '(') {
      std::vector<TERM> args = arguments();
      bool ground = true;
      for (const TERM& t : args)
        if (t.isVar() || (t.isComplex() && !t.getComplex().isGround())) ground = false;
      return COMPLEX_TERM::makeFunction(w.c_str(), args, ground);
    }
    return TERM(w.c_str());
  }
  ATOM atom() {
    std::string w = name();
    std::vector<TERM> args = arguments();
    const std::vector<TERM>* a = args.empty() ? nullptr : &args;
    if (BUILTIN_TYPE* builtin = newBuiltin(w)) {
      ATOM result(w.c_str(), a, PREDICATE_NAMES::typeBuiltin);
      auto& map = BUILTIN_TYPE::index_builtin_map;
      if (map.count(result.getIndex()))
        delete builtin;
      else
        map[result.getIndex()] = builtin;
      return result;
    }
    std::string full = w + "/" + std::to_string(args.size()) + tag;
    return ATOM(full.c_str(), a, PREDICATE_NAMES::typeUndef);
  }

  std::string text;
  std::string tag;
  std::size_t pos = 0;
  std::map<std::string, unsigned> vars;
};

inline RULE rule(const std::string& text, const std::string& tag) {
  Reader r(text, tag);
  r.read();
  return RULE(r.hasHead ? &r.head : nullptr, r.hasBody ? &r.body : nullptr);
}

inline CONSTRAINT constraint(const std::string& text, const std::string& tag, bool flag = false) {
  Reader r(text, tag);
  r.read();
  return CONSTRAINT(r.body, flag);
}

template <class T>
std::string show(const T& x) {
  std::ostringstream out;
  out << x;
  return out.str();
}

// The rules one per line.
inline std::string show(const std::vector<RULE>& rules) {
  std::string out;
  for (const RULE& r : rules) out += show(r) + "\n";
  return out;
}

// A predicate's interned name without the tag.
inline std::string untagged(const ATOM& atom, const std::string& tag) {
  std::string name = atom.getName();
  for (std::size_t at; (at = name.find(tag)) != std::string::npos;) name.erase(at, tag.size());
  return name;
}

// Base of the test suites: the built-in objects the reader registers are released after
// every test, as the grounder's clean-up does at the end of a run.
class RewritingTest : public ::testing::Test {
 protected:
  void TearDown() override { BUILTIN_TYPE::clearIndexBuiltinMap(); }
};

// A fresh tag per call: "~1", "~2", ...
inline std::string freshTag() {
  static unsigned counter = 0;
  return "~" + std::to_string(++counter);
}

}  // namespace rules_text
