// A test fixture for the planning front-end after grounding: declared fluents and actions,
// rule text grounded into GroundIDB in memory, and answer sets filled in by hand.
#pragma once

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "driver/grammar.h"
#include "driver/rule_construction.h"
#include "frontends/plan_security.h"
#include "grounding/collecting_builder.h"
#include "grounding/grounding.h"
#include "model/depgraph.h"
#include "plan_fixture.h"

namespace {

class PlanCheckFixture : public PlanFixture {
 protected:
  void SetUp() override {
    PlanFixture::SetUp();
    clearGround();
    FPlan = 0;
    FPcheck = 0;
    FPsoundcheck = FPcompletecheck = -1;
    planCacheSize = 10000;
    OptionSilent = false;
  }
  void TearDown() override {
    clearGround();
    PlanFixture::TearDown();
  }
  static void clearGround() {
    EDB.clear();
    IDB.clear();
    Constraints.clear();
    GroundIDB.clear();
    GroundConstraints.clear();
    GroundWConstraints.clear();
    I.clear();
    fluentGatoms.reset();
    actionGatoms.reset();
    costGatoms.reset();
    causationRules.clear();
    mutexLists.clear();
    for (PLAN_CACHE& cache : collectedPlans) {
      cache.verdicts.clear();
      cache.plans.clear();
    }
    planCheckCounter = planCacheHit = 0;
    collectedPrintedPlans.clear();
    GATOM::h2iTable.clear();
    GATOM::frozen = false;
    GATOMSET::SIZE = GINTERPRET::SIZE = 0;
  }

  // Declares propositional-style names (the time is their one argument, or more with arity).
  static void declare(PREDICATE_NAMES& table, const std::vector<std::string>& names,
                      unsigned arity = 1) {
    for (const std::string& n : names) table.add(n.c_str(), arity, PREDICATE_NAMES::typeIDB);
  }

  // Interns "$abs" and "$goal" first, as the planning construction does, then grounds the
  // rule text (planning names with "$" allowed) into GroundIDB and GroundConstraints, and
  // freezes the ground atoms.
  static void ground(const std::string& text) {
    GATOM(ATOM("$abs/0", nullptr, PREDICATE_NAMES::typeIDB));
    GATOM(ATOM("$goal/0", nullptr, PREDICATE_NAMES::typeIDB));
    std::ostringstream stream;
    stream << text;
    ParserStateInternal = true;
    ASSERT_TRUE(parseStringStream(stream)) << text;
    unsigned max = 0;
    numberVars = getMaxVar(max) ? max + 1 : 0;
    DEPGRAPH<ATOM> graph(IDB, {}, DG_PREDICATE_LEVEL | DG_SPECIAL_ORDERING);
    CollectingOutputBuilder builder;
    GROUNDING grounder(&graph);
    grounder.setOutputBuilder(&builder);
    grounder.init();
    bool invalid = false;
    ASSERT_TRUE(grounder.Ground(invalid));
    freeze();
  }
  static void freeze() {
    GATOM::frozen = true;
    GINTERPRET::SIZE = GATOMSET::SIZE = static_cast<unsigned>(GATOM::i2hTable.size());
  }

  // The ground atom of an atom text such as "at(b,1)" or "-g(0)", interned when new.
  static GATOM gatom(const std::string& text) {
    std::size_t open = text.find('(');
    std::string name = text.substr(0, open);
    std::vector<TERM> args;
    if (open != std::string::npos) {
      std::istringstream in(text.substr(open + 1, text.size() - open - 2));
      for (std::string arg; std::getline(in, arg, ',');)
        args.push_back(std::isdigit(static_cast<unsigned char>(arg[0])) ? TERM(std::stoi(arg), 0)
                                                                        : TERM(arg.c_str()));
    }
    std::string full = name + "/" + std::to_string(args.size());
    return GATOM(ATOM(full.c_str(), args.empty() ? nullptr : &args, PREDICATE_NAMES::typeIDB));
  }

  // An answer set in which exactly the named atoms are true.
  static GINTERPRET model(const std::vector<std::string>& trueAtoms) {
    GINTERPRET m(0, FALSE);
    for (const std::string& a : trueAtoms) m.values[gatom(a).getIndex()] = TRUE_FROM_UNDEFINED;
    return m;
  }

  // The plan of the named action atoms, as the cache keys it.
  static GATOMSET plan(const std::vector<std::string>& actionAtoms) {
    GATOMSET p;
    for (const std::string& a : actionAtoms) p.membership[gatom(a).getIndex()] = 1;
    return p;
  }
};

}  // namespace
