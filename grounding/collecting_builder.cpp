// CollectingOutputBuilder: ground statements interned as ground atoms and appended to the
// in-memory ground containers.
#include "grounding/collecting_builder.h"

#include <algorithm>

#include <string>

#include "driver/program.h"
#include "model/aggregate.h"
#include "model/aggregate_function.h"
#include "model/predicates.h"

void CollectingOutputBuilder::add2Head(unsigned, const ATOM& atom) {
  GATOM a(atom);
  if (std::find(head.begin(), head.end(), a) == head.end()) head.add(a);
}

void CollectingOutputBuilder::add2Body(unsigned, bool negative, const TLITERAL<ATOM>& literal) {
  TLITERAL<GATOM> l(GATOM(literal.getAtom()), negative);
  if (body.find(l) == body.end()) body.add(l);
  const ATOM& atom = literal.getAtom();
  if (!negative || atom.getType() != PREDICATE_NAMES::typeAggregate) return;
  const AGGREGATEATOM& aggregate = *atom.getAggregate();
  unsigned kind = aggregate.getFunction()->type;
  if ((kind == AGGREGATEFUNCTION::MIN || kind == AGGREGATEFUNCTION::MAX) && aggregate.mayEndEmpty()) {
    TLITERAL<GATOM> some(nonEmptyAtom(l.getAtom()), false);
    if (body.find(some) == body.end()) body.add(some);
  }
}

GATOM CollectingOutputBuilder::nonEmptyAtom(const GATOM& aggregate) {
  auto found = nonEmpty.find(aggregate.getIndex());
  if (found != nonEmpty.end()) return found->second;
  std::string name = "#nonempty_" + std::to_string(aggregate.getIndex()) + "/0";
  GATOM some(ATOM(name.c_str(), nullptr, PREDICATE_NAMES::typeIDB));
  nonEmpty.emplace(aggregate.getIndex(), some);
  const AGGREGATESET* set = aggregate.getTheRealOne().getAggregate()->getFunction()->getSet();
  if (set)
    for (const AGGREGATESET::ELEMENT& element : set->elements) {
      TDISJUNCTION<GATOM> h;
      h.add(some);
      TCONJUNCTION<TLITERAL<GATOM> > b;
      b.add(TLITERAL<GATOM>(element.second, false));
      GroundIDB.emplace_back(&h, &b);
    }
  return some;
}

void CollectingOutputBuilder::stopRule(unsigned) {
  if (head.empty() && body.empty()) return;
  if (head.empty()) {
    GroundConstraints.emplace_back(body);
    return;
  }
  GroundIDB.emplace_back(&head, body.empty() ? nullptr : &body);
}

bool CollectingOutputBuilder::stopConstraint(unsigned) {
  GroundConstraints.emplace_back(body);
  return !body.empty();
}

void CollectingOutputBuilder::stopWeakConstraint(unsigned, const TERM& weight,
                                                 const TERM& level) {
  if (weight.isInt() && weight.getInt() == 0) return;
  GroundWConstraints.emplace_back(body, weight, level);
}
