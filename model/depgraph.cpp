// Dependency graph: nodes and edges from the rules, components in dependency order (and by
// negative dependencies on request), per-component programs and constraints, the listing.
#include "model/depgraph.h"

#include <algorithm>
#include <cstdint>
#include <type_traits>
#include <utility>

#include "driver/exit.h"
#include "model/aggregate.h"
#include "model/aggregate_function.h"
#include "model/predicates.h"

namespace {

// The atom that carries an atom's node: the atom itself, or for an aggregate the first
// literal of its set (nested aggregates followed); null when an aggregate has no set
// literal.
const ATOM* nodeCarrier(const ATOM& atom) {
  const ATOM* current = &atom;
  while (current->getType() == PREDICATE_NAMES::typeAggregate) {
    const AGGREGATEATOM* aggregate = current->getAggregate();
    const AGGREGATEFUNCTION* function = aggregate ? aggregate->getFunction() : nullptr;
    if (!function || function->conjunction.empty()) return nullptr;
    current = &function->conjunction[0].getAtom();
  }
  return current;
}
const GATOM* nodeCarrier(const GATOM& atom) { return &atom; }

// The interned atom behind a ground atom; null for an index that was never interned.
const ATOM* realAtom(const GATOM& atom) {
  unsigned index = atom.getIndex();
  return index < GATOM::i2hTable.size() ? GATOM::i2hTable[index] : nullptr;
}

bool isAggregateLiteral(const ATOM& atom) {
  return atom.getType() == PREDICATE_NAMES::typeAggregate;
}
bool isAggregateLiteral(const GATOM& atom) {
  const ATOM* real = realAtom(atom);
  return real && real->getType() == PREDICATE_NAMES::typeAggregate;
}

bool sameAtom(const ATOM& a, const ATOM& b) { return (a != b) == 0; }
bool sameAtom(const GATOM& a, const GATOM& b) { return a.getIndex() == b.getIndex(); }

// The element atoms of a ground aggregate atom's set, in set order; nothing for any other
// atom.
template <class F>
void forEachAggregateElement(const GATOM& atom, F f) {
  const ATOM* real = realAtom(atom);
  if (!real || real->getType() != PREDICATE_NAMES::typeAggregate) return;
  const AGGREGATEATOM* aggregate = real->getAggregate();
  const AGGREGATEFUNCTION* function = aggregate ? aggregate->getFunction() : nullptr;
  const AGGREGATESET* set = function ? function->getSet() : nullptr;
  if (!set) return;
  for (const AGGREGATESET::ELEMENT& element : set->elements) f(element.second);
}

const char* truth(bool value) { return value ? "true" : "false"; }

}  // namespace

template <class A>
unsigned DEPGRAPH<A>::getNode(const A& atom) {
  const A* carrier = nodeCarrier(atom);
  return carrier ? carrier->getIndex() : NO_NODE;
}

template <class A>
unsigned DEPGRAPH<A>::getAtomComponent(const A& atom, bool) const {
  unsigned node = getNode(atom);
  return isNode(node) ? componentOf[node] : NO_COMPONENT;
}

template <class A>
template <class F>
void DEPGRAPH<A>::forEachNodeAtom(const std::vector<RULE>& rules, F f) {
  auto atomNode = [&f](const A& atom) {
    if (const A* carrier = nodeCarrier(atom)) f(carrier->getIndex(), carrier);
  };
  for (const RULE& rule : rules) {
    if (const auto* head = rule.getHead())
      for (const A& atom : *head) atomNode(atom);
    if (const auto* body = rule.getBody())
      for (const LITERAL& literal : *body) atomNode(literal.getAtom());
  }
  // Ground form: the element atoms of an aggregate body literal of a rule with a head.
  if constexpr (!std::is_same_v<A, ATOM>) {
    for (const RULE& rule : rules) {
      const auto* head = rule.getHead();
      const auto* body = rule.getBody();
      if (!head || head->empty() || !body) continue;
      for (const LITERAL& literal : *body)
        forEachAggregateElement(literal.getAtom(),
                                [&f](const GATOM& element) { f(element.getIndex(), &element); });
    }
  }
}

