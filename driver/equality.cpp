// Elimination of the equality literals of a body. Not done yet: the body keeps its
// equalities, which the grounder evaluates as built-ins, and none is taken to be impossible.
#include "driver/equality.h"

bool bindTermOfBuiltinEquality(TDISJUNCTION<ATOM>*, TCONJUNCTION<TLITERAL<ATOM> >&) {
  return true;
}
