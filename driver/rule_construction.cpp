// Storing parsed statements: equality elimination, the safety check, the predicate types
// (facts only, then rule-defined, with the move of facts from EDB into IDB), the objects'
// containers and defeasible marks, and the largest variable number of the program.
#include "driver/rule_construction.h"

#include <string>
#include <utility>

#include "driver/equality.h"
#include "driver/exit.h"
#include "driver/parse_state.h"
#include "driver/parser_terms.h"
#include "driver/program.h"
#include "driver/program_flags.h"
#include "model/aggregate.h"
#include "model/constraint.h"

namespace {

using RULE = TRULE<ATOM, TLITERAL<ATOM> >;

// The containers of the object whose statements are being read. The default object is
// always EDB and IDB, also before its entry exists.
const OID& currentObject() {
  if (CurrentOID >= ObjectIDs.size()) InternalError("statement of an undeclared object");
  return ObjectIDs[CurrentOID];
}
VATOMSET& factsOfCurrent() { return CurrentOID == 0 ? EDB : *currentObject().facts; }
std::vector<RULE>& rulesOfCurrent() { return CurrentOID == 0 ? IDB : *currentObject().rules; }
const std::vector<unsigned>* parentsOfCurrent() {
  return CurrentOID == 0 || CurrentOID >= ObjectIDs.size() ? nullptr
                                                           : ObjectIDs[CurrentOID].parents;
}


// Marks the complementary atom of a head atom or fact in the ancestors, when the object
// being read has parents and the complementary predicate exists. Interns nothing.
void markComplementary(const ATOM& atom) {
  const std::vector<unsigned>* parents = parentsOfCurrent();
  if (parents == nullptr || !atom.occursComplementary()) return;
  ATOM complementary(atom);
  if (atom.getComplementary(atom.getParams(), complementary))
    set_defeasible(complementary, parents);
}

void reportError(const char* msg) {
  yyerror(msg);
  ++parser_errors;
}

bool conjunctionMaxVar(const TCONJUNCTION<TLITERAL<ATOM> >& body, unsigned& max) {
  bool found = false;
  for (const TLITERAL<ATOM>& literal : body)
    if (getAtomMaxVar(literal, max)) found = true;
  return found;
}

// Aggregate literals: both guards, the aggregated variables and every literal of the
// symbolic set, so the substitution arrays cover the set's local variables too.
bool aggregateMaxVar(const AGGREGATEATOM* aggregate, unsigned& max) {
  if (aggregate == nullptr) return false;
  bool found = false;
  if (aggregate->lowerGuard.first.getMaxVar(max)) found = true;
  if (aggregate->upperGuard.first.getMaxVar(max)) found = true;
  if (const AGGREGATEFUNCTION* function = aggregate->getFunction()) {
    for (const TERM& variable : function->variables)
      if (variable.getMaxVar(max)) found = true;
    if (conjunctionMaxVar(function->conjunction, max)) found = true;
  }
  return found;
}

}  // namespace

void makeRuleDefined(unsigned predicate) {
  PREDICATE_NAMES::TYPE type = ATOM::Predicates.getType(predicate);
  if (type == PREDICATE_NAMES::typeIDB) return;
  ATOM::Predicates.setType(predicate, PREDICATE_NAMES::typeIDB);
  if (type == PREDICATE_NAMES::typeUndef || predicate >= EDB.size()) return;
  ATOMSET& facts = EDB[predicate];
  for (const ATOM& fact : facts) {
    TDISJUNCTION<ATOM> head;
    head.add(fact);
    IDB.emplace_back(&head, nullptr);
  }
  facts.clear();
}

bool getAtomMaxVar(const ATOM& atom, unsigned& max) {
  if (atom.isAggregate()) return aggregateMaxVar(atom.getAggregate(), max);
  bool found = false;
  if (const TERMS* args = atom.getParams())
    for (const TERM& arg : *args)
      if (arg.getMaxVar(max)) found = true;
  return found;
}