template <class A>
void DEPGRAPH<A>::registerNodes(const std::vector<RULE>& rules) {
  std::size_t slots = 0;
  forEachNodeAtom(rules, [&slots](unsigned node, const A*) {
    if (node != NO_NODE && node >= slots) slots = std::size_t(node) + 1;
  });
  nodeAtoms.assign(slots, nullptr);
  forEachNodeAtom(rules, [this](unsigned node, const A* atom) {
    if (node != NO_NODE && !nodeAtoms[node]) nodeAtoms[node] = atom;
  });
}

template <class A>
DEPGRAPH<A>::DEPGRAPH(const std::vector<RULE>& rules, const std::vector<CONSTRAINT>& constraints,
                      unsigned long flags, ORDERING_DATA orderingData)
    : predicateLevel((flags & DG_PREDICATE_LEVEL) != 0),
      negativeAndDisjunctiveEdges((flags & DG_NEGATIVE_AND_DISJUNCTIVE_EDGES) != 0) {
  const bool release = orderingData == ORDERING_DATA::RELEASE;
  registerNodes(rules);
  buildGraph(rules, constraints, (flags & DG_LINK_CONSTRAINTS) != 0);

  unsigned slots = static_cast<unsigned>(nodeAtoms.size());
  std::vector<bool> nodes(slots);
  for (unsigned i = 0; i < slots; ++i) nodes[i] = nodeAtoms[i] != nullptr;

  {
    // The factory and its weak edges go before the members and programs are built.
    COMPONENT_FACTORY factory(slots, nodes);
    { DEPGRAPH_SCC<SUCCESSOR_LISTS> search(adjacency, factory); }
    if (release) {
      adjacency = SUCCESSOR_LISTS();
      std::vector<const A*>().swap(nodeAtoms);
    }
    componentOf = factory.makeNodeComponents();
    if (flags & DG_SPECIAL_ORDERING) specialOrdering(factory, nodes);
    componentCount = factory.componentCount;
  }
  if (release) dropOrderingData();
  groupMembers(nodes);

  computeAllComponentSubprograms(rules);
  if (!(flags & DG_NO_COMPONENT_CONSTRAINTS)) computeAllComponentConstraints(constraints);
  if (release) releaseOrderingData();
}

// Counting sort of the nodes by component; ascending slots keep the members ascending.
// memberStart[c + 1] serves as c's fill position and ends as the start of c + 1.
template <class A>
void DEPGRAPH<A>::groupMembers(const std::vector<bool>& nodes) {
  memberStart.assign(std::size_t(componentCount) + 2, 0);
  for (std::size_t i = 0; i < nodes.size(); ++i)
    if (nodes[i]) ++memberStart[componentOf[i] + 2];
  for (unsigned c = 0; c < componentCount; ++c) memberStart[c + 2] += memberStart[c + 1];
  members.resize(memberStart[componentCount + 1]);
  for (std::size_t i = 0; i < nodes.size(); ++i)
    if (nodes[i]) members[memberStart[componentOf[i] + 1]++] = static_cast<unsigned>(i);
  memberStart.pop_back();
  if (members.size() == componentCount) std::vector<unsigned>().swap(memberStart);
}

