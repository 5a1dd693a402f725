// GINTERPRET: a truth value per ground atom with the must-be-true count, the undo trails of
// values and of weak-constraint sums, and the current cost; TruthValue and its tests.
#pragma once

#include <memory>
#include <utility>
#include <vector>

#include "model/cost.h"

// The value of a ground atom. Every value above 3 is true.
enum TruthValue : unsigned char {
  UNDEFINED = 0,
  FALSE = 1,
  MUST_BE_TRUE = 2,  // still undefined, but has to become true
  TRUE_FROM_MUST_BE_TRUE = 4,
  TRUE_FROM_UNDEFINED = 8,
};

inline bool isTrueValue(TruthValue v) { return v > 3; }
inline bool isTrueOrMustBeTrue(TruthValue v) { return v > 3 || v == MUST_BE_TRUE; }

class GINTERPRET {
 public:
  // The first member of a trail entry that marks where a tentative step began.
  static constexpr unsigned MARKER = ~0u;

  // SIZE values, all initial; no must-be-true atom, not recording, empty trails, a cost of
  // levels zero sums.
  GINTERPRET(unsigned levels, TruthValue initial);
  // Values, count and cost; the copy starts without recording and with empty trails.
  GINTERPRET(const GINTERPRET& other);
  // Every member, recording flag and trails included.
  GINTERPRET& operator=(const GINTERPRET& other);
  ~GINTERPRET() = default;

  // Sets an atom's value, first recording the old one when recording is on. Leaves
  // mustBeTrueCount alone.
  void assign(unsigned atom, TruthValue value) {
    if (recording) undoTrail.emplace_back(atom, values[atom]);
    values[atom] = value;
  }

  // Opens a tentative step: a marker on both trails.
  void pushMarker() {
    undoTrail.emplace_back(MARKER, UNDEFINED);
    costUndoTrail.emplace_back(MARKER, 0);
  }
  // Closes the newest step: restores the values back to the marker, newest first, keeping
  // mustBeTrueCount in step, then the level sums back to their marker; both markers go.
  // Without a marker the whole trail is undone.
  void undoToMarker();

  // Indexed by ground-atom index; null when made with no ground atoms.
  std::unique_ptr<TruthValue[]> values;
  int mustBeTrueCount;
  bool recording;
  std::vector<std::pair<unsigned, TruthValue>> undoTrail;
  // (level from 1, the level's sum before it changed).
  std::vector<std::pair<unsigned, COST::Sum>> costUndoTrail;
  // Sums of the violated weak constraints' weights per level, in thousandths.
  COST cost;

  // The number of ground atoms; set once grounding is complete, before any is made.
  static unsigned SIZE;
};
