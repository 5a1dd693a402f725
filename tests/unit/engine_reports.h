// What the model callback of a search test records, answer sets as sorted lists of atom
// sets for comparing the engine's reports with the brute force's, and a fixture around them.
#pragma once

#include <algorithm>
#include <vector>

#include "driver/options.h"
#include "engine/generate.h"
#include "tests/unit/brute_force.h"
#include "tests/unit/engine_fixture.h"

// What the model callback saw: the true atoms by index, the cost, whether it was final.
struct Report {
  std::vector<bool> atoms;
  std::vector<COST::Sum> costs;
  bool final;
};
inline std::vector<Report> reports;
inline bool stopAfterFirst = false;

inline bool collect(MODEL_GENERATOR* generator, const INTERPRET*, const GINTERPRET* model) {
  Report r{std::vector<bool>(GINTERPRET::SIZE), {}, generator->boundFinal};
  for (unsigned i = 0; i < GINTERPRET::SIZE; ++i) r.atoms[i] = isTrueValue(model->values[i]);
  for (unsigned l = 0; l < model->cost.levelCount; ++l) r.costs.push_back(model->cost.sums[l]);
  reports.push_back(r);
  return !stopAfterFirst;
}

inline std::vector<std::vector<bool> > sorted(std::vector<std::vector<bool> > sets) {
  std::sort(sets.begin(), sets.end());
  return sets;
}

inline std::vector<std::vector<bool> > reportedSets() {
  std::vector<std::vector<bool> > sets;
  for (const Report& r : reports) sets.push_back(r.atoms);
  return sorted(sets);
}

inline std::vector<std::vector<bool> > setsOf(const std::vector<BruteForceAnswerSet>& all) {
  std::vector<std::vector<bool> > sets;
  for (const BruteForceAnswerSet& s : all) sets.push_back(s.atoms);
  return sorted(sets);
}

// Clears the reports before a test and the options after it.
class EngineReportsFixture : public EngineFixture {
 protected:
  void SetUp() override {
    EngineFixture::SetUp();
    reports.clear();
    stopAfterFirst = false;
  }
  void TearDown() override {
    resetOptions();
    EngineFixture::TearDown();
  }
  bool isHcf() const {
    static const GCONSTRAINTS none;
    return DEPGRAPH<GATOM>(program.rules, none, 0).isHCF();
  }
};
