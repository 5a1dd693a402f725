// The linear data structures of the model generator: per-rule and per-constraint counters
// built from an interpretation, the per-atom occurrence lists and support counters, and
// the aids that recount, compare and simplify them.
#include <algorithm>

#include "engine/generate.h"

// Tells whether the head holds an atom other than a in a's component. Occurrences of a itself are
// passed over, so a rule whose only head atom in that component is a gives false.
bool sameComponentInHead(const DEPGRAPH<GATOM>& graph, const GRULE& rule, const GATOM& a) {
  unsigned c = graph.getAtomComponent(a);
  for (const GATOM& h : *rule.getHead())
    if (!(h == a) && graph.getAtomComponent(h) == c) return true;
  return false;
}

// Makes the per-atom tables at least GATOMSET::SIZE long and never shortens them. Entries that
// exist already keep their contents, so nothing is reset here.
void MODEL_GENERATOR::sizeLinearDataStructures() {
  std::size_t atoms = GATOMSET::SIZE;
  auto grow = [atoms](auto& v) {
    if (v.size() < atoms) v.resize(atoms);
  };
  grow(aggregateOccurrences);
  if (aggregateAtomsOfFunction.size() < aggregateFunctionCount)
    aggregateAtomsOfFunction.resize(aggregateFunctionCount);
  grow(headRules);
  grow(posBodyRules);
  grow(negBodyRules);
  grow(posConstraints);
  grow(negConstraints);
  grow(posWeakConstraints);
  grow(negWeakConstraints);
  grow(potentiallySupportingRulesCounters);
  grow(consideredPositive);
  grow(consideredNegative);
  grow(twoLiteralPositive);
  grow(twoLiteralNegative);
}

// Builds rules, constraints and weak constraints in that order, after the tables have been sized,
// because each step indexes them by atom. A violated rule or constraint ends the work with false
// and the later steps do not run; a violated weak constraint only costs.
bool MODEL_GENERATOR::initialiseLinearDataStructures(GINTERPRET& I) {
  sizeLinearDataStructures();
  if (!initialiseRules(I)) return false;
  if (!initialiseConstraints(I)) return false;
  initialiseWeakConstraints(I);
  return true;
}

// A same-component rule waits in pending when there is one; otherwise the rule is appended to the
// list at once.
void MODEL_GENERATOR::insertRule(GRULEPTRS& list, GRULE* r, bool same,
                                 std::vector<GRULE*>* pending) {
  if (same && pending)
    pending->push_back(r);
  else
    list.rules.push_back(r);
}

namespace {
// Puts the same-component rules gathered for a list in front of it, the latest first.
void mergePending(std::vector<GRULEPTRS>& lists, std::vector<std::vector<GRULE*> >& pending) {
  for (std::size_t a = 0; a < pending.size(); ++a) {
    std::vector<GRULE*>& front = pending[a];
    if (front.empty()) continue;
    GRULEPTRS& list = lists[a];
    std::reverse(front.begin(), front.end());
    // The rules go in at split, the end of the same-component part of the list. With pending r1,
    // r4 and a list r2, r3 whose split is 0, the list becomes r4, r1, r2, r3 and split becomes 2.
    list.rules.insert(list.rules.begin() + static_cast<std::ptrdiff_t>(list.split), front.begin(),
                      front.end());
    list.split += front.size();
  }
}
}  // namespace

