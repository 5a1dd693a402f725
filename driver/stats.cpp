// The "-stats" and "-stats++" block on standard error, written after grounding from the
// option globals, the interning tables and the program containers.
#include "driver/stats.h"

#include <limits>
#include <set>

#include "driver/options.h"
#include "driver/program.h"
#include "driver/program_flags.h"
#include "model/aggregate.h"
#include "model/ginterpret.h"
#include "model/predicates.h"
#include "model/term.h"

namespace {

// Prints size figures for the input and the ground program. printStatistics reads the option
// globals, interning tables and program containers, changes none of them, and hands rules and
// constraints to the tally functions. The full-grounding tallies raise the number of constants to
// an arity or variable count, while the structural tally walks the ground containers themselves.
// Both kinds add through saturatingAdd, so a total that reaches SATURATED stays there instead of
// wrapping round to a small, believable number.
constexpr std::uint64_t SATURATED = std::numeric_limits<std::uint64_t>::max();

// The comparison comes before the addition because an unsigned sum would already have wrapped.
// SATURATED - b cannot go below zero for any b.
std::uint64_t saturatingAdd(std::uint64_t a, std::uint64_t b) {
  return a > SATURATED - b ? SATURATED : a + b;
}

// Exponent 0 gives 1 for every base, 0 included.
std::uint64_t saturatingPower(std::uint64_t base, std::size_t exponent) {
  std::uint64_t result = 1;
  for (std::size_t i = 0; i < exponent; ++i) {
    // Dividing tests the next product without computing it, and base 0 is kept away from the
    // division. With base 10 and exponent 20, the result is 10^19 after 19 rounds, which exceeds
    // SATURATED / 10 (about 1.8 * 10^18), so SATURATED is returned.
    if (base != 0 && result > SATURATED / base) return SATURATED;
    result *= base;
  }
  return result;
}

// The variables standing directly as arguments of an atom (not inside function terms).
void collectArgumentVariables(const ATOM& atom, std::set<unsigned>& variables) {
  // A variable found only inside an aggregate does not raise the exponent of the estimate.
  if (atom.isAggregate()) return;
  // The parameter list may be null, which adds nothing. The set keeps one entry per index, so
  // p(X,f(Y),X) contributes X once.
  if (const TERMS* args = atom.getParams())
    for (const TERM& t : *args)
      if (t.isVar()) variables.insert(t.getIndex());
}

std::uint64_t aggregateElements(const ATOM& atom) {
  // Ordinary atoms, and aggregates lacking a function or a set, yield 0, so groundBodySize can add
  // the result without testing the kind of literal.
  if (!atom.isAggregate() || atom.getAggregate() == nullptr) return 0;
  const AGGREGATEFUNCTION* function = atom.getAggregate()->getFunction();
  if (function == nullptr) return 0;
  const AGGREGATESET* set = function->getSet();
  return set ? set->count : 0;
}

std::uint64_t groundBodySize(const TCONJUNCTION<TLITERAL<GATOM> >& body) {
  // The aggregate literal itself is already counted here and its elements come on top: two
  // literals, one of them an aggregate with 5 elements, give 7.
  std::uint64_t size = body.size();
  for (const TLITERAL<GATOM>& literal : body) {
    unsigned index = literal.getIndex();
    // A literal whose index lies outside the table still counts as one literal but adds no
    // elements.
    if (index < GATOM::i2hTable.size())
      size = saturatingAdd(size, aggregateElements(*GATOM::i2hTable[index]));
  }
  return size;
}

const char* yesNo(bool value) { return value ? "yes" : "no"; }

}  // namespace

std::uint64_t tallyGroundAtoms(int type, std::uint64_t u) {
  std::uint64_t sum = 0;
  // With u = 3, two predicates of the type with arities 2 and 0 give 9 + 1 = 10.
  for (unsigned p = 0; p < ATOM::Predicates.size(); ++p)
    if (static_cast<int>(ATOM::Predicates.getType(p)) == type)
      sum = saturatingAdd(sum, saturatingPower(u, ATOM::Predicates.getArity(p)));
  return sum;
}

std::uint64_t tallyGroundRules(const std::vector<TRULE<ATOM, TLITERAL<ATOM> > >& rules,
                               std::uint64_t u) {
  std::uint64_t sum = 0;
  std::set<unsigned> variables;
  for (const TRULE<ATOM, TLITERAL<ATOM> >& rule : rules) {
    // The set is reused, so it must be emptied for each rule or earlier variables would inflate
    // the exponent. Head and body share it: p(X,Y) :- q(Y,Z) has three variables and gives 1000
    // for u = 10.
    variables.clear();
    if (rule.hasHead())
      for (const ATOM& atom : *rule.getHead()) collectArgumentVariables(atom, variables);
    if (rule.hasBody())
      for (const TLITERAL<ATOM>& literal : *rule.getBody())
        collectArgumentVariables(literal, variables);
    sum = saturatingAdd(sum, saturatingPower(u, variables.size()));
  }
  return sum;
}

