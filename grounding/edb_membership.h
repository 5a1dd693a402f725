// EDB_MEMBERSHIP: whether a ground atom is a fact of EDB, by one hash probe into a table per
// predicate whose slots hold the numbers of the facts' tree nodes.
#pragma once

#include <cstdint>
#include <vector>

#include "model/atom.h"
#include "model/atomset.h"

// Facts take no status entry: a slot is one word, the fact's node number in the low bits and
// the top bits of the atom's hash above them (as many as the predicate's node numbers leave
// free), and the atom itself is read from its node. A predicate's table is made when it is
// first asked about, so facts that are only ever enumerated cost nothing here. Valid while
// the sets it was given stay as they were.
class EDB_MEMBERSHIP {
 public:
  // Answers from now on for the facts of edb, forgetting earlier tables.
  void build(const VATOMSET& edb);
  bool contains(const ATOM& atom) const;
  void clear();

 private:
  struct Table {
    bool made = false;
    std::uint32_t idMask = 0;
    std::vector<std::uint32_t> slots;  // 0: a free slot
  };
  // Makes the table of predicate p from its facts.
  void make(unsigned p) const;

  const VATOMSET* facts = nullptr;
  mutable std::vector<Table> tables;  // by predicate index
};
