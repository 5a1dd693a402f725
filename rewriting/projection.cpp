// Projection rewriting: finds the variables of a rule or constraint that occur in one positive
// literal only, replaces that literal by a hidden projection and pushes built-ins down.
#include "rewriting/projection.h"

#include <cstddef>
#include <span>
#include <string>
#include <utility>

#include "model/aggregate.h"
#include "model/aggregate_function.h"
#include "model/complex_term.h"
#include "model/conjunction.h"
#include "model/disjunction.h"
#include "model/predicates.h"

namespace {

using LITERAL = TLITERAL<ATOM>;
using BODY = TCONJUNCTION<LITERAL>;
using HEAD = TDISJUNCTION<ATOM>;
using RULE = TRULE<ATOM, LITERAL>;

bool isBuiltin(const ATOM& atom) { return atom.getType() == PREDICATE_NAMES::typeBuiltin; }

// Neither a built-in, nor negative: aggregate literals count as ordinary here.
bool isPositiveOrdinary(const LITERAL& literal) {
  return !literal.isNegative() && !isBuiltin(literal);
}

// The arguments of an atom; empty for none and for an aggregate.
std::span<const TERM> argumentsOf(const ATOM& atom) {
  const TERMS* args = atom.getParams();
  return args ? std::span<const TERM>(args->data(), args->size()) : std::span<const TERM>();
}

// The first literal of an aggregate's set (the only one the grounder reads), or null.
const LITERAL* firstSetLiteral(const ATOM& atom) {
  const AGGREGATEATOM* aggregate = atom.getAggregate();
  if (!aggregate) return nullptr;
  const AGGREGATEFUNCTION* function = aggregate->getFunction();
  if (!function || function->conjunction.empty()) return nullptr;
  return &function->conjunction[0];
}

// The text of a constant inside a projection name.
void appendConstant(std::string& name, const TERM& t) {
  if (t.isInt())
    name += "int[" + std::to_string(t.getInt()) + "]";
  else if (t.isString())
    name += t.getText();
}

// The 1-based position of the last occurrence of the variable in the arguments, 0 if none.
std::size_t lastPosition(std::span<const TERM> args, const TERM& var, std::size_t before) {
  for (std::size_t i = before; i > 0; --i)
    if (args[i - 1] == var) return i;
  return 0;
}

// One rule or constraint body under rewriting. Per variable number: whether something
// outside the positive ordinary literals needs it, in how many of those it occurs, and the
// body position of the last one.
class Projector {
 public:
  Projector(const HEAD* head, const BODY& body) : head(head), body(body) {}

  // True when the body changed: then result holds the new body and definitions the rules
  // of the new predicates, in order of creation.
  bool run(BODY& result, std::vector<RULE>& definitions);

 private:
  bool scan();
  void growTables(const TERM& var);
  void markNeeded(std::span<const TERM> args);
  bool isFree(const TERM& var) const {
    unsigned v = var.getIndex();
    return !needed[v] && occurrences[v] == 1;
  }
  bool allVariablesIn(const ATOM& builtin, std::span<const TERM> args) const;
  void appendLiteralPieces(std::span<const TERM> args, std::string& name,
                           std::vector<TERM>* kept) const;
  void appendBuiltinPieces(const LITERAL& builtin, std::span<const TERM> args,
                           std::string& name) const;
  void define(const std::string& name, std::span<const TERM> args, std::size_t literal,
              const std::vector<std::size_t>& builtins, std::vector<RULE>& definitions);

