// GROUNDING: the general grounder. Instantiates the program component by component in
// semi-naive iterations, then the constraints and weak constraints, through its builder.
#pragma once

#include <cstdint>
#include <memory>
#include <ostream>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "grounding/atom_status.h"
#include "grounding/edb_membership.h"
#include "grounding/backjumping.h"
#include "grounding/cell.h"
#include "grounding/indices.h"
#include "grounding/ordered_body.h"
#include "model/predicate_map.h"
#include "grounding/printer_output_builder.h"
#include "model/atom.h"
#include "model/conjunction.h"
#include "model/constraint.h"
#include "model/depgraph.h"
#include "model/disjunction.h"
#include "model/interpret.h"
#include "model/literal.h"
#include "model/rule.h"
#include "model/term.h"

class AGGREGATEATOM;
class BUILTIN_TYPE;

class GROUNDING {
 public:
  using LITERAL = TLITERAL<ATOM>;
  using RULE = TRULE<ATOM, LITERAL>;
  using GRULE = TRULE<GATOM, TLITERAL<GATOM> >;
  using CONSTRAINT = TCONSTRAINT<LITERAL>;
  using WEAKCONSTRAINT = TWEAKCONSTRAINT<LITERAL>;
  using HEAD_VARIABLES = std::unordered_set<int>;
  // The operation called for every instance a body search finds.
  template <class T>
  using ADD = void (GROUNDING::*)(const T& clause, bool& newAtoms, INTERPRET* delta,
                                  INTERPRET* next, unsigned component);

  // A ground rule whose postponed aggregate literals are evaluated when its component ends.
  struct RecursiveAggrRule {
    RecursiveAggrRule(const GRULE& rule, std::vector<LITERAL> postponed, const TERM* subst);
    RecursiveAggrRule(const RecursiveAggrRule& other);
    RecursiveAggrRule& operator=(const RecursiveAggrRule&) = delete;
    ~RecursiveAggrRule() = default;

    GRULE rule;
    std::vector<LITERAL> postponed;
    std::unique_ptr<TERM[]> substitution;  // numberVars entries, or null
  };

  explicit GROUNDING(const DEPGRAPH<ATOM>* graph);
  GROUNDING(const GROUNDING&) = delete;
  GROUNDING& operator=(const GROUNDING&) = delete;
  ~GROUNDING();

  // Allocates the substitution and the per-predicate arrays and writes the output header.
  void init();
  // The whole run: components, constraints, weak constraints, the output. False when an
  // error stopped it; invalid tells whether a body could not be ordered or an aggregate
  // depends on its own component.
  bool Ground(bool& invalid);
  // Merges a delta interpretation into I, keeping counts and indices current.
  // The delta's atoms move into I, leaving it empty: the grounder's delta is not read again
  // before it is cleared.
  void UpdateI(INTERPRET& delta, INDEX_TABLE& indices);
  // Writes the error and returns true when an aggregate of the rule depends on component
  // c or a later one.
  bool hasUnstratifiedAggregates(const RULE& rule, unsigned component) const;
  // A head atom of the rule belongs to an earlier component.
  bool isAlreadyInstantiated(const RULE& rule, unsigned& component) const;
  // Releases the interpretations, arrays, statistics, substitution and indices.
  void cleanMemory();
  // The part of cleanMemory that only matching reads: all but the atoms' status.
  void releaseSearchState();
  // Whether a successful Ground ends with cleanMemory (default true); a run about to end
  // leaves the memory to the end of the process.
  void setReleaseAtEnd(bool release) { releaseAtEnd = release; }
  // The rule vector the graph was built over, when nothing reads its rules after
  // grounding: a rule then gives back its head and body once the last component it
  // belongs to is grounded (the rule itself stays, so counts of the vector hold). Null
  // (the default) keeps every rule.
  void setReleasableRules(std::vector<RULE>* rules) { releasable = rules; }
  // "-stats-grounding++": the time of timer 8 and the separator lines.
  std::ostream& printTimer() const;
  void stopTimerGroundingRule();

