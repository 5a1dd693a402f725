// The plan security check: ground atoms classified as fluents, actions and cost atoms, the
// causation rules and mutex lists of each step, and the cached search for bad courses of events.
#include <cstring>
#include <iostream>
#include <string>

#include "driver/options.h"
#include "driver/program.h"
#include "frontends/plan_records.h"
#include "frontends/plan_security.h"
#include "model/aggregate.h"

// Tests whether a plan can go wrong by searching for a counterexample with a second model
// generator. After grounding, the ground atoms are sorted into classes, which the later steps rely
// on, and unstratified programs are tested step by step for mux-stratification. For each candidate
// model the true actions form the plan; its verdict comes from the cache or from a derived program
// in which "$abs" marks a course of events that breaks down. If that program has no answer set,
// the plan is secure. The caches, the atom classes and the per-step rule lists are shared by these
// functions.
std::unique_ptr<GATOMSET> fluentGatoms;
std::unique_ptr<GATOMSET> actionGatoms;
std::unique_ptr<GATOMSET> costGatoms;
std::vector<GRULES> causationRules;
std::vector<std::vector<std::vector<unsigned long> > > mutexLists;
PLAN_CACHE collectedPlans[2];
unsigned planCheckCounter = 0;
unsigned planCacheHit = 0;

