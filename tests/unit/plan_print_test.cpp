// Tests of the plan printing: STATE, ACTIONS, PLAN and COST lines for answer sets filled
// in by hand, duplicate plans in secure mode, counting by the generator, and the dialogue.
#include <gtest/gtest.h>

#include <iostream>

#include "plan_check_fixture.h"

namespace {

// Answer sets are assembled by hand and passed to printPlan or PlanCallback, and the text on
// standard output is compared word for word with the expected lines, so no solving takes place.
// SetUp declares the names, interns the ground atoms the tests use, freezes the table and then
// lets PlanCallbackAfterGrounding classify them; this order matters, because models and plans are
// indexed by ground atom number. The print helper covers the printing alone, while converse also
// feeds answers to the questions and can involve a generator. Security verdicts are planted in the
// plan cache beforehand, and FPlan selects the mode in each test.
class PlanPrintTest : public PlanCheckFixture {
 protected:
  void SetUp() override {
    PlanCheckFixture::SetUp();
    declare(fluents, {"at"}, 2);
    declare(actions, {"move"}, 3);
    declare(actions, {"stay"}, 1);
    maxPlanLength = 2;
    // The grounder's facts of time 0, strongly negated ones included.
    facts.clear();
    facts.positive.add(ATOM("at/2", args({"a", "0"}), PREDICATE_NAMES::typeIDB));
    facts.positive.add(ATOM("-at/2", args({"c", "0"}), PREDICATE_NAMES::typeIDB));
    // Every atom that a test names in model() or plan() has to be in this list. The freeze below
    // fixes the interpretation size at the number of interned atoms, so one added later would get
    // an index beyond it.
    for (const char* a : {"at(b,1)", "-at(a,1)", "at(b,2)", "move(a,b,0)", "move(b,a,0)",
                          "stay(1)", "$costs_move(a,b,0,2)", "$costs_stay(1,0)",
                          "$costs_move(a,b,0,2,3)", "$costs_stay(1,1,0)"})
      gatom(a);
    freeze();
    costsUsed = true;  // cost atoms are classified only with costs
    PlanCallbackAfterGrounding();
    // Tests start without costs; the cost test switches them on again itself, after the cost atoms
    // have been classified here.
    costsUsed = false;
  }
  static const std::vector<TERM>* args(const std::vector<std::string>& texts) {
    // The one static vector is refilled by each call, so the returned pointer shows these terms
    // only until args is called again.
    static std::vector<TERM> terms;
    terms.clear();
    for (const std::string& t : texts)
      terms.push_back(std::isdigit(static_cast<unsigned char>(t[0])) ? TERM(std::stoi(t), 0)
                                                                      : TERM(t.c_str()));
    return &terms;
  }

  // printPlan's output and result.
  std::string print(const GINTERPRET* m, bool blankLineFirst, bool printCost,
                    bool* result = nullptr) {
    testing::internal::CaptureStdout();
    bool printed = printPlan(facts, m, blankLineFirst, printCost);
    // Text still held by std::cout must reach the captured stream before the capture ends.
    std::cout.flush();
    if (result) *result = printed;
    return testing::internal::GetCapturedStdout();
  }

  // PlanCallback with the input on std::cin; its output and result.
  std::string converse(const std::string& input, const GINTERPRET& m, bool& result,
                       MODEL_GENERATOR* generator = nullptr) {
    std::istringstream in(input);
    // Replacing the buffer also resets the state of std::cin, so an end of input met in an earlier
    // conversation does not carry over.
    std::streambuf* old = std::cin.rdbuf(in.rdbuf());
    testing::internal::CaptureStdout();
    result = PlanCallback(generator, &facts, &m);
    std::cout.flush();
    std::string out = testing::internal::GetCapturedStdout();
    // The buffer of the local stream dies on return, so std::cin must get its own back first.
    std::cin.rdbuf(old);
    std::cin.clear();
    return out;
  }