// Positive body literals (and, non-ground, aggregate literals) lead to every head atom;
// negative literals and head pairs are recorded as special edges and become ordinary
// edges only with DG_NEGATIVE_AND_DISJUNCTIVE_EDGES. A ground aggregate literal is reached
// from every atom of its element set.
template <class A>
template <class EDGE_SINK, class SPECIAL_SINK>
void DEPGRAPH<A>::scanRules(const std::vector<RULE>& rules, EDGE_SINK&& edge,
                            SPECIAL_SINK&& special) {
  constexpr bool nonGround = std::is_same_v<A, ATOM>;
  for (std::size_t i = 0; i < rules.size(); ++i) {
    const auto* head = rules[i].getHead();
    if (!head || head->empty()) continue;

    for (std::size_t x = 0; x < head->size(); ++x) {
      unsigned h1 = getNode((*head)[x]);
      if (h1 == NO_NODE) continue;
      for (std::size_t y = x + 1; y < head->size(); ++y) {
        unsigned h2 = getNode((*head)[y]);
        if (h2 == NO_NODE) continue;
        special(EDGE{h1, h2, DISJUNCTIVE_EDGE});
        special(EDGE{h2, h1, DISJUNCTIVE_EDGE});
        if (negativeAndDisjunctiveEdges) {
          edge(h2, h1);
          edge(h1, h2);
        }
      }
    }

    const auto* body = rules[i].getBody();
    if (!body) continue;
    for (const LITERAL& literal : *body) {
      const A& b = literal.getAtom();
      unsigned nb = getNode(b);
      bool negative = literal.isNegative();
      bool aggregate = isAggregateLiteral(b);
      for (const A& h : *head) {
        unsigned nh = getNode(h);
        bool matches = (nonGround && predicateLevel) ? (nb != NO_NODE && nb == nh)
                                                     : sameAtom(b, h);
        if (matches) ruleSelfDependent[i] = 1;
        if (nb == NO_NODE || nh == NO_NODE) continue;
        if (!negative || negativeAndDisjunctiveEdges || (nonGround && aggregate)) edge(nb, nh);
        if (negative) special(EDGE{nb, nh, NEGATIVE_EDGE});
        if constexpr (!nonGround) {
          forEachAggregateElement(b, [&](const GATOM& element) { edge(element.getIndex(), nb); });
        }
      }
    }
  }
}

// The adjacency is made in two passes over the rules (counting, then filling), so that it
// and the special edges take just the room they need.
template <class A>
void DEPGRAPH<A>::buildGraph(const std::vector<RULE>& rules,
                             const std::vector<CONSTRAINT>& constraints, bool link) {
  ruleSelfDependent.assign(rules.size(), 0);
  std::size_t specialCount = 0;
  bool counting = true;
  adjacency = SUCCESSOR_LISTS::fromEdges(nodeAtoms.size(), [&](auto&& edge) {
    if (counting) {
      scanRules(rules, edge, [&specialCount](const EDGE&) { ++specialCount; });
      specialEdges.reserve(specialCount);
      counting = false;
    } else {
      scanRules(rules, edge, [this](const EDGE& e) { specialEdges.push_back(e); });
    }
    if (link) linkConstraints(constraints, edge);
  });
}

template <class A>
template <class EDGE_SINK>
void DEPGRAPH<A>::linkConstraints(const std::vector<CONSTRAINT>& constraints,
                                  EDGE_SINK&& edge) const {
  for (const CONSTRAINT& constraint : constraints) {
    unsigned first = NO_NODE;
    for (const LITERAL& literal : constraint) {
      unsigned node = getNode(literal.getAtom());
      if (!hasNodeAtom(node)) continue;
      if (first == NO_NODE) {
        first = node;
      } else {
        edge(first, node);
        edge(node, first);
      }
    }
  }
}

