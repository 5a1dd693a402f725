// PrinterOutputBuilder: collects ground statements as records of integer atom ids and writes
// the whole ground program to standard output in the numeric line format.
#pragma once

#include <cstddef>
#include <cstdint>
#include <ostream>
#include <sstream>
#include <streambuf>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

#include "grounding/atom_status.h"
#include "model/hash_slots.h"
#include "grounding/name_arena.h"
#include "grounding/output_builder.h"
#include "grounding/rule_spool.h"
#include "model/atom.h"
#include "model/atomset.h"
#include "model/literal.h"
#include "model/term.h"

class AGGREGATESET;

// Separates the numbers of the rule, weak-constraint and aggregate lines: one blank.
extern const std::string ZORV_SEPARATOR;

// The atom ids or signed literals of the statement being built: insertion order, no
// duplicates. The signature (OR of |x| & 0x3F over the elements) spares the linear search
// for most new elements.
class AtomsSet {
 public:
  void add(int x);
  // Empties the set, signature and hash included.
  void clear() {
    elements.clear();
    signature = 0;
    hashValue = 0;
  }
  void reserve(std::size_t n) { elements.reserve(n); }
  bool empty() const { return elements.empty(); }
  std::size_t size() const { return elements.size(); }
  const int* data() const { return elements.data(); }
  std::vector<int>::const_iterator begin() const { return elements.begin(); }
  std::vector<int>::const_iterator end() const { return elements.end(); }

  unsigned signature = 0;
  unsigned hashValue = 0;

 private:
  bool isMemberWithSignature(unsigned x) const { return (signature & (x & 0x3Fu)) == (x & 0x3Fu); }
  void updateSignature(unsigned x) { signature |= x & 0x3Fu; }
  void updateHash(unsigned x);

  std::vector<int> elements;
};

// A weak-constraint record over the builder's weak literal store.
struct ZorvWeakConstraint {
  std::size_t begin;
  unsigned literalCount;
  int weight;  // whole units
  int level;
};

// A count or sum aggregate atom: true when the weighted sum of its true elements reaches
// lower. Elements are (atom id, weight) pairs of the builder's element store.
struct ZorvAggregate {
  unsigned id;
  unsigned n;
  int kind;  // 2 count, 5 sum
  int lower;
  int upper;
  std::size_t begin;
};

class PrinterOutputBuilder : public GroundingOutputBuilder {
 public:
  PrinterOutputBuilder();
  PrinterOutputBuilder(const PrinterOutputBuilder&) = delete;
  PrinterOutputBuilder& operator=(const PrinterOutputBuilder&) = delete;
  ~PrinterOutputBuilder() = default;

  // Resets the builder and writes the header "0 2 0" and an empty line.
  void startBuilding() override;
  // Writes the names table and the program (the facts of EDB and the true atoms of I
  // included); the flag does not matter.
  void stopBuilding(bool stoppedEarly) override;
  void stopBuilding(bool) const override {}
  void simplifyGroundIDB() override {}
  unsigned startRule() override { return startStatement(); }
  void stopRule(unsigned statement) override;
  unsigned startConstraint() override { return startStatement(); }
  bool stopConstraint(unsigned statement) override;
  unsigned startWeakConstraint() override { return startStatement(); }
  void stopWeakConstraint(unsigned statement, const TERM& weight, const TERM& level) override;
  void startHead(unsigned) override {}
  void stopHead(unsigned) override {}
  void add2Head(unsigned statement, const ATOM& atom) override;
  bool hasHead(unsigned) override { return !headAtoms.empty(); }
  void startBody(unsigned) override {}
  void stopBody(unsigned) override {}
  void add2Body(unsigned statement, bool negative, const TLITERAL<ATOM>& literal) override;
  bool hasBody(unsigned) override { return !bodyLiterals.empty(); }
  // From now on the ids of atoms with arguments are remembered in the status entries of
  // table (which must outlive the building) instead of the builder's own key table: the
  // grounder keeps an entry for every ground atom anyway, so such names are not looked up
  // by text either. Null: the key table again, and every stored name into the name table.
  void rememberIdsIn(ATOM_STATUS* table);
  // add2Head and add2Body for an atom (not an aggregate) whose atomId the caller has.
  void add2HeadId(unsigned, unsigned id) { headAtoms.add(static_cast<int>(id)); }
  void add2BodyId(unsigned, bool negative, unsigned id) {
    bodyLiterals.add(negative ? -static_cast<int>(id) : static_cast<int>(id));
  }
  void deleteHead(unsigned) override { headAtoms.clear(); }
  void deleteBody(unsigned) override { bodyLiterals.clear(); }
  void setQueryType(QUERY_TYPE type) override { queryType = type; }
  void notifyLevelForWeakConstraint(int level) override;