  // Rule instantiation and matching.
  void InstantiateRule(const RULE& rule, bool exit, bool& newAtoms, INTERPRET* delta,
                       INTERPRET* next, unsigned iteration, unsigned component);
  template <class T>
  void InstantiateBody(OrderedBody& orderedBody, const TYPECLAUSE& typeClause, bool& exit,
                       const T& clause, bool& newAtoms, INTERPRET* delta, INTERPRET* next,
                       ADD<T> add, unsigned component, HEAD_VARIABLES* headVariables);
  static void computeHeadVars(const RULE& rule, HEAD_VARIABLES& set);
  bool Match(const LITERAL& literal, cell& c, TERM* subst, int position, const int* binders);
  // Per head atom of the rule, the position in the ordered body of a positive literal with
  // the same arguments, or -1.
  static void findHeadSources(const RULE& rule, const OrderedBody& ordering,
                              std::vector<int>& sources);
  bool matchBoundLiteral(const LITERAL& literal, int consider) const;
  bool MatchComplexTerm(const TERM& pattern, const TERM& value, TERM* subst);
  bool MatchComplexTermArg(const TERM& pattern, const TERM& value, TERM* subst);
  void Restore(const LITERAL& literal, const ARGUMENT_BITS& bits, TERM* subst, int position,
               const int* binders);
  // Unbinds the variables a positive functional built-in at the position is the binder of.
  static void restoreOutputs(const LITERAL& literal, TERM* subst, int position,
                             const int* binders);
  // What going back over a position of the body undoes: its cell's bindings, the outputs
  // of a functional built-in, or nothing.
  static constexpr unsigned char StepNone = 0, StepCell = 1, StepOutputs = 2;
  unsigned char stepAt(const OrderedBody& ordering, unsigned position, const int* binders);
  // Notes the step of every position of the ordering for the search.
  void noteSteps(const OrderedBody& ordering);
  // Notes, per position of a stored literal, the functional built-ins right after it that
  // a failure sends straight back to it; Match then tests them on every candidate before
  // it hands the candidate on, as the search would after stepping forward.
  void noteFilters(const OrderedBody& ordering, BACKJUMPING& bj, const int* binders);
  // False when the built-ins noted after the position refuse the candidate just bound
  // and the search would come straight back to the position: the conflict set then
  // changes as those steps of the search would change it. Otherwise it is left as it was.
  // The outputs the built-ins bind are undone either way.
  bool filtersHold(int position);
  // The first of the built-ins noted after the position that refuses the candidate just
  // bound (their end when none does); what they bind is undone.
  int firstRefusing(int position);
  // The same from the integer plan of the built-ins; FilterUnknown when a value read is no
  // integer, which the built-ins themselves then judge.
  static constexpr int FilterUnknown = -2;
  int firstRefusingPlanned(int position);
  // Notes the integer plan of the built-ins after the position when they all have one.
  void planFilters(const OrderedBody& ordering, unsigned position, const int* binders);
  void backToLit(OrderedBody& orderedBody, int& current, const int& target,
                 std::vector<cell>& cells, TERM* subst);
  void backFromSolutionFound(OrderedBody& orderedBody, int& current, BACKJUMPING& bj,
                             int& lastSolutionTarget, bool& finished, std::vector<cell>& cells);

  // Ground instances.
  void AddToGroundIDB(const RULE& rule, bool& newAtoms, INTERPRET* delta, INTERPRET* next,
                      unsigned component);
  void AddToGroundCONSTRAINTS(const CONSTRAINT& constraint, bool& newAtoms, INTERPRET* delta,
                              INTERPRET* next, unsigned component);
  void AddToGroundWEAKCONSTRAINTS(const WEAKCONSTRAINT& constraint, bool& newAtoms,
                                  INTERPRET* delta, INTERPRET* next, unsigned component);
  void fillGConjunction(unsigned statement, const TCONJUNCTION<LITERAL>& body, const TERM* subst,
                        const INTERPRET* delta, unsigned component,
                        std::vector<LITERAL>* postponed);
  bool trueHead(const TDISJUNCTION<ATOM>& head, const INTERPRET& delta, const INTERPRET& next,
                const TERM* subst) const;
  bool invalidMatchOfComplexTermInHead(const TDISJUNCTION<ATOM>& head, const TERM* subst) const;
  bool ignoreConstraint(const CONSTRAINT& constraint) const;

