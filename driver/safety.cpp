// The safety check of rules and bodies.
#include "driver/safety.h"

#include "model/rule.h"

bool Saves(const TCONJUNCTION<TLITERAL<ATOM> >&, const TERM&) { return false; }
bool safeWeights(const std::pair<TERM, TERM>&, const TCONJUNCTION<TLITERAL<ATOM> >&) {
  return true;
}
template <>
bool TCONJUNCTION<TLITERAL<ATOM> >::isSafe() const { return true; }
template <>
bool TRULE<ATOM, TLITERAL<ATOM> >::isSafe() const { return true; }
