// Aggregate atoms: the payload of an atom whose predicate is an aggregate. For now an empty
// placeholder with the operations an atom needs; guards, functions and sets come later.
#pragma once

#include <ostream>

class TERM;

class AGGREGATEATOM {
 public:
  AGGREGATEATOM() = default;
  // The deep copy an atom makes of its aggregate payload.
  AGGREGATEATOM(const AGGREGATEATOM& other);
  // The instantiating copy under a substitution.
  AGGREGATEATOM(const AGGREGATEATOM& other, const TERM* subst);
  AGGREGATEATOM& operator=(const AGGREGATEATOM&) = delete;
  ~AGGREGATEATOM();
};

// The aggregate part of the atom order: negative, zero or positive.
int compareAggregateAtoms(const AGGREGATEATOM& a, const AGGREGATEATOM& b);

// The printed form: lower guard, relation, function, relation, upper guard.
std::ostream& operator<<(std::ostream& out, const AGGREGATEATOM& aggregate);
