// The stability checker's polynomial parts: candidate sets of a region, the founded-atom
// fixpoint and the unfounded-set test of a given set.
#include "engine/check.h"
#include "engine/check_rules.h"

#include "model/predicates.h"

namespace {

bool isAggregate(unsigned atom) {
  return GATOM(atom).getTheRealOne().getType() == PREDICATE_NAMES::typeAggregate;
}

// Every positive literal's atom is neither false nor in X, no negative literal's atom is
// true; an absent or empty body passes.
bool bodyPasses(const GRULE& r, const GINTERPRET& I, const GATOMSET& X) {
  if (!r.hasBody()) return true;
  for (const GLITERAL& l : *r.getBody()) {
    unsigned atom = l.getAtom().getIndex();
    if (l.isNegative() ? isTrueAtom(I, atom)
                       : I.values[atom] == FALSE || X.membership[atom] != 0)
      return false;
  }
  return true;
}

// Some head position holds a true atom other than q (a repetition of q does not count).
bool otherTrueHead(const TDISJUNCTION<GATOM>& head, const GATOM& q, const GINTERPRET& I) {
  for (const GATOM& h : head)
    if (!(h == q) && isTrueAtom(I, h.getIndex())) return true;
  return false;
}

// How a rule bears on an unfounded-set candidate X.
enum class Bearing { UNCONCERNED, PASSED, FAILED };

Bearing bearingOn(const GRULE& r, const GATOMSET& X, const GINTERPRET& I) {
  if (!r.hasHead() || r.getHead()->empty()) return Bearing::UNCONCERNED;
  bool meets = false, trueOutside = false;
  for (const GATOM& h : *r.getHead()) {
    unsigned atom = h.getIndex();
    if (X.membership[atom]) meets = true;
    else if (isTrueAtom(I, atom)) trueOutside = true;
  }
  if (!meets) return Bearing::UNCONCERNED;
  if (trueOutside) return Bearing::PASSED;
  if (r.hasBody()) {
    const TCONJUNCTION<GLITERAL>& body = *r.getBody();
    for (auto l = body.posBegin(); l != body.posEnd(); ++l) {
      unsigned atom = l->getAtom().getIndex();
      if (X.membership[atom] || I.values[atom] == FALSE) return Bearing::PASSED;
    }
    for (auto l = body.negBegin(); l != body.negEnd(); ++l)
      if (isTrueAtom(I, l->getAtom().getIndex())) return Bearing::PASSED;
  }
  return Bearing::FAILED;
}

}  // namespace

unsigned candidateSetOfAll(const GINTERPRET& I, GATOMSET& X) {
  unsigned count = 0;
  for (unsigned atom = 0; atom < GINTERPRET::SIZE; ++atom) {
    if (!isTrueAtom(I, atom) || isAggregate(atom)) continue;
    X.membership[atom] = 1;
    ++count;
  }
  return count;
}

unsigned candidateSetOfComponent(const GDEPGRAPH& graph, unsigned c, const GINTERPRET& I,
                                 GATOMSET& X) {
  unsigned count = 0;
  for (unsigned atom : graph.getComponentMembers(c)) {
    if (!isTrueAtom(I, atom) || isAggregate(atom)) continue;
    X.membership[atom] = 1;
    ++count;
  }
  return count;
}

template <class P>
void foundedAtomFixpoint(const P& program, const GINTERPRET& I, GATOMSET& X, unsigned& count) {
  bool removed = true;
  while (removed && count > 0) {
    removed = false;
    for (const auto& entry : program) {
      const GRULE& r = ruleOf(entry);
      if (!r.hasHead()) continue;
      const TDISJUNCTION<GATOM>& head = *r.getHead();
      bool tested = false;
      for (const GATOM& q : head) {
        unsigned atom = q.getIndex();
        if (!X.membership[atom]) continue;
        if (!tested) {
          tested = true;
          if (!bodyPasses(r, I, X)) break;
        }
        if (!otherTrueHead(head, q, I)) {
          X.membership[atom] = 0;
          --count;
          removed = true;
        }
      }
    }
  }
}

template void foundedAtomFixpoint(const GRULES&, const GINTERPRET&, GATOMSET&, unsigned&);
template void foundedAtomFixpoint(const GPROGRAM&, const GINTERPRET&, GATOMSET&, unsigned&);

bool IsUnfoundedSet(const GATOMSET& X, const GINTERPRET& I, const std::vector<GRULE*>& rules) {
  for (const GRULE* r : rules)
    if (bearingOn(*r, X, I) == Bearing::FAILED) return false;
  return true;
}

bool IsUnfoundedSet(const GATOMSET& X, const GINTERPRET& I, GRULES& rules,
                    std::vector<GRULE*>* collected) {
  for (GRULE& r : rules) {
    Bearing b = bearingOn(r, X, I);
    if (b == Bearing::FAILED) return false;
    if (b == Bearing::PASSED && collected) collected->push_back(&r);
  }
  return true;
}
