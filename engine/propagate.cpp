// Propagation: the event loop over propagationQueue and the handlers of an atom becoming
// false, must-be-true or true, which update the counters of the rules, constraints and weak
// constraints it occurs in (every change trailed) and draw the consequences.
#include "engine/generate.h"

// Drives an assignment to its fixpoint. Queued events are drained first, then the queued
// components are checked, then weak constraints are consulted, and the round repeats while that
// work leaves new events. Each event fans out over the occurrence lists of its atom to one helper
// per rule, constraint or weak constraint, and these helpers adjust counters and derive further
// literals. A false result from any of them means a conflict and travels straight back here, where
// both queues are emptied before the caller sees it.
bool MODEL_GENERATOR::Propagate(GINTERPRET& I) {
  for (;;) {
    costChanged = false;
    while (!propagationQueue.empty()) {
      // The event is copied before pop, because front returns a reference into storage that pop
      // may clear or shift.
      QUEUE::EVENT event = propagationQueue.front();
      propagationQueue.pop();
      bool ok = true;
      switch (event.first) {
        case FALSE:
          ok = PropagateNegative(GLITERAL(event.second, false), I);
          break;
        case MUST_BE_TRUE:
          ok = PropagateMustBeTrue(event.second, I);
          break;
        case TRUE_FROM_MUST_BE_TRUE:
          ok = PropagatePositiveFromMustBeTrue(event.second, I);
          break;
        case TRUE_FROM_UNDEFINED:
          ok = PropagatePositiveFromUndefined(event.second, I);
          break;
        default:
          break;
      }
      if (!ok) {
        clearQueuesAfterConflict();
        return false;
      }
    }
    while (componentQueueAllocated && !componentQueue.empty()) {
      unsigned c = componentQueue.front();
      bool ok = computeGUS(c, I);
      componentQueue.pop();
      if (!ok) {
        clearQueuesAfterConflict();
        return false;
      }
    }
    // The flag is reset at the start of each round, so this inference runs only when the cost
    // changed during the round. Events it queues are picked up by the next round.
    if (!wellFoundedOnly && costChanged) inferenceFromWeakConstraints(I);
    if (propagationQueue.empty()) return true;
  }
}

// Events left after a conflict are consequences of the failed assignment; kept, they would be
// applied to whatever interpretation the search continues with.
void MODEL_GENERATOR::clearQueuesAfterConflict() {
  propagationQueue.clear();
  if (componentQueueAllocated) componentQueue.clear();
}

// ---- Counting helpers.

void MODEL_GENERATOR::countSatisfiedRule(const GRULE& r) {
  ++counters.satisfiedRules;
  // A rule also counts as constraining when all its head atoms are false, or when its body has no
  // open literal except must-be-true positive ones.
  if (r.openHead == 0 || r.mbtPosBody == r.openPosBody + r.undefinedNegBody)
    ++counters.satisfiedConstrainingRules;
}

// Must-be-true atoms still count in openPosBody, so equality means that no negative literal is
// undefined and every open positive one is must-be-true. With openPosBody 2 and undefinedNegBody
// 0, the body is counted at mbtPosBody 2 but not at 1.
void MODEL_GENERATOR::countCompleteBody(const GRULE& r) {
  if (r.undefinedNegBody + r.openPosBody == r.mbtPosBody) ++counters.mbtCompleteBodies;
}

// ---- Rule blocks.

// The body of r became false.
bool MODEL_GENERATOR::bodyBecameFalse(GRULE& r, GINTERPRET& I) {
  dropSources(r, nullptr);
  // The satisfied field is 0 while the rule is open, 1 for a false body, 2 for a true head atom
  // and 3 for both.
  if (r.satisfied == 0) {
    countSatisfiedRule(r);
    setCounter(r.satisfied, 1);
    return Propagate_RuleSatisfaction_AdjustPotentialSupport(r, nullptr, I);
  }
  if (r.satisfied == 2) setCounter(r.satisfied, 3);
  if (r.supportedHead != 0) return withdrawSupport(r);
  return true;
}