  INTERPRET facts;
};

TEST_F(PlanPrintTest, StatesActionsAndThePlanLine) {
  // State 0 is printed from the facts, the later states and the actions from the model. The time
  // argument is dropped: move(a,b,0) appears as move(a,b) in the first step. A length of 2 gives
  // three states and two steps, and a step without a true action still gets its place in the plan.
  GINTERPRET m = model({"at(b,1)", "-at(a,1)", "at(b,2)", "move(a,b,0)"});
  EXPECT_EQ(print(&m, false, false),
            "STATE 0: at(a), -at(c)\n"
            "ACTIONS: move(a,b)\n"
            "STATE 1: at(b), -at(a)\n"
            "ACTIONS: (no action)\n"
            "STATE 2: at(b)\n"
            "PLAN: move(a,b); (no action)\n");
  // Without a model only the grounder's facts and an empty plan.
  EXPECT_EQ(print(nullptr, false, false),
            "STATE 0: at(a), -at(c)\nACTIONS: (no action)\nSTATE 1: \nACTIONS: (no action)\n"
            "STATE 2: \nPLAN: (no action); (no action)\n");
  // With length 0 only state 0 remains, and the model's action at time 0 is not shown because
  // there is no step to hold it.
  maxPlanLength = 0;
  EXPECT_EQ(print(&m, false, false), "STATE 0: at(a), -at(c)\nPLAN: \n");
}

TEST_F(PlanPrintTest, PlanLineNamesTheSecurityVerdict) {
  GINTERPRET m = model({"stay(1)"});
  FPlan = 1;
  // A method of -1 is not consulted. When the sound check accepts, the plan is secure after one
  // check. When only the complete check accepts, the result is unknown: with sound 0 rejecting and
  // complete 1 accepting, two checks are counted. When both reject, the line carries the same
  // plain label as an unchecked plan.
  struct Case {
    int sound, complete;
    bool secure0, secure1;
    const char* line;
    unsigned checks;
  } cases[] = {
      {-1, -1, true, true, "PLAN: ", 0},
      {0, -1, true, false, "PLAN (secure): ", 1},
      {0, 1, false, true, "PLAN (security unknown): ", 2},
      {0, 1, false, false, "PLAN: ", 2},
      {-1, 0, true, false, "PLAN (security unknown): ", 1},
  };
  for (const Case& c : cases) {
    // The cases store different verdicts for the same plan, so those of the previous case have to
    // go first.
    for (PLAN_CACHE& cache : collectedPlans) cache = PLAN_CACHE();
    cachePlanVerdict(0, plan({"stay(1)"}), c.secure0);
    cachePlanVerdict(1, plan({"stay(1)"}), c.secure1);
    // The same actions are printed in each case; without this, secure mode would suppress them as
    // a repeat from the second case on.
    collectedPrintedPlans.clear();
    planCheckCounter = 0;
    FPsoundcheck = c.sound;
    FPcompletecheck = c.complete;
    EXPECT_EQ(print(&m, false, false), std::string(c.line) + "(no action); stay\n") << c.line;
    EXPECT_EQ(planCheckCounter, c.checks) << c.line;
  }
}

TEST_F(PlanPrintTest, BlankLineBetweenPlansUnlessSilent) {
  GINTERPRET m = model({"stay(1)"});
  FPlan = 1;  // only the plan line
  struct Case {
    bool blank, silent;
    const char* out;
  } cases[] = {{false, false, "PLAN: (no action); stay\n"},
               {true, false, "\nPLAN: (no action); stay\n"},
               {true, true, "PLAN: (no action); stay\n"}};
  for (const Case& c : cases) {
    collectedPrintedPlans.clear();
    OptionSilent = c.silent;
    EXPECT_EQ(print(&m, c.blank, false), c.out) << c.blank << c.silent;
  }
}

TEST_F(PlanPrintTest, SecureModePrintsEachActionSetOnce) {
  FPlan = 1;
  // The first two models differ in their fluents but share move(a,b,0). Only the actions identify
  // a plan here, so the second prints nothing and reports false, while the third has another
  // action and is printed.
  GINTERPRET first = model({"at(b,1)", "move(a,b,0)"});
  GINTERPRET sameActions = model({"-at(a,1)", "move(a,b,0)"});
  GINTERPRET other = model({"move(b,a,0)"});
  bool printed = false;
  EXPECT_EQ(print(&first, false, false, &printed), "PLAN: move(a,b); (no action)\n");
  EXPECT_TRUE(printed);
  EXPECT_EQ(print(&sameActions, false, false, &printed), "");
  EXPECT_FALSE(printed);
  EXPECT_EQ(print(&other, false, false, &printed), "PLAN: move(b,a); (no action)\n");
  EXPECT_TRUE(printed);
}

TEST_F(PlanPrintTest, ActionCostsAndThePlanCost) {
  struct Case {
    bool levels;
    std::vector<std::string> atoms;
    // Sums are in thousandths: 2500 prints as 2.500, 3000 as 3 and 1050 as 1.050, so a fraction
    // keeps three digits and a whole number has none. With levels, entry 0 belongs to level 1, so
    // {1000, 50} becomes [1:1] and [0.050:2].
    std::vector<COST::Sum> sums;
    const char* actions0;
    const char* cost;
  } cases[] = {
      {false, {"$costs_move(a,b,0,2)", "$costs_stay(1,0)"}, {2500}, "move(a,b):2", "2.500"},
      {false, {"$costs_move(a,b,0,2)", "$costs_stay(1,0)"}, {3000}, "move(a,b):2", "3"},
      {false, {"$costs_move(a,b,0,2)"}, {1050}, "move(a,b):2", "1.050"},
      {false, {"$costs_move(a,b,0,2)"}, {}, "move(a,b):2", "0"},
      {true, {"$costs_move(a,b,0,2,3)", "$costs_stay(1,1,0)"}, {1000, 50}, "move(a,b):<3:2>",
       "<[1:1],[0.050:2]>"},
  };
  for (const Case& c : cases) {
    costsUsed = true;
    costLevelsUsed = c.levels;
    std::vector<std::string> atoms = c.atoms;
    // In a cost atom the last argument is the cost and, with levels, the one before it is the
    // level: $costs_move(a,b,0,2,3) gives <3:2>.
    atoms.insert(atoms.end(), {"move(a,b,0)", "stay(1)"});
    GINTERPRET m = model(atoms);
    // The plan's total comes from this field and not from adding up the action costs, which is why
    // an action of cost 2 can stand beside a total of 2.500.
    m.cost = COST(static_cast<unsigned>(c.sums.size()), 0);
    for (std::size_t l = 0; l < c.sums.size(); ++l) m.cost.sums[l] = c.sums[l];
    std::string a0 = c.actions0;
    // A cost of 0, or no cost atom, prints the action alone.
    EXPECT_EQ(print(&m, false, true),
              "STATE 0: at(a), -at(c)\nACTIONS: " + a0 + "\nSTATE 1: \nACTIONS: stay\n"
              "STATE 2: \nPLAN: " + a0 + "; stay  COST: " + c.cost + "\n")
        << c.cost;
  }
}

TEST_F(PlanPrintTest, DialogueAnswers) {
  GINTERPRET m = model({"stay(1)"});
  // The two methods disagree about the same plan, so the answer shown reveals which one FPcheck
  // selected.
  cachePlanVerdict(0, plan({"stay(1)"}), true);
  cachePlanVerdict(1, plan({"stay(1)"}), false);
  const std::string shown = "STATE 0: at(a), -at(c)\nACTIONS: (no action)\nSTATE 1: \n"
                            "ACTIONS: stay\nSTATE 2: \nPLAN: (no action); stay\n";
  const std::string check = "\nCheck whether that plan is secure (y/n)? ";
  const std::string more = "\nSearch for other plans (y/n)? ";
  struct Case {
    int plan, method;
    // Only the start of an answer counts, so "yes, check" is a yes and an empty line a no. In the
    // long answers a leftover y would turn the final no into a yes if it were read as the next
    // answer.
    std::string input;
    std::string dialogue;
    bool more;
  } cases[] = {
      {4, 0, "y\ny\n", check + "The plan is secure.\n" + more, true},
      {4, 1, "yes, check\nyes\n", check + "The plan is NOT secure.\n" + more, true},
      {4, 0, "n\ny\n", check + more, true},
      {4, 0, "y\nn\n", check + "The plan is secure.\n" + more, false},
      {4, 0, "\n\n", check + more, false},
      {4, 0, "", check + more, false},       // end of input counts as no
      {4, 0, "y\n", check + "The plan is secure.\n" + more, false},
      // The rest of a long answer is dropped and cannot answer the next question.
      {4, 0, "n" + std::string(150, 'y') + "\nn\n", check + more, false},
      {4, 0, std::string(99, 'n') + "y\nn\n", check + more, false},
      {0, 0, "y\ny\n", "", true},             // not interactive: no questions
  };
  for (const Case& c : cases) {
    FPlan = c.plan;
    FPcheck = c.method;
    bool result = false;
    EXPECT_EQ(converse(c.input, m, result), shown + c.dialogue) << c.input;
    EXPECT_EQ(result, c.more) << c.input;
  }
  // Secure and interactive: only the question for more plans.
  FPlan = 5;
  bool result = false;
  // The plan was printed before in this test, yet it appears again, so printing outside secure
  // mode does not mark it as already shown. The single y goes to the only question asked.
  EXPECT_EQ(converse("y\n", m, result), "PLAN: (no action); stay\n" + more);
  EXPECT_TRUE(result);
}

TEST_F(PlanPrintTest, GeneratorCountsPrintedPlansAndStops) {
  GRULES rules;
  GCONSTRAINTS constraints;
  GWEAKCONSTRAINTS weak;
  // Two plans are wanted. The repeated action set prints nothing and leaves the count at 1, so the
  // search continues; the next new plan raises it to 2 and stops the search. The blank line comes
  // only before that second plan.
  unsigned wanted = 2;
  MODEL_GENERATOR generator(rules, constraints, weak, nullptr, nullptr, nullptr, wanted, nullptr,
                            0, PlanCallback, nullptr, false, nullptr, false, false, false, false,
                            0, 0, {}, {});
  FPlan = 1;
  GINTERPRET first = model({"move(a,b,0)"});
  GINTERPRET repeat = model({"move(a,b,0)", "at(b,1)"});
  GINTERPRET second = model({"stay(1)"});
  bool result = false;
  EXPECT_EQ(converse("", first, result, &generator), "PLAN: move(a,b); (no action)\n");
  EXPECT_TRUE(result);
  EXPECT_EQ(converse("", repeat, result, &generator), "");
  EXPECT_EQ(generator.printed, 1u);
  EXPECT_EQ(generator.mode, MODEL_GENERATOR::MODE_CONTINUE);
  EXPECT_EQ(converse("", second, result, &generator), "\nPLAN: (no action); stay\n");
  EXPECT_EQ(generator.printed, 2u);
  EXPECT_EQ(generator.mode, MODEL_GENERATOR::MODE_STOP);
  // Without a model: the facts' plan, and the search stops.
  FPlan = 0;
  testing::internal::CaptureStdout();
  // No blank line precedes this output, although plans have been printed before.
  EXPECT_FALSE(PlanCallback(&generator, &facts, nullptr));
  EXPECT_EQ(testing::internal::GetCapturedStdout(),
            "STATE 0: at(a), -at(c)\nACTIONS: (no action)\nSTATE 1: \nACTIONS: (no action)\n"
            "STATE 2: \nPLAN: (no action); (no action)\n");
}

}  // namespace