  // The id of an atom name: (true, a new id) the first time, (false, its id) afterwards.
  std::pair<bool, unsigned> insertAtom(const std::string& name) { return internName(name); }
  // The output text of a ground atom: "#" when censored, the predicate name up to its first
  // "/", the arguments in parentheses; empty for an aggregate atom.
  static std::string getFullName(const ATOM& atom);
  // An aggregate atom as "#" and its printed form; any other atom as getFullName.
  static std::string getName(const ATOM& atom);
  // "#aggregate_id_" and the decimal id.
  static std::string getFullNameAggregate(unsigned id);

  // The id of a ground atom: its getName text's id, looked up by name once per distinct
  // atom (aggregate atoms: every time).
  unsigned atomId(const ATOM& atom);

 private:
  unsigned startStatement() {
    headAtoms.clear();
    bodyLiterals.clear();
    return statementCount++;
  }
  // Appends a rule record: heads (in order of addition) and body literals.
  void addRuleRecord(const int* heads, std::size_t headCount, const int* body,
                     std::size_t bodyCount);
  // Count, sum, min and max literals become auxiliary atoms (defined by aggregate lines or
  // by rules) in the body; other aggregate functions add nothing.
  void addAggregateLiteral(bool negative, const TLITERAL<ATOM>& literal);
  // A count (kind 2) or sum (kind 5) record for the atom with the threshold, over the
  // undecided elements of the set.
  void addAggregateRecord(unsigned id, unsigned kind, long long threshold,
                          const AGGREGATESET* set);
  void addExtremeRules(unsigned id, bool isMax, int lowerGuard, int upperGuard, bool anyTrue,
                       int trueExtreme, const AGGREGATESET* set);
  void markKind(unsigned id, unsigned char bit);
  void addLevelCost(int level, long long cost);

