// Aggregate atoms: placeholder definitions of copying, instantiation, order and printing
// until aggregates carry their guards and functions.
#include "model/aggregate.h"

AGGREGATEATOM::AGGREGATEATOM(const AGGREGATEATOM&) {}

AGGREGATEATOM::AGGREGATEATOM(const AGGREGATEATOM&, const TERM*) {}

AGGREGATEATOM::~AGGREGATEATOM() {}

int compareAggregateAtoms(const AGGREGATEATOM&, const AGGREGATEATOM&) { return 0; }

std::ostream& operator<<(std::ostream& out, const AGGREGATEATOM&) { return out; }
