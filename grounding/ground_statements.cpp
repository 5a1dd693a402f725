// Ground instances: the simplification of a body against the known atoms, the head checks,
// and the hand-over of rules, constraints and weak constraints to the builder.
#include <cstdlib>
#include <iostream>
#include <optional>

#include "driver/program.h"
#include "grounding/grounding.h"
#include "model/aggregate.h"
#include "model/complex_term.h"

namespace {

using PN = PREDICATE_NAMES;

// The largest weight, in units, that still fits in thousandths.
constexpr int MaxWeightUnits = 2147483;

// The rule of a component's program that is the only one with a head atom of the predicate;
// null when no rule or several rules have one.
const TRULE<ATOM, TLITERAL<ATOM> >* findSingleDefinition(
    const TPROGRAM<TRULE<ATOM, TLITERAL<ATOM> > >& program, unsigned predicate) {
  const TRULE<ATOM, TLITERAL<ATOM> >* found = nullptr;
  for (const TRULE<ATOM, TLITERAL<ATOM> >* rule : program) {
    if (!rule->hasHead()) continue;
    bool defines = false;
    for (const ATOM& atom : *rule->getHead())
      if (atom.getIndex() == predicate) defines = true;
    if (!defines) continue;
    if (found) return nullptr;
    found = rule;
  }
  return found;
}

bool isIDBLiteral(const TLITERAL<ATOM>& literal) {
  PN::TYPE type = literal.getType();
  return !literal.isNegative() && (type == PN::typeIDB || type == PN::typeQuery);
}

}  // namespace

void GROUNDING::AddToGroundIDB(const RULE& rule, bool& newAtoms, INTERPRET* d, INTERPRET* nx,
                               unsigned component) {
  const TDISJUNCTION<ATOM>& head = *rule.getHead();
  const TERM* subst = substitution.get();
  if (invalidMatchOfComplexTermInHead(head, subst)) return;
  // A single head atom's status entry serves every question below (the entry stays where
  // it is; the instance buffer may be rebuilt by the body in between). The atom is kept as
  // a copy, which shares the instance's argument list, so that the entry made for a new
  // atom and the atom stored share one list.
  // A head atom whose arguments are those of a matched body atom shares that atom's list
  // instead of an instance of its own.
  ATOM_STATUS::BITS* single = nullptr;
  std::optional<LITERAL> singleHead;
  if (head.size() == 1) {
    const TERMS* from = headArgsFrom ? headArgsFrom[0] : nullptr;
    if (from) singleHead.emplace(ATOM::sharingArgs(head[0].getIndex(), from), false);
    const LITERAL& h = from ? *singleHead : instance(head[0], subst);
    single = &known.bitsFor(h);
    ATOM_STATUS::BITS truth = static_cast<ATOM_STATUS::BITS>(
        ATOM_STATUS::TRUE_I | ATOM_STATUS::trueIn(slotOf(d)) | ATOM_STATUS::trueIn(slotOf(nx)));
    if (*single & truth) return;
    if (!from) singleHead.emplace(h);
  } else if (trueHead(head, *d, *nx, subst)) {
    return;
  }

  unsigned n = injected ? injected->startRule() : builder.startRule();
  postponedLiterals.clear();
  const std::uint64_t moves = known.moves();
  if (rule.hasBody()) fillGConjunction(n, *rule.getBody(), subst, d, component, &postponedLiterals);
  // Entries made for the body may have moved the head atom's.
  if (single && known.moves() != moves) single = &known.bitsFor(*singleHead);

  ATOM_STATUS::BITS undefinedSomewhere = static_cast<ATOM_STATUS::BITS>(
      ATOM_STATUS::UNDEFINED_I | ATOM_STATUS::undefinedIn(slotOf(d)) |
      ATOM_STATUS::undefinedIn(slotOf(nx)));
  if ((injected ? injected->hasBody(n) : builder.hasBody(n)) || head.size() >= 2) {
    // Each head atom is written before the next one is looked at; marking an atom
    // undefined affects no id, so one pass does both.
    // A head atom with the arguments of the one before it (sel(X,Y) | nsel(X,Y)) shares
    // that one's list too; the list stays held by its atom or its instance buffer.
    std::size_t i = 0;
    const ATOM* before = nullptr;
    const TERMS* beforeArgs = nullptr;
    for (const ATOM& atom : head) {
      const TERMS* from = headArgsFrom ? headArgsFrom[i] : nullptr;
      ++i;
      if (!from && beforeArgs && atom.getParams() &&
          compare(atom.getParams(), before->getParams()) == 0)
        from = beforeArgs;
      std::optional<LITERAL> shared;
      if (from) shared.emplace(ATOM::sharingArgs(atom.getIndex(), from), false);
      const LITERAL& a = from ? *shared : instance(atom, subst);
      before = &atom;
      beforeArgs = a.getParams();
      std::uint32_t* remembered;
      ATOM_STATUS::BITS bits = known.entryFor(a, remembered);
      addHeadAtom(n, a, remembered);
      if (bits & undefinedSomewhere) continue;
      newAtoms = true;
      addUndefined(nx, a);
      complete[a.getIndex()] = false;
    }
    stopRule(n);
    return;
  }

  const LITERAL& a = *singleHead;
  if (postponedLiterals.empty()) {
    if (!(*single & ATOM_STATUS::undefinedIn(slotOf(nx)))) newAtoms = true;
    addTrue(nx, a, *single);
    stopRule(n);
    return;
  }

  TDISJUNCTION<GATOM> groundHead;
  groundHead.add(GATOM(a));
  TCONJUNCTION<TLITERAL<GATOM> > emptyBody;
  recursiveAggrRules.emplace_back(GRULE(&groundHead, &emptyBody), postponedLiterals, subst);
  if (!(*single & undefinedSomewhere)) {
    newAtoms = true;
    addUndefined(nx, a);
    complete[a.getIndex()] = false;
  }
}