  AtomsSet headAtoms;
  AtomsSet bodyLiterals;
  // Rules and constraints: the lines of those with two or more literals (the head atoms
  // first, negated, latest added first, then the body), and the literal of the others,
  // which become facts and must-be entries (with whether it came from a head).
  RULE_SPOOL ruleLines;
  std::vector<std::pair<int, bool> > singleLiteralRules;
  std::size_t ruleCount = 0;
  std::vector<ZorvWeakConstraint> weakRecords;
  std::vector<int> weakLiterals;
  std::vector<ZorvAggregate> aggregateRecords;
  std::vector<std::pair<int, int> > aggregateElements;
  // Constant cost per level (whole units), and the levels in order of registration.
  std::unordered_map<int, long long> levelCosts;
  std::vector<int> levels;
  unsigned statementCount = 1;
  unsigned nextAtomId = 1;
  // Name to id. names holds the texts by id (id 0 is "#false", which the table does not
  // hold); nameSlots is an open-addressing table of ids (0 for a free slot) with a part of
  // each name's hash, at most three quarters full (its slots are small and probed in a row).
  // A name is made in nameScratch, then looked up and stored only when new, or stored
  // without a look-up when a status entry keeps its id.
  using NameSlot = HASH_SLOT;
  NAME_ARENA names;
  std::string nameScratch;
  std::vector<NameSlot> nameSlots;
  std::size_t slottedNames = 0;  // ids with a slot in nameSlots
  std::size_t nameCount() const { return names.count(); }
  // The id of the name: a new id the first time, otherwise the known id.
  std::pair<bool, unsigned> internName(std::string_view name);
  // The atom's output text, in nameScratch.
  const std::string& atomText(const ATOM& atom) {
    nameScratch.clear();
    appendAtomText(nameScratch, atom);
    return nameScratch;
  }
  // The id of the atom's output text.
  unsigned internAtomName(const ATOM& atom) { return internName(atomText(atom)).second; }
  // A new id with the atom's output text, which is not entered in the name table: the
  // atom's status entry remembers the id.
  unsigned addAtomName(const ATOM& atom) {
    names.add(atomText(atom));
    namesOutsideTable = true;
    return nextAtomId++;
  }
  // Whether names were stored without a name-table entry.
  bool namesOutsideTable = false;
  // Enters every stored name into the name table.
  void slotAllNames();
  // Whether no other predicate prints its atoms like the predicate's (the same name, up to
  // its first "/" and after leading "#", and the same arity): then an atom's text is its
  // own, and its status entry alone can tell its id. The answer is kept per predicate and
  // worked out again when a new predicate appears; should a predicate lose it then, the
  // names stored outside the name table enter it.
  bool printsAlone(unsigned predicate);
  std::vector<bool> printsAloneByPredicate;
  // Whether every fact of the set of predicate p (not empty) is new and named later when
  // the facts are listed: fresh when no name can match a fact's (status entries at hand, or
  // nothing named before), the predicate has arguments and prints alone, none of its atoms
  // has an id yet, and its facts lie in one part only.
  bool allNamedLater(unsigned p, const ATOMSET& set, bool fresh, const std::vector<bool>& inBothParts);
  // Per predicate, whether an atom of it took an id from its status entry.
  std::vector<bool> predicateHasIds;
  // Doubles an open-addressing slot table (1024 slots at first) and reinserts its entries.
  static void growSlots(std::vector<NameSlot>& slots);
  // Makes room in the name table for count entries without growing on the way.
  static void reserveSlots(std::vector<NameSlot>& slots, std::size_t count);
  // Atom to id in front of the name map (the name is a function of the atom), without a
  // copy of the atom. Each key lies in keyData as predicate, arity, id and two words (kind,
  // index) per argument; keySlots is an open-addressing table of key offsets (offset + 1,
  // 0 for a free slot), at most half full. Once keyData would outgrow 32-bit offsets, new
  // atoms are no longer remembered here and go by their names.
  std::vector<std::uint32_t> keyData;
  std::vector<NameSlot> keySlots;
  std::size_t keyCount = 0;
  // The id of an atom with arguments, by its key.
  unsigned argumentAtomId(const ATOM& atom, const TERMS& args);
  // The output text of an atom or term appended to out: a std::string, or the block writer
  // of the program text (push_back of a character, append of a text and its length).
  template <class SINK>
  static void appendAtomText(SINK& out, const ATOM& atom);
  template <class SINK>
  static void appendTermText(SINK& out, const TERM& term);
  // Whether the atom's output text begins with '#', which hides it in the names table.
  static bool textStartsHidden(const ATOM& atom);
  // The ids of atoms without arguments, by predicate index (0: none yet).
  std::vector<unsigned> propositionalIds;
  // Ids of the fact line other than those of facts named later (see stopBuilding).
  std::vector<unsigned> factIds;
  std::vector<unsigned> mustBeTrueIds;
  std::vector<unsigned> mustBeFalseIds;
  // Per id: bit 1 element atom of a record, bit 2 aggregate atom with a record.
  std::vector<unsigned char> atomKinds;
  bool aggregateAtomsExist = false;
  QUERY_TYPE queryType = QUERY_NONE;
  ATOM_STATUS* idCache = nullptr;
};
