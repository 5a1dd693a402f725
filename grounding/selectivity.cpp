// Selectivity statistics: lazy per-predicate counts of distinct argument values over EDB, I
// and the delta interpretation.
#include "grounding/selectivity.h"

#include <algorithm>

#include "driver/program.h"
#include "model/complex_term.h"

DBDICTIONARY* dictionary = nullptr;

DBDICTIONARY::DBDICTIONARY()
    : predicateCount(ATOM::Predicates.size()),
      computed(predicateCount, false),
      offsets(predicateCount),
      arities(predicateCount) {
  std::size_t total = 0;
  for (unsigned p = 0; p < predicateCount; ++p) {
    offsets[p] = total;
    arities[p] = ATOM::Predicates.getArity(p);
    total += arities[p];
  }
  selectivity.assign(total, 0.0);
}

void DBDICTIONARY::computeSelectivity(const ATOM& atom, bool considerDelta,
                                      const INTERPRET* delta) {
  unsigned p = atom.getIndex();
  if (p >= predicateCount) return;
  computed[p] = true;
  if (atom.getType() == PREDICATE_NAMES::typeEDB) {
    computeSelectivity(atom, EDB.find(atom));
  } else {
    computeSelectivity(atom, I.undefined.find(atom));
    computeSelectivity(atom, I.positive.find(atom));
    if (considerDelta && delta) {
      computeSelectivity(atom, delta->undefined.find(atom));
      computeSelectivity(atom, delta->positive.find(atom));
    }
  }
  forgetSeen();
}

void DBDICTIONARY::forgetSeen() {
  if (++computation != 0) return;
  // The numbers wrapped around: start again from a clean slate.
  for (std::vector<unsigned>& seen : seenIn) std::fill(seen.begin(), seen.end(), 0u);
  computation = 1;
}

void DBDICTIONARY::computeSelectivity(const ATOM& atom, ATOMSET::FIND_RESULT enumerator) {
  unsigned p = atom.getIndex();
  const std::vector<TERM>* pattern = atom.getParams();
  if (p >= predicateCount || !pattern) return;
  double* entries = selectivity.data() + offsets[p];
  std::size_t width = std::min<std::size_t>(pattern->size(), arities[p]);
  // The positions to count: a variable or a function term that is not ground.
  positions.clear();
  for (std::size_t i = 0; i < width; ++i) {
    const TERM& t = (*pattern)[i];
    if (t.isVar() || (t.isComplex() && !t.getComplex().isGround())) positions.push_back(i);
  }
  if (positions.empty()) return;
  if (seenIn.size() < width) seenIn.resize(width);
  for (; !enumerator.atEnd(); enumerator++) {
    const std::vector<TERM>* values = enumerator->getParams();
    if (!values) continue;
    std::size_t n = values->size();
    for (std::size_t i : positions) {
      if (i >= n) break;
      // Only the table index counts, not the kind of the value.
      if (see(i, (*values)[i].getIndex())) entries[i] += 1.0;
    }
  }
}

void DBDICTIONARY::clear(unsigned p) {
  if (p >= predicateCount) return;
  computed[p] = false;
  std::fill_n(selectivity.begin() + static_cast<std::ptrdiff_t>(offsets[p]), arities[p], 0.0);
}

void DBDICTIONARY::clear() {
  std::fill(computed.begin(), computed.end(), false);
  std::fill(selectivity.begin(), selectivity.end(), 0.0);
}