  // Aggregates and built-ins during the search.
  bool isRecursiveAggregate(const AGGREGATEATOM& aggregate, unsigned component) const;
  template <class L>
  bool MatchAggregate(L& literal, TERM* subst);
  // The aggregate step of the search at an aggregate literal.
  bool MatchAggregateLiteral(const LITERAL& literal, unsigned component);
  bool MatchBuiltin(const LITERAL& literal, cell* c);

  // Statements go to the given builder instead of the grounder's own printer (null: the
  // printer again). Set before init; the builder must outlive the grounding.
  void setOutputBuilder(GroundingOutputBuilder* other) { injected = other; }

  // Read access for tests and the driver.
  const PrinterOutputBuilder& getBuilder() const { return builder; }
  int getStatus() const { return status; }
  const bool* getSolved() const { return solved.get(); }
  const bool* getComplete() const { return complete.get(); }
  const unsigned* getAtomCountsI() const { return atomCountsI.data(); }
  const TERM* getSubstitution() const { return substitution.get(); }

 private:
  // The slot argument of a delta that is not one of the grounder's interpretations.
  static constexpr unsigned NoSlot = ~0u;
  // The bookkeeping of an atom leaving the delta of the slot for I: the count of I, and
  // (but for NoSlot) the slot's bits and statistics as clearing the delta would change
  // them; its status bits.
  ATOM_STATUS::BITS& leaveDelta(const ATOM& atom, unsigned slot);
  // The atom at position enters the part of I (bit: its status bit, which: its index
  // part), unless that holds it already; either way it leaves from.
  void enterPartOfI(ATOMSET& from, ATOMSET::const_iterator position, ATOM_STATUS::BITS& bits,
                    ATOM_STATUS::BITS bit, VATOMSET& part, PART_OF_INTERPRET which,
                    INDEX_TYPE* index);
  // One atom of a delta entering I's true or undefined part, out of its set (from) at
  // position; slot as for leaveDelta.
  void moveToTrueI(ATOMSET& from, ATOMSET::const_iterator position, INDEX_TABLE& indices,
                   unsigned slot);
  void moveToUndefinedI(ATOMSET& from, ATOMSET::const_iterator position, INDEX_TABLE& indices,
                        unsigned slot);

  // The instance of an atom under a substitution, built in place in a buffer kept per
  // predicate (valid until the next instance of the same predicate is asked for).
  const LITERAL& instance(const ATOM& atom, const TERM* subst) const;
  ATOM_STATUS::BITS statusOf(const ATOM& atom) const { return known.get(atom); }
  // The builder's id of a ground atom, remembered in its status entry (the builder
  // looks an atom up by its arguments and name; the entry is at hand already).
  unsigned outputId(const ATOM& atom, std::uint32_t* remembered) {
    if (remembered && *remembered) return *remembered;
    unsigned id = builder.atomId(atom);
    if (remembered) *remembered = id;
    return id;
  }
  // The slot of one of the two alternating interpretations.
  unsigned slotOf(const INTERPRET* interpretation) const {
    return interpretation == interpretations[1].get() ? 1u : 0u;
  }
  // Empties an interpretation, its atoms' status included.
  void clearInterpretation(INTERPRET* interpretation);
  void addUndefined(INTERPRET* interpretation, const ATOM& atom);
  void addTrue(INTERPRET* interpretation, const ATOM& atom);
  // The same with the atom's status bits at hand.
  void addTrue(INTERPRET* interpretation, const ATOM& atom, ATOM_STATUS::BITS& bits);
  // A negative literal other than a built-in or aggregate holds.
  bool negativeLiteralHolds(const LITERAL& literal);
  // The search needs a cell for the literal.
  bool needsCell(const LITERAL& literal);
  // Whether a built-in literal's predicate is a functional built-in, looked up once per
  // predicate.
  bool isFunctional(const LITERAL& literal) {
    unsigned p = literal.getIndex();
    if (p < functionalBuiltins.size() && functionalBuiltins[p] != 0) return functionalBuiltins[p] > 0;
    return noteFunctional(literal);
  }
  bool noteFunctional(const LITERAL& literal);
  void createCell(const OrderedBody& orderedBody, int position, std::vector<cell>& cells,
                  const int* binders, const INTERPRET* delta);
  // Undoes the bindings recorded on the trail since mark.
  void unwind(std::size_t mark, TERM* subst);
  // Records the literal's unbound variables on the trail.
  void recordUnbound(const LITERAL& literal, const TERM* subst);
  // The list of a non-empty list's elements after the first.
  TERM listTail(const TERM& list);
  // The step of one statement; false when grounding has to stop.
  bool ruleStep(const RULE& rule, bool exit, bool& newAtoms, unsigned iteration,
                unsigned component, bool& invalid);
  template <class T>
  bool constraintStep(const T& constraint, TYPECLAUSE typeClause, ADD<T> add, bool& invalid);
  // Reports status 2 or 3 for a statement; true when grounding goes on.
  template <class T>
  bool statusCheck(const T& statement, bool& invalid);
  void completePostponedRules();
  // Releases the head and body of each rule of component c's program that belongs to no
  // later component, when the rules are releasable.
  void releaseGroundedRules(unsigned c);

