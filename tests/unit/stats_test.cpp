// Tests for the statistics tallies: powers of the universe size per predicate, rule and
// constraint, and saturation instead of wrap-around.
#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <vector>

#include "driver/stats.h"
#include "model/atom.h"
#include "model/constraint.h"
#include "model/rule.h"

namespace {

// The tallies depend on how many different variables or argument places there are, so the tests
// build atoms from numbered variables and compare with powers computed by hand.
TERM var(unsigned n) { return TERM(TERM::KIND::VARIABLE, n); }

ATOM atom(const char* name, std::vector<TERM> args) {
  return ATOM(name, &args, PREDICATE_NAMES::typeIDB);
}

}  // namespace

TEST(StatsTallies, GroundAtomsArePowersOfTheUniverse) {
  // Predicates interned by other tests count as well, so only the increase is compared: 10^3 for
  // three arguments plus 10^0 for none.
  const std::uint64_t before = tallyGroundAtoms(2, 10);
  atom("st_p3/3", {var(0), var(1), var(2)});
  atom("st_q0/0", {});
  EXPECT_EQ(tallyGroundAtoms(2, 10) - before, 1000u + 1u);
}

TEST(StatsTallies, RulesCountDistinctArgumentVariables) {
  TDISJUNCTION<ATOM> head;
  head.add(atom("st_h/2", {var(0), var(1)}));
  TCONJUNCTION<TLITERAL<ATOM> > body;
  body.add(TLITERAL<ATOM>(atom("st_b/2", {var(1), var(2)}), false));
  std::vector<TRULE<ATOM, TLITERAL<ATOM> > > rules;
  rules.emplace_back(&head, &body);
  // Four argument places hold only the variables 0, 1 and 2, giving 10^3. Below, the empty
  // constraint counts 10^0 = 1 and the body alone 10^2.
  EXPECT_EQ(tallyGroundRules(rules, 10), 1000u);

  std::vector<TCONSTRAINT<TLITERAL<ATOM> > > constraints;
  constraints.emplace_back(TCONJUNCTION<TLITERAL<ATOM> >());
  constraints.emplace_back(body);
  EXPECT_EQ(tallyGroundConstraints(constraints, 10), 1u + 100u);
}

TEST(StatsTallies, LargeEstimatesSaturate) {
  std::vector<TERM> args;
  for (unsigned i = 0; i < 40; ++i) args.push_back(var(i));
  ATOM wide("st_wide/40", &args, PREDICATE_NAMES::typeEDB);
  // The estimate would be 1000000^40 = 10^240, far beyond 64 bits.
  EXPECT_EQ(tallyGroundAtoms(1, 1000000), std::numeric_limits<std::uint64_t>::max());
}