// Moves components so that the head's component follows the negative body literal's one.
// The graph over the components gets one edge per negative dependency (unless the pair is
// linked already in either direction) and every weak edge of the search; its components
// (groups) in reverse closing order give the new numbering, the components of one group
// keeping their relative order.
template <class A>
void DEPGRAPH<A>::specialOrdering(const COMPONENT_FACTORY& factory,
                                  const std::vector<bool>& nodes) {
  unsigned n = factory.componentCount;
  // The negative edges between components, each pair of components linked once (by the
  // first edge between them either way): sorted by pair, then by place, the first of each
  // run is kept.
  std::vector<std::pair<unsigned, unsigned> > negative;
  for (const EDGE& edge : specialEdges) {
    if (edge.kind != NEGATIVE_EDGE) continue;
    unsigned a = componentOf[edge.from], b = componentOf[edge.to];
    if (a != b) negative.emplace_back(a, b);
  }
  if (negative.empty()) return;
  {
    struct CANDIDATE {
      unsigned low, high, place;
    };
    std::vector<CANDIDATE> candidates(negative.size());
    for (unsigned k = 0; k < negative.size(); ++k)
      candidates[k] = CANDIDATE{std::min(negative[k].first, negative[k].second),
                                std::max(negative[k].first, negative[k].second), k};
    std::sort(candidates.begin(), candidates.end(), [](const CANDIDATE& x, const CANDIDATE& y) {
      if (x.low != y.low) return x.low < y.low;
      if (x.high != y.high) return x.high < y.high;
      return x.place < y.place;
    });
    std::vector<bool> keep(negative.size(), false);
    for (std::size_t k = 0; k < candidates.size(); ++k)
      if (k == 0 || candidates[k].low != candidates[k - 1].low ||
          candidates[k].high != candidates[k - 1].high)
        keep[candidates[k].place] = true;
    std::size_t kept = 0;
    for (std::size_t k = 0; k < negative.size(); ++k)
      if (keep[k]) negative[kept++] = negative[k];
    negative.resize(kept);
  }
  // Each component's successors: its negative edges, then its weak edges, in order.
  const SUCCESSOR_LISTS graph = SUCCESSOR_LISTS::fromEdges(n, [&](auto&& edge) {
    for (const auto& [a, b] : negative) edge(a, b);
    for (const COMPONENT_FACTORY::WEAK_EDGE& weak : factory.weakEdges)
      edge(componentOf[weak.from], componentOf[weak.to]);
  });
  std::vector<std::pair<unsigned, unsigned> >().swap(negative);

  COMPONENT_FACTORY groups(n);
  groups.keepWeakEdges = false;
  { DEPGRAPH_SCC<SUCCESSOR_LISTS> search(graph, groups); }

  // Bucket the components by group (ascending within each); positions run through the
  // groups in ascending order, each group from its highest component down.
  std::vector<unsigned> groupStart(groups.componentCount + 1, 0);
  for (unsigned c = 0; c < n; ++c) ++groupStart[groups.componentOf[c] + 1];
  for (unsigned g = 0; g < groups.componentCount; ++g) groupStart[g + 1] += groupStart[g];
  std::vector<unsigned> fill(groupStart.begin(), groupStart.end() - 1);
  std::vector<unsigned> byGroup(n);
  for (unsigned c = 0; c < n; ++c) byGroup[fill[groups.componentOf[c]]++] = c;
  std::vector<unsigned> position(n);
  unsigned next = 0;
  for (unsigned g = 0; g < groups.componentCount; ++g)
    for (unsigned k = groupStart[g + 1]; k > groupStart[g]; --k) position[byGroup[k - 1]] = next++;

  for (std::size_t i = 0; i < nodes.size(); ++i)
    if (nodes[i]) componentOf[i] = n - 1 - position[componentOf[i]];
}

template <class A>
template <class F>
void DEPGRAPH<A>::classifyRule(const RULE& rule, CLASSIFY_SCRATCH& scratch, F f) const {
  constexpr unsigned char IN_BODY = 1, DONE = 2;
  const auto* head = rule.getHead();
  if (!head || head->empty()) return;
  std::vector<unsigned char>& mark = scratch.mark;
  if (const auto* body = rule.getBody())
    for (const LITERAL& literal : *body) {
      if (literal.isNegative() || isAggregateLiteral(literal.getAtom())) continue;
      unsigned c = getAtomComponent(literal.getAtom());
      if (c == NO_COMPONENT || mark[c]) continue;
      mark[c] = IN_BODY;
      scratch.touched.push_back(c);
    }
  for (const A& atom : *head) {
    unsigned c = getAtomComponent(atom);
    if (c == NO_COMPONENT || mark[c] == DONE) continue;
    if (!mark[c]) scratch.touched.push_back(c);
    bool recursive = mark[c] == IN_BODY;
    mark[c] = DONE;
    f(c, recursive);
  }
  for (unsigned c : scratch.touched) mark[c] = 0;
  scratch.touched.clear();
}

