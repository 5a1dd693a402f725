// The brute-force answer-set oracle: enumerates sets of ordinary atoms, keeps the models
// that are minimal models of their reduct, and computes their costs.
#include "tests/unit/brute_force.h"

#include <algorithm>
#include <stdexcept>

#include "model/aggregate.h"
#include "model/aggregate_function.h"
#include "model/predicates.h"

namespace {

// The type is read through getTheRealOne, so an atom that stands for another is classified by the
// one it resolves to. The vectors M and N hold false at aggregate indices, so callers make this
// check before they use an index as a truth value.
bool isAggregate(const GATOM& a) {
  return a.getTheRealOne().getType() == PREDICATE_NAMES::typeAggregate;
}

// Folds the elements whose atom is true in M, starting from the neutral value: 1 for TIMES, 0 for
// the rest. The flag empty stays true when no element counted, because MAX and MIN have no neutral
// value here and the caller must tell "no maximum" from a maximum of 0.
long long aggregateValue(const AGGREGATEATOM& aggregate, const std::vector<bool>& M,
                         bool& empty) {
  const AGGREGATEFUNCTION* f = aggregate.getFunction();
  const AGGREGATESET* set = f->getSet();
  long long result = f->type == AGGREGATEFUNCTION::TIMES ? 1 : 0;
  empty = true;
  if (!set) return result;
  for (const AGGREGATESET::ELEMENT& e : set->elements) {
    if (!M[e.second.getIndex()]) continue;
    long long v = e.first.getInt();
    switch (f->type) {
      case AGGREGATEFUNCTION::COUNT: result += 1; break;
      case AGGREGATEFUNCTION::SUM: result += v; break;
      // The first counted element replaces the starting 0. Otherwise the maximum of -5 and -3
      // would come out as 0 instead of -3.
      case AGGREGATEFUNCTION::MAX: result = empty ? v : std::max(result, v); break;
      case AGGREGATEFUNCTION::MIN: result = empty ? v : std::min(result, v); break;
      case AGGREGATEFUNCTION::TIMES: result *= v; break;
      default: throw std::runtime_error("aggregate kind not evaluated");
    }
    empty = false;
  }
  return result;
}

// Positive atoms read from N, negative literals and aggregates from M (the reduct).
bool bodyHolds(const TCONJUNCTION<GLITERAL>* body, const std::vector<bool>& N,
               const std::vector<bool>& M) {
  if (!body) return true;
  for (const GLITERAL& l : *body) {
    // For "a :- not b" with M = {a} and N = {}, "not b" is read from M and holds, but a is missing
    // from N, so N is no model. For "a :- a" the body is read from N and fails, so N = {} is a
    // model and M = {a} is not minimal.
    bool truth = isAggregate(l.getAtom()) || l.isNegative() ? holdsIn(l.getAtom(), M)
                                                            : N[l.getAtom().getIndex()];
    if (truth == l.isNegative()) return false;
  }
  return true;
}

bool headHolds(const GRULE& r, const std::vector<bool>& N) {
  // A rule without a head can only be satisfied by a false body.
  if (!r.hasHead()) return false;
  for (const GATOM& h : *r.getHead())
    if (N[h.getIndex()]) return true;
  return false;
}

// Every rule holds in N under the reduct by M (N = M: M is a model).
bool isModel(const GroundProgram& p, const std::vector<bool>& N, const std::vector<bool>& M) {
  for (const GRULE& r : p.rules)
    if (bodyHolds(r.getBody(), N, M) && !headHolds(r, N)) return false;
  return true;
}

}  // namespace

bool holdsIn(const GATOM& atom, const std::vector<bool>& M) {
  if (!isAggregate(atom)) return M[atom.getIndex()];
  const AGGREGATEATOM& aggregate = *atom.getTheRealOne().getAggregate();
  bool empty;
  long long v = aggregateValue(aggregate, M, empty);
  const AGGREGATEFUNCTION* f = aggregate.getFunction();
  // SUM, COUNT and TIMES go on to compare 0, 0 and 1 with the guards.
  if (empty && (f->type == AGGREGATEFUNCTION::MAX || f->type == AGGREGATEFUNCTION::MIN))
    return false;
  return aggregate.lowerGuard.first.getInt() <= v && v <= aggregate.upperGuard.first.getInt();
}

std::vector<BruteForceAnswerSet> bruteForceAnswerSets(const GroundProgram& program) {
  // The universe is the whole table of ground atoms, not just those in the program. An atom in no
  // rule head cannot survive: dropping it from a model leaves a smaller model of the reduct.
  std::size_t size = GATOM::h2iTable.size();
  std::vector<unsigned> ordinary;
  for (unsigned a = 0; a < size; ++a)
    if (!isAggregate(GATOM(a))) ordinary.push_back(a);
  if (ordinary.size() > 16) throw std::runtime_error("too many atoms for the oracle");
  std::vector<BruteForceAnswerSet> result;
  std::size_t n = ordinary.size();
  for (std::uint32_t bits = 0; bits < (1u << n); ++bits) {
    std::vector<bool> M(size, false);
    for (std::size_t k = 0; k < n; ++k) M[ordinary[k]] = (bits >> k) & 1;
    if (!isModel(program, M, M)) continue;
    bool violated = false;
    for (const GCONSTRAINT& c : program.constraints)
      if (bodyHolds(&c, M, M)) violated = true;
    if (violated) continue;
    // Minimal: no proper subset is a model of the reduct.
    bool minimal = true;
    // Steps through the proper subsets of bits in descending order: for 101 it visits 100, 001 and
    // 000. For bits = 0 the start equals bits, so the loop is skipped and the empty set counts as
    // minimal.
    for (std::uint32_t sub = (bits - 1) & bits; minimal && sub != bits; sub = (sub - 1) & bits) {
      std::vector<bool> N(size, false);
      for (std::size_t k = 0; k < n; ++k) N[ordinary[k]] = (sub >> k) & 1;
      if (isModel(program, N, M)) minimal = false;
      if (sub == 0) break;
    }
    if (!minimal) continue;
    // Levels must lie in 1 to program.levels, as level L is added at index L-1.
    BruteForceAnswerSet answer{M, std::vector<std::uint64_t>(program.levels, 0)};
    for (const GWEAKCONSTRAINT& w : program.weakConstraints)
      if (bodyHolds(&w, M, M))
        answer.costs[w.getLevel().getInt() - 1] += static_cast<std::uint64_t>(w.getWeight().getInt());
    result.push_back(answer);
  }
  return result;
}

std::vector<BruteForceAnswerSet> optimalAnswerSets(const GroundProgram& program) {
  std::vector<BruteForceAnswerSet> all = bruteForceAnswerSets(program), best;
  auto less = [](const std::vector<std::uint64_t>& a, const std::vector<std::uint64_t>& b) {
    // Reversed iterators make the highest level decide first: costs {5, 1} beat {0, 2}, since 1 <
    // 2 at level 2.
    return std::lexicographical_compare(a.rbegin(), a.rend(), b.rbegin(), b.rend());
  };
  for (const BruteForceAnswerSet& s : all) {
    // A strictly cheaper set discards the ones collected so far, while a tie is appended, so the
    // order of enumeration is kept.
    if (best.empty() || less(s.costs, best.front().costs)) best.assign(1, s);
    else if (!less(best.front().costs, s.costs)) best.push_back(s);
  }
  return best;
}