// Counts every rule from scratch, enters it in the occurrence lists of its atoms and adds its
// share to the support counters. It returns false at the first violated rule, and the rules after
// that one stay uncounted and unlisted.
bool MODEL_GENERATOR::initialiseRules(const GINTERPRET& I) {
  // With the component queue, the same-component rules of each list are gathered first
  // and put in front at the end, so that building a list stays linear.
  std::vector<std::vector<GRULE*> > pendingHead, pendingPos;
  if (componentQueueAllocated) {
    pendingHead.resize(GATOMSET::SIZE);
    pendingPos.resize(GATOMSET::SIZE);
  }
  bool ok = true;
  for (GRULE& r : rules) {
    r.satisfied = r.openHead = r.openPosBody = r.undefinedNegBody = 0;
    r.mbtHead = r.mbtPosBody = r.supportedHead = 0;
    // Assumed violated until some literal shows otherwise: an open or true head atom, or a body
    // literal that is undefined or false. A rule with neither head nor body therefore counts as
    // violated.
    bool violated = true;
    if (r.hasHead()) {
      std::uint32_t position = 0;
      for (const GATOM& h : *r.getHead()) {
        ++position;
        unsigned i = h.getIndex();
        bool same = componentQueueAllocated && sameComponentInHead(*graph, r, h);
        insertRule(headRules[i], &r, same, componentQueueAllocated ? &pendingHead[i] : nullptr);
        TruthValue v = I.values[i];
        if (v == UNDEFINED) {
          ++r.openHead;
          violated = false;
        } else if (v == MUST_BE_TRUE) {
          // Must-be-true atoms are counted in mbtHead and also in openHead, so openHead minus
          // mbtHead gives the undefined head atoms.
          ++r.mbtHead;
          ++r.openHead;
          violated = false;
        } else if (isTrueValue(v)) {
          // Bit 2 of satisfied means a true head atom. supportedHead is the position, from 1, of
          // the only true one: in a head a, b, c with b true it is 2, and it goes back to 0 if c
          // is true as well.
          if (r.satisfied == 0) {
            r.satisfied = 2;
            r.supportedHead = position;
          } else {
            r.supportedHead = 0;
          }
          violated = false;
        }
      }
    }
    if (r.hasBody()) {
      const TCONJUNCTION<GLITERAL>& body = *r.getBody();
      for (auto it = body.posBegin(); it != body.posEnd(); ++it) {
        const GATOM& a = it->getAtom();
        unsigned i = a.getIndex();
        if (isAggregateAtom(a)) updateAggregatesLinearStructures(a, I);
        bool same = componentQueueAllocated && sameComponentInHead(*graph, r, a);
        insertRule(posBodyRules[i], &r, same, componentQueueAllocated ? &pendingPos[i] : nullptr);
        TruthValue v = I.values[i];
        if (v == UNDEFINED) {
          ++r.openPosBody;
          violated = false;
        } else if (v == MUST_BE_TRUE) {
          // A must-be-true body atom leaves violated as it is, since for violation it counts as
          // true. It is still open, because it has yet to become true.
          ++r.mbtPosBody;
          ++r.openPosBody;
        } else if (v == FALSE) {
          // Bit 1 of satisfied means a false body literal, so a rule with a true head atom as well
          // reaches 3. A rule with a false body supports no atom, hence supportedHead is cleared.
          r.satisfied |= 1;
          r.supportedHead = 0;
          violated = false;
        }
      }
      for (auto it = body.negBegin(); it != body.negEnd(); ++it) {
        const GATOM& a = it->getAtom();
        unsigned i = a.getIndex();
        if (isAggregateAtom(a)) updateAggregatesLinearStructures(a, I);
        negBodyRules[i].rules.push_back(&r);
        TruthValue v = I.values[i];
        if (v == UNDEFINED) {
          ++r.undefinedNegBody;
          violated = false;
        } else if (isTrueOrMustBeTrue(v)) {
          r.satisfied |= 1;
          r.supportedHead = 0;
          violated = false;
        }
      }
    }
    if (r.hasHead() && !r.getHead()->empty()) {
      const TDISJUNCTION<GATOM>& head = *r.getHead();
      // An unsatisfied rule may support each of its head atoms, and a rule with one true head atom
      // and no false body literal supports that atom alone. Any other satisfied rule supports none
      // and adds nothing.
      if (r.supportedHead != 0) {
        const GATOM& s = head[r.supportedHead - 1];
        for (const GATOM& h : head)
          if (h == s) ++potentiallySupportingRulesCounters[h.getIndex()];
      } else if (r.satisfied == 0) {
        for (const GATOM& h : head) ++potentiallySupportingRulesCounters[h.getIndex()];
      }
    }
    if (violated) {
      ok = false;
      break;
    }
  }
  // This also runs after a violation has ended the loop, so the rules gathered up to then still
  // reach their lists.
  if (componentQueueAllocated) {
    mergePending(headRules, pendingHead);
    mergePending(posBodyRules, pendingPos);
  }
  return ok;
}