namespace {

using GBODY = TCONJUNCTION<GLITERAL>;
using GHEAD = TDISJUNCTION<GATOM>;

// A class that has not been built yet has no members, so an atom asked about before
// classifyGroundAtoms belongs to none.
bool member(const std::unique_ptr<GATOMSET>& set, const GATOM& a) {
  return set && set->membership[a.getIndex()] != 0;
}
bool isFluentAtom(const GATOM& a) { return member(fluentGatoms, a); }
bool isActionAtom(const GATOM& a) { return member(actionGatoms, a); }

int timeOf(const GATOM& a) { return timeStepOf(a.getTheRealOne()); }

// The ground atom of a propositional predicate into out; false when it was never interned.
bool propositionalAtom(const char* name, GATOM& out) {
  ATOM atom(0u, nullptr);
  if (!ATOM::getAtomByPredName(name, nullptr, atom) || GATOM::h2iTable.count(atom) == 0)
    return false;
  out = GATOM(atom);
  return true;
}

// No component of the rules' ground graph has a negative edge inside.
bool stratified(const GRULES& rules) {
  DEPGRAPH<GATOM> graph(rules, {}, DG_NEGATIVE_AND_DISJUNCTIVE_EDGES);
  for (unsigned c = 0; c < graph.getComponentCount(); ++c)
    if (graph.isNotStratified(c)) return false;
  return true;
}

void classifyGroundAtoms() {
  fluentGatoms = std::make_unique<GATOMSET>();
  actionGatoms = std::make_unique<GATOMSET>();
  costGatoms = std::make_unique<GATOMSET>();
  for (unsigned i = 0; i < GATOMSET::SIZE; ++i) {
    std::string name = plainPredicateName(*GATOM::i2hTable[i]);
    // A strongly negated fluent counts as a fluent, so "-on" is looked up as "on"; action names
    // are looked up as they stand. Fluents are tested first, and an atom enters one class at most.
    if (isFluent(name[0] == '-' ? name.substr(1) : name))
      fluentGatoms->membership[i] = 1;
    else if (isAction(name))
      actionGatoms->membership[i] = 1;
    else if (costsUsed && name.compare(0, 7, "$costs_") == 0)
      costGatoms->membership[i] = 1;
  }
}

// Same name up to a leading "-" present in exactly one, and equal arguments.
bool complementary(const GATOM& a, const GATOM& b) {
  const ATOM& x = a.getTheRealOne();
  const ATOM& y = b.getTheRealOne();
  const char* p = x.getName();
  const char* q = y.getName();
  // Exactly one of the two names may start with "-"; after that sign is skipped the rest must
  // match. So -on(a,1) and on(a,1) are complementary, but -on(a,1) and on(a,2) are not.
  if ((p[0] == '-') == (q[0] == '-')) return false;
  if (p[0] == '-') ++p; else ++q;
  if (std::strcmp(p, q) != 0) return false;
  const TERMS* s = x.getParams();
  const TERMS* t = y.getParams();
  std::size_t n = s ? s->size() : 0;
  if (n != (t ? t->size() : 0)) return false;
  for (std::size_t k = 0; k < n; ++k)
    if (((*s)[k] != (*t)[k]) != 0) return false;
  return true;
}

// Whether rule j's body holds a literal that cannot be true together with literal L.
bool clashes(const GLITERAL& L, const GRULE& j) {
  for (const GLITERAL& m : *j.getBody()) {
    if (L.isNegative()) {
      if (m.isNegative()) return false;
      // L needs this atom not to hold, while the other body needs it to hold.
      if (m.getAtom() == L.getAtom()) return true;
    } else if (m.isNegative() ? m.getAtom() == L.getAtom()
                              : complementary(m.getAtom(), L.getAtom())) {
      return true;
    }
  }
  return false;
}

void computeMutexLists(unsigned t) {
  const GRULES& rules = causationRules[t];
  // Only pairs with j > i are entered, in the list of the lower rule: if rule 0 needs on(a) at t
  // and rule 1 needs "not on(a)" at t, list 0 gets 1 and list 1 stays empty. An index is entered
  // once per clashing literal and may repeat; muxStrat puts the indices into a set, so that does
  // no harm.
  for (std::size_t i = 0; i < rules.size(); ++i)
    for (std::size_t j = i + 1; j < rules.size(); ++j)
      for (const GLITERAL& L : *rules[i].getBody())
        if (isFluentAtom(L.getAtom()) && timeOf(L.getAtom()) == static_cast<int>(t) &&
            clashes(L, rules[j]))
          mutexLists[t][i].push_back(j);
}

void collectCausationRules() {
  for (const GRULE& rule : GroundIDB) {
    if (!rule.hasBody() || !rule.hasHead() || rule.getHead()->size() == 0) continue;
    const GATOM& h = *rule.getHead()->begin();
    int n = timeOf(h);
    // Heads at time 0 belong to no transition, and the upper bound keeps the index within the
    // slots made by the resize. A head at time 3 goes to slot 2, the step that causes it.
    if (!isFluentAtom(h) || n <= 0 || n > maxPlanLength) continue;
    causationRules[n - 1].push_back(rule);
    // Each stored rule gets its own, still empty, mutex list at the same index; computeMutexLists
    // relies on this pairing.
    mutexLists[n - 1].emplace_back();
  }
}

// A literal on an action atom that is false under the model.
bool falseActionLiteral(const GLITERAL& l, const GINTERPRET& model) {
  if (!isActionAtom(l.getAtom())) return false;
  TruthValue v = model.values[l.getAtom().getIndex()];
  // A negated action is already false when the action is MUST_BE_TRUE, but a positive one only
  // when its value is exactly FALSE.
  return l.isNegative() ? (isTrueValue(v) || v == MUST_BE_TRUE) : v == FALSE;
}

bool hasFalseActionLiteral(const GRULE& rule, const GINTERPRET& model) {
  if (!rule.hasBody()) return false;
  for (const GLITERAL& l : *rule.getBody())
    if (falseActionLiteral(l, model)) return true;
  return false;
}

GRULE ruleOf(const GATOM& head, const GBODY* body) {
  GHEAD h;
  h.add(head);
  return GRULE(&h, body);
}

// The rules whose answer sets are the courses of events under the plan's actions.
void deriveRules(const GATOMSET& plan, const GINTERPRET& model, const GATOM& abs,
                 GRULES& derived) {
  for (unsigned i = 0; i < GATOMSET::SIZE; ++i) {
    if (plan.membership[i] == 0) continue;
    GBODY body;
    // For each plan action a this adds the rule "$abs :- not a", so a course in which a planned
    // action is not executed counts as bad.
    body.add(GLITERAL(GATOM(i), true));
    derived.push_back(ruleOf(abs, &body));
  }
  for (const GRULE& rule : GroundIDB) {
    if (!rule.hasHead() || rule.getHead()->size() == 0) continue;
    const GATOM& h = *rule.getHead()->begin();
    if (!isActionAtom(h)) {
      if (!hasFalseActionLiteral(rule, model)) derived.push_back(rule);
    } else if (isTrueValue(model.values[h.getIndex()])) {
      // The rule is rebuilt with the action as its only head atom, so the action is no longer
      // guessed but follows whenever the body holds. Rules for actions that are not true in the
      // model are left out, so these cannot be derived.
      derived.push_back(ruleOf(h, rule.getBody()));
    }
  }
}

// Whether a constraint speaks about the transitions: decided by its first literal on a
// fluent after time 0 or on an action. dropped: an action literal false under the model.
bool dynamicConstraint(const GCONSTRAINT& c, const GINTERPRET& model, bool& dropped) {
  dropped = false;
  for (const GLITERAL& l : c) {
    const GATOM& a = l.getAtom();
    // The first deciding literal settles the matter, so the literal order counts. Fluents at time
    // 0 decide nothing; a constraint on them alone is static and goes on restricting the initial
    // states.
    if (isFluentAtom(a) && timeOf(a) > 0) return true;
    if (isActionAtom(a)) {
      // Here dropped and the result exclude each other; the caller must look at dropped first,
      // since a dropped constraint also returns false.
      dropped = falseActionLiteral(l, model);
      return !dropped;
    }
  }
  return false;
}

// The constraints of the courses of events, and the rules deriving $abs from dynamic ones.
void deriveConstraints(const GINTERPRET& model, int method, const GATOM& abs, bool haveGoal,
                       const GATOM& goal, GRULES& derivedRules, GCONSTRAINTS& derived) {
  bool goalSeen = false;
  for (const GCONSTRAINT& c : GroundConstraints) {
    if (c.begin() != c.end()) {
      const GATOM& first = c.begin()->getAtom();
      if (haveGoal && first == goal) {
        goalSeen = true;
        continue;
      }
      // The constraint forbidding "$abs", added after grounding, must not be carried over: the
      // derived program looks for exactly the courses in which "$abs" holds.
      if (first == abs || first.getTheRealOne().getType() == PREDICATE_NAMES::typeAggregate)
        continue;
    }
    bool dropped;
    bool dynamic = dynamicConstraint(c, model, dropped);
    if (dropped) continue;
    if (!dynamic) {
      derived.push_back(c);
    } else if (method == 0) {
      // Method 0 turns the violation into a bad course: the constraint ":- B" becomes "$abs :- B".
      derivedRules.push_back(ruleOf(abs, &c.getBody()));
    } else {
      // Method 1 keeps it as a constraint that applies only while "$abs" does not hold: ":- B, not
      // $abs". A violation thus rules the course out instead of making it bad.
      GCONSTRAINT extended(c);
      extended.add(GLITERAL(abs, true));
      derived.push_back(extended);
    }
  }
  GBODY last;
  // With a goal the closing constraint is ":- $goal, not $abs", so an answer set either misses the
  // goal or has "$abs". Without a goal constraint it is ":- not $abs", and only "$abs" makes a
  // course bad.
  if (goalSeen) last.add(GLITERAL(goal, false));
  last.add(GLITERAL(abs, true));
  derived.push_back(GCONSTRAINT(last));
}

// A course of events was found: one is enough.
bool stopAtFirst(MODEL_GENERATOR*, const INTERPRET*, const GINTERPRET*) { return false; }

// Whether the derived program has no answer set.
bool noBadCourse(GRULES& rules, GCONSTRAINTS& constraints) {
  GWEAKCONSTRAINTS weak;
  unsigned one = 1;
  MODEL_GENERATOR generator(rules, constraints, weak, nullptr, nullptr, nullptr, one, nullptr,
                            MODEL_GENERATOR::FLAG_MODEL_CHECKS | MODEL_GENERATOR::FLAG_GUS,
                            stopAtFirst, nullptr, false, nullptr, false, false, false, false, 0,
                            AGGREGATEATOM::aggregateFunctionsCount, HeuristicSequence,
                            HeuristicCombinationSequence);
  generator.run();
  return generator.computed == 0;
}

}  // namespace

