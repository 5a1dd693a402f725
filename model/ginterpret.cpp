// GINTERPRET: construction and copies of ground interpretations, and undoing a tentative
// step from the trails.
#include "model/ginterpret.h"

#include <algorithm>

// Builds and copies the value arrays, whose length is SIZE, and rolls back a tentative step by
// popping both trails to their newest markers. SIZE must therefore stay unchanged while
// interpretations exist.
unsigned GINTERPRET::SIZE = 0;

GINTERPRET::GINTERPRET(unsigned levels, TruthValue initial)
    : mustBeTrueCount(0), recording(false), cost(levels, 0) {
  if (SIZE != 0) {
    values.reset(new TruthValue[SIZE]);
    std::fill(values.get(), values.get() + SIZE, initial);
  }
}

GINTERPRET::GINTERPRET(const GINTERPRET& other)
    : mustBeTrueCount(other.mustBeTrueCount), recording(false), cost(other.cost) {
  if (other.values) {
    values.reset(new TruthValue[SIZE]);
    std::copy(other.values.get(), other.values.get() + SIZE, values.get());
  }
}

GINTERPRET& GINTERPRET::operator=(const GINTERPRET& other) {
  if (this == &other) return *this;
  if (!other.values) {
    values.reset();
  } else {
    // An array already present is reused, since all have SIZE entries.
    if (!values) values.reset(new TruthValue[SIZE]);
    std::copy(other.values.get(), other.values.get() + SIZE, values.get());
  }
  mustBeTrueCount = other.mustBeTrueCount;
  recording = other.recording;
  undoTrail = other.undoTrail;
  costUndoTrail = other.costUndoTrail;
  cost = other.cost;
  return *this;
}

void GINTERPRET::undoToMarker() {
  while (!undoTrail.empty()) {
    std::pair<unsigned, TruthValue> entry = undoTrail.back();
    undoTrail.pop_back();
    if (entry.first == MARKER) break;
    TruthValue& value = values[entry.first];
    // Undoing also reverses the count. If atom 5 went from UNDEFINED to MUST_BE_TRUE to
    // TRUE_FROM_MUST_BE_TRUE, the first pop restores MUST_BE_TRUE and adds one, the second
    // restores UNDEFINED and subtracts one.
    if (value == MUST_BE_TRUE)
      --mustBeTrueCount;
    else if (entry.second == MUST_BE_TRUE)
      ++mustBeTrueCount;
    value = entry.second;
  }
  while (!costUndoTrail.empty()) {
    std::pair<unsigned, COST::Sum> entry = costUndoTrail.back();
    costUndoTrail.pop_back();
    if (entry.first == MARKER) break;
    // Levels count from 1, so level 1 is sums[0].
    cost.sums[entry.first - 1] = entry.second;
  }
}
