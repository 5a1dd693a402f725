// The dependency graph of a non-ground program (nodes are predicates) or a ground program
// (nodes are ground atoms): components in evaluation order, their programs and constraints.
#pragma once

#include <cstddef>
#include <ostream>
#include <span>
#include <vector>

#include "model/atom.h"
#include "model/constraint.h"
#include "model/gatom.h"
#include "model/literal.h"
#include "model/program.h"
#include "model/rule.h"
#include "model/scc.h"

// Flag word of the constructor.
// Rule self-dependency compares predicates, and the listing names members by predicate
// (non-ground form only).
constexpr unsigned long DG_PREDICATE_LEVEL = 0x1;
// Negative body literals and head pairs become ordinary edges too.
constexpr unsigned long DG_NEGATIVE_AND_DISJUNCTIVE_EDGES = 0x10;
// The node literals of every constraint are linked to each other in both directions.
constexpr unsigned long DG_LINK_CONSTRAINTS = 0x100;
// No per-component constraint lists are built.
constexpr unsigned long DG_NO_COMPONENT_CONSTRAINTS = 0x1000;
// After numbering, components are reordered so that negative dependencies are respected.
constexpr unsigned long DG_SPECIAL_ORDERING = 0x10000;

// A is ATOM (non-ground form) or GATOM (ground form). The graph keeps pointers into the
// rule vector given to the constructor, which must stay unchanged while the graph lives;
// constraints are copied. The graph is complete when the constructor returns; only the
// special-edge flags and the property caches are filled later, on first demand.
template <class A>
class DEPGRAPH {
 public:
  using LITERAL = TLITERAL<A>;
  using RULE = TRULE<A, LITERAL>;
  using CONSTRAINT = TCONSTRAINT<LITERAL>;
  using PROGRAM = TPROGRAM<RULE>;

  // A dependency that the positive components need not follow: kind NEGATIVE_EDGE from a
  // negative body literal's node to a head atom's node, kind DISJUNCTIVE_EDGE between two
  // head atoms of one rule.
  struct EDGE {
    unsigned from;
    unsigned to;
    int kind;
  };
  static constexpr int NEGATIVE_EDGE = 0;
  static constexpr int DISJUNCTIVE_EDGE = 1;
  // The component of a slot that is no node, and of an atom outside the graph.
  static constexpr unsigned NO_COMPONENT = ~0u;
  // The node of an atom that has none (an aggregate without a set literal).
  static constexpr unsigned NO_NODE = ~0u;

  // What the graph keeps of the data that only the ordering and the listing read.
  enum class ORDERING_DATA { KEEP, RELEASE };

  // With ORDERING_DATA::RELEASE the graph is built as if releaseOrderingData were called
  // right after, but the data goes as soon as the ordering has read it, before the
  // component programs are built.
  DEPGRAPH(const std::vector<RULE>& rules, const std::vector<CONSTRAINT>& constraints,
           unsigned long flags, ORDERING_DATA orderingData = ORDERING_DATA::KEEP);
  DEPGRAPH(const DEPGRAPH&) = delete;
  DEPGRAPH& operator=(const DEPGRAPH&) = delete;
  DEPGRAPH(DEPGRAPH&&) = default;
  DEPGRAPH& operator=(DEPGRAPH&&) = default;
  ~DEPGRAPH() = default;

  // The node of an atom: non-ground, its predicate index, for an aggregate atom that of the
  // first literal of its set (followed through nested aggregates); ground, the atom's
  // index. NO_NODE when an aggregate has no set literal.
  static unsigned getNode(const A& atom);

