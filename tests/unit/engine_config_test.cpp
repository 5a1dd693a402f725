// Random programs with loops, head cycles, weak constraints and aggregates solved under
// every search configuration, against the brute force; the well-founded model bounds them.
#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "driver/options.h"
#include "engine/answer_sets.h"
#include "model/predicates.h"
#include "tests/unit/brute_force.h"
#include "tests/unit/engine_fixture.h"
#include "tests/unit/engine_reports.h"

namespace {

// The options and flags a program is solved under.
struct Configuration {
  MODEL_GENERATOR::FLAGS flags;
  bool heuristics, oldPTs, complement;
  unsigned cacheSize, checkMode;
  std::string describe() const {
    return "flags " + std::to_string(flags) + " heuristics " + std::to_string(heuristics) +
           " oldPTs " + std::to_string(oldPTs) + " complement " + std::to_string(complement) +
           " cache " + std::to_string(cacheSize) + " check mode " + std::to_string(checkMode);
  }
};

const unsigned checkModes[] = {0, 1, 5, 9};

Configuration drawConfiguration(std::mt19937& rng, bool hcf) {
  Configuration c;
  c.flags = (rng() % 2 ? MODEL_GENERATOR::FLAG_GUS : 0) | MODEL_GENERATOR::FLAG_MODEL_CHECKS;
  if (hcf && rng() % 2) c.flags |= MODEL_GENERATOR::FLAG_HCF;
  c.heuristics = rng() % 2;
  c.oldPTs = rng() % 2;
  c.complement = rng() % 2;
  c.cacheSize = rng() % 2 ? 1 : 5;
  c.checkMode = checkModes[rng() % 4];
  return c;
}

std::string name(unsigned i) { return "r" + std::to_string(i); }

// A random program over r0..r(n-1) and the aggregate heads g0, g1: rules with disjunction,
// negation and positive bodies, choices, planted positive loops and head cycles,
// constraints, weak constraints on up to three levels, and aggregates over the r atoms
// whose heads occur only in constraints and weak constraints, so that no aggregate is
// recursive.
std::string randomProgram(std::mt19937& rng, unsigned n) {
  auto atom = [&] { return name(rng() % n); };
  auto body = [&](unsigned positives, unsigned negatives) {
    std::string b;
    for (unsigned p = 0; p < positives; ++p) b += (b.empty() ? "" : ", ") + atom();
    for (unsigned q = 0; q < negatives; ++q) b += (b.empty() ? "not " : ", not ") + atom();
    return b;
  };
  auto rule = [](const std::string& head, const std::string& b) {
    return head + (b.empty() ? "" : " :- " + b) + ". ";
  };
  std::string text;
  for (unsigned k = 1 + rng() % (n + 2); k > 0; --k) {
    std::string head = atom();
    if (rng() % 3 == 0) {
      std::string other = atom();
      if (other != head) head += " v " + other;
    }
    text += rule(head, body(rng() % 3, rng() % 2));
  }
  // Choices: pairs of atoms that exclude each other.
  for (unsigned k = rng() % 3; k > 0; --k) {
    std::string a = atom(), b = atom();
    if (a != b) text += rule(a, "not " + b) + rule(b, "not " + a);
  }
  // Positive loops: a cycle of two or three atoms, entered from outside or not at all.
  for (unsigned k = rng() % 2; k > 0; --k) {
    unsigned len = 2 + rng() % 2, first = rng() % n;
    for (unsigned i = 0; i < len; ++i)
      text += rule(name((first + i) % n), name((first + i + 1) % n) +
                                              (rng() % 2 ? ", not " + atom() : std::string()));
    if (rng() % 2) text += rule(name(first), body(0, 1));
  }
  // Head cycles: a disjunction whose atoms support each other.
  for (unsigned k = rng() % 3 == 0 ? 1 : 0; k > 0; --k) {
    unsigned a = rng() % n, b = (a + 1 + rng() % (n - 1)) % n;
    text += rule(name(a) + " v " + name(b), body(0, rng() % 2));
    text += rule(name(a), name(b) + (rng() % 2 ? ", " + body(0, 1) : std::string()));
    text += rule(name(b), name(a));
  }
  for (unsigned k = rng() % 3; k > 0; --k)
    text += ":- " + atom() + (rng() % 2 ? ", not " : ", ") + atom() + ". ";
  for (unsigned k = rng() % 2 == 0 ? 1 + rng() % 2 : 0, g = 0; g < k; ++g) {
    static const char* kinds[] = {"count", "sum", "min", "max"};
    std::string kind = kinds[rng() % 4], elements;
    // Elements are a set, as grounding gives them: no repeated weight and atom.
    std::vector<std::string> seen;
    for (unsigned e = 1 + rng() % 3; e > 0; --e) {
      std::string element =
          (kind == "count" ? std::string() : std::to_string(1 + rng() % 3) + ":") + atom();
      if (std::find(seen.begin(), seen.end(), element) != seen.end()) continue;
      seen.push_back(element);
      elements += (elements.empty() ? "" : ", ") + element;
    }
    std::string aggregate = "#" + kind + "{" + elements + "}";
    unsigned bound = 1 + rng() % 3;
    aggregate = rng() % 2 ? aggregate + " >= " + std::to_string(bound)
                          : std::to_string(bound - 1) + " <= " + aggregate + " <= " +
                                std::to_string(bound);
    std::string head = "g" + std::to_string(g);
    if (rng() % 4 == 0) aggregate = "not " + aggregate;
    text += rule(head, aggregate + (rng() % 2 ? ", " + body(0, 1) : std::string()));
    unsigned use = rng() % 3;
    text += use == 0   ? ":- " + head + ", " + atom() + ". "
            : use == 1 ? ":- not " + head + ". "
                       : ":~ " + head + ". [1:" + std::to_string(1 + rng() % 3) + "] ";
  }
  for (unsigned k = rng() % 2 ? 1 + rng() % 4 : 0; k > 0; --k)
    text += ":~ " + std::string(rng() % 3 ? "" : "not ") + atom() + ". [" +
            std::to_string(1 + rng() % 3) + ":" + std::to_string(1 + rng() % 3) + "] ";
  return text;
}

class EngineConfigurations : public EngineReportsFixture {
 protected:
  void loadText(const std::string& t, unsigned atoms) {
    resetGroundAtoms();
    program = GroundProgram();
    for (unsigned i = 0; i < atoms; ++i) groundAtom(name(i));
    text = t;
    load(text);
  }
  void configure(const Configuration& c) {
    OptionUseHeuristics = c.heuristics;
    OptionUseOldPTs = c.oldPTs;
    OptionHeuristicsConsiderComplementaryPT = c.complement;
    OptionPTCacheSize = c.cacheSize;
    OptionModelCheckMode = c.checkMode;
  }
  // Solves the loaded program to its optimum under c and compares with the brute force.
  void expectOptimum(const Configuration& c) {
    configure(c);
    reports.clear();
    build(c.flags);
    generator->modelCallback = collect;
    runToOptimum(*generator, COST(program.levels, 0));
    // The brute force leaves aggregate atoms false; the engine's model may hold them true.
    for (Report& r : reports)
      for (unsigned i = 0; i < r.atoms.size(); ++i)
        if (GATOM(i).getTheRealOne().isAggregate()) r.atoms[i] = false;
    std::vector<BruteForceAnswerSet> best = optimalAnswerSets(program);
    ASSERT_EQ(reportedSets(), setsOf(best));
    for (const Report& r : reports) ASSERT_EQ(r.costs, best.front().costs);
  }
  // The well-founded model of detcons: every True atom in every answer set, every
  // answer-set atom True or Undefined.
  void expectWellFoundedBounds(const Configuration& c) {
    configure(c);
    build(c.flags);
    testing::internal::CaptureStdout();
    generator->detcons(true);
    std::string out = testing::internal::GetCapturedStdout();
    std::vector<BruteForceAnswerSet> all = bruteForceAnswerSets(program);
    if (generator->wfInconsistent) {
      ASSERT_TRUE(all.empty());
      return;
    }
    std::vector<bool> isTrue(GATOM::h2iTable.size()), isUndefined(GATOM::h2iTable.size());
    std::istringstream lines(out);
    std::string line;
    while (std::getline(lines, line)) {
      bool trueLine = line.rfind("True: {", 0) == 0;
      std::string inner = line.substr(line.find('{') + 1);
      inner = inner.substr(0, inner.find('}'));
      std::istringstream names(inner);
      std::string n;
      while (std::getline(names, n, ',')) {
        n.erase(0, n.find_first_not_of(' '));
        (trueLine ? isTrue : isUndefined)[at(n).getIndex()] = true;
      }
    }
    for (const BruteForceAnswerSet& s : all)
      for (unsigned i = 0; i < s.atoms.size(); ++i) {
        if (isTrue[i]) {
          ASSERT_TRUE(s.atoms[i]) << "true atom missing: " << i;
        }
        if (s.atoms[i]) {
          ASSERT_TRUE(isTrue[i] || isUndefined[i]) << "false atom in: " << i;
        }
      }
  }
  std::string text;
};

TEST_F(EngineConfigurations, ReducedProgramsUnderTheirConfigurations) {
  struct Case {
    const char* text;
    Configuration configuration;
  } cases[] = {
      {"r0 v r1. r0 :- r1. r1 :- r0.", {2, true, true, true, 5, 9}},
      // Once r1 and r6 are false the aggregate and g0 are true: the candidate with g0
      // must-be-true and the loop undefined is totalised before it is judged.
      {"r6 :- r1. r1 :- r6. g0 :- #count{r6, r1} <= 1. :- not g0.", {2, false, false, false, 1, 0}},
      {"r6 :- r1. r1 :- r6. g0 :- #count{r6, r1} <= 2. :- not g0.", {3, true, false, true, 5, 1}},
      {"r6 :- r1. r1 :- r6. g0 :- #count{r6, r1} <= 1. :- not g0.", {7, true, true, false, 1, 5}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.text) + " " + c.configuration.describe());
    loadText(c.text, 8);
    expectOptimum(c.configuration);
    expectWellFoundedBounds(c.configuration);
  }
}

TEST_F(EngineConfigurations, RandomProgramsAgreeWithTheBruteForceUnderEveryConfiguration) {
  for (unsigned seed = 1; seed <= 4000; ++seed) {
    std::mt19937 rng(seed);
    unsigned n = 3 + rng() % 10;
    loadText(randomProgram(rng, n), n);
    Configuration c = drawConfiguration(rng, isHcf());
    SCOPED_TRACE("seed " + std::to_string(seed) + " " + c.describe() + ": " + text);
    expectOptimum(c);
    expectWellFoundedBounds(c);
  }
}

}  // namespace
