// GATOMSET: the byte array of a set of ground atoms, its copies and its order.
#include "model/gatomset.h"

#include <cstring>

unsigned GATOMSET::SIZE = 0;

GATOMSET::GATOMSET() : membership(new unsigned char[SIZE]()) {}

GATOMSET::GATOMSET(const GATOMSET& other) : membership(new unsigned char[SIZE]) {
  std::memcpy(membership.get(), other.membership.get(), SIZE);
}

GATOMSET& GATOMSET::operator=(const GATOMSET& other) {
  if (this != &other) std::memcpy(membership.get(), other.membership.get(), SIZE);
  return *this;
}

void GATOMSET::reset() { std::memset(membership.get(), 0, SIZE); }

bool operator<(const GATOMSET& a, const GATOMSET& b) {
  return std::memcmp(a.membership.get(), b.membership.get(), GATOMSET::SIZE) < 0;
}
