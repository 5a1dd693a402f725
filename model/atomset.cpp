// Atom sets: insertion into the per-predicate sets, the censored printers and the visit
// functors that list facts.
#include "model/atomset.h"

#include <algorithm>
#include <cstdint>
#include <sstream>
#include <utility>

#include "driver/exit.h"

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

// The atoms in ascending order, each once. Equal atoms are alike in every part, so which of
// them stays does not matter. The positions are sorted rather than the atoms; atoms that
// came in order (facts read in ascending order, say) stay as they are.
void sortAtoms(std::vector<ATOM>& atoms) {
  auto before = [&atoms](std::uint32_t a, std::uint32_t b) {
    return orderAtoms(atoms[a], atoms[b]) < 0;
  };
  std::size_t sorted = 1;
  bool repeats = false;
  for (; sorted < atoms.size(); ++sorted) {
    const int c = orderAtoms(atoms[sorted - 1], atoms[sorted]);
    if (c > 0) break;
    repeats = repeats || c == 0;
  }
  if (sorted >= atoms.size()) {
    // In order already: only repeats to drop, in place.
    if (repeats) {
      std::size_t kept = 1;
      for (std::size_t i = 1; i < atoms.size(); ++i)
        if (orderAtoms(atoms[kept - 1], atoms[i]) != 0) {
          if (kept != i) atoms[kept] = std::move(atoms[i]);
          ++kept;
        }
      atoms.erase(atoms.begin() + static_cast<std::ptrdiff_t>(kept), atoms.end());
    }
    return;
  }
  static std::vector<std::uint32_t> order;
  order.clear();
  if (keyable(atoms)) {
    // The keys of the first two arguments settle nearly every comparison without reading
    // the atoms; only ties on both, with more arguments, compare the atoms.
    struct KEYED {
      std::uint64_t first, second;
      std::uint32_t at;
    };
    static std::vector<KEYED> keyed;
    keyed.resize(atoms.size());
    // Read through a const view: the writable access would copy a shared argument list.
    const std::vector<ATOM>& view = atoms;
    const TERMS* args = view.front().getParams();
    const std::size_t arity = args ? args->size() : 0;
    for (std::size_t i = 0; i < view.size(); ++i) {
      const TERMS* a = view[i].getParams();
      keyed[i] = KEYED{arity > 0 ? termOrderKey((*a)[0]) : 0, arity > 1 ? termOrderKey((*a)[1]) : 0,
                       static_cast<std::uint32_t>(i)};
    }
    const bool more = arity > 2;
    std::sort(keyed.begin(), keyed.end(), [&](const KEYED& a, const KEYED& b) {
      if (a.first != b.first) return a.first < b.first;
      if (a.second != b.second) return a.second < b.second;
      return more && before(a.at, b.at);
    });
    order.resize(keyed.size());
    for (std::size_t i = 0; i < keyed.size(); ++i) order[i] = keyed[i].at;
  } else {
    order.resize(atoms.size());
    for (std::size_t i = 0; i < order.size(); ++i) order[i] = static_cast<std::uint32_t>(i);
    std::sort(order.begin(), order.end(), before);
  }
  std::vector<ATOM> result;
  result.reserve(atoms.size());
  for (std::uint32_t i : order)
    if (result.empty() || orderAtoms(result.back(), atoms[i]) != 0)
      result.push_back(std::move(atoms[i]));
  atoms.swap(result);
}

}  // namespace

void ATOMSET::closeRun() const {
  LATER* later = this->later();
  std::vector<ATOM>& pending = later->pending;
  if (pending.empty()) return;
  sortAtoms(pending);
  // Nodes taken one after the other mostly lie side by side, so a run is read in order.
  // A run that orders wholly after the one before joins it: facts read in ascending order
  // make a single run, which needs no merge.
  ATOM_NODE_STORE& store = ATOM_NODE_STORE::instance();
  std::vector<std::uint32_t>& runs = later->runs;
  const bool joins =
      !runs.empty() && orderAtoms(ATOM_NODE_STORE::node(later->lastNode).atom, pending.front()) < 0;
  std::uint32_t first = 0, last = joins ? later->lastNode : 0;
  for (ATOM& atom : pending) {
    std::uint32_t id = store.take(std::move(atom));
    if (last)
      ATOM_NODE_STORE::node(last).child[1] = id;
    else
      first = id;
    last = id;
  }
  if (joins) {
    later->lastRunSize += pending.size();
  } else {
    runs.push_back(first);
    later->lastRunSize = pending.size();
  }
  later->lastNode = last;
  pending.clear();
}

