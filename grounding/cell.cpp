// The instantiation cell: construction over a literal and a substitution, the phases over
// EDB, I and the delta interpretation, and the walk through index ranges.
#include "grounding/cell.h"

void ARGUMENT_BITS::push_back(bool) {}
bool ARGUMENT_BITS::any() const { return false; }
void ARGUMENT_BITS::clear() {}

cell::cell(const TLITERAL<ATOM>& literal, const TERM*, const INTERPRET*, const unsigned*,
           const unsigned*, int consider, const INDEX_TYPE*, int indexArgument)
    : predicateType(literal.getType()), consider(consider), indexArgument(indexArgument) {}
void cell::initializeStatus(const TLITERAL<ATOM>&, const TERM*) {}
void cell::setpInstances(const TLITERAL<ATOM>&, const INTERPRET*, const TERM*,
                         const INDEX_TYPE*) {}
void cell::find(const TLITERAL<ATOM>&, const TERM*, const INDEX_TYPE*, const INTERPRET*) {}
void cell::findByIndices(const TLITERAL<ATOM>&, const TERM*, const INDEX_TYPE*) {}
void cell::goToNextSubstAtom(const TLITERAL<ATOM>&, const INTERPRET&, const INTERPRET*,
                             const TERM*, const INDEX_TYPE*) {}
PART_OF_INTERPRET cell::lastPhase() const { return phase; }
const INTERPRET* cell::interpretationOf(PART_OF_INTERPRET, const INTERPRET* delta) { return delta; }
void cell::crossPhases(const TLITERAL<ATOM>&, const TERM*, const INDEX_TYPE*, const INTERPRET*) {}
