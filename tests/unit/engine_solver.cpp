// The model generator as a solver of the peer comparisons: the program with the clash
// constraints of strongly negated atoms, solved in two runs, its optimal answer sets named.
#include "tests/unit/engine_solver.h"

#include <set>

#include "engine/answer_sets.h"
#include "grounding/printer_output_builder.h"
#include "model/aggregate.h"
#include "model/depgraph.h"
#include "model/predicates.h"

namespace {

// Runs a generator over a ground program and turns its models into named answer sets. The collect
// callback copies each model into the file-level vector reported, which solveByEngine empties
// before the run and reads once the generator is gone. Atoms are handled by index until the end:
// position a in Reported::atoms and names[a] both stand for ground atom a. An empty name marks an
// aggregate atom, which is kept out of the clash constraints and the result.
struct Reported {
  std::vector<bool> atoms;
  std::vector<COST::Sum> costs;
  // Whether the bound was already final when the model arrived; solveByEngine uses it to drop
  // models of the search for the optimum.
  bool final;
};
std::vector<Reported> reported;

bool collect(MODEL_GENERATOR* generator, const INTERPRET*, const GINTERPRET* model) {
  Reported r{std::vector<bool>(GINTERPRET::SIZE), {}, generator->boundFinal};
  for (unsigned i = 0; i < GINTERPRET::SIZE; ++i) r.atoms[i] = isTrueValue(model->values[i]);
  for (unsigned l = 0; l < model->cost.levelCount; ++l) r.costs.push_back(model->cost.sums[l]);
  reported.push_back(r);
  return true;
}

bool isAggregate(const GATOM& a) {
  return a.getTheRealOne().getType() == PREDICATE_NAMES::typeAggregate;
}

}  // namespace

SolverResult solveByEngine(const GroundProgram& given, const std::vector<std::string>& facts) {
  GroundProgram program = given;
  const unsigned size = static_cast<unsigned>(GATOM::h2iTable.size());
  std::vector<std::string> names(size);
  for (unsigned a = 0; a < size; ++a)
    if (!isAggregate(GATOM(a)))
      names[a] = PrinterOutputBuilder::getFullName(GATOM(a).getTheRealOne());
  // :- p, -p. for every ground atom whose strongly negated form is also ground.
  std::map<std::string, unsigned> byName;
  for (unsigned a = 0; a < size; ++a)
    if (!names[a].empty()) byName[names[a]] = a;
  // With p(1) at index 4 and -p(1) at index 7, the entry "-p(1)" looks up "p(1)" and adds a
  // constraint over atoms 7 and 4. They go into the local copy, so the caller's program is
  // unchanged.
  for (const auto& [name, a] : byName) {
    if (name[0] != '-') continue;
    auto positive = byName.find(name.substr(1));
    if (positive == byName.end()) continue;
    GCONSTRAINT clash;
    clash.add(GLITERAL(GATOM(positive->second), false));
    clash.add(GLITERAL(GATOM(a), false));
    program.constraints.push_back(clash);
  }

  // The sizes must be set before the run, since collect dimensions its vectors by
  // GINTERPRET::SIZE.
  GATOM::frozen = true;
  GATOMSET::SIZE = GINTERPRET::SIZE = size;
  static const GCONSTRAINTS noConstraints;
  MODEL_GENERATOR::FLAGS flags = MODEL_GENERATOR::FLAG_MODEL_CHECKS | MODEL_GENERATOR::FLAG_GUS;
  if (DEPGRAPH<GATOM>(program.rules, noConstraints, 0).isHCF()) flags |= MODEL_GENERATOR::FLAG_HCF;
  const unsigned levels = program.levels;
  const bool weak = !program.weakConstraints.empty();
  COST bound(levels, COST::NO_BOUND), zero(levels, 0);
  unsigned wanted = 0;
  reported.clear();
  {
    MODEL_GENERATOR generator(program.rules, program.constraints, program.weakConstraints,
                              nullptr, nullptr, nullptr, wanted, &bound, flags, collect, nullptr,
                              program.hasAggregates, &zero, weak, weak, false, false, levels,
                              AGGREGATEATOM::aggregateFunctionsCount,
                              std::vector<unsigned>{}, std::vector<unsigned>{});
    runToOptimum(generator, zero);
  }

  SolverResult result;
  for (const Reported& r : reported) {
    // Without weak constraints every reported model counts.
    if (weak && !r.final) continue;
    // The set sorts the names and merges a fact that is also a true ground atom.
    std::set<std::string> atoms(facts.begin(), facts.end());
    for (unsigned a = 0; a < size; ++a)
      if (r.atoms[a] && !names[a].empty() && names[a][0] != '#') atoms.insert(names[a]);
    result.answerSets.insert(std::vector<std::string>(atoms.begin(), atoms.end()));
    // Rewritten for each kept model, so the last one's costs stay. Levels count from 1 and zero
    // sums are left out: costs {3000, 0, 1000} become {1: 3000, 3: 1000}.
    result.optimum.clear();
    for (std::size_t l = 0; l < r.costs.size(); ++l)
      if (r.costs[l] != 0) result.optimum[static_cast<unsigned>(l + 1)] = r.costs[l];
  }
  return result;
}
