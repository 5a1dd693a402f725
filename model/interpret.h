// INTERPRET: an interpretation over non-ground atoms, a true part and an undefined part,
// with the enumerators of either part, literal truth and the move from undefined to true.
#pragma once

#include <utility>

#include "model/atom.h"
#include "model/atomset.h"
#include "model/literal.h"

class INTERPRET {
 public:
  // The enumerators over a's predicate in the true and in the undefined part.
  void findInPositivePart(const ATOM& a, ATOMSET::FIND_RESULT& result) const {
    result = positive.find(a);
  }
  void findInUndefinedPart(const ATOM& a, ATOMSET::FIND_RESULT& result) const {
    result = undefined.find(a);
  }

  // A positive literal: its atom is true. A negative one: its atom is neither true nor
  // undefined.
  bool isTrue(const TLITERAL<ATOM>& l) const {
    if (!l.isNegative()) return positive.contains(l.getAtom());
    return !positive.contains(l.getAtom()) && !undefined.contains(l.getAtom());
  }

  // Takes an atom equal to a out of the undefined part and adds a to the true part; the
  // position in the true part and whether a was new there. The flag has no effect.
  std::pair<ATOMSET::const_iterator, bool> addPositive(const ATOM& a, bool = false);

  // Empties both parts.
  void clear() {
    positive.clear();
    undefined.clear();
  }

  VATOMSET positive;   // true atoms
  VATOMSET undefined;  // derived, not yet decided
};
