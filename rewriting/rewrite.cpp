// Basic rewriting: one sweep over rules, constraints and weak constraints that drops what
// predicates without definitions make void and reports which literal kinds remain.
#include "rewriting/rewrite.h"

#include <cstddef>
#include <utility>

#include "driver/options.h"

namespace {

using RULE = TRULE<ATOM, TLITERAL<ATOM> >;
using CONSTRAINT = TCONSTRAINT<TLITERAL<ATOM> >;
using BODY = TCONJUNCTION<TLITERAL<ATOM> >;

// Neither a fact nor a rule head has the predicate.
bool isUndefined(const TLITERAL<ATOM>& literal) {
  return literal.getType() == PREDICATE_NAMES::typeUndef;
}

struct Flags {
  bool& builtins;
  bool& aggregates;
  bool& negation;

  void note(const TLITERAL<ATOM>& literal) {
    if (literal.getType() == PREDICATE_NAMES::typeBuiltin) builtins = true;
    if (literal.getType() == PREDICATE_NAMES::typeAggregate) aggregates = true;
  }
};

// Moves the last element into position i and drops the last position.
template <class T>
void removeByMovingLast(std::vector<T>& items, std::size_t i) {
  if (i + 1 != items.size()) items[i] = std::move(items.back());
  items.pop_back();
}

// Scans the positive literals; true when one of them deletes the statement.
bool positivePartDeletes(const BODY& body, Flags& flags) {
  for (auto it = body.posBegin(); it != body.posEnd(); ++it) {
    if (OptionBasicRewrite && OptionRewriteDeleteRules && isUndefined(*it)) return true;
    flags.note(*it);
  }
  return false;
}

// Drops the head atoms equal to the atom of a negative body literal.
void dropNegatedHeadAtoms(TDISJUNCTION<ATOM>& head, const BODY& body) {
  for (auto atom = head.begin(); atom != head.end();) {
    bool negated = false;
    for (auto it = body.negBegin(); it != body.negEnd() && !negated; ++it)
      negated = *atom == it->getAtom();
    if (negated)
      atom = head.remove(atom);
    else
      ++atom;
  }
}

void rewriteRules(std::vector<RULE>& rules, std::vector<CONSTRAINT>& constraints,
                  Flags& flags, bool wellFounded) {
  std::size_t i = 0;
  while (i < rules.size()) {
    RULE& rule = rules[i];
    if (!rule.hasBody()) {
      ++i;
      continue;
    }
    BODY& body = *rule.getBody();
    if (positivePartDeletes(body, flags)) {
      removeByMovingLast(rules, i);
      continue;
    }
    for (auto it = body.negBegin(); it != body.negEnd();) {
      if (OptionBasicRewrite && isUndefined(*it)) {
        it = body.remove(it);
        continue;
      }
      flags.negation = true;
      flags.note(*it);
      ++it;
    }
    if (!OptionBasicRewrite) {
      ++i;
      continue;
    }
    if (body.empty()) {
      rule.init(rule.getHead(), nullptr);
      ++i;
      continue;
    }
    if (!wellFounded) {
      if (rule.hasHead()) dropNegatedHeadAtoms(*rule.getHead(), body);
      if (!rule.hasHead() || rule.getHead()->empty()) {
        constraints.emplace_back(body, false);
        removeByMovingLast(rules, i);
        continue;
      }
    }
    ++i;
  }
}

void rewriteConstraints(std::vector<CONSTRAINT>& constraints, Flags& flags) {
  std::size_t i = 0;
  while (i < constraints.size()) {
    CONSTRAINT& constraint = constraints[i];
    if (positivePartDeletes(constraint, flags)) {
      removeByMovingLast(constraints, i);
      continue;
    }
    for (auto it = constraint.negBegin(); it != constraint.negEnd();) {
      if (OptionBasicRewrite && isUndefined(*it)) {
        it = constraint.remove(it);
        continue;
      }
      // A one-literal constraint the driver made itself (from a ground query literal)
      // is no use of negation in the program.
      if (!(constraint.isInternal() && constraint.size() <= 1)) flags.negation = true;
      flags.note(*it);
      ++it;
    }
    ++i;
  }
}

}  // namespace

void BasicRewriting(std::vector<RULE>& rules, std::vector<CONSTRAINT>& constraints,
                    std::vector<TWEAKCONSTRAINT<TLITERAL<ATOM> > >& weakConstraints,
                    bool& builtinsUsed, bool& aggregatesUsed, bool& negationUsed,
                    bool wellFounded) {
  builtinsUsed = false;
  aggregatesUsed = false;
  negationUsed = false;
  Flags flags{builtinsUsed, aggregatesUsed, negationUsed};

  rewriteRules(rules, constraints, flags, wellFounded);
  rewriteConstraints(constraints, flags);

  // Weak constraints stay as they are. Their literals of either sign count for built-ins
  // and aggregates (the propositional grounder can take neither), not for negation.
  for (const auto& weak : weakConstraints)
    for (const TLITERAL<ATOM>& literal : weak) flags.note(literal);
}
