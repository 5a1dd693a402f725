// Atom sets: insertion into the per-predicate sets, the censored printers and the visit
// functors that list facts.
#include "model/atomset.h"

#include <algorithm>
#include <cstdint>
#include <sstream>
#include <utility>

bool ObjectsExist = false;

namespace {

// Atoms of one predicate and arity, none an aggregate: then keys of their first two
// arguments can order them.
bool keyable(const std::vector<ATOM>& atoms) {
  const ATOM& first = atoms.front();
  const unsigned predicate = first.getIndex();
  const TERMS* args = first.getParams();
  const std::size_t arity = args ? args->size() : 0;
  for (const ATOM& atom : atoms) {
    if (atom.isAggregate() || atom.getIndex() != predicate) return false;
    const TERMS* a = atom.getParams();
    if ((a ? a->size() : 0) != arity) return false;
  }
  return true;
}

}  // namespace

void ATOMSET::placePendingAtoms(bool keepRoom) const {
  // Equal atoms are alike in every part, so which of them stays does not matter. Sorted,
  // each atom's place is near the one placed before, where the tree's search starts; the
  // order only speeds the placing up. The positions are sorted rather than the atoms,
  // which would cost a move of a counted reference each.
  // Atoms that came in order (facts read in ascending order, say) are placed as they are.
  const std::vector<ATOM>& atomsToPlace = pending;
  auto before = [&atomsToPlace](std::uint32_t a, std::uint32_t b) {
    return orderAtoms(atomsToPlace[a], atomsToPlace[b]) < 0;
  };
  std::size_t sorted = 1;
  while (sorted < pending.size() && !before(static_cast<std::uint32_t>(sorted),
                                            static_cast<std::uint32_t>(sorted - 1)))
    ++sorted;
  if (sorted >= pending.size()) {
    for (ATOM& atom : pending) atoms.insert(std::move(atom));
  } else if (keyable(pending)) {
    // The keys of the first two arguments settle nearly every comparison without reading
    // the atoms; only ties on both, with more arguments, compare the atoms.
    struct KEYED {
      std::uint64_t first, second;
      std::uint32_t at;
    };
    static std::vector<KEYED> keyed;
    keyed.resize(pending.size());
    // Read through a const view: the writable access would copy a shared argument list.
    const TERMS* args = atomsToPlace.front().getParams();
    const std::size_t arity = args ? args->size() : 0;
    for (std::size_t i = 0; i < atomsToPlace.size(); ++i) {
      const TERMS* a = atomsToPlace[i].getParams();
      keyed[i] = KEYED{arity > 0 ? termOrderKey((*a)[0]) : 0, arity > 1 ? termOrderKey((*a)[1]) : 0,
                       static_cast<std::uint32_t>(i)};
    }
    const bool more = arity > 2;
    std::sort(keyed.begin(), keyed.end(), [&](const KEYED& a, const KEYED& b) {
      if (a.first != b.first) return a.first < b.first;
      if (a.second != b.second) return a.second < b.second;
      return more && before(a.at, b.at);
    });
    for (const KEYED& k : keyed) atoms.insert(std::move(pending[k.at]));
  } else {
    static std::vector<std::uint32_t> order;
    order.resize(pending.size());
    for (std::size_t i = 0; i < order.size(); ++i) order[i] = static_cast<std::uint32_t>(i);
    std::sort(order.begin(), order.end(), before);
    for (std::uint32_t i : order) atoms.insert(std::move(pending[i]));
  }
  if (keepRoom)
    pending.clear();
  else
    std::vector<ATOM>().swap(pending);
}

std::pair<ATOMSET::const_iterator, bool> ATOMSET::moveInto(ATOMSET& target,
                                                           const_iterator position) {
  target.placePending();
  return atoms.moveInto(target.atoms, position);
}

bool printCensored(std::ostream& out, const ATOM& atom, bool written) {
  if (atom.isCensored()) return written;
  if (written) out << ", ";
  if (ObjectsExist)
    atom.printWithoutObjectID(out);
  else
    out << atom;
  return true;
}

bool ATOMSET::printCensored(std::ostream& out, bool written) const {
  for (const ATOM& atom : *this) written = ::printCensored(out, atom, written);
  return written;
}

ATOMSET& VATOMSET::setFor(unsigned predicate) {
  std::size_t wanted = ATOM::Predicates.size();
  if (wanted <= predicate) wanted = predicate + 1;
  while (sets.size() < wanted) sets.emplace_back();
  noteFilled(predicate);
  return sets[predicate];
}

std::pair<ATOMSET::const_iterator, bool> VATOMSET::add(const ATOM& atom) {
  return setFor(atom.getIndex()).insert(atom);
}

std::pair<ATOMSET::const_iterator, bool> VATOMSET::add(ATOM&& atom) {
  return setFor(atom.getIndex()).insert(std::move(atom));
}

void VATOMSET::addLater(ATOM&& atom) { setFor(atom.getIndex()).insertLater(std::move(atom)); }

bool VATOMSET::printCensored(std::ostream& out, bool written) const {
  for (const ATOMSET& set : sets) written = set.printCensored(out, written);
  return written;
}

const ATOMSET& VATOMSET::emptySet() {
  static const ATOMSET none;
  return none;
}

void PrintEDB::operator()(const ATOM& atom) const {
  if (atom.getType() == PREDICATE_NAMES::typeAggregate) {
    names.emplace_back();
    return;
  }
  // One buffer for all texts: the listing visits every fact once.
  static std::ostringstream text;
  text.str(std::string());
  if (atom.isCensored()) text << '#';
  text << atom;
  names.push_back(text.str());
}

void InterpretAtomAsRulePrinter::operator()(const ATOM& atom) const {
  out << atom << "." << std::endl;
}
