// The debug listings of the program as read, written before grounding: facts, rules,
// constraints and weak constraints, each selected by its bit of the listing mask.
#pragma once

#include <iostream>

// Writes, in this order and each only when its bit is set: "{", every fact of EDB followed
// by one blank, "}" (ListEDB); the rules of IDB (ListIDB), the constraints
// (ListConstraints) and the weak constraints (ListWConstraints), one per line.
void printListingsBeforeGrounding(unsigned listingMask, std::ostream& out = std::cout);
