// Projection rewriting. This build projects nothing: the rules and constraints stay as
// they are and no auxiliary rule is made.
#include "rewriting/rewrite.h"

void ProjectionRewriting(std::vector<TRULE<ATOM, TLITERAL<ATOM> > >&) {}

void ProjectionRewriting(std::vector<TCONSTRAINT<TLITERAL<ATOM> > >&,
                         std::vector<TRULE<ATOM, TLITERAL<ATOM> > >&) {}