// A rule belongs to the program of every component holding one of its head atoms: as a
// recursive rule where a positive, non-aggregate body literal lies in that component, else
// as an exit rule. Two passes over the rules (counting, then placing) fill the programs in
// place, in input order within each part: programStart[c + 1] is the fill position of c's
// exit rules, programExits[c] that of its recursive ones, and both are set to their final
// meaning afterwards.
template <class A>
void DEPGRAPH<A>::computeAllComponentSubprograms(const std::vector<RULE>& rules) {
  unsigned n = getComponentCount();
  // The special-edge flags may be made already.
  componentFlags.resize(n, 0);
  for (unsigned char& flags : componentFlags) flags &= static_cast<unsigned char>(~SELF_DEPENDENT);
  programStart.assign(std::size_t(n) + 2, 0);
  programExits.assign(n, 0);
  CLASSIFY_SCRATCH scratch;
  scratch.mark.assign(n, 0);
  for (std::size_t i = 0; i < rules.size(); ++i)
    classifyRule(rules[i], scratch, [&](unsigned c, bool recursive) {
      if (ruleSelfDependent[i]) componentFlags[c] |= SELF_DEPENDENT;
      ++programStart[c + 2];
      if (!recursive) ++programExits[c];
    });
  for (unsigned c = 0; c < n; ++c) {
    programStart[c + 2] += programStart[c + 1];
    programExits[c] += programStart[c + 1];
  }
  if (rules.size() > ~0u) InternalError("dependency graph: too many rules");
  ruleBase = rules.data();
  programRules.resize(programStart[std::size_t(n) + 1]);
  for (std::size_t i = 0; i < rules.size(); ++i)
    classifyRule(rules[i], scratch, [&](unsigned c, bool recursive) {
      unsigned& fill = recursive ? programExits[c] : programStart[c + 1];
      programRules[fill++] = static_cast<unsigned>(i);
    });
  // Now programStart[c + 1] is where c's recursive rules begin, programExits[c] where
  // its program ends.
  for (unsigned c = 0; c < n; ++c) {
    unsigned exitEnd = programStart[c + 1];
    programStart[c + 1] = programExits[c];
    programExits[c] = exitEnd - programStart[c];
  }
  programStart.pop_back();
  compactExitCounts();
}

template <class A>
void DEPGRAPH<A>::compactExitCounts() {
  const unsigned n = getComponentCount();
  auto recursive = [this](unsigned c) {
    return programExits[c] < programStart[c + 1] - programStart[c];
  };
  std::size_t count = 0;
  for (unsigned c = 0; c < n; ++c)
    if (recursive(c)) ++count;
  if (count == 0) {
    std::vector<unsigned>().swap(programExits);
  } else if (2 * count < n) {
    recursiveComponents.reserve(count);
    std::vector<unsigned> exits;
    exits.reserve(count);
    for (unsigned c = 0; c < n; ++c)
      if (recursive(c)) {
        recursiveComponents.push_back(c);
        exits.push_back(programExits[c]);
      }
    programExits.swap(exits);
  }
}

template <class A>
unsigned DEPGRAPH<A>::exitCount(unsigned c, unsigned size) const {
  if (programExits.empty()) return size;
  if (recursiveComponents.empty()) return programExits[c];
  auto found = std::lower_bound(recursiveComponents.begin(), recursiveComponents.end(), c);
  if (found == recursiveComponents.end() || *found != c) return size;
  return programExits[static_cast<std::size_t>(found - recursiveComponents.begin())];
}

