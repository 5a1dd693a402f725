// The model generator as an object: construction over empty and small programs, the
// component queue seeded under the unfounded-set flag, costs and the answer-set report.
#include <gtest/gtest.h>

#include "tests/unit/engine_fixture.h"

namespace {

using MG = MODEL_GENERATOR;

int fixedClock(timeval* now) {
  now->tv_sec = 1000;
  now->tv_usec = 500;
  return 0;
}

class EngineGenerator : public EngineFixture {};

TEST_F(EngineGenerator, EmptyProgramWithoutAtomsLeavesTimersAtZero) {
  TIMER::Clock saved = TIMER::clock;
  TIMER::clock = fixedClock;
  MG& g = build(MG::FLAG_MODEL_CHECKS | MG::FLAG_GUS);
  TIMER::clock = saved;
  for (const TIMER* t : {&g.generatorTimer, &g.firstAnswerSetTimer, &g.initialisationTimer,
                         &g.wellFoundedTimer, &g.depgraphTimer, &g.modelCheckTimer,
                         &g.partialCheckTimer, &g.quickCheckTimer, &g.ptTimer, &g.callbackTimer}) {
    EXPECT_EQ(t->seconds, 0);
    EXPECT_EQ(t->microseconds, 0);
    EXPECT_FALSE(t->running);
  }
  EXPECT_TRUE(g.boundFinal);
  EXPECT_EQ(g.costBound->levelCount, 0u);
  EXPECT_EQ(g.initialCost->levelCount, 0u);
  EXPECT_EQ(g.mode, MG::MODE_CONTINUE);
  EXPECT_FALSE(g.componentQueueAllocated);
  EXPECT_EQ(g.counters.cost, nullptr);
  EXPECT_EQ(g.counterTrail.level(), -1);

  GINTERPRET I(0, UNDEFINED);
  EXPECT_TRUE(g.init(I));
  EXPECT_TRUE(g.Propagate(I));
  g.done();
  EXPECT_EQ(g.chosenTrueSet, nullptr);
  EXPECT_EQ(g.costBound, nullptr);  // final from the start, so released by done()
}

TEST_F(EngineGenerator, FinalBoundIsReleasedOnceByDone) {
  load("a v b. :~ a. [2:1]");
  COST bound(1, COST::NO_BOUND);
  MG& g = build(MG::FLAG_MODEL_CHECKS, 0, &bound);
  EXPECT_FALSE(g.boundFinal);
  ASSERT_NE(g.costBound, nullptr);
  EXPECT_EQ(g.costBound->sums[0], COST::NO_BOUND);
  EXPECT_EQ(g.counters.eliminatedCost->levelCount, 1u);
  GINTERPRET I(1, UNDEFINED);
  ASSERT_TRUE(g.init(I));
  g.done();
  EXPECT_NE(g.costBound, nullptr);  // not final yet: kept for the next run
  g.boundFinal = true;
  ASSERT_TRUE(g.init(I));
  g.done();
  EXPECT_EQ(g.costBound, nullptr);
  g.done();  // a second clean-up and the destructor release nothing again
  EXPECT_EQ(g.costBound, nullptr);
}

// Which components the unfounded-set flag queues at construction.
TEST_F(EngineGenerator, ComponentQueueHoldsCyclicHeadCycleFreeComponents) {
  struct Case {
    const char* program;
    MG::FLAGS flags;
    std::size_t queued;
  } cases[] = {
      {"a :- b. b :- a. c :- d. d :- c.", MG::FLAG_GUS, 2},
      {"a :- b. b :- a.", MG::FLAG_MODEL_CHECKS, 0},  // no unfounded-set flag
      {"a :- b. b :- c.", MG::FLAG_GUS, 0},           // acyclic
      {"a v b. a :- b. b :- a.", MG::FLAG_GUS, 0},    // cyclic but not head-cycle-free
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.program);
    resetGroundAtoms();
    program = GroundProgram();
    load(c.program);
    MG& g = build(c.flags);
    EXPECT_EQ(g.componentQueue.size(), c.queued);
    EXPECT_EQ(g.componentQueueAllocated, c.queued > 0);
    generator.reset();
  }
}

TEST_F(EngineGenerator, ReportedAnswerSetStopsAtTheWantedNumber) {
  load("a v b.");
  MG& g = build(MG::FLAG_MODEL_CHECKS, 2);
  g.firstAnswerSetTimer.start();
  g.reportedAnswerSet();
  EXPECT_EQ(g.printed, 1u);
  EXPECT_FALSE(g.firstAnswerSetTimer.running);
  EXPECT_EQ(g.mode, MG::MODE_CONTINUE);
  g.reportedAnswerSet();
  EXPECT_EQ(g.printed, 2u);
  EXPECT_EQ(g.mode, MG::MODE_STOP);

  MG& all = build(MG::FLAG_MODEL_CHECKS, 0);
  for (int i = 0; i < 5; ++i) all.reportedAnswerSet();
  EXPECT_EQ(all.mode, MG::MODE_CONTINUE);
}

// Weights are thousandths of at most 31 bits each; their sums pass 32 bits without wrapping,
// in the cost of weak constraints violated from the start and in the eliminated cost.
TEST_F(EngineGenerator, CostSumsAreSixtyFourBitsWide) {
  load(":~ x. [2000000:1] :~ x. [2000000:1] :~ x. [2000000:1]"
       ":~ y. [2000000:1] :~ y. [2000000:1] :~ y. [2000000:1]");
  build();
  GINTERPRET I(1, UNDEFINED);
  I.values[at("x").getIndex()] = TRUE_FROM_UNDEFINED;
  ASSERT_TRUE(generator->init(I));
  EXPECT_EQ(I.cost.sums[0], 6000000000ull);
  generator->Propagate_Derive_False(at("y"), I);
  ASSERT_TRUE(generator->Propagate(I));
  EXPECT_EQ(generator->counters.eliminatedCost->sums[0], 6000000000ull);
  EXPECT_LT(I.cost.sums[0], COST::NO_BOUND);
}

}  // namespace
