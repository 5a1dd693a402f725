// Literals: the listing forms of non-ground and ground literals, and of ground atoms in
// statements (plain or "-satlike").
#include "model/literal.h"

#include "driver/options.h"

void printListingAtom(std::ostream& out, const GATOM& atom) {
  const ATOM& real = atom.getTheRealOne();
  if (OptionPrintSATlike && real.getType() != PREDICATE_NAMES::typeAggregate)
    out << atom.getIndex();
  else
    out << real;
}

std::ostream& operator<<(std::ostream& out, const TLITERAL<ATOM>& literal) {
  if (literal.isNegative()) out << "not ";
  printListingAtom(out, literal.getAtom());
  return out;
}

std::ostream& operator<<(std::ostream& out, const TLITERAL<GATOM>& literal) {
  if (literal.isNegative()) out << "not ";
  printListingAtom(out, literal.getAtom());
  return out;
}
