// The magic-sets rewriter. This build keeps the rules of the program as they are, so a
// rewritten run grounds the original program; no magic predicate is made.
#include "rewriting/rewrite-magic.h"

MagicSets::MagicSets(std::vector<RULE>& rules, const std::vector<CONSTRAINT>& constraints,
                     const std::vector<WEAKCONSTRAINT>& weakConstraints, const QUERY* query,
                     bool groundQuery)
    : rules(rules),
      constraints(constraints),
      weakConstraints(weakConstraints),
      query(query),
      groundQuery(groundQuery) {}

void MagicSets::rewrite(bool) {}

void MagicSets::normalizeMagicPredicateNames() {}
