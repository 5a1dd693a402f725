// Stand-ins the real reasoning replaces: the well-founded start (propagation of the initial
// derivations only), the weak-constraint inference test, a branching choice of the first
// undefined atom in index order, a plain unfounded-set check, minimal model callbacks and
// no final statistics.
#include <cstring>
#include <iostream>

#include "engine/generate.h"
#include "model/predicates.h"

bool MODEL_GENERATOR::ComputeWellFounded(GINTERPRET& I) {
  if (!boundFinal) {
    currentBound = std::make_unique<COST>(*costBound);
    if (costBoundGiven) boundFinal = true;
  }
  for (unsigned i = 0; i < GINTERPRET::SIZE; ++i) {
    GATOM a(i);
    if (supportCount(a) == 0 && I.values[i] == UNDEFINED && !isAggregateAtom(a))
      Propagate_Derive_False(a, I);
  }
  for (GRULE& r : rules)
    if (openCount(r) <= 1 && !Propagate_DeriveFromRule(r, I)) return false;
  if (!wellFoundedOnly)
    for (GCONSTRAINT& c : constraints)
      if (c.undefinedPos + c.undefinedNeg <= 1 && !Propagate_DeriveFromConstraint(c, I))
        return false;
  return Propagate(I);
}

bool MODEL_GENERATOR::possibleInferenceFromWeakConstraint(const GWEAKCONSTRAINT& w,
                                                          const COST& C) {
  if (wellFoundedOnly || w.undefinedPos + w.undefinedNeg != 1 || !currentBound) return false;
  COST copy(C);
  unsigned l = static_cast<unsigned>(w.getLevel().getInt());
  if (l >= 1 && l <= copy.levelCount) copy.sums[l - 1] += static_cast<COST::Sum>(w.getWeight().getInt());
  if (boundFinal) return copy > *currentBound;
  return !(*currentBound > copy);
}

MODEL_GENERATOR::HeuristicPT::HeuristicPT(MODEL_GENERATOR* generator_, GINTERPRET* I,
                                          unsigned capacity_)
    : generator(generator_), interpretation(I), capacity(capacity_) {}

bool MODEL_GENERATOR::HeuristicPT::init() {
  cache.clear();
  const TruthValue* values = interpretation->values.get();
  for (unsigned i = 0; i < GINTERPRET::SIZE; ++i) {
    const void* next = std::memchr(values + i, UNDEFINED, GINTERPRET::SIZE - i);
    if (!next) break;
    i = static_cast<unsigned>(static_cast<const TruthValue*>(next) - values);
    GATOM a(i);
    if (a.getTheRealOne().getType() == PREDICATE_NAMES::typeAggregate) continue;
    cache.emplace_back(a, false, generator->counters, nullptr);
    ++generator->choicePoints;
    break;
  }
  exhausted = cache.empty();
  return true;
}

void MODEL_GENERATOR::HeuristicPT::getFirstRealPT() {
  while (!cache.empty() && interpretation->values[cache.front().atom.getIndex()] != UNDEFINED)
    cache.pop_front();
}

namespace {

// A founding rule of a in I outside X: its body is not false, no positive body atom is in
// X, and no other head atom outside X is true.
bool founds(const GRULE& r, const GATOM& a, const GINTERPRET& I, const GATOMSET& X) {
  if (const TCONJUNCTION<GLITERAL>* body = r.getBody()) {
    for (const GLITERAL& l : *body) {
      TruthValue v = I.values[l.getAtom().getIndex()];
      if (l.isNegative() ? isTrueValue(v) : v == FALSE || X.membership[l.getAtom().getIndex()])
        return false;
    }
  }
  for (const GATOM& h : *r.getHead())
    if (!(h == a) && !X.membership[h.getIndex()] && isTrueValue(I.values[h.getIndex()]))
      return false;
  return true;
}

bool unfoundedOver(const GATOMSET& X, const GINTERPRET& I, const std::vector<const GRULE*>& rs) {
  for (const GRULE* r : rs) {
    if (!r->hasHead()) continue;
    for (const GATOM& h : *r->getHead())
      if (X.membership[h.getIndex()] && founds(*r, h, I, X)) return false;
  }
  return true;
}

}  // namespace

