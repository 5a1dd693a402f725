// Plan printing: the states and actions of each step, the plan line with its security
// verdict and cost, and the interactive dialogue on standard input.
#include <iostream>
#include <limits>
#include <string>

#include "driver/options.h"
#include "frontends/plan_records.h"
#include "frontends/plan_security.h"
#include "model/interpret.h"

std::set<GATOMSET> collectedPrintedPlans;

namespace {

using LITERALS = TCONJUNCTION<TLITERAL<ATOM> >;

bool member(const std::unique_ptr<GATOMSET>& set, unsigned i) {
  return set && set->membership[i] != 0;
}

// Adds the atom to the conjunction of its time step, when it has one in range.
void addAtTime(std::vector<LITERALS>& steps, const ATOM& atom) {
  int t = timeStepOf(atom);
  if (t >= 0 && static_cast<std::size_t>(t) < steps.size())
    steps[static_cast<std::size_t>(t)].add(TLITERAL<ATOM>(atom, false));
}

// The cost atom's arguments before its value (and level) equal the literal's arguments.
bool costOf(const ATOM& cost, const ATOM& literal) {
  if (plainPredicateName(cost) != "$costs_" + plainPredicateName(literal)) return false;
  const TERMS* c = cost.getParams();
  const TERMS* l = literal.getParams();
  std::size_t tail = costLevelsUsed ? 2 : 1;
  std::size_t n = l ? l->size() : 0;
  if (c == nullptr || c->size() != n + tail) return false;
  for (std::size_t k = 0; k < n; ++k)
    if (((*c)[k] != (*l)[k]) != 0) return false;
  return true;
}

void printStateOrActions(const LITERALS* literals, const LITERALS* costs) {
  bool first = true;
  for (const TLITERAL<ATOM>& literal : *literals) {
    if (!first) std::cout << ", ";
    first = false;
    const ATOM* cost = nullptr;
    if (costs)
      for (const TLITERAL<ATOM>& c : *costs)
        if (costOf(c.getAtom(), literal.getAtom())) cost = &c.getAtom();
    const TERMS* args = literal.getAtom().getParams();
    if (args != nullptr && args->size() > 0) {
      std::vector<TERM> shown(args->begin(), args->end() - 1);
      std::cout << ATOM(literal.getAtom().getIndex(), &shown);
    } else {
      std::cout << literal.getAtom();
    }
    if (cost == nullptr) continue;
    const TERMS& c = *cost->getParams();
    const TERM& value = c[c.size() - 1];
    if (value.isInt() && value.getInt() == 0) continue;
    std::cout << ':';
    if (costLevelsUsed)
      std::cout << '<' << value << ':' << c[c.size() - 2] << '>';
    else
      std::cout << value;
  }
}

// Without levels only the first level's sum; thousandths always as three digits, so that
// 1.050 and 1.500 stay apart.
void printCostOf(const COST& cost) {
  if (cost.levelCount == 0)
    std::cout << '0';
  else if (!costLevelsUsed)
    printCostSum(std::cout, cost.sums[0]);
  else
    std::cout << cost;
}

// The facts the grounder derived for one fluent name, added to the states of their times.
void addFacts(const INTERPRET& I, const std::string& name, unsigned arity,
              std::vector<LITERALS>& states) {
  auto [predicate, found] = ATOM::Predicates.find((name + "/" + std::to_string(arity)).c_str());
  if (!found || predicate >= I.positive.size()) return;
  for (const ATOM& atom : I.positive[predicate]) addAtTime(states, atom);
}

// In secure mode: whether the model's action set was printed before; if not, remembers it.
bool printedBefore(const GINTERPRET& model) {
  GATOMSET plan;
  for (unsigned i = 0; i < GATOMSET::SIZE; ++i)
    if (isTrueValue(model.values[i]) && member(actionGatoms, i)) plan.membership[i] = 1;
  return !collectedPrintedPlans.insert(plan).second;
}

void printActions(const LITERALS& actions, const LITERALS* costs) {
  if (actions.size() == 0)
    std::cout << "(no action)";
  else
    printStateOrActions(&actions, costs);
}

// One answer of the dialogue: whether it starts with "y". The rest of the line, however
// long, is read and dropped, so that it cannot answer the next question.
bool answeredYes() {
  int c = std::cin.get();
  if (c == std::char_traits<char>::eof()) return false;
  if (c != '\n') std::cin.ignore(std::numeric_limits<std::streamsize>::max(), '\n');
  return c == 'y';
}

}  // namespace

