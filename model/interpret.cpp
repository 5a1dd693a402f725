// INTERPRET: moving an atom from the undefined part to the true part.
#include "model/interpret.h"

std::pair<ATOMSET::const_iterator, bool> INTERPRET::addPositive(const ATOM& a, bool) {
  // Adding first keeps a valid when it is the very atom held in the undefined part.
  std::pair<ATOMSET::const_iterator, bool> result = positive.add(a);
  undefined.erase(*result.first);
  return result;
}
