// Tests of the result callbacks: the printed answer set, plain reasoning with counting,
// stopping and costs, and brave and cautious reasoning with their accumulator.
#include <gtest/gtest.h>

#include <iostream>
#include <sstream>
#include <string>
#include <vector>

#include "driver/options.h"
#include "driver/program.h"
#include "driver/program_flags.h"
#include "engine/callbacks.h"
#include "tests/unit/engine_fixture.h"

namespace {

using MG = MODEL_GENERATOR;

// Sends what standard output receives into a string while it lives.
class CaptureOut {
 public:
  CaptureOut() : saved(std::cout.rdbuf(text.rdbuf())) {}
  ~CaptureOut() { std::cout.rdbuf(saved); }
  std::string str() const { return text.str(); }

 private:
  std::ostringstream text;
  std::streambuf* saved;
};

class EngineCallbacks : public EngineFixture {
 protected:
  void SetUp() override {
    EngineFixture::SetUp();
    resetGlobals();
  }
  void TearDown() override {
    resetGlobals();
    EngineFixture::TearDown();
  }
  static void resetGlobals() {
    resetOptions();
    EDB.clear();
    ObjectsExist = false;
    IsQueryGround = true;
    QueryI.reset();
  }

  // An answer set over the atoms interned so far: the named atoms true, all others false.
  GINTERPRET model(const std::vector<std::string>& trueAtoms, unsigned levels = 0) {
    GINTERPRET m(levels, FALSE);
    for (const std::string& name : trueAtoms) m.values[at(name).getIndex()] = TRUE_FROM_UNDEFINED;
    return m;
  }
  // What one call of the callback prints, and its result.
  template <class F>
  static std::string call(F callback, MG* g, const GINTERPRET* m, bool& result) {
    CaptureOut out;
    result = callback(g, nullptr, m);
    return out.str();
  }
  static std::string shown(const INTERPRET* I, const GINTERPRET* m) {
    std::ostringstream out;
    printModel(out, I, m);
    return out.str();
  }
};

TEST_F(EngineCallbacks, PrintedAnswerSetHoldsFactsGrounderAtomsAndTrueAtoms) {
  load("a v b. __hidden v c. q v d.");
  build();
  GINTERPRET m = model({"a", "__hidden", "q"});
  m.values[at("d").getIndex()] = MUST_BE_TRUE;  // not true yet
  EDB.add(ATOM("f/0", nullptr, PREDICATE_NAMES::typeEDB));
  INTERPRET I;
  I.positive.add(ATOM("g/0", nullptr, PREDICATE_NAMES::typeIDB));

  EXPECT_EQ(shown(&I, &m), "{f, g, a, q}");
  EXPECT_EQ(shown(nullptr, nullptr), "{f}");
  OptionPrintFacts = false;
  EXPECT_EQ(shown(&I, &m), "{g, a, q}");
  EXPECT_EQ(shown(nullptr, &m), "{a, q}");
  EXPECT_EQ(shown(nullptr, nullptr), "{}");
  // "-filter": only the listed predicates.
  PredFilter.insert("q/0");
  EXPECT_EQ(shown(&I, &m), "{q}");
}

TEST_F(EngineCallbacks, PlainAnswerSetsAreSeparatedCountedAndStopped) {
  load("a v b v c.");
  MG& g = build(MG::FLAG_MODEL_CHECKS, 2);
  GINTERPRET a = model({"a"}), b = model({"b"});
  bool result = false;
  EXPECT_EQ(call(DatalogCallback, &g, &a, result), "{a}\n");
  EXPECT_TRUE(result);
  EXPECT_EQ(g.printed, 1u);
  EXPECT_EQ(g.mode, MG::MODE_CONTINUE);
  EXPECT_EQ(call(DatalogCallback, &g, &b, result), "\n{b}\n");
  EXPECT_TRUE(result);
  EXPECT_EQ(g.printed, 2u);
  EXPECT_EQ(g.mode, MG::MODE_STOP);  // the second of two wanted

  OptionSilent = true;
  EXPECT_EQ(call(DatalogCallback, &g, &a, result), "{a}\n");
  OptionSilent = false;
  // Outside a search nothing is counted.
  EXPECT_EQ(call(DatalogCallback, nullptr, &a, result), "{a}\n");
  EXPECT_TRUE(result);
  EXPECT_EQ(g.printed, 3u);
}

TEST_F(EngineCallbacks, CostsUnderWeakConstraints) {
  load("a v b. :~ a. [1:1]");
  MG& g = build();
  GINTERPRET best = model({"b"}, 1), costly = model({"a"}, 1), noLevels = model({"b"});
  costly.cost.sums[0] = 1050;
  struct Case {
    bool boundFinal, trace, costBoundGiven;
    const GINTERPRET* m;
    unsigned printedBefore;
    const char* text;
    unsigned printedAfter;
  };
  const Case cases[] = {
      {true, false, false, &best, 0, "Best model: {b}\nCost ([Weight:Level]): <[0:1]>\n", 1},
      {true, false, false, &noLevels, 1, "\nBest model: {b}\nCost ([Weight:Level]): <0>\n", 2},
      // An intermediate answer set under "-wctrace" is shown, neither separated nor counted.
      {false, true, false, &costly, 0,
       "Current model [maybe not optimal]: {a}\nCost ([Weight:Level]): <[1.050:1]>\n", 0},
      // Under "-costbound" every answer set within the bound is reported plainly.
      {true, false, true, &costly, 2, "\n{a}\nCost ([Weight:Level]): <[1.050:1]>\n", 3},
      {true, true, true, &costly, 0, "Current model [maybe not optimal]: {a}\n"
                                     "Cost ([Weight:Level]): <[1.050:1]>\n", 1},
  };
  for (const Case& c : cases) {
    g.boundFinal = c.boundFinal;
    g.traceWeakConstraints = c.trace;
    g.costBoundGiven = c.costBoundGiven;
    g.printed = c.printedBefore;
    bool result = false;
    EXPECT_EQ(call(DatalogCallback, &g, c.m, result), c.text);
    EXPECT_TRUE(result);
    EXPECT_EQ(g.printed, c.printedAfter);
  }
}

// The query atoms #query(1) to #query(3) and an ordinary atom p.
class QueryCallbacks : public EngineCallbacks {
 protected:
  void SetUp() override {
    EngineCallbacks::SetUp();
    for (int i = 1; i <= 3; ++i) {
      std::vector<TERM> args{TERM(i, 0)};
      query.push_back(GATOM(ATOM("#query", &args, PREDICATE_NAMES::typeQuery)).getIndex());
    }
    load("p v q.");
    build();
    IsQueryGround = false;
  }
  // An answer set with the given query atoms (by number) and p true.
  GINTERPRET answer(const std::vector<int>& numbers) {
    GINTERPRET m = model({"p"});
    for (int n : numbers) m.values[query[n - 1]] = TRUE_FROM_UNDEFINED;
    return m;
  }
  std::vector<int> trueInQueryI() const {
    std::vector<int> numbers;
    for (int n = 1; n <= 3; ++n)
      if (isTrueValue(QueryI->values[query[n - 1]])) numbers.push_back(n);
    return numbers;
  }
  std::vector<unsigned> query;
};

TEST_F(QueryCallbacks, GroundQueryIsDecidedByTheFirstAnswerSet) {
  IsQueryGround = true;
  GINTERPRET m = answer({});
  struct Case {
    MG::ModelCallback callback;
    const char* text;
  };
  for (const Case& c : {Case{BraveCallback, "-3 1 0 1\n"}, Case{CautiousCallback, "-3 1 1 0\n"}}) {
    bool result = true;
    EXPECT_EQ(call(c.callback, generator.get(), &m, result), c.text);
    EXPECT_FALSE(result);  // the search stops
  }
}

TEST_F(QueryCallbacks, BraveCollectsTheUnion) {
  bool result = false;
  EXPECT_EQ(call(BraveCallback, nullptr, nullptr, result), "");
  EXPECT_TRUE(result);
  ASSERT_NE(QueryI, nullptr);
  EXPECT_EQ(trueInQueryI(), std::vector<int>{});

  MG& g = *generator;
  GINTERPRET first = answer({1}), second = answer({3});
  QueryI->values[query[1]] = TRUE_FROM_UNDEFINED;  // left over from before the search
  g.computed = 1;
  EXPECT_EQ(call(BraveCallback, &g, &first, result), "");
  EXPECT_TRUE(result);
  g.computed = 2;
  EXPECT_TRUE(BraveCallback(&g, nullptr, &second));
  EXPECT_EQ(trueInQueryI(), (std::vector<int>{1, 3}));
  EXPECT_TRUE(isTrueValue(QueryI->values[at("p").getIndex()]));
  EXPECT_EQ(g.printed, 0u);  // consequences are not answer sets printed
}

TEST_F(QueryCallbacks, CautiousKeepsTheIntersectionAndStopsWhenEmpty) {
  EXPECT_TRUE(CautiousCallback(nullptr, nullptr, nullptr));
  MG& g = *generator;
  GINTERPRET first = answer({1, 2}), second = answer({2, 3}), third = answer({3});
  g.computed = 1;
  EXPECT_TRUE(CautiousCallback(&g, nullptr, &first));
  EXPECT_EQ(trueInQueryI(), (std::vector<int>{1, 2}));
  g.computed = 2;
  EXPECT_TRUE(CautiousCallback(&g, nullptr, &second));
  EXPECT_EQ(trueInQueryI(), std::vector<int>{2});
  g.computed = 3;
  EXPECT_FALSE(CautiousCallback(&g, nullptr, &third));  // nothing in common any more
  EXPECT_EQ(trueInQueryI(), std::vector<int>{});

  // Two answer sets sharing no query atom: the second stops the search.
  g.computed = 1;
  EXPECT_TRUE(CautiousCallback(&g, nullptr, &first));
  g.computed = 2;
  EXPECT_FALSE(CautiousCallback(&g, nullptr, &third));
}

// An optimum that the caller hands over after the search has not been counted; it starts
// the accumulator like the first answer set of a search.
TEST_F(QueryCallbacks, HandedOverOptimumStartsTheAccumulator) {
  MG& g = *generator;
  g.computed = 0;
  GINTERPRET best = answer({2});
  EXPECT_TRUE(CautiousCallback(nullptr, nullptr, nullptr));
  EXPECT_TRUE(CautiousCallback(&g, nullptr, &best));
  EXPECT_EQ(trueInQueryI(), std::vector<int>{2});
  QueryI.reset();  // no accumulator made before: made now instead of read through null
  EXPECT_TRUE(BraveCallback(&g, nullptr, &best));
  EXPECT_EQ(trueInQueryI(), std::vector<int>{2});
}

// While the cost bound still tightens ("-wctrace" reports such answer sets), a report may
// not be optimal: it neither changes the consequences nor decides or stops anything.
TEST_F(QueryCallbacks, ReportsBeforeTheBoundIsFinalAreIgnored) {
  MG& g = *generator;
  GINTERPRET optimal = answer({1, 2}), intermediate = answer({3});
  for (MG::ModelCallback callback : {BraveCallback, CautiousCallback}) {
    g.boundFinal = false;
    QueryI.reset();
    EXPECT_TRUE(callback(nullptr, nullptr, nullptr));
    bool result = false;
    g.computed = 0;
    EXPECT_EQ(call(callback, &g, &intermediate, result), "");
    EXPECT_TRUE(result);
    EXPECT_EQ(trueInQueryI(), std::vector<int>{});
    IsQueryGround = true;
    EXPECT_EQ(call(callback, &g, &intermediate, result), "");
    EXPECT_TRUE(result);
    IsQueryGround = false;

    // The second run, with the optimum's bound final, reports the optimal ones.
    g.boundFinal = true;
    g.computed = 1;
    EXPECT_TRUE(callback(&g, nullptr, &optimal));
    EXPECT_EQ(trueInQueryI(), (std::vector<int>{1, 2}));
  }
}

}  // namespace
