// CollectingOutputBuilder: ground statements interned as ground atoms and appended to the
// in-memory ground containers.
#include "grounding/collecting_builder.h"

#include <algorithm>

#include "driver/program.h"

void CollectingOutputBuilder::add2Head(unsigned, const ATOM& atom) {
  GATOM a(atom);
  if (std::find(head.begin(), head.end(), a) == head.end()) head.add(a);
}

void CollectingOutputBuilder::add2Body(unsigned, bool negative, const TLITERAL<ATOM>& literal) {
  TLITERAL<GATOM> l(GATOM(literal.getAtom()), negative);
  if (body.find(l) == body.end()) body.add(l);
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
