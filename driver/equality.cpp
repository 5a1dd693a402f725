// Elimination of the equality literals of a body.
#include "driver/equality.h"

bool bindTermOfBuiltinEquality(TDISJUNCTION<ATOM>*, TCONJUNCTION<TLITERAL<ATOM> >&) {
  return true;
}
