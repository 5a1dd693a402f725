// The object rewriting: objects with parents and overridable statements become plain facts,
// rules, constraints and weak constraints over atoms with an object argument.
#include "frontends/inheritance.h"

#include <iostream>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "driver/exit.h"
#include "driver/rule_construction.h"
#include "model/aggregate.h"
#include "model/aggregate_function.h"
#include "frontends/frontends.h"

int RuleID = 0;

namespace {

using RULE = TRULE<ATOM, TLITERAL<ATOM> >;
using BODY = TCONJUNCTION<TLITERAL<ATOM> >;
using HEAD = TDISJUNCTION<ATOM>;

TERM variable(unsigned number) { return TERM(TERM::KIND::VARIABLE, number); }

// The name of the complementary predicate: a leading "-" removed, or put in front.
std::string compl_predname(const char* name) {
  return name[0] == '-' ? std::string(name + 1) : "-" + std::string(name);
}

// The atom's arguments as a vector (empty for none).
std::vector<TERM> argumentsOf(const ATOM& atom) {
  std::vector<TERM> args;
  if (const TERMS* params = atom.getParams()) args.assign(params->begin(), params->end());
  return args;
}

// An atom over args; an empty list makes an atom without arguments.
ATOM atomOf(const std::string& name, const std::vector<TERM>& args, PREDICATE_NAMES::TYPE type) {
  return ATOM(name.c_str(), args.empty() ? nullptr : &args, type);
}

// Raises the recorded arity of the named, known predicate to at least arity.
void raiseArity(const std::string& name, unsigned arity) {
  auto [index, found] = ATOM::Predicates.find(name.c_str());
  if (found && ATOM::Predicates.getArity(index) < arity) ATOM::Predicates.setArity(index, arity);
}

// One above the largest variable number of the body, aggregates with all their variables
// (so that a fresh variable meets no variable of an aggregate's set); 0 without variables.
unsigned firstFreeVariable(const BODY& body) {
  unsigned max = 0;
  bool found = false;
  for (const TLITERAL<ATOM>& literal : body)
    if (getAtomMaxVar(literal, max)) found = true;
  return found ? max + 1 : 0;
}

// __prec(object, ancestor) facts for every ancestor along parents, depth first. An
// ancestor met on a second path is not walked again: its facts are in EDB already.
void generateOIDPrecedence(const OID& object, const std::vector<unsigned>* parents,
                           const std::vector<OID>& objects, std::set<unsigned>& visited) {
  if (parents == nullptr) return;
  for (unsigned parent : *parents) {
    if (parent >= objects.size() || !visited.insert(parent).second) continue;
    std::vector<TERM> args{object.identifier, objects[parent].identifier};
    EDB.add(ATOM("__prec", &args, PREDICATE_NAMES::typeEDB));
    generateOIDPrecedence(object, objects[parent].parents, objects, visited);
  }
}

// __ovrP(o, X0..Xc-1) :- q(Xc, X0..Xc-1), __prec(Xc, o): the defeasible atom p(...) of
// object o is overridden when a descendant states its complement q.
void addOverrideDetection(const OID& object, const ATOM& defeasible) {
  const char* name = defeasible.getName();
  unsigned count = static_cast<unsigned>(defeasible.getParams() ? defeasible.getParams()->size() : 0);
  std::vector<TERM> headArgs{object.identifier};
  std::vector<TERM> complementArgs{variable(count)};
  for (unsigned i = 0; i < count; ++i) {
    headArgs.push_back(variable(i));
    complementArgs.push_back(variable(i));
  }
  HEAD head;
  head.add(atomOf(std::string("__ovr") + name, headArgs, PREDICATE_NAMES::typeIDB));
  std::string complement = compl_predname(name);
  raiseArity(complement, count + 1);
  std::vector<TERM> precArgs{variable(count), object.identifier};
  BODY body;
  body.add(TLITERAL<ATOM>(atomOf(complement, complementArgs, PREDICATE_NAMES::typeUndef), false));
  body.add(TLITERAL<ATOM>(ATOM("__prec", &precArgs, PREDICATE_NAMES::typeUndef), false));
  IDB.emplace_back(&head, &body);
}

// not p(t) of a complementary p becomes not __projP(t), true when p(t) holds in no object;
// the first use of __projP adds its rule __projP(X0..Xn-1) :- p(Xn, X0..Xn-1).
void replaceByProjection(TLITERAL<ATOM>& literal) {
  std::vector<TERM> args = argumentsOf(literal);
  unsigned count = static_cast<unsigned>(args.size());
  unsigned predicate = literal.getIndex();
  std::string projection = std::string("__proj") + literal.getName();
  if (!ATOM::Predicates.find(projection.c_str()).second) {
    std::vector<TERM> headArgs, bodyArgs{variable(count)};
    for (unsigned i = 0; i < count; ++i) {
      headArgs.push_back(variable(i));
      bodyArgs.push_back(variable(i));
    }
    HEAD head;
    head.add(atomOf(projection, headArgs, PREDICATE_NAMES::typeIDB));
    if (ATOM::Predicates.getArity(predicate) == count)
      ATOM::Predicates.setArity(predicate, count + 1);
    BODY body;
    body.add(TLITERAL<ATOM>(ATOM(literal.getName(), &bodyArgs, PREDICATE_NAMES::typeUndef), false));
    IDB.emplace_back(&head, &body);
  }
  unsigned index = ATOM::Predicates
                       .add(projection.c_str(), ATOM::Predicates.getArity(predicate) - 1,
                            ATOM::Predicates.getType(predicate))
                       .first;
  literal.getAtom() = ATOM(index, args.empty() ? nullptr : &args);
}

// The literals of an aggregate's set that use a complementary predicate are replaced by
// its projection: the set keeps only its own variables, and an element counts once
// however many objects state it.
void projectAggregateSet(AGGREGATEATOM* aggregate) {
  if (AGGREGATEFUNCTION* function = aggregate->getFunction())
    for (TLITERAL<ATOM>& literal : function->conjunction)
      if (literal.occursComplementary()) replaceByProjection(literal);
}

// Positive literals of complementary predicates get a fresh variable each as object
// argument (numbered from first on), so they match the atom in any object; negative ones
// are replaced by projections. May append rules to IDB: the body stays in place, as a
// rule moves its parts when IDB grows.
void addOIDParamInBody(BODY& body, unsigned first) {
  for (auto literal = body.begin(); literal != body.end(); ++literal) {
    if (AGGREGATEATOM* aggregate = literal->getAggregate())
      projectAggregateSet(aggregate);
    else if (!literal->occursComplementary())
      continue;
    else if (literal->isNegative())
      replaceByProjection(*literal);
    else
      addOIDParam(*literal, variable(first++));
  }
}

// The same for the body of a constraint or weak constraint.
void addOIDParamInConstraint(BODY& body) { addOIDParamInBody(body, firstFreeVariable(body)); }

// Head atoms of complementary predicates get the object's identifier, the body its
// object arguments. May append rules to IDB, so a reference into IDB is stale afterwards.
void addOIDParamInRule(const OID& object, RULE& rule) {
  for (ATOM& atom : *rule.getHead())
    if (atom.occursComplementary()) addOIDParam(atom, object.identifier);
  if (BODY* body = rule.getBody()) addOIDParamInBody(*body, firstFreeVariable(*body));
}

bool isDefeasible(const OID& object, const RULE& rule) {
  if (object.defeasible == nullptr || !rule.hasHead()) return false;
  for (const ATOM& atom : *rule.getHead())
    if (object.defeasible->count(atom) == 0) return false;
  return true;
}

// The rewritten defeasible rule gets "not __ovrN(A)" and the rule
// __ovrN(A) :- __ovrH1(args of h1), ..., __ovrHm(args of hm) is appended to IDB; A is the
// object's identifier followed by the head atoms' arguments without their object argument.
void guardDefeasibleRule(const OID& object, RULE& rule) {
  std::string guard = "__ovr" + std::to_string(RuleID++);
  std::vector<TERM> guardArgs{object.identifier};
  BODY detection;
  for (const ATOM& atom : *rule.getHead()) {
    std::vector<TERM> args = argumentsOf(atom);
    guardArgs.insert(guardArgs.end(), args.begin() + (atom.occursComplementary() ? 1 : 0),
                     args.end());
    detection.add(TLITERAL<ATOM>(
        atomOf(std::string("__ovr") + atom.getName(), args, PREDICATE_NAMES::typeUndef), false));
  }
  HEAD head;
  head.add(atomOf(guard, guardArgs, PREDICATE_NAMES::typeIDB));
  if (!rule.hasBody()) {
    BODY empty;
    rule.init(rule.getHead(), &empty);
  }
  rule.getBody()->add(
      TLITERAL<ATOM>(atomOf(guard, guardArgs, PREDICATE_NAMES::typeUndef), true));
  IDB.emplace_back(&head, &detection);
}

void printDefeasibleFact(const ATOM& fact) {
  std::cerr << "An EDB fact (" << fact
            << ") would have to be rewritten. Currently, we do not handle this "
               "automatically. Please rewrite your program, such that "
            << fact << " belongs to the IDB." << std::endl;
}

// The facts of one object: those of complementary predicates get the object argument and
// all go to EDB. The default object's facts are EDB: a set whose atoms change is rebuilt,
// since the changed atoms sort differently. False when a fact is defeasible.
bool rewriteFacts(const OID& object) {
  bool rewritable = true;
  VATOMSET& facts = *object.facts;
  const bool inEDB = &facts == &EDB;
  for (std::size_t p = 0; p < facts.size(); ++p) {
    ATOMSET& set = facts[static_cast<unsigned>(p)];
    if (set.empty()) continue;
    // A set holds the atoms of one predicate.
    const bool complementary = set.begin()->occursComplementary();
    if (inEDB && !complementary && object.defeasible == nullptr) continue;
    std::vector<ATOM> atoms;
    for (const ATOM& fact : set) atoms.push_back(fact);
    if (inEDB && complementary) set.clear();
    for (ATOM& fact : atoms) {
      if (object.defeasible != nullptr && object.defeasible->count(fact) != 0) {
        printDefeasibleFact(fact);
        rewritable = false;
        if (inEDB && complementary) set.insert(std::move(fact));
      } else {
        if (complementary) addOIDParam(fact, object.identifier);
        if (!inEDB || complementary) EDB.add(std::move(fact));
      }
    }
  }
  return rewritable;
}

}  // namespace

