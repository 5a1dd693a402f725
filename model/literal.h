// Literals: an atom (ATOM or ground GATOM) with a negation-as-failure flag, their order,
// equality and listing form.
#pragma once

#include <ostream>
#include <utility>

#include "model/atom.h"
#include "model/gatom.h"

// The atom is the base part, so a literal can be used wherever its atom is read. For GATOM
// a literal is just the ground atom's index and the flag.
template <class A>
class TLITERAL : public A {
 public:
  TLITERAL(const A& atom, bool negative) : A(atom), negative(negative) {}
  TLITERAL(A&& atom, bool negative) : A(std::move(atom)), negative(negative) {}

  bool isNegative() const { return negative; }
  void setNegative(bool value) { negative = value; }
  const A& getAtom() const { return *this; }
  A& getAtom() { return *this; }

  // Three-way literal order: positive literals first, then the atom order.
  int operator!=(const TLITERAL& other) const {
    if (negative != other.negative) return negative ? 1 : -1;
    return getAtom() != other.getAtom();
  }
  bool operator==(const TLITERAL& other) const {
    return negative == other.negative && (getAtom() != other.getAtom()) == 0;
  }
  bool operator<(const TLITERAL& other) const { return (*this != other) < 0; }

 private:
  bool negative;
};

static_assert(sizeof(TLITERAL<GATOM>) == 8, "a ground literal is an index and a flag");

// A head or body atom in the listing form: an ATOM as itself; a ground atom as its ATOM, or
// under "-satlike" as its index (atoms of aggregate predicates still as their ATOM).
inline void printListingAtom(std::ostream& out, const ATOM& atom) { out << atom; }
void printListingAtom(std::ostream& out, const GATOM& atom);

// "not " before a negative literal, then the atom's listing form.
std::ostream& operator<<(std::ostream& out, const TLITERAL<ATOM>& literal);
std::ostream& operator<<(std::ostream& out, const TLITERAL<GATOM>& literal);