bool printPlan(const INTERPRET& I, const GINTERPRET* model, bool blankLineFirst, bool printCost) {
  bool secure = (FPlan & 1) != 0;
  if (secure && model != nullptr && printedBefore(*model)) return false;
  std::size_t length = maxPlanLength > 0 ? static_cast<std::size_t>(maxPlanLength) : 0;
  std::vector<LITERALS> states(length + 1);
  std::vector<LITERALS> actions(length);
  LITERALS costs;

  if (!secure) {
    fluents.forEachByName([&](unsigned, const char* name, unsigned arity) {
      addFacts(I, name, arity, states);
      if (name[0] != '-') addFacts(I, std::string("-") + name, arity, states);
    });
  }
  if (model != nullptr) {
    for (unsigned i = 0; i < GATOMSET::SIZE; ++i) {
      if (!isTrueValue(model->values[i])) continue;
      const ATOM& atom = *GATOM::i2hTable[i];
      if (member(actionGatoms, i))
        addAtTime(actions, atom);
      else if (costsUsed && member(costGatoms, i))
        costs.add(TLITERAL<ATOM>(atom, false));
      else if (!secure && member(fluentGatoms, i))
        addAtTime(states, atom);
    }
  }

  if (!OptionSilent && blankLineFirst) std::cout << '\n';
  const LITERALS* actionCosts = costsUsed ? &costs : nullptr;
  if (!secure) {
    for (std::size_t i = 0; i <= length; ++i) {
      std::cout << "STATE " << i << ": ";
      printStateOrActions(&states[i], nullptr);
      std::cout << '\n';
      if (i == length) break;
      std::cout << "ACTIONS: ";
      printActions(actions[i], actionCosts);
      std::cout << '\n';
    }
  }

  if (model != nullptr && FPsoundcheck >= 0 && checkPlanSecurity(model, FPsoundcheck))
    std::cout << "PLAN (secure): ";
  else if (model != nullptr && FPcompletecheck >= 0 && checkPlanSecurity(model, FPcompletecheck))
    std::cout << "PLAN (security unknown): ";
  else
    std::cout << "PLAN: ";
  for (std::size_t i = 0; i < length; ++i) {
    if (i > 0) std::cout << "; ";
    printActions(actions[i], actionCosts);
  }
  if (printCost && model != nullptr) {
    std::cout << "  COST: ";
    printCostOf(model->cost);
  }
  std::cout << std::endl;
  return true;
}

bool PlanCallback(MODEL_GENERATOR* generator, const INTERPRET* I, const GINTERPRET* model) {
  static const INTERPRET none;
  const INTERPRET& facts = I != nullptr ? *I : none;
  if (model == nullptr) {
    printPlan(facts, nullptr, false, false);
    return false;
  }
  bool blankLineFirst = generator != nullptr && generator->printed != 0;
  if (printPlan(facts, model, blankLineFirst, costsUsed) && generator != nullptr)
    generator->reportedAnswerSet();
  if ((FPlan & 4) == 0) return true;
  if ((FPlan & 1) == 0) {
    std::cout << "\nCheck whether that plan is secure (y/n)? " << std::flush;
    if (answeredYes())
      std::cout << (checkPlanSecurity(model, FPcheck) ? "The plan is secure."
                                                      : "The plan is NOT secure.")
                << '\n';
  }
  std::cout << "\nSearch for other plans (y/n)? " << std::flush;
  return answeredYes();
}