// A constraint goes to the highest component among its literals' nodes. It is dropped when
// its body is empty, when a positive literal is no node (it can never hold), or when no
// literal is a node at all.
template <class A>
void DEPGRAPH<A>::computeAllComponentConstraints(const std::vector<CONSTRAINT>& given) {
  componentConstraintsBuilt = true;
  // First the target component of every kept constraint, then the copies grouped by it.
  std::vector<std::pair<unsigned, const CONSTRAINT*>> kept;
  for (const CONSTRAINT& constraint : given) {
    if (constraint.empty()) continue;
    bool anyNode = false, dropped = false;
    unsigned highest = 0;
    for (const LITERAL& literal : constraint) {
      unsigned c = getAtomComponent(literal.getAtom());
      if (c != NO_COMPONENT) {
        if (!anyNode || c > highest) highest = c;
        anyNode = true;
      } else if (!literal.isNegative()) {
        dropped = true;
        break;
      }
    }
    if (anyNode && !dropped) kept.emplace_back(highest, &constraint);
  }
  if (kept.empty()) return;
  unsigned n = getComponentCount();
  constraintStart.assign(std::size_t(n) + 1, 0);
  for (const auto& entry : kept) ++constraintStart[entry.first + 1];
  for (unsigned c = 0; c < n; ++c) constraintStart[c + 1] += constraintStart[c];
  std::stable_sort(kept.begin(), kept.end(),
                   [](const auto& a, const auto& b) { return a.first < b.first; });
  constraintCopies.reserve(kept.size());
  for (const auto& entry : kept) constraintCopies.push_back(*entry.second);
}

template <class A>
void DEPGRAPH<A>::computeSpecialEdges() const {
  // The flags were made from the edges before these went.
  if (orderingDataReleased) return;
  unsigned n = getComponentCount();
  componentFlags.resize(n, 0);
  for (unsigned char& flags : componentFlags) flags &= SELF_DEPENDENT;
  for (const EDGE& edge : specialEdges) {
    unsigned c = componentOf[edge.from];
    if (c != componentOf[edge.to]) continue;
    if (edge.kind == NEGATIVE_EDGE)
      componentFlags[c] |= NOT_STRATIFIED;
    else
      componentFlags[c] |= DISJUNCTIVE;
  }
  specialEdgesComputed = true;
}

template <class A>
bool DEPGRAPH<A>::isNotStratified(unsigned c) const {
  if (!specialEdgesComputed) computeSpecialEdges();
  return (componentFlags[c] & NOT_STRATIFIED) != 0;
}

template <class A>
bool DEPGRAPH<A>::isDisjunctive(unsigned c) const {
  if (!specialEdgesComputed) computeSpecialEdges();
  return (componentFlags[c] & DISJUNCTIVE) != 0;
}

template <class A>
bool DEPGRAPH<A>::isCyclic(unsigned c) const {
  return isSelfDependent(c) || memberCount(c) >= 2;
}

template <class A>
bool DEPGRAPH<A>::isHCF(unsigned c) const {
  return !isCyclic(c) || !isDisjunctive(c);
}

template <class A>
bool DEPGRAPH<A>::isStronglyHCF(unsigned c) const {
  return !isSelfDependent(c) && (memberCount(c) <= 1 || !isDisjunctive(c));
}

template <class A>
bool DEPGRAPH<A>::isCyclic() const {
  if (cyclicCache < 0) {
    cyclicCache = 0;
    for (unsigned c = 0; c < getComponentCount(); ++c)
      if (isCyclic(c)) {
        cyclicCache = 1;
        break;
      }
  }
  return cyclicCache == 1;
}

template <class A>
bool DEPGRAPH<A>::isHCF() const {
  if (hcfCache < 0) {
    hcfCache = 1;
    for (unsigned c = 0; c < getComponentCount(); ++c)
      if (!isHCF(c)) {
        hcfCache = 0;
        break;
      }
  }
  return hcfCache == 1;
}