  // Slots are node indices 0 .. getSlotCount()-1; a slot is a node when some atom of the
  // rules has it as node (every node has a component).
  std::size_t getSlotCount() const { return componentOf.size(); }
  bool isNode(unsigned index) const {
    return index < componentOf.size() && componentOf[index] != NO_COMPONENT;
  }
  // The first atom met for a node (null for a slot that is no node); not after
  // releaseOrderingData.
  const A* getNodeAtom(unsigned index) const { return nodeAtoms[index]; }
  // Frees the adjacency lists, the node atoms, the special edges (after turning these into
  // the per-component flags) and the rules' self-dependency, which only the construction,
  // the ordering and the listing read: a graph that orders the grounding keeps the
  // components, their programs and every property. The listing, getNodeAtom and
  // isRuleSelfDependent are not called afterwards; getSpecialEdges is then empty.
  void releaseOrderingData();
  // Per slot the component; NO_COMPONENT for a slot that is no node.
  unsigned getComponentOf(unsigned index) const { return componentOf[index]; }
  // The component of the atom's node; NO_COMPONENT when that is no node of the graph.
  // The flag does not change the result.
  unsigned getAtomComponent(const A& atom, bool = false) const;

  unsigned getComponentCount() const { return componentCount; }
  // The nodes of component c in ascending order.
  std::span<const unsigned> getComponentMembers(unsigned c) const {
    if (memberStart.empty()) return {members.data() + c, 1};
    return {members.data() + memberStart[c], memberStart[c + 1] - memberStart[c]};
  }
  // The rules with a head atom in component c: exit rules first, then recursive ones.
  // (A view into the graph, valid while the graph lives.)
  PROGRAM getComponentProgram(unsigned c) const {
    unsigned size = programStart[c + 1] - programStart[c];
    return PROGRAM(ruleBase, programRules.data() + programStart[c], size, exitCount(c, size));
  }
  // False with DG_NO_COMPONENT_CONSTRAINTS.
  bool hasComponentConstraints() const { return componentConstraintsBuilt; }
  // The constraints whose highest node component is c (copies).
  std::span<const CONSTRAINT> getComponentConstraints(unsigned c) const {
    if (constraintStart.empty()) return {};
    return {constraintCopies.data() + constraintStart[c], constraintStart[c + 1] - constraintStart[c]};
  }

  // Some rule with a head atom in c has a body literal matching one of its head atoms.
  bool isSelfDependent(unsigned c) const { return (componentFlags[c] & SELF_DEPENDENT) != 0; }
  // Whether body literal and head atom of rule i (position in the rule vector) match; not
  // after releaseOrderingData.
  bool isRuleSelfDependent(std::size_t i) const { return ruleSelfDependent[i] != 0; }
  // Self-dependent or with at least two members.
  bool isCyclic(unsigned c) const;
  // A negative, respectively a disjunctive, special edge lies inside c.
  bool isNotStratified(unsigned c) const;
  bool isDisjunctive(unsigned c) const;
  // Acyclic, or not disjunctive.
  bool isHCF(unsigned c) const;
  // Not self-dependent, and at most one member or not disjunctive.
  bool isStronglyHCF(unsigned c) const;

  // Whole-graph properties, computed once.
  bool isCyclic() const;
  bool isHCF() const;
  bool isStronglyHCF() const;

  // Fills the per-component not-stratified and disjunctive flags; the readers above call
  // it themselves when needed.
  void computeSpecialEdges() const;

  const SUCCESSOR_LISTS& getAdjacency() const { return adjacency; }
  const std::vector<EDGE>& getSpecialEdges() const { return specialEdges; }

  // The listing: header, properties, node atoms, adjacency matrix, then every component
  // with its flags, members, program and constraints.
  void debug(std::ostream& out) const;

