// EDB_MEMBERSHIP: the per-predicate tables of fact nodes, each made from its set when first
// asked about, and the probe that compares a candidate with the atom of its node.
#include "grounding/edb_membership.h"

#include <algorithm>
#include <bit>

#include "model/atom_tree.h"

namespace {

std::uint32_t hashOf(const ATOM& atom) { return static_cast<std::uint32_t>(ATOM_hasher()(atom)); }

}  // namespace

void EDB_MEMBERSHIP::build(const VATOMSET& edb) {
  clear();
  facts = &edb;
  tables.resize(edb.size());
}

void EDB_MEMBERSHIP::make(unsigned p) const {
  Table& table = tables[p];
  table.made = true;
  const ATOMSET& set = (*facts)[p];
  if (set.empty()) return;
  // The node numbers of the facts decide how many low bits a slot gives them.
  std::uint32_t greatest = 0;
  for (ATOMSET::const_iterator it = set.begin(); it != set.end(); ++it)
    greatest = std::max(greatest, it.node());
  const unsigned bits = static_cast<unsigned>(std::bit_width(greatest));
  table.idMask = bits >= 32 ? ~std::uint32_t{0} : (std::uint32_t{1} << bits) - 1;
  // At most three quarters full.
  std::size_t size = std::bit_ceil(set.size() + set.size() / 3 + 1);
  table.slots.assign(std::max<std::size_t>(size, 16), 0);
  const std::size_t mask = table.slots.size() - 1;
  for (ATOMSET::const_iterator it = set.begin(); it != set.end(); ++it) {
    const std::uint32_t hash = hashOf(*it);
    std::size_t i = hash & mask;
    while (table.slots[i] != 0) i = (i + 1) & mask;
    table.slots[i] = (hash & ~table.idMask) | it.node();
  }
}

bool EDB_MEMBERSHIP::contains(const ATOM& atom) const {
  const unsigned p = atom.getIndex();
  if (p >= tables.size()) return false;
  if (!tables[p].made) make(p);
  const Table& table = tables[p];
  if (table.slots.empty()) return false;
  const std::uint32_t hash = hashOf(atom);
  const std::size_t mask = table.slots.size() - 1;
  for (std::size_t i = hash & mask;; i = (i + 1) & mask) {
    const std::uint32_t slot = table.slots[i];
    if (slot == 0) return false;
    if (((slot ^ hash) & ~table.idMask) != 0) continue;
    if (orderAtoms(atom, ATOM_NODE_STORE::node(slot & table.idMask).atom) == 0) return true;
  }
}

void EDB_MEMBERSHIP::clear() {
  std::vector<Table>().swap(tables);
  facts = nullptr;
}
