// Argument lists of atoms: their printed form (the block itself lives in the header).
#include "model/terms.h"

std::ostream& operator<<(std::ostream& out, const TERMS& terms) {
  for (std::size_t i = 0; i < terms.size(); ++i) {
    if (i) out << ',';
    out << terms[i];
  }
  return out;
}
