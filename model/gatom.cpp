// Ground atoms: interning into the global tables and printing.
// The tables are defined here.
#include "model/gatom.h"

#include "driver/exit.h"

GATOM_TABLE GATOM::h2iTable;
GATOM_TABLE& GATOM::i2hTable = GATOM::h2iTable;
bool GATOM::frozen = false;

GATOM::GATOM(const ATOM& atom) {
  auto [i, inserted] = h2iTable.intern(atom);
  index = i;
  if (inserted && frozen) InternalError("freeze violation");
}

std::ostream& operator<<(std::ostream& out, const GATOM& atom) {
  return out << atom.getTheRealOne();
}