// r no longer supports its single true head atom.
bool MODEL_GENERATOR::withdrawSupport(GRULE& r) {
  // The field supportedHead is a position plus one, with 0 for none: the value 3 names head atom
  // 2.
  const GATOM& h = (*r.getHead())[r.supportedHead - 1];
  decreaseSupport(h);
  if (componentQueueAllocated) pushComponent(componentOf(h));
  // A true atom without any supporting rule is a conflict, so the count is read after the
  // decrease.
  if (supportCount(h) == 0) return false;
  setCounter(r.supportedHead, 0);
  return true;
}

bool MODEL_GENERATOR::headBecameTrue(GRULE& r, const GATOM& a, GINTERPRET& I) {
  dropSources(r, &a);
  switch (r.satisfied) {
    case 0:
      countSatisfiedRule(r);
      setCounter(r.satisfied, 2);
      // Counted here if the body was already true; if the body completes later, posBodyBecameTrue
      // or negBodyBecameTrue counts it instead.
      if (r.undefinedNegBody == 0 && r.openPosBody == 0 && !r.headCycleFree)
        ++counters.supportedNonHcfRules;
      return Propagate_RuleSatisfaction_AdjustPotentialSupport(r, &a, I);
    case 1:
      setCounter(r.satisfied, 3);
      return true;
    default:
      // A second true head atom: the rule supports neither.
      if (r.supportedHead != 0) return withdrawSupport(r);
      return true;
  }
}

// With fewer than two open literals the rule itself can force one. Otherwise a true body together
// with a must-be-true head atom may still allow a derivation through the head.
bool MODEL_GENERATOR::afterBodyLiteralTrue(GRULE& r, GINTERPRET& I) {
  if (openCount(r) < 2) return Propagate_DeriveFromRule(r, I);
  if (r.mbtHead != 0 && r.openPosBody == 0 && r.undefinedNegBody == 0)
    return Propagate_DeriveMBTFromHead(r, I);
  return true;
}

bool MODEL_GENERATOR::posBodyBecameTrue(GRULE& r, bool fromMustBeTrue, GINTERPRET& I) {
  // States 1 and 3 have a false body, so the body counters stay frozen. State 2 still needs them,
  // to notice when the body of a rule with a true head becomes true.
  if (r.satisfied != 0 && r.satisfied != 2) return true;
  setCounter(r.openPosBody, r.openPosBody - 1);
  // The rule now meets the first tests of PT::offers, so it can become a source of branching
  // literals although earlier scans passed over it.
  if (r.openPosBody == 0 && r.satisfied == 0) ruleMayOfferLiteral(r);
  if (r.satisfied == 2) {
    if (r.undefinedNegBody == 0 && r.openPosBody == 0 && !r.headCycleFree)
      ++counters.supportedNonHcfRules;
    return true;
  }
  if (fromMustBeTrue) setCounter(r.mbtPosBody, r.mbtPosBody - 1);
  if (!afterBodyLiteralTrue(r, I)) return false;
  // Coming from must-be-true, openPosBody and mbtPosBody both drop by one, say from 2 and 2 to 1
  // and 1. The equality tested by countCompleteBody is unchanged, and counting again would count
  // the body twice.
  if (!fromMustBeTrue) countCompleteBody(r);
  return true;
}

bool MODEL_GENERATOR::negBodyBecameTrue(GRULE& r, GINTERPRET& I) {
  if (r.satisfied != 0 && r.satisfied != 2) return true;
  setCounter(r.undefinedNegBody, r.undefinedNegBody - 1);
  if (r.satisfied == 2) {
    if (r.undefinedNegBody == 0 && r.openPosBody == 0 && !r.headCycleFree)
      ++counters.supportedNonHcfRules;
    return true;
  }
  if (!afterBodyLiteralTrue(r, I)) return false;
  countCompleteBody(r);
  return true;
}

bool MODEL_GENERATOR::headBecameFalse(GRULE& r, GINTERPRET& I) {
  if (r.satisfied != 0) return true;
  // Must-be-true head atoms remain in openHead; only false ones leave it.
  setCounter(r.openHead, r.openHead - 1);
  if (openCount(r) < 2 && !Propagate_DeriveFromRule(r, I)) return false;
  if (r.openHead == 0) ++counters.mbtCompleteBodies;
  return true;
}

