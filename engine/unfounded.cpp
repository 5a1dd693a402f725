// Greatest unfounded sets: inside one cyclic head-cycle-free component, the atoms that no
// chain of rules with non-false bodies founds from outside become false. Founding sources
// are kept across computations, so each one examines only the atoms whose source was lost.
#include <algorithm>

#include "engine/generate.h"

namespace {
// Marks in gusInterpretation: an atom being re-founded is UNSOURCED, every other one IDLE.
constexpr TruthValue IDLE = UNDEFINED;
// Shares its value with FALSE, but gusInterpretation is working memory, so the mark says nothing
// about the atom's value in I.
constexpr TruthValue UNSOURCED = FALSE;
// Serves just as the value pushed on gusQueue; it is not written into gusInterpretation here.
constexpr TruthValue FOUNDED = TRUE_FROM_UNDEFINED;
}  // namespace

// The flag and the must-be-true counter are tested first, so the head is scanned only when one of
// them hints at such an atom.
bool MODEL_GENERATOR::trueByExternal(const GRULE& r, unsigned c, const GINTERPRET& I) const {
  if (!(r.satisfied & 2) && r.mbtHead == 0) return false;
  for (const GATOM& h : *r.getHead())
    if (!belongToComponent(c, h) && isTrueOrMustBeTrue(I.values[h.getIndex()])) return true;
  return false;
}

// A rule whose head already holds through an atom outside c cannot serve as a source, because that
// other atom accounts for the rule.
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

// In a head-cycle-free component no rule has two different head atoms in c, so the first match is
// the only one; head.end() means there is none.
TDISJUNCTION<GATOM>::const_iterator MODEL_GENERATOR::findHeadGatomInC(
    unsigned c, const TDISJUNCTION<GATOM>& head) const {
  for (auto it = head.begin(); it != head.end(); ++it)
    if (belongToComponent(c, *it)) return it;
  return head.end();
}

// Runs once, on the first computeGUS. In gusSource a rule is stored as its index plus one, so 0
// means no source and rule 4 is stored as 5.
void MODEL_GENERATOR::setUpGus() {
  unsigned components = graph->getComponentCount();
  gusComponents.assign(components, GusComponent());
  gusSource.assign(GINTERPRET::SIZE, 0);
  gusPosition.assign(GINTERPRET::SIZE, 0);
  gusRuleInCycle.assign(rules.size(), 0);
  for (unsigned c = 0; c < components; ++c) {
    if (!cyclicHcfComponent(c)) continue;
    std::span<const unsigned> members = graph->getComponentMembers(c);
    GusComponent& g = gusComponents[c];
    for (std::uint32_t k = 0; k < members.size(); ++k) {
      unsigned a = members[k];
      if (a >= GINTERPRET::SIZE) continue;
      gusPosition[a] = k;
      if (isAggregateAtom(GATOM(a))) continue;
      // At first no atom has a source: all of them wait.
      g.pending.push_back(a);
      for (GRULE* r : headRules[a].rules)
        gusRuleInCycle[static_cast<std::size_t>(r - rules.data())] = 1;
    }
    g.end = static_cast<std::uint32_t>(g.pending.size());
  }
  gusReady = true;
}

// Entries below end are not overwritten, so taking start and end back on undo is enough to restore
// the waiting list; the vector itself never shrinks.
void MODEL_GENERATOR::loseSource(unsigned atom, unsigned c) {
  setCounter(gusSource[atom], 0);
  GusComponent& g = gusComponents[c];
  // Entries from end on belong to levels left already.
  if (g.end < g.pending.size())
    g.pending[g.end] = atom;
  else
    g.pending.push_back(atom);
  setCounter(g.end, g.end + 1);
}

void MODEL_GENERATOR::dropSourcesOf(const GRULE& r, const GATOM* except) {
  std::uint32_t number = static_cast<std::uint32_t>(&r - rules.data()) + 1;
  for (const GATOM& h : *r.getHead()) {
    unsigned i = h.getIndex();
    // A repeated head atom is not queued twice, since its first loss has already set the source to
    // 0.
    if (gusSource[i] != number || (except && h == *except)) continue;
    loseSource(i, componentOf(h));
  }
}

