// Tests of the selectivity statistics: counts kept current through insertions and erasures
// give the same values as enumerating the interpretations.
#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "driver/program.h"
#include "grounding/selectivity.h"
#include "model/interpret.h"

namespace {

using P = PREDICATE_NAMES;

TERM var(unsigned n) { return TERM(TERM::KIND::VARIABLE, n); }
TERM num(int v) { return TERM(v, 0); }

ATOM atom(const std::vector<TERM>& args) { return ATOM("sel_q/2", &args, P::typeIDB); }

// The selectivity of the pattern sel_q(X, Y) computed by enumeration (a fresh, untracked
// dictionary).
double byScan(const INTERPRET* delta, bool considerDelta, unsigned i) {
  DBDICTIONARY scan;
  return scan.getSelectivity(atom({var(0), var(1)}), considerDelta, i, delta);
}

TEST(Selectivity, TrackedCountsAgreeWithEnumeration) {
  I.clear();
  atom({num(0), num(0)});  // interned before the dictionaries take the predicate table's size
  INTERPRET slots[2];
  DBDICTIONARY tracked;
  tracked.track(I, &slots[0], &slots[1]);
  std::mt19937 random(7);
  auto pick = [&](unsigned n) { return static_cast<unsigned>(random() % n); };
  for (int step = 0; step < 3000; ++step) {
    ATOM a = atom({num(static_cast<int>(pick(12))), num(static_cast<int>(pick(5)))});
    unsigned p = a.getIndex();
    int where = static_cast<int>(pick(3)) - 1;
    INTERPRET& target = where < 0 ? I : slots[where];
    VATOMSET& part = pick(2) ? target.positive : target.undefined;
    switch (pick(4)) {
      case 0:
      case 1:
        if (part.add(a).second) tracked.noteInsert(where, a);
        break;
      case 2:
        if (p < part.size() && part[p].erase(a)) tracked.noteErase(where, a);
        break;
      default:
        if (where >= 0 && pick(8) == 0) {
          target.positive.foreach([&](const ATOM& x) { tracked.noteErase(where, x); });
          target.undefined.foreach([&](const ATOM& x) { tracked.noteErase(where, x); });
          target.clear();
          tracked.noteEmptied(where);
        } else if (where >= 0 && pick(16) == 0) {
          // Both slots emptied, as at the end of a component: their counts may be freed,
          // and counting starts again from nothing.
          for (int s = 0; s < 2; ++s) {
            slots[s].positive.foreach([&](const ATOM& x) { tracked.noteErase(s, x); });
            slots[s].undefined.foreach([&](const ATOM& x) { tracked.noteErase(s, x); });
            slots[s].clear();
            tracked.noteEmptied(s);
          }
          tracked.releaseTrackedCounts({p});
        }
        break;
    }
    if (step % 50 != 0) continue;
    for (unsigned i = 0; i < 2; ++i) {
      for (const INTERPRET* delta : {static_cast<const INTERPRET*>(nullptr),
                                     static_cast<const INTERPRET*>(&slots[0]),
                                     static_cast<const INTERPRET*>(&slots[1])}) {
        for (bool considerDelta : {false, true}) {
          tracked.clear();
          double got = tracked.getSelectivity(atom({var(0), var(1)}), considerDelta, i, delta);
          EXPECT_EQ(got, byScan(delta, considerDelta, i))
              << "step " << step << " position " << i;
        }
      }
    }
  }
  I.clear();
}

}  // namespace