template <class A>
bool DEPGRAPH<A>::isStronglyHCF() const {
  if (stronglyHcfCache < 0) {
    stronglyHcfCache = 1;
    for (unsigned c = 0; c < getComponentCount(); ++c)
      if (isCyclic(c) && (isDisjunctive(c) || isSelfDependent(c))) {
        stronglyHcfCache = 0;
        break;
      }
  }
  return stronglyHcfCache == 1;
}

template <class A>
void DEPGRAPH<A>::printMember(std::ostream& out, unsigned node) const {
  if constexpr (std::is_same_v<A, ATOM>) {
    if (predicateLevel) {
      out << ATOM::Predicates.getName(node);
      return;
    }
  }
  printListingAtom(out, *nodeAtoms[node]);
}

template <class A>
void DEPGRAPH<A>::dropOrderingData() {
  if (!specialEdgesComputed) computeSpecialEdges();
  std::vector<EDGE>().swap(specialEdges);
  adjacency = SUCCESSOR_LISTS();
  std::vector<const A*>().swap(nodeAtoms);
}

template <class A>
void DEPGRAPH<A>::releaseOrderingData() {
  if (orderingDataReleased) return;
  dropOrderingData();
  std::vector<unsigned char>().swap(ruleSelfDependent);
  orderingDataReleased = true;
}

template <class A>
void DEPGRAPH<A>::debug(std::ostream& out) const {
  if (orderingDataReleased) InternalError("DEPGRAPH listing after its data was released");
  const std::size_t slots = nodeAtoms.size();
  const unsigned n = getComponentCount();
  out << "DEPGRAPH: (" << slots << " atoms, " << n << " components)\n";
  if (!negativeAndDisjunctiveEdges) {
    out << "DEPGRAPH::isCyclic() : " << truth(isCyclic()) << '\n';
    out << "DEPGRAPH::isHCF() : " << truth(isHCF()) << '\n';
    out << "DEPGRAPH::isStronglyHCF() : " << truth(isStronglyHCF()) << '\n';
  }
  out << '\n';
  for (std::size_t i = 0; i < slots; ++i)
    if (nodeAtoms[i]) {
      printListingAtom(out, *nodeAtoms[i]);
      out << ' ';
    }
  out << '\n';

  // The adjacency matrix: per slot, how often every slot occurs among its successors.
  std::vector<unsigned> count(slots, 0);
  for (std::size_t i = 0; i < slots; ++i) {
    for (unsigned successor : adjacency[i]) ++count[successor];
    for (std::size_t j = 0; j < slots; ++j) out << count[j] << ' ';
    out << '\n';
    for (unsigned successor : adjacency[i]) count[successor] = 0;
  }
  out << '\n';

  for (unsigned c = 0; c < n; ++c) {
    out << "COMPONENT " << c + 1 << ':';
    if (negativeAndDisjunctiveEdges) {
      out << (isNotStratified(c) ? "  not stratified" : "  stratified");
      out << (isDisjunctive(c) ? "  disjunctive" : "  not disjunctive");
    } else {
      out << (isHCF(c) ? "  hcf" : "  not hcf");
      out << (isStronglyHCF(c) ? "  strongly hcf" : "  not strongly hcf");
      out << (isCyclic(c) ? "  cyclic" : "  acyclic");
    }
    out << '\n';
    out << "   { ";
    std::span<const unsigned> listed = getComponentMembers(c);
    for (std::size_t k = 0; k < listed.size(); ++k) {
      if (k) out << " , ";
      printMember(out, listed[k]);
    }
    out << " }\n";
    for (const RULE* rule : getComponentProgram(c)) out << "   " << *rule << '\n';
    if (componentConstraintsBuilt)
      for (const CONSTRAINT& constraint : getComponentConstraints(c))
        out << "   " << constraint << '\n';
  }
}

template class DEPGRAPH<ATOM>;
template class DEPGRAPH<GATOM>;