namespace {

// A safe fact (one head atom, no body): into the fact set of its object while its predicate
// has facts only, else one more rule of its object.
void placeFact(ATOM&& fact) {
  unsigned predicate = fact.getIndex();
  PREDICATE_NAMES::TYPE type = ATOM::Predicates.getType(predicate);
  if (type == PREDICATE_NAMES::typeUndef || type == PREDICATE_NAMES::typeEDB) {
    ATOM::Predicates.setType(predicate, PREDICATE_NAMES::typeEDB);
    // The marks go to other objects' containers, so they may come before the store.
    markComplementary(fact);
    factsOfCurrent().addLater(std::move(fact));
  } else {
    ATOM::Predicates.setType(predicate, PREDICATE_NAMES::typeIDB);
    TDISJUNCTION<ATOM> head;
    head.add(std::move(fact));
    std::vector<RULE>& rules = rulesOfCurrent();
    rules.emplace_back(&head, nullptr);
    markComplementary((*rules.back().getHead())[0]);
  }
}

// Whether taking the rule's parts gives what a copy would: the body's sign split lies at its
// first negative literal, where a copy finds it again, and no aggregate literal (whose copy
// sets the split of its set again too) is in the body.
bool takenAsCopied(const RULE& rule) {
  const TCONJUNCTION<TLITERAL<ATOM> >* body = rule.getBody();
  if (body == nullptr) return true;
  std::size_t i = 0;
  while (i < body->size() && !(*body)[i].isNegative()) ++i;
  if (i != body->positiveCount()) return false;
  for (const TLITERAL<ATOM>& literal : *body)
    if (literal.isAggregate()) return false;
  return true;
}

// newRule; with take, the stored rule or fact takes its parts from rule instead of copying
// them where that gives the same rule.
void storeRule(RULE& rule, bool take) {
  if (!rule.hasHead() || rule.getHead()->empty()) InternalError("rule without head");

  // A rule whose equalities can never hold is dropped without a message.
  if (rule.hasBody() && !bindTermOfBuiltinEquality(rule.getHead(), *rule.getBody())) {
    LocalVariables.clear();
    return;
  }

  if (!rule.isSafe()) {
    reportError("Rule is not safe");
  } else if (rule.getHead()->size() >= 2 || rule.hasBody()) {
    for (const ATOM& atom : *rule.getHead()) makeRuleDefined(atom.getIndex());
    if (LocalVariables.getCount() > 0) IsIDBGround = false;
    std::vector<RULE>& rules = rulesOfCurrent();
    if (take && takenAsCopied(rule))
      rules.push_back(std::move(rule));
    else
      rules.push_back(rule);
    for (const ATOM& atom : *rules.back().getHead()) markComplementary(atom);
  } else {
    ATOM& fact = (*rule.getHead())[0];
    placeFact(take ? std::move(fact) : ATOM(fact));
  }
  LocalVariables.clear();
}

}  // namespace

void newRule(TRULE<ATOM, TLITERAL<ATOM> >& rule) { storeRule(rule, false); }

void newRule(TRULE<ATOM, TLITERAL<ATOM> >&& rule) { storeRule(rule, true); }

void newFact(ATOM&& fact) {
  placeFact(std::move(fact));
  LocalVariables.clear();
}

void newConstraint(TCONJUNCTION<TLITERAL<ATOM> >& body) {
  if (!bindTermOfBuiltinEquality(nullptr, body)) {
    LocalVariables.clear();
    return;
  }
  if (body.isSafe()) {
    if (LocalVariables.getCount() > 0) IsConstraintsGround = false;
    Constraints.emplace_back(body, false);
    Constraints.back().recomputeSplit();
  } else {
    reportError("Constraint is not safe");
  }
  LocalVariables.clear();
}

void set_defeasible(const ATOM& atom, const std::vector<unsigned>* parents) {
  if (parents == nullptr) return;
  for (unsigned p : *parents) {
    if (p >= ObjectIDs.size()) continue;
    const OID& object = ObjectIDs[p];
    // Already marked here: the walk over this list ends.
    if (object.defeasible != nullptr && object.defeasible->count(atom) != 0) return;
    bool defines = object.facts != nullptr && object.facts->contains(atom);
    if (!defines && object.rules != nullptr)
      for (const RULE& rule : *object.rules) {
        if (rule.hasHead())
          for (const ATOM& head : *rule.getHead())
            if (head == atom) defines = true;
        if (defines) break;
      }
    if (defines && object.defeasible != nullptr) object.defeasible->insert(atom);
    set_defeasible(atom, object.parents);
  }
}

ATOM* newNegativeATOM(const char* name, const std::vector<TERM>* params) {
  std::string negative;
  if (name[0] != '-') negative += '-';
  negative += name;
  ATOM* atom = new ATOM(negative.c_str(), params, PREDICATE_NAMES::typeUndef);
  NegativeAtoms.insert(atom->getIndex());
  return atom;
}

bool getMaxVar(unsigned& max) {
  bool found = false;
  for (const RULE& rule : IDB) {
    if (const TDISJUNCTION<ATOM>* head = rule.getHead())
      for (const ATOM& atom : *head)
        if (getAtomMaxVar(atom, max)) found = true;
    if (const TCONJUNCTION<TLITERAL<ATOM> >* body = rule.getBody())
      if (conjunctionMaxVar(*body, max)) found = true;
  }
  for (const TCONSTRAINT<TLITERAL<ATOM> >& constraint : Constraints)
    if (conjunctionMaxVar(constraint, max)) found = true;
  for (const TWEAKCONSTRAINT<TLITERAL<ATOM> >& constraint : WConstraints) {
    if (conjunctionMaxVar(constraint, max)) found = true;
    if (constraint.getWeight().getMaxVar(max)) found = true;
    if (constraint.getLevel().getMaxVar(max)) found = true;
  }
  if (Query != nullptr && conjunctionMaxVar(*Query, max)) found = true;
  return found;
}