std::uint64_t tallyGroundConstraints(const std::vector<TCONSTRAINT<TLITERAL<ATOM> > >& constraints,
                                     std::uint64_t u) {
  std::uint64_t sum = 0;
  std::set<unsigned> variables;
  for (const TCONSTRAINT<TLITERAL<ATOM> >& constraint : constraints) {
    variables.clear();
    for (const TLITERAL<ATOM>& literal : constraint) collectArgumentVariables(literal, variables);
    // A constraint with no collected variables adds 1, even when u is 0; one with variables then
    // adds 0.
    sum = saturatingAdd(sum, saturatingPower(u, variables.size()));
  }
  return sum;
}

std::uint64_t tallyStructuralSize(
    const std::vector<TRULE<GATOM, TLITERAL<GATOM> > >& groundRules,
    const std::vector<TCONSTRAINT<TLITERAL<GATOM> > >& groundConstraints,
    const std::vector<TWEAKCONSTRAINT<TLITERAL<GATOM> > >& groundWeakConstraints) {
  std::uint64_t size = 0;
  for (const TRULE<GATOM, TLITERAL<GATOM> >& rule : groundRules) {
    // Head and body are tested separately before being dereferenced, so a rule lacking one of them
    // counts just the other.
    if (rule.hasHead()) size = saturatingAdd(size, rule.getHead()->size());
    if (rule.hasBody()) size = saturatingAdd(size, groundBodySize(*rule.getBody()));
  }
  for (const TCONSTRAINT<TLITERAL<GATOM> >& constraint : groundConstraints)
    size = saturatingAdd(size, groundBodySize(constraint));
  for (const TWEAKCONSTRAINT<TLITERAL<GATOM> >& weak : groundWeakConstraints)
    size = saturatingAdd(size, weak.size());
  return size;
}

void printStatistics(std::ostream& out) {
  out << "\n\n"
      << "Options: "
      << "  ORb = " << OptionBasicRewrite << "  ORp = " << OptionProjectionRewrite
      << "  ORdr = " << OptionRewriteDeleteRules << "  ODMS = " << OptionDisjunctiveMagicSets
      << "  ODMS+ = " << OptionSubsumptionCheckingAfterDMS
      << "  OODMS = " << OptionOptimizedDisjunctiveMagicSets
      << "  OS = " << OptionSubsumptionChecking << "  OGp = " << OptionGroundingProp
      << "  OGo = " << OptionGroundingReorder << "  OGs = " << OptionGroundingSemiNaive
      << "  OH = " << OptionUseHeuristics << "  OPf = " << OptionPartialChecksForwards
      << "\n\n";

  // Summed outside the level test because the structural size at the end includes the facts at
  // both levels.
  std::uint64_t facts = 0;
  for (const ATOMSET& set : EDB) facts += set.size();

  if (OptionStatsLevel >= 2) {
    // The interned strings and integers together serve as the constants of the estimates: 4
    // strings and 6 integers give u = 10.
    const std::uint64_t u = static_cast<std::uint64_t>(TERM::Strings.size()) + TERM::Integers.size();
    // The base adds the tallies of predicate types 1 and 2, so predicates of another type appear
    // in the predicate count but not in it. The "full grounding" figures are estimates from u, the
    // "actual" ones are container sizes.
    out << "\n"
        << "Predicates                : " << ATOM::Predicates.size() << "\n"
        << "|Herbrand Base|           : "
        << saturatingAdd(tallyGroundAtoms(1, u), tallyGroundAtoms(2, u)) << "\n"
        << "|Residual Herbrand Univ.| : " << u << "\n"
        << "|Residual Herbrand Base|  : " << GINTERPRET::SIZE << "\n"
        << "Facts (EDB)               : " << facts << "\n"
        << "Rules (IDB)               : " << IDB.size() << "\n"
        << " are ground?              : " << yesNo(IsIDBGround) << "\n"
        << " full grounding           : " << tallyGroundRules(IDB, u) << "\n"
        << " actual grounding         : " << GroundIDB.size() << "\n"
        << "Constraints               : " << Constraints.size() << "\n"
        << " are ground?              : " << yesNo(IsConstraintsGround) << "\n"
        << " full grounding           : " << tallyGroundConstraints(Constraints, u) << "\n"
        << " actual grounding         : " << GroundConstraints.size() << "\n"
        << "Weak Constraints          : " << WConstraints.size() << "\n"
        << " (actual) grounding       : " << GroundWConstraints.size() << "\n";
  } else {
    out << "\n"
        << "Residual Instantiation\n"
        << " Rules                    : " << GroundIDB.size() << "\n"
        << " Constraints              : " << GroundConstraints.size() << "\n"
        << " Weak Constraints         : " << GroundWConstraints.size() << "\n";
  }
  out << "Structural Size           : "
      << saturatingAdd(tallyStructuralSize(GroundIDB, GroundConstraints, GroundWConstraints), facts)
      << "\n";
}
