// The magic-sets rewriter: specialises the rules of a program to a query. Built once per
// run over the program containers, used once and destroyed.
#pragma once

#include <vector>

#include "model/atom.h"
#include "model/conjunction.h"
#include "model/constraint.h"
#include "model/literal.h"
#include "model/rule.h"

class MagicSets {
 public:
  using RULE = TRULE<ATOM, TLITERAL<ATOM> >;
  using CONSTRAINT = TCONSTRAINT<TLITERAL<ATOM> >;
  using WEAKCONSTRAINT = TWEAKCONSTRAINT<TLITERAL<ATOM> >;
  using QUERY = TCONJUNCTION<TLITERAL<ATOM> >;

  // rules is rewritten in place; the constraints, weak constraints and the query are read.
  MagicSets(std::vector<RULE>& rules, const std::vector<CONSTRAINT>& constraints,
            const std::vector<WEAKCONSTRAINT>& weakConstraints, const QUERY* query,
            bool groundQuery);
  MagicSets(const MagicSets&) = delete;
  MagicSets& operator=(const MagicSets&) = delete;

  // Replaces the rules by the magic-sets program for the query.
  void rewrite(bool groundQuery);
  // Gives every generated magic predicate a printable name.
  void normalizeMagicPredicateNames();

 private:
  std::vector<RULE>& rules;
  const std::vector<CONSTRAINT>& constraints;
  const std::vector<WEAKCONSTRAINT>& weakConstraints;
  const QUERY* query;
  bool groundQuery;
};