bool MODEL_GENERATOR::computeGUS(unsigned c, GINTERPRET& I) {
  if (!gusReady) setUpGus();
  GusComponent& g = gusComponents[c];
  if (g.start == g.end) return true;
  TruthValue* gus = gusInterpretation.values.get();
  // The waiting atoms without a source, and whatever their sources founded.
  gusLost.clear();
  for (std::uint32_t k = g.start; k < g.end; ++k) {
    unsigned a = g.pending[k];
    // An atom may wait although it has regained a source, or may wait twice; both cases are
    // skipped.
    if (gusSource[a] != 0 || gus[a] == UNSOURCED) continue;
    gus[a] = UNSOURCED;
    gusLost.push_back(a);
  }
  // gusLost grows while it is walked, so losses spread along chains: if b founded h and h founded
  // k, losing b also loses h and k.
  for (std::size_t k = 0; k < gusLost.size(); ++k) {
    const GRULEPTRS& rulesOfA = posBodyRules[gusLost[k]];
    for (std::size_t j = 0; j < rulesOfA.split; ++j) {
      GRULE& r = rulesOfA[j];
      auto s = findHeadGatomInC(c, *r.getHead());
      if (s == r.getHead()->end()) continue;
      unsigned h = s->getIndex();
      if (gusSource[h] != static_cast<std::uint32_t>(&r - rules.data()) + 1) continue;
      // Unlike in loseSource, h is not put on the waiting list, because this same run re-founds or
      // judges it.
      setCounter(gusSource[h], 0);
      gus[h] = UNSOURCED;
      gusLost.push_back(h);
    }
  }
  if (gusLost.empty()) {
    setCounter(g.start, g.end);
    return true;
  }
  // Rules that found a lost atom from outside the lost atoms.
  for (unsigned a : gusLost) {
    // An atom that is already false needs no source; the loop still runs to clear the marks of its
    // rules.
    bool founded = I.values[a] == FALSE;
    for (GRULE* r : headRules[a].rules) {
      r->supportCandidate = false;
      if (founded || !usefulRule(c, I, *r)) continue;
      std::uint32_t n = 0;
      if (r->hasBody()) {
        // Marks stay UNSOURCED throughout this pass, so atoms founded earlier in it are counted
        // too, and taking them off gusQueue subtracts them later. With two lost body atoms n is 2,
        // and the rule founds its head after both have been taken off.
        const TCONJUNCTION<GLITERAL>& body = *r->getBody();
        for (auto it = body.posBegin(); it != body.posEnd(); ++it)
          if (gus[it->getAtom().getIndex()] == UNSOURCED) ++n;
      }
      if (n > 0) {
        r->unfoundedBodyCount = n;
        r->supportCandidate = true;
      } else {
        founded = true;
        setCounter(gusSource[a], static_cast<std::uint32_t>(r - rules.data()) + 1);
        gusQueue.push(FOUNDED, GATOM(a));
      }
    }
  }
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
      // The count is meaningful only for support candidates, so that flag must be tested before
      // the decrement.
      if (!r.supportCandidate || --r.unfoundedBodyCount != 0) continue;
      auto s = findHeadGatomInC(c, *r.getHead());
      // A head that already has a source is skipped, which keeps it from being queued again.
      if (s == r.getHead()->end() || gusSource[s->getIndex()] != 0) continue;
      setCounter(gusSource[s->getIndex()], static_cast<std::uint32_t>(&r - rules.data()) + 1);
      gusQueue.push(FOUNDED, *s);
    }
  }
  // What is left without a source is unfounded; it is judged in member order.
  gusUnfounded.clear();
  // Marks are cleared before any return below, so the next computation starts with idle marks even
  // after a conflict.
  for (unsigned a : gusLost) {
    gus[a] = IDLE;
    for (GRULE* r : headRules[a].rules) r->supportCandidate = false;
    if (gusSource[a] == 0 && I.values[a] != FALSE) gusUnfounded.push_back(a);
  }
  // gusLost is in order of discovery; sorting makes the order of derivations independent of how
  // the losses were found.
  std::sort(gusUnfounded.begin(), gusUnfounded.end(),
            [this](unsigned x, unsigned y) { return gusPosition[x] < gusPosition[y]; });
  for (unsigned i : gusUnfounded) {
    TruthValue v = I.values[i];
    // An unfounded atom that must hold is a conflict. start stays where it was, so the waiting
    // entries are not consumed.
    if (isTrueOrMustBeTrue(v)) return false;
    if (v == UNDEFINED) Propagate_Derive_False(GATOM(i), I);
  }
  GusComponent& g = gusComponents[c];
  // Atoms just made false leave the waiting list without a source.
  setCounter(g.start, g.end);
  return true;
}
