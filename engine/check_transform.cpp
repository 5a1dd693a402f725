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

}  // namespace

bool addTransformedRule(const GRULE& rule, const GINTERPRET& I, const GATOMSET& X,
                        RULE_FACTORY& factory, bool flipped) {
  if (bodyExcludesRule(rule, I) || headExcludesRule(rule, I, X)) return false;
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

template <class P>
unsigned TransformAllRules(const P& program, const GINTERPRET& I, const GATOMSET& chosenTrue,
                           const GATOMSET& X, GRULES& outRules, GCONSTRAINTS& outConstraints) {
  TDISJUNCTION<GATOM> nonEmpty;
  for (unsigned atom = 0; atom < GATOMSET::SIZE; ++atom)
    if (X.membership[atom] && (chosenTrue.membership[atom] || I.values[atom] == MUST_BE_TRUE))
      nonEmpty.add(GATOM(atom));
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
