// Greatest unfounded sets: inside one cyclic head-cycle-free component, the atoms that no
// chain of rules with non-false bodies founds from outside become false.
#include "engine/generate.h"

namespace {
constexpr TruthValue NOT_FOUNDED = UNDEFINED;
constexpr TruthValue FOUNDED = TRUE_FROM_UNDEFINED;
}  // namespace

bool MODEL_GENERATOR::trueByExternal(const GRULE& r, unsigned c, const GINTERPRET& I) const {
  if (!(r.satisfied & 2) && r.mbtHead == 0) return false;
  for (const GATOM& h : *r.getHead())
    if (!belongToComponent(c, h) && isTrueOrMustBeTrue(I.values[h.getIndex()])) return true;
  return false;
}

bool MODEL_GENERATOR::usefulRule(unsigned c, const GINTERPRET& I, const GRULE& r) const {
  return !(r.satisfied & 1) && !trueByExternal(r, c, I);
}

std::uint32_t MODEL_GENERATOR::countPosBodyOccInC(unsigned c, const GRULE& r) const {
  std::uint32_t n = 0;
  if (!r.hasBody()) return 0;
  const TCONJUNCTION<GLITERAL>& body = *r.getBody();
  for (auto it = body.posBegin(); it != body.posEnd(); ++it)
    if (!isAggregateAtom(it->getAtom()) && belongToComponent(c, it->getAtom())) ++n;
  return n;
}

TDISJUNCTION<GATOM>::const_iterator MODEL_GENERATOR::findHeadGatomInC(
    unsigned c, const TDISJUNCTION<GATOM>& head) const {
  for (auto it = head.begin(); it != head.end(); ++it)
    if (belongToComponent(c, *it)) return it;
  return head.end();
}

bool MODEL_GENERATOR::computeGUS(unsigned c, GINTERPRET& I) {
  TruthValue* gus = gusInterpretation.values.get();
  bool allFalse = true;
  for (unsigned i : graph->getComponentMembers(c)) {
    if (I.values[i] == FALSE) {
      gus[i] = FALSE;
      for (GRULE* r : headRules[i].rules) r->supportCandidate = false;
      continue;
    }
    gus[i] = NOT_FOUNDED;
    allFalse = false;
    for (GRULE* r : headRules[i].rules) {
      r->supportCandidate = false;
      if (gus[i] == FOUNDED || !usefulRule(c, I, *r)) continue;
      r->unfoundedBodyCount = countPosBodyOccInC(c, *r);
      if (r->unfoundedBodyCount > 0) {
        r->supportCandidate = true;
      } else {
        // A rule without body atoms in c founds its head atom.
        gus[i] = FOUNDED;
        gusQueue.push(FOUNDED, GATOM(i));
      }
    }
  }
  if (allFalse) return true;
  return propagateGUS(c, I);
}

bool MODEL_GENERATOR::propagateGUS(unsigned c, GINTERPRET& I) {
  TruthValue* gus = gusInterpretation.values.get();
  while (!gusQueue.empty()) {
    GATOM a = gusQueue.front().second;
    gusQueue.pop();
    const GRULEPTRS& rulesOfA = posBodyRules[a.getIndex()];
    for (std::size_t k = 0; k < rulesOfA.split; ++k) {
      GRULE& r = rulesOfA[k];
      if (!r.supportCandidate || --r.unfoundedBodyCount != 0) continue;
      auto s = findHeadGatomInC(c, *r.getHead());
      if (s != r.getHead()->end() && gus[s->getIndex()] == NOT_FOUNDED) {
        gus[s->getIndex()] = FOUNDED;
        gusQueue.push(FOUNDED, *s);
      }
    }
  }
  for (unsigned i : graph->getComponentMembers(c)) {
    GATOM a(i);
    if (gus[i] != NOT_FOUNDED || isAggregateAtom(a)) continue;
    TruthValue v = I.values[i];
    if (isTrueOrMustBeTrue(v)) return false;
    if (v == UNDEFINED) Propagate_Derive_False(a, I);
  }
  return true;
}