 private:
  // Calls f(node, atom) for every atom of the rules that gives a node, in the order in
  // which the first atom of a node is taken.
  template <class F>
  static void forEachNodeAtom(const std::vector<RULE>& rules, F f);
  // Sizes the slots by the highest node and stores each node's first atom.
  void registerNodes(const std::vector<RULE>& rules);
  // The node test while the components are not yet known.
  bool hasNodeAtom(unsigned index) const {
    return index < nodeAtoms.size() && nodeAtoms[index] != nullptr;
  }
  // Passes every edge of the rules to edge(from, to) and every special edge to
  // special(EDGE), and marks the self-dependent rules.
  template <class EDGE_SINK, class SPECIAL_SINK>
  void scanRules(const std::vector<RULE>& rules, EDGE_SINK&& edge, SPECIAL_SINK&& special);
  template <class EDGE_SINK>
  void linkConstraints(const std::vector<CONSTRAINT>& constraints, EDGE_SINK&& edge) const;
  void buildGraph(const std::vector<RULE>& rules, const std::vector<CONSTRAINT>& constraints,
                  bool link);
  void groupMembers(const std::vector<bool>& nodes);
  // Per component a mark (all 0 between rules) and the components marked for the rule.
  struct CLASSIFY_SCRATCH {
    std::vector<unsigned char> mark;
    std::vector<unsigned> touched;
  };
  // Calls f(c, recursive) for every distinct component c of the rule's head atoms, in head
  // order; recursive when a positive, non-aggregate body literal lies in c.
  template <class F>
  void classifyRule(const RULE& rule, CLASSIFY_SCRATCH& scratch, F f) const;
  void specialOrdering(const COMPONENT_FACTORY& factory, const std::vector<bool>& nodes);
  void computeAllComponentSubprograms(const std::vector<RULE>& rules);
  void computeAllComponentConstraints(const std::vector<CONSTRAINT>& constraints);
  void printMember(std::ostream& out, unsigned node) const;
  // The part of releaseOrderingData that the programs do not need.
  void dropOrderingData();

  SUCCESSOR_LISTS adjacency;
  bool orderingDataReleased = false;
  bool predicateLevel;
  std::vector<const A*> nodeAtoms;
  bool negativeAndDisjunctiveEdges;
  // Per component: SELF_DEPENDENT, and NOT_STRATIFIED and DISJUNCTIVE once
  // computeSpecialEdges has run.
  static constexpr unsigned char SELF_DEPENDENT = 1, NOT_STRATIFIED = 2, DISJUNCTIVE = 4;
  mutable std::vector<unsigned char> componentFlags;
  mutable bool specialEdgesComputed = false;
  std::vector<unsigned char> ruleSelfDependent;
  mutable int cyclicCache = -1;
  mutable int hcfCache = -1;
  mutable int stronglyHcfCache = -1;
  std::vector<EDGE> specialEdges;
  unsigned componentCount = 0;
  // The members of every component in one array: those of c are
  // [memberStart[c], memberStart[c + 1]); memberStart stays empty when every component has
  // one member (c's is members[c]).
  unsigned memberCount(unsigned c) const {
    return memberStart.empty() ? 1 : memberStart[c + 1] - memberStart[c];
  }
  std::vector<unsigned> members;
  std::vector<unsigned> memberStart;
  std::vector<unsigned> componentOf;
  // The programs of all components in one array, laid out like the members, the rules by
  // their position in the rule vector, whose first rule is ruleBase. programExits holds the
  // number of exit rules: of every component, or (when fewer than half the components
  // have a recursive rule) of the components in recursiveComponents (ascending), the
  // other programs being exit rules only; nothing when no rule is recursive.
  const RULE* ruleBase = nullptr;
  std::vector<unsigned> programRules;
  std::vector<unsigned> programStart;
  std::vector<unsigned> programExits;
  std::vector<unsigned> recursiveComponents;
  // The exit rules of component c, whose program has size rules.
  unsigned exitCount(unsigned c, unsigned size) const;
  // Turns the exit counts of every component into the form above.
  void compactExitCounts();
  bool componentConstraintsBuilt = false;
  // The constraint copies grouped by component, laid out like the members; constraintStart
  // stays empty while no component has a constraint.
  std::vector<CONSTRAINT> constraintCopies;
  std::vector<unsigned> constraintStart;
};

extern template class DEPGRAPH<ATOM>;
extern template class DEPGRAPH<GATOM>;
