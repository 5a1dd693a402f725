// The unfounded-set encoding of a candidate set: every rule that can support an atom of the
// set, flipped (or reduced), plus the rule that asks for a non-empty set.
#include "engine/check.h"
#include "engine/check_rules.h"

void RULE_FACTORY::emit() {
  if (headEmpty && bodyEmpty) return;
  if (headEmpty) {
    outConstraints->emplace_back(body);
    return;
  }
  TDISJUNCTION<GATOM> disjunction;
  for (const GATOM& atom : head) disjunction.add(atom);
  outRules->emplace_back(&disjunction, bodyEmpty ? nullptr : &body);
}

namespace {

bool inHead(const TDISJUNCTION<GATOM>& head, const GATOM& atom) {
  for (const GATOM& h : head)
    if (h == atom) return true;
  return false;
}

// A negative literal is true, a positive one false or also a head atom of the rule.
bool bodyExcludesRule(const GRULE& rule, const GINTERPRET& I) {
  if (!rule.hasBody()) return false;
  for (const GLITERAL& l : *rule.getBody()) {
    unsigned atom = l.getAtom().getIndex();
    if (l.isNegative()) {
      if (isTrueAtom(I, atom)) return true;
    } else if (I.values[atom] == FALSE ||
               (rule.hasHead() && inHead(*rule.getHead(), l.getAtom()))) {
      return true;
    }
  }
  return false;
}

// The head is empty, a true head atom lies outside X, or no head atom is true.
bool headExcludesRule(const GRULE& rule, const GINTERPRET& I, const GATOMSET& X) {
  if (!rule.hasHead() || rule.getHead()->empty()) return true;
  bool anyTrue = false;
  for (const GATOM& h : *rule.getHead()) {
    if (!isTrueAtom(I, h.getIndex())) continue;
    if (!X.membership[h.getIndex()]) return true;
    anyTrue = true;
  }
  return !anyTrue;
}

bool transformable(const GRULE& rule, const GINTERPRET& I, const GATOMSET& X) {
  return !bodyExcludesRule(rule, I) && !headExcludesRule(rule, I, X);
}

// The flipped rule as a clause, the positive body atoms in X first and then the true head
// atoms negated; into constraints when no body atom is in X, nothing when neither has any.
void addFlippedClause(const GRULE& rule, const GINTERPRET& I, const GATOMSET& X,
                      SAT_CLAUSES& rules, SAT_CLAUSES& constraints) {
  std::size_t before = rules.literals.size();
  if (rule.hasBody()) {
    const TCONJUNCTION<GLITERAL>& body = *rule.getBody();
    for (auto l = body.posBegin(); l != body.posEnd(); ++l)
      if (X.membership[l->getAtom().getIndex()]) rules.addPositive(l->getAtom().getIndex());
  }
  bool headEmpty = rules.literals.size() == before;
  SAT_CLAUSES& target = headEmpty ? constraints : rules;
  std::size_t bodyStart = target.literals.size();
  for (const GATOM& h : *rule.getHead())
    if (isTrueAtom(I, h.getIndex())) target.addNegative(h.getIndex());
  if (headEmpty && target.literals.size() == bodyStart) return;
  target.endClause();
}

}  // namespace

bool addTransformedRule(const GRULE& rule, const GINTERPRET& I, const GATOMSET& X,
                        RULE_FACTORY& factory, bool flipped) {
  if (!transformable(rule, I, X)) return false;
  if (rule.hasBody()) {
    const TCONJUNCTION<GLITERAL>& body = *rule.getBody();
    for (auto l = body.posBegin(); l != body.posEnd(); ++l) {
      if (!X.membership[l->getAtom().getIndex()]) continue;
      if (flipped) factory.addHead(l->getAtom());
      else factory.addBody(l->getAtom());
    }
  }
  for (const GATOM& h : *rule.getHead()) {
    if (!isTrueAtom(I, h.getIndex())) continue;
    if (flipped) factory.addBody(h);
    else factory.addHead(h);
  }
  factory.emit();
  return true;
}

namespace {

// The head of the non-emptiness rule: the atoms of X chosen true or must-be-true.
template <class Add>
void nonEmptyAtoms(const GINTERPRET& I, const GATOMSET& chosenTrue, const GATOMSET& X,
                   Add add) {
  for (unsigned atom = 0; atom < GATOMSET::SIZE; ++atom)
    if (X.membership[atom] && (chosenTrue.membership[atom] || I.values[atom] == MUST_BE_TRUE))
      add(atom);
}

}  // namespace

template <class P>
unsigned encodeForSat(const P& program, const GINTERPRET& I, const GATOMSET& chosenTrue,
                      const GATOMSET& X, SAT_CLAUSES& clauses) {
  // The constraints' clauses follow all rules' clauses; they wait here meanwhile.
  static SAT_CLAUSES constraints;
  clauses.clear();
  constraints.clear();
  nonEmptyAtoms(I, chosenTrue, X, [&](unsigned atom) { clauses.addPositive(atom); });
  clauses.endClause();
  unsigned transformed = 0;
  for (const auto& entry : program) {
    const GRULE& rule = ruleOf(entry);
    if (!transformable(rule, I, X)) continue;
    addFlippedClause(rule, I, X, clauses, constraints);
    ++transformed;
  }
  clauses.append(constraints);
  return transformed;
}

template <class P>
unsigned TransformAllRules(const P& program, const GINTERPRET& I, const GATOMSET& chosenTrue,
                           const GATOMSET& X, GRULES& outRules, GCONSTRAINTS& outConstraints) {
  TDISJUNCTION<GATOM> nonEmpty;
  nonEmptyAtoms(I, chosenTrue, X, [&](unsigned atom) { nonEmpty.add(GATOM(atom)); });
  outRules.emplace_back(&nonEmpty, nullptr);

  unsigned transformed = 0;
  for (const auto& entry : program) {
    RULE_FACTORY factory(&outRules, &outConstraints);
    if (addTransformedRule(ruleOf(entry), I, X, factory, true)) ++transformed;
  }
  return transformed;
}

template unsigned TransformAllRules(const GRULES&, const GINTERPRET&, const GATOMSET&,
                                    const GATOMSET&, GRULES&, GCONSTRAINTS&);
template unsigned TransformAllRules(const GPROGRAM&, const GINTERPRET&, const GATOMSET&,
                                    const GATOMSET&, GRULES&, GCONSTRAINTS&);
template unsigned encodeForSat(const GRULES&, const GINTERPRET&, const GATOMSET&,
                               const GATOMSET&, SAT_CLAUSES&);
template unsigned encodeForSat(const GPROGRAM&, const GINTERPRET&, const GATOMSET&,
                               const GATOMSET&, SAT_CLAUSES&);
