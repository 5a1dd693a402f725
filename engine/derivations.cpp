// The single derivations of propagation: setting an atom false, must-be-true or true with
// its counts and event, and what unit rules, unit constraints, a must-be-true head atom, a
// single supporting rule and a newly satisfied rule force.
#include "engine/generate.h"

// The atom should be undefined: the count of must-be-true atoms is not lowered here.
void MODEL_GENERATOR::Propagate_Derive_False(const GATOM& a, GINTERPRET& I) {
  ++counters.derivedAtoms;
  setValue(a, FALSE, I);
}

// Raises mustBeTrueCount, which Propagate_Derive_TrueFromMustBeTrue lowers again. Atoms with two
// or three supporting rules are also counted apart.
void MODEL_GENERATOR::Propagate_Derive_MustBeTrue(const GATOM& a, GINTERPRET& I) {
  ++counters.derivedAtoms;
  ++counters.mbtIntroduced;
  unsigned support = supportCount(a);
  if (support == 2) ++counters.mbt2Introduced;
  else if (support == 3) ++counters.mbt3Introduced;
  ++I.mustBeTrueCount;
  setValue(a, MUST_BE_TRUE, I);
}

void MODEL_GENERATOR::Propagate_Derive_TrueFromUndefined(const GATOM& a, GINTERPRET& I) {
  setValue(a, TRUE_FROM_UNDEFINED, I);
  ++counters.derivedAtoms;
  countTrueNonHcf(a);
}

// Only for a must-be-true atom, or mustBeTrueCount would go wrong. derivedAtoms stays, as the atom
// was counted when it became must-be-true.
void MODEL_GENERATOR::Propagate_Derive_TrueFromMustBeTrue(const GATOM& a, GINTERPRET& I) {
  ++counters.mbtEliminated;
  unsigned support = supportCount(a);
  if (support == 2) ++counters.mbt2Eliminated;
  else if (support == 3) ++counters.mbt3Eliminated;
  --I.mustBeTrueCount;
  setValue(a, TRUE_FROM_MUST_BE_TRUE, I);
  countTrueNonHcf(a);
}

// The atom must be undefined or must-be-true, because every value but undefined takes the second
// path.
void MODEL_GENERATOR::Propagate_Derive_True(const GATOM& a, GINTERPRET& I) {
  if (I.values[a.getIndex()] == UNDEFINED)
    Propagate_Derive_TrueFromUndefined(a, I);
  else
    Propagate_Derive_TrueFromMustBeTrue(a, I);
}

namespace {
// The first positive body atom, or the atom of the first negative literal, that is
// undefined; null when there is none.
const GATOM* firstUndefined(TCONJUNCTION<GLITERAL>::const_iterator from,
                            TCONJUNCTION<GLITERAL>::const_iterator to, const GINTERPRET& I) {
  for (auto it = from; it != to; ++it)
    if (I.values[it->getAtom().getIndex()] == UNDEFINED) return &it->getAtom();
  return nullptr;
}
}  // namespace

// Derives the one literal still open in a unit rule. It does not check that the rest is settled,
// so the caller has to pass only such rules. True means that a unit case matched, even if nothing
// was derived.
bool MODEL_GENERATOR::Propagate_DeriveFromRule(GRULE& r, GINTERPRET& I) {
  const std::uint32_t H = r.openHead, P = r.openPosBody, N = r.undefinedNegBody,
                      PM = r.mbtPosBody;
  const TCONJUNCTION<GLITERAL>* body = r.getBody();
  // Makes the last undefined body literal false: a positive atom becomes false, a negated one
  // must-be-true, since it still needs a rule to support it. In wellFoundedOnly mode nothing is
  // derived from the body.
  auto deriveBody = [&](bool positive) {
    if (wellFoundedOnly || !body) return;
    const GATOM* a = positive ? firstUndefined(body->posBegin(), body->posEnd(), I)
                              : firstUndefined(body->negBegin(), body->negEnd(), I);
    if (!a) return;
    if (positive)
      Propagate_Derive_False(*a, I);
    else
      Propagate_Derive_MustBeTrue(*a, I);
  };
  if (H == 1) {
    for (const GATOM& h : *r.getHead()) {
      TruthValue v = I.values[h.getIndex()];
      if (PM > 0) {
        // The body is not yet true: the head atom has to become true later.
        if (v == UNDEFINED) {
          Propagate_Derive_MustBeTrue(h, I);
          break;
        }
        if (v == MUST_BE_TRUE) break;
      } else if (v == UNDEFINED || v == MUST_BE_TRUE) {
        Propagate_Derive_True(h, I);
        break;
      }
    }
    return true;
  }
  // openPosBody includes the must-be-true atoms, so with P at 3 and PM at 2 one positive atom is
  // undefined.
  if (P - PM == 1) {
    deriveBody(true);
    return true;
  }
  if (N == 1) {
    deriveBody(false);
    return true;
  }
  return false;
}

// Falsifies the only undefined literal of a constraint whose other literals hold, which the caller
// must ensure. In wellFoundedOnly mode it derives nothing but still returns true.
bool MODEL_GENERATOR::Propagate_DeriveFromConstraint(const GCONSTRAINT& c, GINTERPRET& I) {
  if (c.undefinedPos == 1) {
    if (!wellFoundedOnly)
      if (const GATOM* a = firstUndefined(c.posBegin(), c.posEnd(), I))
        Propagate_Derive_False(*a, I);
    return true;
  }
  if (c.undefinedNeg == 1) {
    if (!wellFoundedOnly)
      if (const GATOM* a = firstUndefined(c.negBegin(), c.negEnd(), I))
        Propagate_Derive_MustBeTrue(*a, I);
    return true;
  }
  return false;
}