bool MODEL_GENERATOR::headBecameMustBeTrue(GRULE& r, GINTERPRET& I) {
  if (r.satisfied != 0) return true;
  setCounter(r.mbtHead, r.mbtHead + 1);
  // The counterpart of the test in afterBodyLiteralTrue: whichever comes last, the true body or
  // the must-be-true head atom, triggers the derivation.
  if (r.openPosBody == 0 && r.undefinedNegBody == 0 && !wellFoundedOnly)
    return Propagate_DeriveMBTFromHead(r, I);
  return true;
}

bool MODEL_GENERATOR::posBodyBecameMustBeTrue(GRULE& r, GINTERPRET& I) {
  if (r.satisfied != 0) return true;
  setCounter(r.mbtPosBody, r.mbtPosBody + 1);
  if (openCount(r) < 2 && !Propagate_DeriveFromRule(r, I)) return false;
  countCompleteBody(r);
  return true;
}

// ---- Constraint and weak-constraint blocks.

void MODEL_GENERATOR::constraintLiteralFalse(GCONSTRAINT& c) {
  if (c.satisfied != 0) return;
  setCounter(c.satisfied, 1);
  ++counters.satisfiedRules;
  ++counters.satisfiedConstrainingRules;
}

bool MODEL_GENERATOR::constraintLiteralTrue(GCONSTRAINT& c, bool positive, GINTERPRET& I) {
  if (c.satisfied != 0) return true;
  if (positive)
    setCounter(c.undefinedPos, c.undefinedPos - 1);
  else
    setCounter(c.undefinedNeg, c.undefinedNeg - 1);
  // One undefined literal left must be made false, and none left means the constraint is violated.
  if (c.undefinedPos + c.undefinedNeg < 2) return Propagate_DeriveFromConstraint(c, I);
  return true;
}

void MODEL_GENERATOR::weakLiteralFalse(GWEAKCONSTRAINT& w) {
  if (w.satisfied != 0) return;
  setCounter(w.satisfied, 1);
  updateWeakCandidate(w);
  if (COST* eliminated = counters.eliminatedCost.get()) {
    unsigned l = static_cast<unsigned>(w.getLevel().getInt());
    // Levels start at 1, so level 3 adds its weight to sums[2]; a level outside 1 to levelCount
    // adds nothing.
    if (l >= 1 && l <= eliminated->levelCount)
      eliminated->sums[l - 1] += static_cast<COST::Sum>(w.getWeight().getInt());
  }
}

bool MODEL_GENERATOR::weakLiteralTrue(GWEAKCONSTRAINT& w, bool positive, GINTERPRET& I) {
  if (w.satisfied != 0) return true;
  if (positive)
    setCounter(w.undefinedPos, w.undefinedPos - 1);
  else
    setCounter(w.undefinedNeg, w.undefinedNeg - 1);
  // Unlike a constraint, no threshold is tested here: every literal that becomes true is passed
  // on.
  return PropagateWeakConstraintTrueLiteral(w, I);
}

bool MODEL_GENERATOR::singleSupport(const GATOM& a, GINTERPRET& I) {
  if (supportCount(a) == 1) return Propagate_OnePotentiallySupportingRule(a, I);
  return true;
}

// ---- Event handlers.

