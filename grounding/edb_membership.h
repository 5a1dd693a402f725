// EDB_MEMBERSHIP: whether a ground atom is a fact of EDB, by one hash probe into a table per
// predicate whose slots hold the numbers of the facts' tree nodes.
#pragma once

#include <cstdint>
#include <vector>

#include "model/atom.h"
#include "model/atomset.h"

// Facts take no status entry of their own: a slot is one word, the fact's node number in
// the low bits and the top bits of the atom's hash above them (as many as node numbers leave
// free), and the atom itself is read from its node. Valid while the sets it was built from
// stay as they were.
class EDB_MEMBERSHIP {
 public:
  // Takes every fact of edb, replacing what was there.
  void build(const VATOMSET& edb);
  bool contains(const ATOM& atom) const;
  void clear();

 private:
  std::vector<std::vector<std::uint32_t> > tables;  // by predicate index; 0: a free slot
  std::uint32_t idMask = 0;
};