namespace {
// Counts and lists one constraint or weak constraint; false when I violates it.
template <class C>
bool initialiseConstraint(C& c, const GINTERPRET& I, std::vector<std::vector<C*> >& pos,
                          std::vector<std::vector<C*> >& neg) {
  // The constraint is violated when no literal is undefined or false, with must-be-true counting
  // as true. An empty constraint is therefore violated.
  c.satisfied = c.undefinedPos = c.undefinedNeg = 0;
  bool violated = true;
  for (auto it = c.posBegin(); it != c.posEnd(); ++it) {
    unsigned i = it->getAtom().getIndex();
    pos[i].push_back(&c);
    TruthValue v = I.values[i];
    if (v == UNDEFINED) {
      ++c.undefinedPos;
      violated = false;
    } else if (v == FALSE) {
      c.satisfied = 1;
      violated = false;
    }
  }
  for (auto it = c.negBegin(); it != c.negEnd(); ++it) {
    unsigned i = it->getAtom().getIndex();
    neg[i].push_back(&c);
    TruthValue v = I.values[i];
    if (v == UNDEFINED) {
      ++c.undefinedNeg;
      violated = false;
    } else if (isTrueOrMustBeTrue(v)) {
      c.satisfied = 1;
      violated = false;
    }
  }
  return !violated;
}
}  // namespace

// Stops at the first violated constraint, leaving the later ones neither counted nor listed.
bool MODEL_GENERATOR::initialiseConstraints(const GINTERPRET& I) {
  for (GCONSTRAINT& c : constraints) {
    registerAggregates(c, I);
    if (!initialiseConstraint(c, I, posConstraints, negConstraints)) return false;
  }
  return true;
}

void MODEL_GENERATOR::initialiseWeakConstraints(GINTERPRET& I) {
  for (GWEAKCONSTRAINT& w : weakConstraints) {
    registerAggregates(w, I);
    if (initialiseConstraint(w, I, posWeakConstraints, negWeakConstraints)) continue;
    // Violated already: its weight adds to the cost of its level.
    unsigned l = static_cast<unsigned>(w.getLevel().getInt());
    // Levels start at 1 and index sums at l - 1, so a violated weak constraint of level 2 and
    // weight 5 adds 5 to sums[1]. Levels outside the range add no cost.
    if (l == 0 || l > I.cost.levelCount) continue;
    // The old sum has to be saved before the addition, so that the trail holds the value to go
    // back to.
    if (I.recording) I.costUndoTrail.emplace_back(l, I.cost.sums[l - 1]);
    I.cost.sums[l - 1] += static_cast<COST::Sum>(w.getWeight().getInt());
  }
  buildWeakCandidates();
}

// ---- Aids: copies, recounts and checks of the counters.

std::vector<unsigned>* MODEL_GENERATOR::createPotentiallySupportingRulesCounters() const {
  // The copy belongs to the caller, who must delete it.
  return new std::vector<unsigned>(potentiallySupportingRulesCounters);
}

// True means that the counters differ from the saved ones; a different length already counts as a
// difference.
bool MODEL_GENERATOR::checkPotentiallySupportingRulesCounters(
    const std::vector<unsigned>& saved) const {
  if (potentiallySupportingRulesCounters.size() != saved.size()) return true;
  for (std::size_t a = 0; a < saved.size(); ++a)
    if (saved[a] != potentiallySupportingRulesCounters[a]) return true;
  return false;
}

MODEL_GENERATOR::RULE_COUNTS MODEL_GENERATOR::countRule(const GRULE& r,
                                                        const GINTERPRET& I) const {
  RULE_COUNTS n{0, 0, 0, 0, 0};
  unsigned trueHeads = 0;
  if (r.hasHead()) {
    std::uint32_t position = 0;
    for (const GATOM& h : *r.getHead()) {
      ++position;
      TruthValue v = I.values[h.getIndex()];
      if (v == UNDEFINED || v == MUST_BE_TRUE) ++n.openHead;
      if (isTrueValue(v)) {
        ++trueHeads;
        n.supportedHead = position;
      }
    }
  }
  if (r.hasBody()) {
    const TCONJUNCTION<GLITERAL>& body = *r.getBody();
    for (auto it = body.posBegin(); it != body.posEnd(); ++it) {
      TruthValue v = I.values[it->getAtom().getIndex()];
      if (v == UNDEFINED || v == MUST_BE_TRUE) ++n.openPosBody;
      if (v == FALSE) n.satisfied |= 1;
    }
    for (auto it = body.negBegin(); it != body.negEnd(); ++it) {
      TruthValue v = I.values[it->getAtom().getIndex()];
      if (v == UNDEFINED) ++n.undefinedNegBody;
      if (isTrueOrMustBeTrue(v)) n.satisfied |= 1;
    }
  }
  if (trueHeads > 0) n.satisfied |= 2;
  // The head loop leaves the position of the last true atom here. It stands only if that atom is
  // the single true one and no body literal is false, the same condition as in initialiseRules.
  if (n.satisfied != 2 || trueHeads != 1) n.supportedHead = 0;
  return n;
}