void ATOMSET::releaseRuns() const {
  LATER* later = this->later();
  if (!later) return;
  std::vector<std::uint32_t>& runs = later->runs;
  ATOM_NODE_STORE& store = ATOM_NODE_STORE::instance();
  for (std::uint32_t x : runs) {
    while (x) {
      std::uint32_t next = ATOM_NODE_STORE::node(x).child[1];
      store.give(x);
      x = next;
    }
  }
  runs.clear();
}

void ATOMSET::placePendingAtoms() const {
  closeRun();
  LATER* later = this->later();
  std::vector<std::uint32_t> runs = std::move(later->runs);
  const std::size_t lastRunSize = later->lastRunSize;
  dropLater();
  // A single run, ascending and free of repeats, is the new tree as it stands.
  if (runs.size() == 1 && atoms.empty()) {
    atoms.adoptSortedChain(runs.front(), lastRunSize);
    return;
  }
  // The runs merged: a heap of their current nodes, the least atom on top. Each entry
  // carries its atom's predicate, arity and the keys of its first two arguments, which
  // settle nearly every comparison without reading the atoms.
  struct HEAD {
    unsigned predicate;
    unsigned arity;  // ~0u for an aggregate atom, compared as a whole
    std::uint64_t first, second;
    std::uint32_t node;
  };
  auto headOf = [](std::uint32_t x) {
    const ATOM& atom = ATOM_NODE_STORE::node(x).atom;
    HEAD h{atom.getIndex(), ~0u, 0, 0, x};
    if (atom.isAggregate()) return h;
    const TERMS* args = atom.getParams();
    h.arity = args ? static_cast<unsigned>(args->size()) : 0;
    if (h.arity > 0) h.first = termOrderKey((*args)[0]);
    if (h.arity > 1) h.second = termOrderKey((*args)[1]);
    return h;
  };
  auto less = [](const HEAD& a, const HEAD& b) {
    if (a.predicate != b.predicate) return a.predicate < b.predicate;
    if (a.arity == b.arity && a.arity != ~0u) {
      if (a.first != b.first) return a.first < b.first;
      if (a.second != b.second) return a.second < b.second;
      if (a.arity <= 2) return false;
    }
    return orderAtoms(ATOM_NODE_STORE::node(a.node).atom, ATOM_NODE_STORE::node(b.node).atom) < 0;
  };
  std::vector<HEAD> heap;
  heap.reserve(runs.size());
  for (std::uint32_t x : runs) heap.push_back(headOf(x));
  runs.clear();
  std::size_t size = heap.size();
  auto siftDown = [&heap, &less](std::size_t i, std::size_t size) {
    for (;;) {
      std::size_t least = i, l = 2 * i + 1, r = l + 1;
      if (l < size && less(heap[l], heap[least])) least = l;
      if (r < size && less(heap[r], heap[least])) least = r;
      if (least == i) return;
      std::swap(heap[i], heap[least]);
      i = least;
    }
  };
  for (std::size_t i = size / 2; i-- > 0;) siftDown(i, size);

  // Into an empty set the nodes go as one chain, made a balanced tree at the end; into a
  // filled one, their atoms one by one in ascending order.
  const bool fresh = atoms.empty();
  ATOM_NODE_STORE& store = ATOM_NODE_STORE::instance();
  std::uint32_t first = 0, last = 0;
  std::size_t chained = 0;
  // Whether an atom equals the one chained last, from their heads: atoms whose predicates
  // or keys differ differ; only those alike in both are compared.
  HEAD lastHead{};
  auto sameAsLast = [&lastHead](const HEAD& h) {
    if (h.predicate != lastHead.predicate || h.arity != lastHead.arity) return false;
    if (h.arity != ~0u && (h.first != lastHead.first || h.second != lastHead.second)) return false;
    return orderAtoms(ATOM_NODE_STORE::node(lastHead.node).atom, ATOM_NODE_STORE::node(h.node).atom) == 0;
  };
  while (size > 0) {
    const HEAD popped = heap[0];
    std::uint32_t x = popped.node;
    ATOM_NODE& node = ATOM_NODE_STORE::node(x);
    std::uint32_t next = node.child[1];
    if (next) {
      // The run's atom after next comes up some pops later: its arguments are fetched now.
      if (std::uint32_t after = ATOM_NODE_STORE::node(next).child[1]) {
        const ATOM& coming = ATOM_NODE_STORE::node(after).atom;
        __builtin_prefetch(coming.getParams());
      }
      heap[0] = headOf(next);
    } else
      heap[0] = heap[--size];
    siftDown(0, size);
    node.child[1] = 0;
    if (!fresh) {
      atoms.insert(std::move(node.atom));
      store.give(x);
    } else if (last != 0 && sameAsLast(popped)) {
      store.give(x);
    } else {
      if (last)
        ATOM_NODE_STORE::node(last).child[1] = x;
      else
        first = x;
      last = x;
      lastHead = popped;
      ++chained;
    }
  }
  if (fresh) atoms.adoptSortedChain(first, chained);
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

static_assert(sizeof(ATOMSET) == sizeof(ATOM_TREE), "a set costs no more than its tree");

std::uint32_t ATOMSET_STORE::place() {
  STATE& s = state();
  if (std::uint32_t id = s.freeList) {
    s.freeList = nextFree(id);
    return id;
  }
  if (s.used == 0xFFFFFFFFu) InternalError("too many atom sets");
  if ((s.used >> ChunkBits) >= s.chunks.size()) {
    // The first chunk is made with place 0, which is never handed out.
    s.chunks.push_back(static_cast<ATOMSET*>(::operator new(sizeof(ATOMSET) << ChunkBits)));
    chunkTable = s.chunks.data();
  }
  return s.used++;
}

std::uint32_t ATOMSET_STORE::make() {
  std::uint32_t id = place();
  ::new (&at(id)) ATOMSET();
  return id;
}

std::uint32_t ATOMSET_STORE::make(const ATOMSET& other) {
  std::uint32_t id = place();
  ::new (&at(id)) ATOMSET(other);
  return id;
}

void ATOMSET_STORE::drop(std::uint32_t id) {
  at(id).~ATOMSET();
  nextFree(id) = std::exchange(state().freeList, id);
}

VATOMSET::VATOMSET(const VATOMSET& other) { *this = other; }

VATOMSET& VATOMSET::operator=(const VATOMSET& other) {
  if (this == &other) return *this;
  dropSets();
  other.forEachSet([this](unsigned p, std::uint32_t set) {
    placeSet(p, ATOMSET_STORE::make(ATOMSET_STORE::at(set)));
  });
  return *this;
}

void VATOMSET::dropSets() {
  forEachSet([](unsigned, std::uint32_t set) { ATOMSET_STORE::drop(set); });
  becomeSparse();
}

void VATOMSET::becomeDense() {
  sets.assign(std::max<std::size_t>(ATOM::Predicates.size(), sparseEnd), 0);
  for (unsigned p : filled) sets[p] = sparse.get(p);
  sparse.clear();
  std::vector<unsigned>().swap(filled);
  sparseEnd = 0;
  dense = true;
}

void VATOMSET::becomeSparse() {
  std::vector<std::uint32_t>().swap(sets);
  sparse.clear();
  filled.clear();
  sparseEnd = 0;
  dense = false;
}

void VATOMSET::placeSet(unsigned predicate, std::uint32_t set) {
  std::size_t predicates = std::max<std::size_t>(ATOM::Predicates.size(), predicate + std::size_t{1});
  if (!dense && ListedShare * (filled.size() + 1) > predicates) becomeDense();
  if (dense) {
    // Room for every predicate interned so far.
    if (sets.size() <= predicate) sets.resize(predicates);
    sets[predicate] = set;
    return;
  }
  sparse.set(predicate, set);
  filled.push_back(predicate);
  sparseEnd = std::max<std::size_t>(sparseEnd, predicate + std::size_t{1});
}

ATOMSET& VATOMSET::makeSet(unsigned predicate) {
  std::uint32_t set = ATOMSET_STORE::make();
  placeSet(predicate, set);
  return ATOMSET_STORE::at(set);
}

std::pair<ATOMSET::const_iterator, bool> VATOMSET::add(const ATOM& atom) {
  return setFor(atom.getIndex()).insert(atom);
}

std::pair<ATOMSET::const_iterator, bool> VATOMSET::add(ATOM&& atom) {
  return setFor(atom.getIndex()).insert(std::move(atom));
}

void VATOMSET::addLater(ATOM&& atom) { setFor(atom.getIndex()).insertLater(std::move(atom)); }

bool VATOMSET::printCensored(std::ostream& out, bool written) const {
  for (const ATOMSET& set : *this) written = set.printCensored(out, written);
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