  std::unique_ptr<TERM[]> substitution;
  std::unique_ptr<bool[]> complete;
  std::unique_ptr<bool[]> solved;
  // By predicate, the atoms that entered I or are in EDB; the orderings read the number
  // of atoms of the delta from its sets.
  std::vector<unsigned> atomCountsI;
  INTERPRET* delta = nullptr;
  INTERPRET* next = nullptr;
  INDEX_TABLE indices;
  // The predicates of the component being grounded.
  std::vector<unsigned> componentPredicates;
  PrinterOutputBuilder builder;
  GroundingOutputBuilder* injected = nullptr;
  GroundingOutputBuilder& output() {
    return injected ? *injected : static_cast<GroundingOutputBuilder&>(builder);
  }
  // The printer is called directly on the path of every rule instance.
  void stopRule(unsigned n) {
    if (injected)
      injected->stopRule(n);
    else
      builder.stopRule(n);
  }
  // A head atom or positive or negative body atom of statement n; the printer takes the
  // id remembered in the atom's status entry.
  void addHeadAtom(unsigned n, const ATOM& atom, std::uint32_t* remembered) {
    if (injected)
      injected->add2Head(n, atom);
    else
      builder.add2HeadId(n, outputId(atom, remembered));
  }
  void addBodyAtom(unsigned n, bool negative, const ATOM& atom, std::uint32_t* remembered) {
    if (injected)
      injected->add2Body(n, negative, LITERAL(atom, negative));
    else
      builder.add2BodyId(n, negative, outputId(atom, remembered));
  }
  std::vector<RecursiveAggrRule> recursiveAggrRules;
  const DEPGRAPH<ATOM>* depGraph;
  int status = 0;