std::string plainPredicateName(const ATOM& atom) {
  const char* name = atom.getName();
  // "on/2" gives "on"; a name without "/" is returned whole.
  const char* slash = std::strchr(name, '/');
  return slash ? std::string(name, slash) : std::string(name);
}

int timeStepOf(const ATOM& atom) {
  const TERMS* args = atom.getParams();
  if (args == nullptr || args->size() == 0 || !(*args)[args->size() - 1].isInt()) return -1;
  return (*args)[args->size() - 1].getInt();
}

void PlanCallbackAfterGrounding() {
  classifyGroundAtoms();
  GATOM abs;
  // In ordinary plan search "$abs" must not hold; deriveConstraints leaves this constraint out
  // again for the security check.
  if (propositionalAtom("$abs/0", abs)) {
    GBODY body;
    body.add(GLITERAL(abs, false));
    GroundConstraints.push_back(GCONSTRAINT(body));
  }
  if (stratified(GroundIDB) || maxPlanLength <= 0) return;
  // The slots must exist before collectCausationRules, which indexes them by time step without
  // checking their number.
  causationRules.resize(causationRules.size() + static_cast<std::size_t>(maxPlanLength));
  mutexLists.resize(mutexLists.size() + static_cast<std::size_t>(maxPlanLength));
  if (FPlan & 2) return;
  collectCausationRules();
  // Steps are tested from the last one backwards. One failing step is enough for the warning, and
  // the break then leaves the mutex lists of the earlier steps uncomputed.
  for (int t = maxPlanLength - 1; t >= 0; --t) {
    unsigned step = static_cast<unsigned>(t);
    computeMutexLists(step);
    if ((FPlan & (1 | 4)) && !muxStrat(0, step, {}, {})) {
      std::cerr << "Warning: The domain is probably not mux-stratified, secure check might "
                   "not work correctly."
                << std::endl;
      break;
    }
  }
}