// Adds delta to the counts of the atoms the rule supports in the given state, chosen as in
// initialiseRules. A delta of -1 becomes the largest unsigned value and the addition wraps, so 3
// turns into 2.
void MODEL_GENERATOR::addSupport(const GRULE& r, std::uint32_t satisfied,
                                 std::uint32_t supportedHead, std::vector<unsigned>& counts,
                                 int delta) const {
  if (!r.hasHead() || r.getHead()->empty()) return;
  const TDISJUNCTION<GATOM>& head = *r.getHead();
  if (supportedHead != 0) {
    const GATOM& s = head[supportedHead - 1];
    for (const GATOM& h : head)
      if (h == s) counts[h.getIndex()] += static_cast<unsigned>(delta);
  } else if (satisfied == 0) {
    for (const GATOM& h : head) counts[h.getIndex()] += static_cast<unsigned>(delta);
  }
}

// With check set nothing is written and true means a difference. Without it the stored counters
// are replaced and the result is true in any case.
bool MODEL_GENERATOR::RecomputeCounters(GRULE& r, const GINTERPRET& I, bool check) {
  RULE_COUNTS n = countRule(r, I);
  if (check) {
    // Only the counters the rule's state keeps exact are compared.
    if (n.satisfied != r.satisfied || n.supportedHead != r.supportedHead) return true;
    if (n.satisfied == 0 && n.openHead != r.openHead) return true;
    // A rule satisfied only by its head, with satisfied at 2, still has its body counts compared;
    // its openHead is not.
    if (!(n.satisfied & 1) &&
        (n.openPosBody != r.openPosBody || n.undefinedNegBody != r.undefinedNegBody))
      return true;
    return false;
  }
  // The old share has to be taken out while the rule still holds its old state, and the new share
  // is added once the fields are replaced. Otherwise the support counters would drift.
  addSupport(r, r.satisfied, r.supportedHead, potentiallySupportingRulesCounters, -1);
  r.satisfied = n.satisfied;
  r.openHead = n.openHead;
  r.openPosBody = n.openPosBody;
  r.undefinedNegBody = n.undefinedNegBody;
  r.supportedHead = n.supportedHead;
  addSupport(r, r.satisfied, r.supportedHead, potentiallySupportingRulesCounters, 1);
  return true;
}

bool MODEL_GENERATOR::RecomputeRuleCounters(const GINTERPRET& I, bool check) {
  if (!check) {
    for (GRULE& r : rules) RecomputeCounters(r, I, false);
    return true;
  }
  bool differs = false;
  // The expected support is summed from zero over the recounted states, so an error in the support
  // counters shows even when each rule's own counters agree.
  std::vector<unsigned> expected(potentiallySupportingRulesCounters.size(), 0);
  for (GRULE& r : rules) {
    if (RecomputeCounters(r, I, true)) differs = true;
    RULE_COUNTS n = countRule(r, I);
    addSupport(r, n.satisfied, n.supportedHead, expected, 1);
  }
  return differs || checkPotentiallySupportingRulesCounters(expected);
}

// Handles the rules first and then the constraints; weak constraints are not recounted. The result
// means the same as for a single rule.
bool MODEL_GENERATOR::RecomputeCounters(const GINTERPRET& I, bool check) {
  bool differs = RecomputeRuleCounters(I, check);
  for (GCONSTRAINT& c : constraints) {
    std::uint32_t satisfied = 0, undefinedPos = 0, undefinedNeg = 0;
    for (auto it = c.posBegin(); it != c.posEnd(); ++it) {
      TruthValue v = I.values[it->getAtom().getIndex()];
      if (v == UNDEFINED) ++undefinedPos;
      if (v == FALSE) satisfied = 1;
    }
    for (auto it = c.negBegin(); it != c.negEnd(); ++it) {
      TruthValue v = I.values[it->getAtom().getIndex()];
      if (v == UNDEFINED) ++undefinedNeg;
      if (isTrueOrMustBeTrue(v)) satisfied = 1;
    }
    if (check) {
      if (satisfied != c.satisfied ||
          (satisfied == 0 && (undefinedPos != c.undefinedPos || undefinedNeg != c.undefinedNeg)))
        differs = true;
    } else if (!(c.satisfied && satisfied)) {
      // Reached unless the constraint was satisfied before and still is; in that case its stored
      // values are left alone.
      c.satisfied = satisfied;
      c.undefinedPos = undefinedPos;
      c.undefinedNeg = undefinedNeg;
    }
  }
  return check ? differs : true;
}

