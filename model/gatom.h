// Ground atoms: an atom interned once more, as a dense index from 0; the tables from atom to
// index and back, and the freeze that forbids new ground atoms after grounding.
#pragma once

#include <ostream>
#include <vector>

#include "model/atom.h"
#include "model/gatom_table.h"

class GATOM {
 public:
  GATOM() : index(0) {}
  // A ground atom by its index.
  explicit GATOM(unsigned i) : index(i) {}
  // Interns a ground atom; a new one after the freeze is an internal error.
  explicit GATOM(const ATOM& atom);

  unsigned getIndex() const { return index; }
  // The atom behind the index.
  const ATOM& getTheRealOne() const { return *i2hTable[index]; }

  friend int operator!=(const GATOM& a, const GATOM& b) {
    return a.index < b.index ? -1 : (a.index > b.index ? 1 : 0);
  }
  friend bool operator==(const GATOM& a, const GATOM& b) { return a.index == b.index; }
  friend bool operator<(const GATOM& a, const GATOM& b) { return a.index < b.index; }

  // Atom to index; i2hTable is the same table read from index to atom (atoms there never
  // move).
  static GATOM_TABLE h2iTable;
  static GATOM_TABLE& i2hTable;
  static bool frozen;

 private:
  unsigned index;
};

std::ostream& operator<<(std::ostream& out, const GATOM& atom);