// The true atoms are founded one by one: by a rule whose body is not false, whose positive
// body atoms among the true ones are founded already and none of whose other head atoms is
// true (exact for head-cycle-free programs). Otherwise, a second round also lets a rule found
// while its other true head atoms are unfounded. What stays unfounded is unfounded for I.
bool IsStable(const GINTERPRET& I, const GRULES& rules, bool hcf, const DEPGRAPH<GATOM>* graph,
              const GATOMSET&, GATOMSET* unfounded, bool* unfoundedValid) {
  bool strict = true;
  if (unfoundedValid) *unfoundedValid = false;
  GATOMSET X, F;
  unsigned open = 0;
  for (unsigned i = 0; i < GINTERPRET::SIZE; ++i) {
    if (isTrueValue(I.values[i]) &&
        GATOM(i).getTheRealOne().getType() != PREDICATE_NAMES::typeAggregate) {
      X.membership[i] = 1;
      ++open;
    }
  }
  auto founding = [&](const GRULE& r, const GATOM& a) {
    if (const TCONJUNCTION<GLITERAL>* body = r.getBody()) {
      for (const GLITERAL& l : *body) {
        unsigned b = l.getAtom().getIndex();
        TruthValue v = I.values[b];
        if (l.isNegative() ? isTrueValue(v) : v == FALSE || (X.membership[b] && !F.membership[b]))
          return false;
      }
    }
    for (const GATOM& h : *r.getHead())
      if (!(h == a) && isTrueValue(I.values[h.getIndex()]) && (strict || F.membership[h.getIndex()]))
        return false;
    return true;
  };
  for (bool changed = true; open > 0;) {
    if (!changed) {
      if (!strict || hcf || !graph || graph->isHCF()) break;
      strict = false;
    }
    changed = false;
    for (const GRULE& r : rules) {
      if (!r.hasHead()) continue;
      for (const GATOM& h : *r.getHead()) {
        unsigned i = h.getIndex();
        if (X.membership[i] && !F.membership[i] && founding(r, h)) {
          F.membership[i] = 1;
          --open;
          changed = true;
        }
      }
    }
  }
  if (open == 0) return true;
  if (unfounded) {
    for (unsigned i = 0; i < GATOMSET::SIZE; ++i)
      unfounded->membership[i] = X.membership[i] && !F.membership[i];
    if (unfoundedValid) *unfoundedValid = true;
  }
  return false;
}

bool IsUnfoundedSet(const GATOMSET& X, const GINTERPRET& I, const std::vector<GRULE*>& rules) {
  return unfoundedOver(X, I, std::vector<const GRULE*>(rules.begin(), rules.end()));
}

bool IsUnfoundedSet(const GATOMSET& X, const GINTERPRET& I, const GRULES& rules,
                    std::vector<GRULE*>* collected) {
  std::vector<const GRULE*> all;
  for (const GRULE& r : rules) {
    all.push_back(&r);
    if (!collected || !r.hasHead()) continue;
    for (const GATOM& h : *r.getHead()) {
      if (X.membership[h.getIndex()]) {
        collected->push_back(const_cast<GRULE*>(&r));
        break;
      }
    }
  }
  return unfoundedOver(X, I, all);
}

namespace {

bool printAnswerSet(MODEL_GENERATOR* generator, const GINTERPRET* model) {
  std::cout << "{";
  bool written = false;
  for (unsigned i = 0; model && i < GINTERPRET::SIZE; ++i) {
    if (!isTrueValue(model->values[i]) || GATOM(i).getTheRealOne().isCensored()) continue;
    std::cout << (written ? ", " : "") << GATOM(i);
    written = true;
  }
  std::cout << "}" << std::endl;
  if (generator && generator->boundFinal) generator->reportedAnswerSet();
  return true;
}

}  // namespace

bool DatalogCallback(MODEL_GENERATOR* generator, const INTERPRET*, const GINTERPRET* model) {
  return printAnswerSet(generator, model);
}

bool BraveCallback(MODEL_GENERATOR* generator, const INTERPRET*, const GINTERPRET* model) {
  return printAnswerSet(generator, model);
}

bool CautiousCallback(MODEL_GENERATOR* generator, const INTERPRET*, const GINTERPRET* model) {
  return printAnswerSet(generator, model);
}

void PrintFinalStatistics(const MODEL_GENERATOR*) {}