void GROUNDING::fillGConjunction(unsigned n, const TCONJUNCTION<LITERAL>& body, const TERM* subst,
                                 const INTERPRET* d, unsigned component,
                                 std::vector<LITERAL>* postponed) {
  const unsigned char* knownTrue = matchedTrueFrom;
  const TERMS* const* matched = matchedArgsFrom;
  std::size_t written = 0;
  for (const LITERAL& literal : body) {
    const std::size_t i = written++;
    switch (literal.getType()) {
      case PN::typeIDB:
      case PN::typeQuery: {
        // A true positive atom is left out of the body.
        if (knownTrue && knownTrue[i] && !literal.isNegative()) break;
        unsigned p = literal.getIndex();
        std::uint32_t* remembered;
        // A matched atom's own list is most often the one its status entry holds, which
        // the look-up then knows at once.
        const TERMS* from = matched && !literal.isNegative() ? matched[i] : nullptr;
        std::optional<LITERAL> sharing;
        if (from) sharing.emplace(ATOM::sharingArgs(p, from), false);
        const LITERAL& a = from ? *sharing : instance(literal, subst);
        if (!literal.isNegative()) {
          ATOM_STATUS::BITS bits = known.entryFor(a, remembered);
          ATOM_STATUS::BITS truth = ATOM_STATUS::TRUE_I;
          if (d) truth |= ATOM_STATUS::trueIn(slotOf(d));
          if (!(bits & truth)) addBodyAtom(n, false, a, remembered);
        } else if (!solved[p]) {
          known.entryFor(a, remembered);
          addBodyAtom(n, true, a, remembered);
        } else if (!complete[p]) {
          // A negated atom of a finished predicate is read without making an entry: most
          // such atoms are false, and drop out.
          ATOM_STATUS::BITS undefined = ATOM_STATUS::UNDEFINED_I;
          if (d) undefined |= ATOM_STATUS::undefinedIn(slotOf(d));
          if (known.get(a) & undefined) {
            known.entryFor(a, remembered);
            addBodyAtom(n, true, a, remembered);
          }
        }
        break;
      }
      case PN::typeAggregate: {
        const AGGREGATEATOM& aggregate = *literal.getAggregate();
        if (isRecursiveAggregate(aggregate, component)) {
          if (postponed) postponed->push_back(literal);
          break;
        }
        if (aggregate.isSatisfied(subst)) break;
        // A negated literal over a set that may end empty is kept even when the aggregate
        // is violated: it still needs a non-empty set.
        if (!literal.isNegative() || !aggregate.isViolated(subst) || aggregate.mayEndEmpty())
          output().add2Body(n, literal.isNegative(), LITERAL(ATOM(literal, subst), literal.isNegative()));
        break;
      }
      default:
        // Facts, built-ins and undefined predicates were settled by the search.
        break;
    }
  }
}

void GROUNDING::AddToGroundCONSTRAINTS(const CONSTRAINT& constraint, bool&, INTERPRET*,
                                       INTERPRET*, unsigned) {
  unsigned n = output().startConstraint();
  fillGConjunction(n, constraint.getBody(), substitution.get(), nullptr, ~0u, nullptr);
  output().stopConstraint(n);
}