bool MODEL_GENERATOR::PropagateNegative(const GLITERAL& literal, GINTERPRET& I) {
  const GATOM& a = literal.getAtom();
  unsigned i = a.getIndex();
  if (isAggregateAtom(a))
    PropagateFalseAggregate(a, I);
  else if (!PropagateInAggregate(a, I, false))
    return false;
  // Rules the atom satisfies are handled before those where it removes an open literal. For a rule
  // with the atom in both head and positive body, the false body sets satisfied to 1, and
  // headBecameFalse then derives nothing from it.
  for (GRULE* r : posBodyRules[i].rules)
    if (!bodyBecameFalse(*r, I)) return false;
  for (GCONSTRAINT* c : posConstraints[i]) constraintLiteralFalse(*c);
  for (GWEAKCONSTRAINT* w : posWeakConstraints[i]) weakLiteralFalse(*w);
  for (GRULE* r : negBodyRules[i].rules)
    if (!negBodyBecameTrue(*r, I)) return false;
  for (GRULE* r : headRules[i].rules)
    if (!headBecameFalse(*r, I)) return false;
  for (GCONSTRAINT* c : negConstraints[i])
    if (!constraintLiteralTrue(*c, false, I)) return false;
  for (GWEAKCONSTRAINT* w : negWeakConstraints[i])
    if (!weakLiteralTrue(*w, false, I)) return false;
  return true;
}

bool MODEL_GENERATOR::PropagateMustBeTrue(const GATOM& a, GINTERPRET& I) {
  unsigned i = a.getIndex();
  if (isAggregateAtom(a))
    PropagateMustBeTrueAggregate(a, I);
  else if (!PropagateInAggregate(a, I, true))
    return false;
  for (GRULE* r : negBodyRules[i].rules)
    if (!bodyBecameFalse(*r, I)) return false;
  for (GCONSTRAINT* c : negConstraints[i]) constraintLiteralFalse(*c);
  for (GWEAKCONSTRAINT* w : negWeakConstraints[i]) weakLiteralFalse(*w);
  // Tested after the loop over negative bodies, since rules whose body just became false can lower
  // the support count.
  if (!singleSupport(a, I)) return false;
  for (GRULE* r : headRules[i].rules) {
    dropSources(*r, &a);
    if (!headBecameMustBeTrue(*r, I)) return false;
  }
  for (GRULE* r : posBodyRules[i].rules)
    if (!posBodyBecameMustBeTrue(*r, I)) return false;
  for (GCONSTRAINT* c : posConstraints[i])
    if (!constraintLiteralTrue(*c, true, I)) return false;
  for (GWEAKCONSTRAINT* w : posWeakConstraints[i])
    if (!weakLiteralTrue(*w, true, I)) return false;
  return true;
}

// Negative bodies, constraints and weak constraints already treated the atom as true when it
// became must-be-true. Repeating them would decrement their counters twice, so only heads and
// positive bodies, which distinguish the two values, are visited.
bool MODEL_GENERATOR::PropagatePositiveFromMustBeTrue(const GATOM& a, GINTERPRET& I) {
  unsigned i = a.getIndex();
  for (GRULE* r : headRules[i].rules)
    if (!headBecameTrue(*r, a, I)) return false;
  if (!singleSupport(a, I)) return false;
  for (GRULE* r : posBodyRules[i].rules)
    if (!posBodyBecameTrue(*r, true, I)) return false;
  return true;
}

bool MODEL_GENERATOR::PropagatePositiveFromUndefined(const GATOM& a, GINTERPRET& I) {
  unsigned i = a.getIndex();
  if (!PropagateInAggregate(a, I, true)) return false;
  for (GRULE* r : negBodyRules[i].rules)
    if (!bodyBecameFalse(*r, I)) return false;
  // Heads come before positive bodies, so a rule holding the atom in both is already satisfied
  // when its body counter drops and derives nothing.
  for (GRULE* r : headRules[i].rules)
    if (!headBecameTrue(*r, a, I)) return false;
  for (GCONSTRAINT* c : negConstraints[i]) constraintLiteralFalse(*c);
  for (GWEAKCONSTRAINT* w : negWeakConstraints[i]) weakLiteralFalse(*w);
  if (!singleSupport(a, I)) return false;
  for (GRULE* r : posBodyRules[i].rules)
    if (!posBodyBecameTrue(*r, false, I)) return false;
  for (GCONSTRAINT* c : posConstraints[i])
    if (!constraintLiteralTrue(*c, true, I)) return false;
  for (GWEAKCONSTRAINT* w : posWeakConstraints[i])
    if (!weakLiteralTrue(*w, true, I)) return false;
  return true;
}