  // The two interpretations delta and next point to.
  std::unique_ptr<INTERPRET> interpretations[2];
  ATOM_STATUS known;
  // The argument list of the atom that the last successful Match read (null when the literal
  // was bound and looked up).
  const TERMS* lastMatchedArgs = nullptr;
  // Whether the atom the last successful Match found is true in I or the delta.
  mutable bool lastMatchedTrue = false;
  // While an instance is added: by written index, whether a positive body literal's atom
  // is known true from its match (null: not known).
  const unsigned char* matchedTrueFrom = nullptr;
  // While an instance is added: by written index, the argument list of the atom a positive
  // body literal matched (null: none), which the body's look-up then shares.
  const TERMS* const* matchedArgsFrom = nullptr;
  // While a rule's head is added: per head atom, the argument list of a matched body atom
  // equal to its own (null: none), which the head atom then shares.
  const TERMS* const* headArgsFrom = nullptr;
  // The facts of EDB, which take no status entries.
  EDB_MEMBERSHIP edbFacts;
  // Variables bound by the current unification, for undoing it on a mismatch.
  std::vector<unsigned> trail;
  // By predicate index, 1 + the place of its instance buffer in instances (none: no
  // buffer); only the predicates of one component have buffers.
  mutable PREDICATE_MAP instanceOf;
  // The instance buffers; they go when a component is done.
  mutable std::vector<std::unique_ptr<LITERAL> > instances;
  void releaseInstances();
  // Tails of ground lists by the list's interning index.
  std::unordered_map<unsigned, TERM> listTails;
  // The backjumping structures of the recursive rules of the component being grounded, by
  // rule, with the key (BACKJUMPING::keyOf) they were computed for: an iteration whose
  // body order comes out the same reuses them.
  struct CachedBackjumping {
    std::vector<unsigned> key;
    std::unique_ptr<BACKJUMPING> structures;
    std::unique_ptr<HEAD_VARIABLES> headVariables;
    std::unique_ptr<OrderedBody> ordering;
  };
  std::unordered_map<const void*, CachedBackjumping> backjumpingCache;
  std::vector<unsigned> backjumpingKey;
  // The entry of the recursive rule InstantiateRule hands to InstantiateBody.
  CachedBackjumping* ruleCache = nullptr;
  // The clause and structures the search's steps, filters and head sources were last
  // noted for (null: none that a later search can take over).
  const void* preparedFor = nullptr;
  const BACKJUMPING* preparedStructures = nullptr;
  // The body search's vectors (it is never entered from within itself).
  std::vector<cell> searchCells;
  std::vector<const TERMS*> searchMatchedArgs;
  std::vector<unsigned char> searchMatchedTrue;
  std::vector<const TERMS*> searchMatchedBodyArgs;
  std::vector<int> searchHeadSources;
  std::vector<const TERMS*> searchHeadArgs;
  // The steps of the positions of the ordering searched (searchStepsOf), by position.
  std::vector<unsigned char> searchSteps;
  const OrderedBody* searchStepsOf = nullptr;
  // By position: the end of the built-ins noteFilters found after it (0: none), with the
  // structures and binders of that search; filterSkipped tells the search that Match
  // passed over a candidate the built-ins refused (the search then counts as come back).
  std::vector<int> searchFilterEnd;
  BACKJUMPING* filterStructures = nullptr;
  const int* filterBinders = nullptr;
  bool filterSkipped = false;
  std::vector<std::uint64_t> filterSaved;
  // The integer plans of the noted built-ins: a comparison or an integer operation whose
  // arguments are integers, variables bound at or before the stored literal, or results of
  // earlier built-ins of the same run (by their offset in it).
  struct FilterOperand {
    enum KIND : unsigned char { Constant, Variable, Result, Output };
    KIND kind;
    int value;  // the integer, the variable's number, or the offset
  };
  struct FilterStep {
    int id = 0;
    unsigned arity = 0;
    bool comparison = false;
    bool binds = false;  // the last argument is an output variable, unbound before
    FilterOperand args[3];
  };
  std::vector<FilterStep> filterSteps;
  // By position: the first of its steps in filterSteps, -1 for no plan.
  std::vector<int> filterPlanBegin;
  // The results of a run of steps, by offset.
  std::vector<long long> filterResults;
  // By position: the last refusal filtersHold worked out with a conflict set of one word,
  // the built-in that refused (-1: none yet), the set before and after, and whether the
  // search came back to the position.
  struct FilterMemo {
    int failing = -1;
    std::uint64_t before = 0;
    std::uint64_t after = 0;
    bool skip = false;
  };
  std::vector<FilterMemo> filterMemos;
  // By predicate index: 1 a functional built-in, -1 another built-in, 0 not looked up;
  // and the built-in object once looked up.
  std::vector<signed char> functionalBuiltins;
  std::vector<const BUILTIN_TYPE*> builtinObjects;
  // Postponed aggregate literals of the instance being added.
  std::vector<LITERAL> postponedLiterals;
  std::size_t predicateCount = 0;
  bool releaseAtEnd = true;
  std::vector<RULE>* releasable = nullptr;
};