  const HEAD* head;
  const BODY& body;
  std::vector<bool> needed;
  std::vector<unsigned> occurrences;
  std::vector<std::size_t> owner;
  std::vector<bool> projected;
  std::vector<bool> moved;
  BODY replacement;
};

void Projector::growTables(const TERM& var) {
  std::size_t size = static_cast<std::size_t>(var.getIndex()) + 1;
  if (size > needed.size()) {
    needed.resize(size, false);
    occurrences.resize(size, 0);
    owner.resize(size, 0);
  }
}

void Projector::markNeeded(std::span<const TERM> args) {
  for (const TERM& t : args) {
    if (!t.isVar()) continue;
    growTables(t);
    needed[t.getIndex()] = true;
  }
}

// Fills the tables; false at the first function term or list where variables are looked
// for, whose inner variables the tables do not follow.
bool Projector::scan() {
  auto hasComplex = [](std::span<const TERM> args) {
    for (const TERM& t : args)
      if (t.isComplex()) return true;
    return false;
  };
  if (head) {
    for (const ATOM& atom : *head) {
      if (hasComplex(argumentsOf(atom))) return false;
      markNeeded(argumentsOf(atom));
    }
  }
  for (std::size_t i = 0; i < body.size(); ++i) {
    const LITERAL& literal = body[i];
    if (literal.isAggregate()) {
      if (const AGGREGATEATOM* aggregate = literal.getAggregate())
        markNeeded(std::vector<TERM>{aggregate->lowerGuard.first, aggregate->upperGuard.first});
      if (const LITERAL* first = firstSetLiteral(literal)) {
        if (hasComplex(argumentsOf(*first))) return false;
        markNeeded(argumentsOf(*first));
      }
      continue;
    }
    std::span<const TERM> args = argumentsOf(literal);
    if (hasComplex(args)) return false;
    if (!isPositiveOrdinary(literal)) {
      markNeeded(args);
      continue;
    }
    for (const TERM& t : args) {
      if (!t.isVar()) continue;
      growTables(t);
      unsigned v = t.getIndex();
      if (occurrences[v] > 0 && owner[v] == i) continue;
      ++occurrences[v];
      owner[v] = i;
    }
  }
  return true;
}

bool Projector::allVariablesIn(const ATOM& builtin, std::span<const TERM> args) const {
  for (const TERM& t : argumentsOf(builtin))
    if (t.isVar() && lastPosition(args, t, args.size()) == 0) return false;
  return true;
}

// The pieces of a literal's arguments; kept, when given, receives the arguments that stay.
// A variable stays unless it is free; constants and free variables are named instead.
void Projector::appendLiteralPieces(std::span<const TERM> args, std::string& name,
                                    std::vector<TERM>* kept) const {
  for (std::size_t n = 1; n <= args.size(); ++n) {
    const TERM& t = args[n - 1];
    if (!t.isVar()) {
      name += ",[";
      name += std::to_string(n);
      name += '=';
      appendConstant(name, t);
      name += "]";
      continue;
    }
    std::size_t earlier = lastPosition(args, t, n - 1);
    if (isFree(t)) {
      name += ',';
      name += std::to_string(n);
      if (earlier) {
        name += '=';
        name += std::to_string(earlier);
      }
      continue;
    }
    if (kept) kept->push_back(t);
    if (earlier) {
      name += ",[";
      name += std::to_string(n);
      name += '=';
      name += std::to_string(earlier);
      name += ']';
    }
  }
}

void Projector::appendBuiltinPieces(const LITERAL& builtin, std::span<const TERM> args,
                                    std::string& name) const {
  if (builtin.isNegative()) name += "_";
  name += builtin.getName();
  std::span<const TERM> own = argumentsOf(builtin);
  for (std::size_t n = 1; n <= own.size(); ++n) {
    const TERM& t = own[n - 1];
    if (t.isVar()) {
      name += ',';
      name += std::to_string(lastPosition(args, t, args.size()));
    } else {
      name += ",[";
      name += std::to_string(n);
      name += '=';
      appendConstant(name, t);
      name += "]";
    }
  }
}

// Makes the atom of the named predicate over args for the replacement body; a name not yet
// interned also gets its rule: the built-ins moved with it, then the literal it stands for.
void Projector::define(const std::string& name, std::span<const TERM> args,
                       std::size_t literal, const std::vector<std::size_t>& builtins,
                       std::vector<RULE>& definitions) {
  bool known = ATOM::Predicates.find(name.c_str()).second;
  std::vector<TERM> terms(args.begin(), args.end());
  ATOM atom(name.c_str(), terms.empty() ? nullptr : &terms, PREDICATE_NAMES::typeIDB);
  if (!known) {
    HEAD newHead;
    newHead.add(atom);
    BODY newBody;
    for (std::size_t b : builtins) newBody.add(body[b]);
    newBody.add(body[literal]);
    definitions.emplace_back(&newHead, &newBody);
  }
  replacement.add(LITERAL(std::move(atom), false));
}

bool Projector::run(BODY& result, std::vector<RULE>& definitions) {
  std::size_t ordinary = 0;
  for (const LITERAL& literal : body)
    if (isPositiveOrdinary(literal)) ++ordinary;
  if (ordinary < 2) return false;
  if (!scan()) return false;

  projected.assign(body.size(), false);
  moved.assign(body.size(), false);
  std::vector<std::size_t> builtins;
  for (std::size_t i = 0; i < body.size(); ++i)
    if (isBuiltin(body[i])) builtins.push_back(i);

  // Literals with a free variable: the projection onto the variables that stay.
  for (unsigned v = 0; v < needed.size(); ++v) {
    TERM var(TERM::KIND::VARIABLE, v);
    if (!isFree(var) || projected[owner[v]]) continue;
    std::size_t at = owner[v];
    projected[at] = true;
    std::span<const TERM> args = argumentsOf(body[at]);
    std::string name = "\"_";
    name += body[at].getName();
    std::vector<TERM> kept;
    appendLiteralPieces(args, name, &kept);
    std::vector<std::size_t> movedHere;
    for (std::size_t b : builtins) {
      if (!allVariablesIn(body[b], args)) continue;
      appendBuiltinPieces(body[b], args, name);
      moved[b] = true;
      movedHere.push_back(b);
    }
    name += "\"";
    define(name, kept, at, movedHere, definitions);
  }

  // The other literals with arguments: the built-ins they bind on their own, as a selection.
  for (std::size_t at = 0; at < body.size(); ++at) {
    const LITERAL& literal = body[at];
    if (!isPositiveOrdinary(literal) || literal.isAggregate() || projected[at]) continue;
    std::span<const TERM> args = argumentsOf(literal);
    if (args.empty()) continue;
    std::string name = "\"_";
    name += literal.getName();
    std::vector<std::size_t> movedHere;
    for (std::size_t b : builtins) {
      if (!allVariablesIn(body[b], args)) continue;
      appendLiteralPieces(args, name, nullptr);
      appendBuiltinPieces(body[b], args, name);
      moved[b] = true;
      movedHere.push_back(b);
    }
    if (movedHere.empty()) continue;
    projected[at] = true;
    name += "\"";
    define(name, args, at, movedHere, definitions);
  }

  if (replacement.empty()) return false;
  for (std::size_t i = 0; i < body.size(); ++i)
    if (!projected[i] && !moved[i]) replacement.add(body[i]);
  result = std::move(replacement);
  return true;
}

}  // namespace

void ProjectionRewriting(std::vector<RULE>& rules) {
  std::size_t count = rules.size();
  for (std::size_t i = 0; i < count; ++i) {
    if (!rules[i].hasBody()) continue;
    BODY result;
    std::vector<RULE> definitions;
    if (!Projector(rules[i].getHead(), *rules[i].getBody()).run(result, definitions)) continue;
    rules[i].init(rules[i].getHead(), &result);
    for (RULE& rule : definitions) rules.push_back(std::move(rule));
  }
}

void ProjectionRewriting(std::vector<TCONSTRAINT<LITERAL> >& constraints,
                         std::vector<RULE>& rules) {
  std::size_t count = constraints.size();
  for (std::size_t i = 0; i < count; ++i) {
    BODY result;
    std::vector<RULE> definitions;
    if (!Projector(nullptr, constraints[i].getBody()).run(result, definitions)) continue;
    constraints[i] = TCONSTRAINT<LITERAL>(result, false);
    for (RULE& rule : definitions) rules.push_back(std::move(rule));
  }
}
