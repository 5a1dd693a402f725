// The after-grounding side of the planning front-ends: the ground-atom classes, causation
// rules and mutex lists, the security check with its plan cache, and the plan printing.
#pragma once

#include <deque>
#include <iosfwd>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "engine/generate.h"

// Per ground atom: a fluent, an action, a cost atom ("$costs_..." names, with costs only).
extern std::unique_ptr<GATOMSET> fluentGatoms;
extern std::unique_ptr<GATOMSET> actionGatoms;
extern std::unique_ptr<GATOMSET> costGatoms;
// Per time step t: the ground rules that cause a fluent at t + 1, and for rule i the
// indices j > i of the rules of the same step that cannot apply together with it.
extern std::vector<GRULES> causationRules;
extern std::vector<std::vector<std::vector<unsigned long> > > mutexLists;

// The checked plans of one method: plan (its true action atoms) to its security, and the
// plans newest first.
struct PLAN_CACHE {
  std::map<GATOMSET, bool> verdicts;
  std::deque<GATOMSET> plans;
};
extern PLAN_CACHE collectedPlans[2];
extern unsigned planCheckCounter;  // checkPlanSecurity calls
extern unsigned planCacheHit;      // of them answered from the cache

// The predicate name before its first "/".
std::string plainPredicateName(const ATOM& atom);
// The time step of a fluent or action atom: its last argument; -1 when that is no integer.
int timeStepOf(const ATOM& atom);

// Classifies the ground atoms, forbids "$abs" in GroundConstraints, and for an unstratified
// ground program collects causation rules and mutex lists and tests mux-stratification.
void PlanCallbackAfterGrounding();
// The check callback of the planning generator: outside secure planning always true, else
// whether the candidate's plan is secure by the configured methods.
bool PlanCallbackCheck(MODEL_GENERATOR* generator, const INTERPRET* I, const GINTERPRET* model);
// Whether the plan of model is secure under method 0 or 1 (cached per method).
bool checkPlanSecurity(const GINTERPRET* model, int method);
// The program whose answer sets are the bad courses of events under the plan's actions
// (fixed by model): the goal fails, an action is not executed, or (method 0) a dynamic
// constraint is violated. False when there is no "$abs" atom.
bool deriveCoursesOfEvents(const GATOMSET& plan, const GINTERPRET& model, int method,
                           GRULES& rules, GCONSTRAINTS& constraints);
// Whether every admissible choice of the causation rules of step, from rule depth on, with
// the rules selected so far and those excluded by mutex lists, is stratified.
bool muxStrat(unsigned long depth, unsigned step, GRULES selected,
              std::set<unsigned long> excluded);
// Stores a verdict in the method's cache; beyond planCacheSize plans, the oldest tenth
// (plus one) goes.
void cachePlanVerdict(int method, const GATOMSET& plan, bool secure);
// The statistics line "Plan sec.checks/cache hits: checks/hits".
void printPlanCheckStatistics(std::ostream& out);

// The action sets of the plans printed in secure mode.
extern std::set<GATOMSET> collectedPrintedPlans;
// The model callback of the planning front-ends: prints the plan and, interactively, asks
// whether to check its security and whether to search on (answers read from std::cin).
bool PlanCallback(MODEL_GENERATOR* generator, const INTERPRET* I, const GINTERPRET* model);
// Prints one plan (states and actions outside secure mode, the plan line, the cost); false
// when secure mode suppresses it as a repeat. model may be null.
bool printPlan(const INTERPRET& I, const GINTERPRET* model, bool blankLineFirst, bool printCost);