void addOIDParam(ATOM& atom, const TERM& term) {
  std::vector<TERM> args{term};
  if (const TERMS* params = std::as_const(atom).getParams())
    args.insert(args.end(), params->begin(), params->end());
  unsigned count = static_cast<unsigned>(args.size() - 1);
  unsigned predicate = atom.getIndex();
  atom.setParams(&args);
  if (ATOM::Predicates.getArity(predicate) == count)
    ATOM::Predicates.setArity(predicate, count + 1);
}

bool InheritanceRewritingRules(const OID& object) {
  bool rewritable = object.facts == nullptr || rewriteFacts(object);
  if (object.rules == nullptr) return rewritable;
  std::vector<RULE>& rules = *object.rules;
  // Rules this step appends to IDB have their final form already.
  const std::size_t count = rules.size();
  for (std::size_t i = 0; i < count; ++i) {
    bool defeasible = isDefeasible(object, rules[i]);
    addOIDParamInRule(object, rules[i]);
    if (defeasible) guardDefeasibleRule(object, rules[i]);
    if (&rules != &IDB) IDB.push_back(rules[i]);
  }
  return rewritable;
}

void InheritanceRewriting(const std::vector<OID>& objects) {
  bool rewritable = true;
  for (const OID& object : objects) {
    std::set<unsigned> visited;
    generateOIDPrecedence(object, object.parents, objects, visited);
    if (object.defeasible != nullptr)
      for (const ATOM& atom : *object.defeasible) addOverrideDetection(object, atom);
    if (!InheritanceRewritingRules(object)) rewritable = false;
  }
  // A fact that would be overridden is neither kept nor rewritten: the program cannot run.
  if (!rewritable) SafeExit(1);
  for (TCONSTRAINT<TLITERAL<ATOM> >& constraint : Constraints) addOIDParamInConstraint(constraint);
  for (TWEAKCONSTRAINT<TLITERAL<ATOM> >& constraint : WConstraints)
    addOIDParamInConstraint(constraint);
}