// ---- Aids: simplification.

bool MODEL_GENERATOR::simplifyConjunction(const GINTERPRET& I, TCONJUNCTION<GLITERAL>& body,
                                          const GRULE* rule) {
  bool removed = false;
  for (auto it = body.begin(); it != body.end();) {
    TruthValue v = I.values[it->getAtom().getIndex()];
    // A positive must-be-true atom stays in a rule's body, because it has yet to become true. In a
    // constraint it already counts as true and can go.
    bool drop = it->isNegative() ? isTrueOrMustBeTrue(v)
                                 : (isTrueValue(v) || (!rule && v == MUST_BE_TRUE));
    if (drop) {
      it = body.remove(it);
      removed = true;
    } else {
      ++it;
    }
  }
  return removed;
}

// Erases in constant time by moving the last rule into the gap, so the order of the list changes
// and a pointer to its last element becomes invalid. The position must lie within the list. A
// GRULE field that init does not carry over has to be copied here too.
void MODEL_GENERATOR::unordered_erase(GRULES& list, std::size_t position) {
  if (position + 1 != list.size()) {
    GRULE& target = list[position];
    const GRULE& last = list.back();
    target.init(last.getHead(), last.getBody());
    target.unfoundedBodyCount = last.unfoundedBodyCount;
    target.supportCandidate = last.supportCandidate;
    target.headCycleFree = last.headCycleFree;
    target.satisfied = last.satisfied;
    target.openHead = last.openHead;
    target.openPosBody = last.openPosBody;
    target.undefinedNegBody = last.undefinedNegBody;
    target.mbtHead = last.mbtHead;
    target.mbtPosBody = last.mbtPosBody;
    target.supportedHead = last.supportedHead;
  }
  list.pop_back();
}

// Both changed and the result tell whether a whole rule or constraint was removed; shortening
// heads or bodies alone leaves them false.
bool MODEL_GENERATOR::simplifyProgram(const GINTERPRET& I, bool& changed) {
  bool removed = false;
  for (std::size_t i = 0; i < rules.size();) {
    GRULE& r = rules[i];
    if (r.satisfied != 0) {
      // The index stays, since another rule now sits there: erasing 1 out of 4 rules moves rule 3
      // to index 1, and it is examined next.
      unordered_erase(rules, i);
      removed = true;
      continue;
    }
    if (r.hasHead()) {
      // Only unsatisfied rules get this far, so supportedHead is 0 and no stored position can
      // shift. openHead does not count false atoms and stays right.
      TDISJUNCTION<GATOM>& head = *r.getHead();
      for (auto it = head.begin(); it != head.end();)
        it = I.values[it->getIndex()] == FALSE ? head.remove(it) : it + 1;
    }
    if (r.hasBody()) simplifyConjunction(I, *r.getBody(), &r);
    ++i;
  }
  for (std::size_t i = 0; i < constraints.size();) {
    if (constraints[i].satisfied != 0) {
      if (i + 1 != constraints.size()) constraints[i] = constraints.back();
      constraints.pop_back();
      removed = true;
      continue;
    }
    simplifyConjunction(I, constraints[i], nullptr);
    ++i;
  }
  changed = removed;
  return removed;
}

// ---- Aids: components.

unsigned MODEL_GENERATOR::initNonHCFRules() {
  graph->computeSpecialEdges();
  for (GRULE& r : rules) {
    if (!r.hasHead()) continue;
    for (const GATOM& h : *r.getHead())
      if (inNonHcfComponent(h)) {
        // One head atom in such a component is enough. The flag is only cleared here, never set
        // back to true.
        r.headCycleFree = false;
        break;
      }
  }
  return graph->getComponentCount();
}

// Must-be-true atoms do not count as true here. The result is head.end() when no atom is true.
TDISJUNCTION<GATOM>::const_iterator MODEL_GENERATOR::findFirstTrue(
    const TDISJUNCTION<GATOM>& head, const GINTERPRET& I) {
  for (auto it = head.begin(); it != head.end(); ++it)
    if (isTrueValue(I.values[it->getIndex()])) return it;
  return head.end();
}

