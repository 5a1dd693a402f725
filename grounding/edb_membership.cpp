// EDB_MEMBERSHIP: the per-predicate tables of fact nodes, built at once from the sets, and the
// probe that compares a candidate with the atom of its node.
#include "grounding/edb_membership.h"

#include <algorithm>
#include <bit>

#include "model/atom_tree.h"

namespace {

std::uint32_t hashOf(const ATOM& atom) { return static_cast<std::uint32_t>(ATOM_hasher()(atom)); }

}  // namespace

void EDB_MEMBERSHIP::build(const VATOMSET& edb) {
  clear();
  // The node numbers of the facts decide how many low bits a slot gives them.
  std::uint32_t greatest = 0;
  for (const ATOMSET& set : edb)
    for (ATOMSET::const_iterator it = set.begin(); it != set.end(); ++it)
      greatest = std::max(greatest, it.node());
  const unsigned bits = static_cast<unsigned>(std::bit_width(greatest));
  idMask = bits >= 32 ? ~std::uint32_t{0} : (std::uint32_t{1} << bits) - 1;

  tables.resize(edb.size());
  for (std::size_t p = 0; p < edb.size(); ++p) {
    const ATOMSET& set = edb[static_cast<unsigned>(p)];
    if (set.empty()) continue;
    // At most three quarters full.
    std::size_t size = std::bit_ceil(set.size() + set.size() / 3 + 1);
    std::vector<std::uint32_t>& slots = tables[p];
    slots.assign(std::max<std::size_t>(size, 16), 0);
    const std::size_t mask = slots.size() - 1;
    for (ATOMSET::const_iterator it = set.begin(); it != set.end(); ++it) {
      const std::uint32_t hash = hashOf(*it);
      std::size_t i = hash & mask;
      while (slots[i] != 0) i = (i + 1) & mask;
      slots[i] = (hash & ~idMask) | it.node();
    }
  }
}

bool EDB_MEMBERSHIP::contains(const ATOM& atom) const {
  const unsigned p = atom.getIndex();
  if (p >= tables.size() || tables[p].empty()) return false;
  const std::vector<std::uint32_t>& slots = tables[p];
  const std::uint32_t hash = hashOf(atom);
  const std::size_t mask = slots.size() - 1;
  for (std::size_t i = hash & mask;; i = (i + 1) & mask) {
    const std::uint32_t slot = slots[i];
    if (slot == 0) return false;
    if (((slot ^ hash) & ~idMask) != 0) continue;
    if (orderAtoms(atom, ATOM_NODE_STORE::node(slot & idMask).atom) == 0) return true;
  }
}

void EDB_MEMBERSHIP::clear() {
  std::vector<std::vector<std::uint32_t> >().swap(tables);
  idMask = 0;
}