void GROUNDING::AddToGroundWEAKCONSTRAINTS(const WEAKCONSTRAINT& constraint, bool&, INTERPRET*,
                                           INTERPRET*, unsigned) {
  const TERM* subst = substitution.get();
  unsigned n = output().startWeakConstraint();
  fillGConjunction(n, constraint.getBody(), subst, nullptr, ~0u, nullptr);

  TERM weight = constraint.getWeight();
  if (weight.isVar()) {
    const TERM& value = subst[weight.getIndex()];
    // Weights are held in thousandths, so larger weights would overflow.
    if (!value.isInt() || value.getInt() < 0 || value.getInt() > MaxWeightUnits) {
      std::cout.flush();
      std::cerr << "Weight must be a non-negative integer in " << constraint << std::endl;
      std::exit(1);
    }
    weight = TERM(value.getInt() * 1000, 0);
  }
  TERM level = constraint.getLevel();
  if (level.isVar()) {
    const TERM& value = subst[level.getIndex()];
    if (!value.isInt() || value.getInt() <= 0) {
      std::cout.flush();
      std::cerr << "Level must be a positive integer in " << constraint << std::endl;
      std::exit(1);
    }
    level = value;
  }
  output().stopWeakConstraint(n, weight, level);
  unsigned levelValue = static_cast<unsigned>(level.getInt());
  if (levelValue > MaxWeakConstraintLevel) MaxWeakConstraintLevel = levelValue;
}

bool GROUNDING::trueHead(const TDISJUNCTION<ATOM>& head, const INTERPRET& d,
                         const INTERPRET& nx, const TERM* subst) const {
  ATOM_STATUS::BITS truth = static_cast<ATOM_STATUS::BITS>(
      ATOM_STATUS::TRUE_I | ATOM_STATUS::trueIn(slotOf(&d)) | ATOM_STATUS::trueIn(slotOf(&nx)));
  for (const ATOM& atom : head)
    if (statusOf(instance(atom, subst)) & truth) return true;
  return false;
}

bool GROUNDING::invalidMatchOfComplexTermInHead(const TDISJUNCTION<ATOM>& head,
                                                const TERM* subst) const {
  for (const ATOM& atom : head) {
    const TERMS* args = atom.getParams();
    if (!args) continue;
    for (const TERM& arg : *args) {
      if (!arg.isComplex()) continue;
      const COMPLEX_TERM& term = arg.getComplex();
      if (term.hasTail() && term.getArgs()[1].isVar()) {
        const TERM& tail = subst[term.getArgs()[1].getIndex()];
        if (!tail.isComplex() || !tail.getComplex().isList()) return true;
      }
      for (const TERM& inner : term.getArgs())
        if (inner.isComplex() && !inner.getComplex().areListsProperlyBound(subst)) return true;
    }
    if (COMPLEX_TERM::MaxNesting == 0 && COMPLEX_TERM::MaxList == 0) continue;
    for (const TERM& arg : *instance(atom, subst).getParams()) {
      if (!arg.isComplex()) continue;
      const COMPLEX_TERM& term = arg.getComplex();
      if (COMPLEX_TERM::MaxNesting != 0 && term.getNestingLevel() > COMPLEX_TERM::MaxNesting)
        return true;
      if (COMPLEX_TERM::MaxList != 0 && term.isList() && term.getArgs().size() > COMPLEX_TERM::MaxList)
        return true;
    }
  }
  return false;
}

bool GROUNDING::ignoreConstraint(const CONSTRAINT& constraint) const {
  const TCONJUNCTION<LITERAL>& body = constraint.getBody();
  auto first = body.posBegin();
  while (first != body.posEnd() && !isIDBLiteral(*first)) ++first;
  if (first == body.posEnd()) return false;

  unsigned node = DEPGRAPH<ATOM>::getNode(*first);
  if (!depGraph->isNode(node) ||
      depGraph->getComponentOf(node) == DEPGRAPH<ATOM>::NO_COMPONENT)
    return true;
  const TPROGRAM<RULE>& program =
      depGraph->getComponentProgram(depGraph->getComponentOf(node));
  const RULE* definition = findSingleDefinition(program, first->getIndex());
  if (!definition) return false;

  bool later = false;
  for (auto q = first + 1; q != body.posEnd(); ++q) {
    if (!isIDBLiteral(*q)) continue;
    later = true;
    unsigned qNode = DEPGRAPH<ATOM>::getNode(*q);
    if (!depGraph->isNode(qNode) ||
        depGraph->getComponentOf(qNode) == DEPGRAPH<ATOM>::NO_COMPONENT)
      return true;
    if (compare(first->getParams(), q->getParams()) != 0) return false;
    for (auto earlier = body.posBegin(); earlier != q; ++earlier)
      if (earlier->getIndex() == q->getIndex()) return false;
    if (findSingleDefinition(program, q->getIndex()) != definition) return false;
  }
  if (!later) return false;

  const TDISJUNCTION<ATOM>& head = *definition->getHead();
  for (const ATOM& atom : head)
    if (compare(atom.getParams(), head[0].getParams()) != 0) return false;
  return true;
}