bool muxStrat(unsigned long depth, unsigned step, GRULES selected,
              std::set<unsigned long> excluded) {
  const GRULES& rules = causationRules[step];
  if (depth == rules.size()) return stratified(selected);
  if (excluded.count(depth)) return muxStrat(depth + 1, step, std::move(selected), excluded);
  const std::vector<unsigned long>& mutex = mutexLists[step][depth];
  // Only a rule with mutex partners needs both branches, without it and with it. A rule with an
  // empty list is simply taken, as extra rules can only add dependencies. For three rules where
  // list 0 is {1} and the others are empty, the choices tested are {1,2} and {0,2}. The work can
  // double with each rule that has partners.
  if (!mutex.empty()) {
    if (!muxStrat(depth + 1, step, selected, excluded)) return false;
    excluded.insert(mutex.begin(), mutex.end());
  }
  selected.push_back(rules[depth]);
  return muxStrat(depth + 1, step, std::move(selected), std::move(excluded));
}

void cachePlanVerdict(int method, const GATOMSET& plan, bool secure) {
  PLAN_CACHE& cache = collectedPlans[method];
  // A plan already known keeps its verdict and its age; entering it twice in the deque would break
  // the match between deque and map.
  if (!cache.verdicts.emplace(plan, secure).second) return;
  cache.plans.push_front(plan);
  if (cache.plans.size() <= planCacheSize) return;
  // Evicting in batches keeps this from happening on every insertion: with planCacheSize 100, the
  // 101st plan drops the 11 oldest and leaves 90. The map entry goes first, because its key is
  // read from the deque's last element.
  for (unsigned k = planCacheSize / 10 + 1; k > 0 && !cache.plans.empty(); --k) {
    cache.verdicts.erase(cache.plans.back());
    cache.plans.pop_back();
  }
}

bool deriveCoursesOfEvents(const GATOMSET& plan, const GINTERPRET& model, int method,
                           GRULES& rules, GCONSTRAINTS& constraints) {
  GATOM abs, goal;
  if (!propositionalAtom("$abs/0", abs)) return false;
  // A missing goal atom is acceptable, and goal is then not used; a missing "$abs" is not.
  bool haveGoal = propositionalAtom("$goal/0", goal);
  deriveRules(plan, model, abs, rules);
  deriveConstraints(model, method, abs, haveGoal, goal, rules, constraints);
  return true;
}

bool checkPlanSecurity(const GINTERPRET* model, int method) {
  ++planCheckCounter;
  GATOMSET plan;
  // The cache key holds the true actions only, so models that differ just in their fluents share
  // one verdict.
  for (unsigned i = 0; i < GATOMSET::SIZE; ++i)
    if (isActionAtom(GATOM(i)) && isTrueValue(model->values[i])) plan.membership[i] = 1;
  PLAN_CACHE& cache = collectedPlans[method];
  auto known = cache.verdicts.find(plan);
  if (known != cache.verdicts.end()) {
    ++planCacheHit;
    // method indexes collectedPlans and must be 0 or 1; each method has its own verdicts, as the
    // two can judge the same plan differently.
    return known->second;
  }
  GRULES rules;
  GCONSTRAINTS constraints;
  // Without "$abs" no course of events can be told bad: nothing is known to be secure.
  if (!deriveCoursesOfEvents(plan, *model, method, rules, constraints)) return false;
  bool secure = noBadCourse(rules, constraints);
  cachePlanVerdict(method, plan, secure);
  return secure;
}

bool PlanCallbackCheck(MODEL_GENERATOR*, const INTERPRET*, const GINTERPRET* model) {
  if ((FPlan & 1) == 0 || model == nullptr) return true;
  if (FPsoundcheck >= 0 && checkPlanSecurity(model, FPsoundcheck)) return true;
  if (FPcompletecheck >= 0 && checkPlanSecurity(model, FPcompletecheck)) return true;
  return checkPlanSecurity(model, FPcheck);
}

void printPlanCheckStatistics(std::ostream& out) {
  out << "Plan sec.checks/cache hits: " << planCheckCounter << "/" << planCacheHit << "\n";
}
