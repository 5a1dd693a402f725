// Ground atoms: interning into the global tables and printing.
// The tables are defined here.
#include "model/gatom.h"

#include "driver/exit.h"

GATOM::TABLE GATOM::h2iTable;
std::vector<const ATOM*> GATOM::i2hTable;
bool GATOM::frozen = false;

GATOM::GATOM(const ATOM& atom) {
  auto [it, inserted] = h2iTable.try_emplace(atom, static_cast<unsigned>(i2hTable.size()));
  index = it->second;
  if (inserted) {
    i2hTable.push_back(&it->first);
    if (frozen) InternalError("freeze violation");
  }
}

std::ostream& operator<<(std::ostream& out, const GATOM& atom) {
  return out << atom.getTheRealOne();
}
