// The planning program after parsing: checks of the background knowledge, action costs,
// cyclic executability, the translation of every statement, action bounds, time facts,
// the goal, and the transition constraint.
#include <cctype>
#include <cstdio>
#include <iostream>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "driver/exit.h"
#include "driver/grammar.h"
#include "driver/options.h"
#include "driver/program.h"
#include "driver/rule_construction.h"
#include "frontends/frontends.h"
#include "frontends/plan_actions.h"
#include "frontends/plan_records.h"
#include "model/depgraph.h"
#include "model/disjunction.h"

namespace {

using Rule = TRULE<ATOM, TLITERAL<ATOM> >;
using Body = TCONJUNCTION<TLITERAL<ATOM> >;
using Constraint = TCONSTRAINT<TLITERAL<ATOM> >;

[[noreturn]] void fail(const char* message) {
  std::fprintf(stderr, "%s\n", message);
  SafeExit(1);
}

bool hasAggregate(const Body* body) {
  if (body != nullptr)
    for (const TLITERAL<ATOM>& literal : *body)
      if (literal.isAggregate()) return true;
  return false;
}

void checkBackground() {
  if (!WConstraints.empty()) fail("Background knowledge must not contain weak constraints.");
  bool aggregates = false;
  for (const Constraint& constraint : Constraints) aggregates |= hasAggregate(&constraint.getBody());
  for (const Rule& rule : IDB) aggregates |= hasAggregate(rule.getBody());
  if (aggregates) fail("Background knowledge must not contain aggregates.");

  DEPGRAPH<ATOM> graph(IDB, std::vector<Constraint>(), DG_PREDICATE_LEVEL | DG_NEGATIVE_AND_DISJUNCTIVE_EDGES);
  for (unsigned c = 0; c < graph.getComponentCount(); ++c)
    if (graph.isNotStratified(c) || graph.isDisjunctive(c)) {
      std::fputs("Warning: Background knowledge is either unstratified or includes disjunction.\n",
                 stderr);
      break;
    }
}

// Fluent and action names must be new to the background, with or without "-".
void checkNameClashes() {
  std::set<std::string> background;
  ATOM::Predicates.forEachByName([&](unsigned, const char* name, unsigned) {
    std::string text(name);
    background.insert(text.substr(0, text.find('/')));
  });
  auto clashes = [&](const PREDICATE_NAMES& names, const char* message) {
    names.forEachByName([&](unsigned, const char* name, unsigned) {
      if (background.count(name) != 0 || background.count(std::string("-") + name) != 0)
        fail(message);
    });
  };
  clashes(fluents, "Predicate names used in the background knowledge can not be used as fluent names.");
  clashes(actions, "Predicate names used in the background knowledge can not be used as action names.");
}

// A name the rule language reads as a predicate name in every place the translation puts
// it, also behind a prefix such as "$costs_": a lower-case letter first, then letters,
// digits and underscores. (A name in upper case would be a variable, a quoted name cannot
// take a prefix.)
bool isRuleName(const std::string& name) {
  if (name.empty() || name[0] < 'a' || name[0] > 'z') return false;
  for (char c : name)
    if (!std::isalnum(static_cast<unsigned char>(c)) && c != '_') return false;
  return true;
}

// Fluent and action names end up in generated rules, constraints and facts; one that rule
// text cannot hold is reported with its declaration.
void checkDeclaredNames() {
  for (const KRULE& declaration : declarations) {
    const std::string& name = declaration.headAtom->name;
    if (isRuleName(name)) continue;
    std::cerr << "Fluent or action name " << name << " can not be used in rules.\n"
              << "Error while translating declaration:\n   " << declaration << "\n";
    SafeExit(1);
  }
}

// execCyclic: some action's executability depends on itself through other actions.
void findExecCycles() {
  std::vector<Rule> dependencies;
  for (const KRULE& rule : krules) {
    if (!rule.headAtom || !isAction(rule.headAtom->name) || !rule.ifList) continue;
    for (const KLITERAL& literal : *rule.ifList) {
      if (literal.naf || !isAction(literal.atom.name)) continue;
      TDISJUNCTION<ATOM> head;
      head.add(ATOM(("$" + rule.headAtom->name + "/0").c_str(), nullptr, PREDICATE_NAMES::typeIDB));
      Body body;
      body.add(TLITERAL<ATOM>(ATOM(("$" + literal.atom.name + "/0").c_str(), nullptr, PREDICATE_NAMES::typeIDB), false));
      dependencies.emplace_back(&head, &body);
    }
  }
  DEPGRAPH<ATOM> graph(dependencies, std::vector<Constraint>(), DG_PREDICATE_LEVEL);
  execCyclic = graph.isCyclic();
}

std::string joined(const std::vector<std::string>& items) {
  std::string text;
  for (std::size_t i = 0; i < items.size(); ++i) text += (i > 0 ? "," : "") + items[i];
  return text;
}

bool startsUpper(const std::string& text) { return !text.empty() && text[0] >= 'A' && text[0] <= 'Z'; }

// The weak constraint on the cost atom of one action declaration, and the rule that
// derives the cost atom whenever the action is executed.
void translateCosts(const KRULE& declaration) {
  const std::string& costs = *declaration.costs;
  std::size_t colon = costs.find(':');
  std::string value = costs.substr(0, colon);
  std::string level = colon == std::string::npos ? "" : costs.substr(colon + 1);
  const KATOM& atom = *declaration.headAtom;
  std::vector<std::string> params = atom.params ? *atom.params : std::vector<std::string>();
  params.push_back("T$");

  std::string costAtom = "$costs_" + atom.name + "(" + joined(params) +
                         (costLevelsUsed ? "," + level : "") + "," + value + ")";
  std::ostringstream text;
  text << ":~ " << costAtom;
  if (startsUpper(value)) text << ", 0 < " << value;
  if (startsUpper(level)) text << ", 0 < " << level;
  text << ". [" << costs << "]";
  bool ok = parseStringStream(text);

  bool nextTime = costs.find("T$1") != std::string::npos;
  if (declaration.afterList)
    for (const KLITERAL& literal : *declaration.afterList)
      if (literal.atom.params)
        for (const std::string& arg : *literal.atom.params) nextTime |= arg == "T$1";
  text << costAtom << " :- " << (atom.negated ? "-" : "") << atom.name << "(" << joined(params) << ")";
  if (declaration.ifList) text << ", " << *declaration.ifList;
  if (declaration.afterList) text << ", " << *declaration.afterList;
  if (nextTime) text << ", $nexttime(T$,T$1)";
  text << ".";
  if (!ok || !parseStringStream(text)) {
    std::cerr << "Error while translating declaration:\n   " << declaration << "\n";
    SafeExit(1);
  }
}

// With cyclic executability, "executable a if B" defines $exec_a instead, the action is
// guessed freely, and executing it without $exec_a violates the plan.
void rewriteCyclicExecutability() {
  std::vector<KRULE> collected;
  for (KRULE& rule : krules) {
    if (!rule.headAtom || !isAction(rule.headAtom->name) || !rule.ifList) continue;
    const KATOM& action = *rule.headAtom;
    collected.emplace_back(&action, nullptr, nullptr, false, true, false, nullptr);
    KATOM exec = action;
    exec.negated = false;
    exec.name = "$exec_" + action.name;
    KLITERALS transition{KLITERAL{false, action}, KLITERAL{true, exec}};
    collected.emplace_back(nullptr, nullptr, &transition, false, false, false, nullptr);
    rule.headAtom = exec;
    rule.guess = false;
  }
  krules.insert(krules.end(), collected.begin(), collected.end());
}

void boundActions() {
  if (minActions != 0 && maxActions != 0 && minActions > maxActions)
    fail("-planminactions: Minimum number of actions must be less than or equal to maximum "
         "number of actions per time.");
  if (minActions != 0 || maxActions > 1)
    constrainNumberOfActions();
  else if (maxActions == 1)
    processNoConc();
}

void addFact(const char* predicate, std::vector<TERM> args) {
  EDB.add(ATOM(predicate, &args, PREDICATE_NAMES::typeEDB));
}

// The longest plan translated: every step adds time facts and a copy of each fluent and
// action, so a length near the options' bound of 999999999 would exhaust the memory long
// before a plan could be found.
constexpr int MaxPlanLengthSupported = 100000;

// The plan length in use, and the time facts for it.
int addTimeFacts() {
  if (maxPlanLengthParsed >= 0) {
    maxPlanLength = maxPlanLengthParsed;
  } else if (maxPlanLength < 0) {
    maxPlanLength = 0;
    std::fputs("Warning: No plan length given. Plan length defaults to zero.\n", stderr);
  }
  int n = maxPlanLength;
  if (n > MaxPlanLengthSupported)
    fail(("Plan length " + std::to_string(n) + " exceeds the supported maximum of " +
          std::to_string(MaxPlanLengthSupported) + ".").c_str());
  if (MaxIntegerSeen < n) MaxIntegerSeen = n;
  if (MaxInteger >= 0 && MaxInteger < n) std::fputs("Warning: #maxint is smaller than plan length.\n", stderr);
  for (int i = 0; i <= n; ++i) addFact("$time/1", {TERM(i, 0)});
  for (int i = 0; i < n; ++i) addFact("$actiontime/1", {TERM(i, 0)});
  for (int i = 0; i < n; ++i) addFact("$nexttime/2", {TERM(i, 0), TERM(i + 1, 0)});
  return n;
}

ATOM propositional(const char* name) { return ATOM(name, nullptr, PREDICATE_NAMES::typeUndef); }

// The rule "$goal :- goal literals at time n" and the constraint that the goal holds.
void addGoal(int n) {
  if (Goal == nullptr) fail("No goal query has been specified.");
  const KLITERALS written = *Goal;
  const std::string length = std::to_string(n);

  std::map<std::string, unsigned> variables;
  unsigned nextVariable = 0;
  auto term = [&](const std::string& arg) {
    if (arg[0] >= '0' && arg[0] <= '9') return TERM(std::stoi(arg), 0);
    if (arg == "_") return TERM(TERM::KIND::VARIABLE, nextVariable++);
    if (startsUpper(arg)) {
      auto [it, added] = variables.emplace(arg, nextVariable);
      if (added) ++nextVariable;
      return TERM(TERM::KIND::VARIABLE, it->second);
    }
    return TERM(arg.c_str());
  };

  Body body;
  for (KLITERAL& literal : *Goal) {
    if (!isFluent(literal.atom.name)) fail("Only fluent literals allowed in planning goal queries.");
    literal.atom.push_back_param(length.c_str());
    std::vector<TERM> args;
    for (const std::string& arg : *literal.atom.params) args.push_back(term(arg));
    std::string name = literal.atom.name + "/" + std::to_string(args.size());
    if (literal.atom.negated) {
      ATOM* atom = newNegativeATOM(name.c_str(), &args);
      body.add(TLITERAL<ATOM>(*atom, literal.naf));
      delete atom;
    } else {
      body.add(TLITERAL<ATOM>(ATOM(name.c_str(), &args, PREDICATE_NAMES::typeIDB), literal.naf));
    }
  }

  Body notGoal;
  notGoal.add(TLITERAL<ATOM>(propositional("$goal/0"), true));
  Constraints.emplace_back(notGoal, false);

  if (!body.isSafe()) {
    std::cerr << "Goal query is not safe:\n   " << written << "? (" << n << ")\n";
    SafeExit(1);
  }
  TDISJUNCTION<ATOM> head;
  head.add(ATOM("$goal/0", nullptr, PREDICATE_NAMES::typeIDB));
  IDB.emplace_back(&head, &body);
}

}  // namespace

void PlanCallbackAfterParsing() {
  checkBackground();
  checkNameClashes();
  checkDeclaredNames();
  findExecCycles();
  for (const KRULE& declaration : declarations)
    if (declaration.costs) translateCosts(declaration);
  if (execCyclic) rewriteCyclicExecutability();
  for (KRULE& rule : krules) {
    rule.save();
    rule.translate();
  }
  boundActions();
  int n = addTimeFacts();
  addGoal(n);

  // A violated transition derives $abs; unless plans are optimistic, the written program
  // must forbid it, as the planner would.
  if ((FPlan & 2) == 0) {
    Body abs;
    abs.add(TLITERAL<ATOM>(propositional("$abs/0"), false));
    Constraints.emplace_back(abs, false);
  }
  GATOM absAtom(propositional("$abs/0"));
  GATOM goalAtom(propositional("$goal/0"));
}