// Makes the first must-be-true head atom true unless the head already has a true atom. False means
// a conflict. The body is not examined here.
bool MODEL_GENERATOR::Propagate_DeriveMBTFromHead(GRULE& r, GINTERPRET& I) {
  if (wellFoundedOnly) return true;
  const TDISJUNCTION<GATOM>& head = *r.getHead();
  std::size_t q = head.size();
  for (std::size_t i = 0; i < head.size(); ++i) {
    TruthValue v = I.values[head[i].getIndex()];
    if (isTrueValue(v)) return true;
    if (v == MUST_BE_TRUE) {
      q = i;
      break;
    }
  }
  if (q == head.size()) return true;
  const GATOM& atom = head[q];
  // If this rule alone supports the atom and another head atom must be true as well, the rule
  // would end with two true head atoms and support neither.
  if (supportCount(atom) == 1 && r.mbtHead > 1) return false;
  for (std::size_t i = q + 1; i < head.size(); ++i)
    if (isTrueValue(I.values[head[i].getIndex()])) return true;
  Propagate_Derive_TrueFromMustBeTrue(atom, I);
  // The set and the list record the same choice and have to be updated together.
  chosenTrueSet->membership[atom.getIndex()] = 1;
  chosenTrue.push_back(atom);
  return true;
}

// Forces what the last rule supporting a needs: every other head atom false and the whole body
// true. False means this is impossible, and some atoms may already have been set by then.
bool MODEL_GENERATOR::Propagate_OnePotentiallySupportingRule(const GATOM& a, GINTERPRET& I) {
  GRULE* found = nullptr;
  for (GRULE* r : headRules[a.getIndex()].rules) {
    // The same test as for the support counters: the rule supports a either as its only true head
    // atom or because it is still unsatisfied.
    if (r->supportedHead != 0 ? (*r->getHead())[r->supportedHead - 1] == a : r->satisfied == 0) {
      found = r;
      break;
    }
  }
  if (!found) return true;
  GRULE& r = *found;
  if (r.mbtHead > 1) return false;
  if (r.hasBody()) {
    for (const GLITERAL& l : *r.getBody()) {
      TruthValue v = I.values[l.getAtom().getIndex()];
      if (l.isNegative() ? isTrueOrMustBeTrue(v) : v == FALSE) return false;
    }
  }
  for (const GATOM& h : *r.getHead()) {
    if (h == a) continue;
    TruthValue v = I.values[h.getIndex()];
    if (v == FALSE) continue;
    if (v != UNDEFINED) return false;
    ++counters.derivedAtoms;
    setValue(h, FALSE, I);
  }
  if (!r.hasBody()) return true;
  const TCONJUNCTION<GLITERAL>& body = *r.getBody();
  for (auto it = body.posBegin(); it != body.posEnd(); ++it) {
    TruthValue v = I.values[it->getAtom().getIndex()];
    if (isTrueOrMustBeTrue(v)) continue;
    if (v == FALSE) return false;
    // The body atom is needed but not yet supported itself, so it becomes must-be-true rather than
    // true.
    Propagate_Derive_MustBeTrue(it->getAtom(), I);
  }
  for (auto it = body.negBegin(); it != body.negEnd(); ++it) {
    TruthValue v = I.values[it->getAtom().getIndex()];
    if (v == FALSE) continue;
    if (v != UNDEFINED) return false;
    ++counters.derivedAtoms;
    setValue(it->getAtom(), FALSE, I);
  }
  return true;
}

// Called when r becomes satisfied: a is the head atom that made it so, or null when the body is
// false. The rule goes on supporting a, while every other head atom loses one supporting rule.
bool MODEL_GENERATOR::Propagate_RuleSatisfaction_AdjustPotentialSupport(GRULE& r, const GATOM* a,
                                                                        GINTERPRET& I) {
  if (!r.hasHead()) return true;
  const TDISJUNCTION<GATOM>& head = *r.getHead();
  for (std::size_t i = 0; i < head.size(); ++i) {
    const GATOM& h = head[i];
    if (a && h == *a) {
      setCounter(r.supportedHead, static_cast<std::uint32_t>(i + 1));
      continue;
    }
    decreaseSupport(h);
    TruthValue v = I.values[h.getIndex()];
    // Losing a supporting rule can leave a non-false atom unfounded, so its component is queued
    // for that computation.
    if (componentQueueAllocated && v != FALSE) pushComponent(componentOf(h));
    switch (supportCount(h)) {
      case 0:
        // An undefined atom without any supporting rule left can only be false.
        if (v == UNDEFINED) {
          ++counters.derivedAtoms;
          setValue(h, FALSE, I);
        } else if (v != FALSE) {
          // No rule is left that could make it true or support it: a must-be-true atom
          // cannot become true, and a true one (whose own event may still wait in the
          // queue) would stay true without support.
          return false;
        }
        break;
      case 1:
        // The last rule left must now really support an atom that is or must be true. An undefined
        // atom can still become false, so nothing is forced for it.
        if (isTrueOrMustBeTrue(v) && !Propagate_OnePotentiallySupportingRule(h, I)) return false;
        break;
      case 2:
        // The count has just dropped from 3 to 2, so the atom moves from the statistics for three
        // supporting rules to those for two.
        if (v == MUST_BE_TRUE) {
          ++counters.mbt2Introduced;
          ++counters.mbt3Eliminated;
        }
        break;
      case 3:
        if (v == MUST_BE_TRUE) ++counters.mbt3Introduced;
        break;
      default:
        break;
    }
  }
  return true;
}
