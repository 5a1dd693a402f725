// The finite-domain check over the recursive rules of a dependency graph: estimates of
// how much deeper terms can grow per predicate argument, and the value-producing built-ins
// whose inputs nothing outside the recursion bounds.
#include "driver/finite_check.h"

#include <algorithm>
#include <climits>
#include <cstdint>
#include <set>
#include <vector>

#include "driver/exit.h"
#include "model/aggregate.h"
#include "model/builtin.h"
#include "model/complex_term.h"

namespace {

using RULE = TRULE<ATOM, TLITERAL<ATOM> >;

// Decides whether grounding is sure to end, and otherwise writes the first offending rule with
// some advice to the caller's stream. Two passes run over the components of the graph. The first,
// for cyclic components, raises depth estimates round after round until they settle or one exceeds
// a limit taken from the component's arities and nesting; the estimates are shared by all
// components. The second looks in the recursive rules for built-ins that can generate new values
// and asks isBlocked whether their inputs are held by something outside the recursion.
const char* const NestingAdvice =
    "Use option -nofinitecheck in order to evaluate this program anyway.";
const char* const IntegerAdvice = "Set #maxint in order to evaluate this program.";

// Always returns false, so that a check can report and leave in one statement.
bool fail(std::ostream& reason, const RULE& rule, const char* advice) {
  reason << "Termination is not guaranteed because of rule:\n" << rule << '\n' << advice << '\n';
  return false;
}

bool isOrdinary(const ATOM& atom) {
  PREDICATE_NAMES::TYPE type = atom.getType();
  return type != PREDICATE_NAMES::typeBuiltin && type != PREDICATE_NAMES::typeAggregate;
}

// Per predicate and argument position: how much deeper than written its terms can become.
class ESTIMATES {
 public:
  // A position never set counts as 0, so a rule can ask about predicates of other components
  // without any preparation.
  std::uint64_t get(unsigned predicate, unsigned position) const {
    auto it = values.find(predicate);
    if (it == values.end() || position >= it->second.size()) return 0;
    return it->second[position];
  }
  void set(unsigned predicate, unsigned position, std::uint64_t value) {
    std::vector<std::uint64_t>& row = values[predicate];
    if (row.size() <= position) row.resize(std::max(position + 1, ATOM::Predicates.getArity(predicate)), 0);
    row[position] = value;
  }

 private:
  std::map<unsigned, std::vector<std::uint64_t> > values;
};

// Records the variables inside the complex arguments of the atom; the deepest level.
unsigned recordAtom(const ATOM& atom, NESTED_VARS& vars) {
  unsigned deepest = 0;
  if (const TERMS* args = atom.getParams())
    for (unsigned i = 0; i < args->size(); ++i)
      if ((*args)[i].isComplex())
        deepest = std::max(deepest, NESTED_VARS::addNestedVars((*args)[i], vars, 0,
                                                               atom.getIndex(), i));
  return deepest;
}

// A recursive rule with the nested variables of its head and of its body.
struct RULE_VARS {
  const RULE* rule;
  NESTED_VARS head;
  NESTED_VARS body;
};

// What the body says about the depth of a variable: the smallest estimate minus nesting
// over its nested occurrences (m1), and the smallest of that and the estimates at its plain
// positions in positive ordinary literals (m).
struct BODY_BOUND {
  bool nested = false;
  long long m1 = LLONG_MAX;
  bool occurs = false;
  long long m = LLONG_MAX;
};

// Minimums are taken because a value of the variable has to fit every occurrence at once, so the
// tightest one decides. With p(f(X)) in the body and estimate 0 for p's argument, m1 is 0 - 1 =
// -1.
BODY_BOUND bodyBound(unsigned variable, const RULE_VARS& info, const ESTIMATES& estimates) {
  BODY_BOUND bound;
  auto [first, last] = info.body.equal_range(variable);
  for (auto it = first; it != last; ++it) {
    bound.nested = true;
    long long value = static_cast<long long>(estimates.get(it->second.p_index, it->second.arg_index)) -
                      static_cast<long long>(it->second.nest_level);
    bound.m1 = std::min(bound.m1, value);
  }
  bound.occurs = bound.nested;
  bound.m = bound.m1;
  if (const auto* body = info.rule->getBody())
    for (auto literal = body->posBegin(); literal != body->posEnd(); ++literal) {
      if (!isOrdinary(*literal)) continue;
      const TERMS* args = literal->getParams();
      if (!args) continue;
      for (unsigned j = 0; j < args->size(); ++j)
        if ((*args)[j] == TERM(TERM::KIND::VARIABLE, variable)) {
          bound.occurs = true;
          bound.m = std::min(bound.m, static_cast<long long>(estimates.get(literal->getIndex(), j)));
        }
    }
  return bound;
}

// 0 and everything negative become 0, so the casts to unsigned in checkComponentNesting never see
// a negative value.
long long atLeastOne(long long value) { return value < 1 ? 0 : value; }

// The new estimate for a head argument that is a variable.
long long variableEstimate(unsigned variable, const RULE_VARS& info, const ESTIMATES& estimates) {
  BODY_BOUND bound = bodyBound(variable, info, estimates);
  if (bound.nested && bound.m1 < 1) return 0;
  // A variable without a counted occurrence in the body gives 0, not the LLONG_MAX still standing
  // in m.
  return bound.occurs ? atLeastOne(bound.m) : 0;
}

// The new estimate for head argument position of predicate, a function term or list.
long long complexEstimate(unsigned predicate, unsigned position, const RULE_VARS& info,
                          const ESTIMATES& estimates) {
  std::map<unsigned, unsigned> deepest;  // variable to its largest nesting level there
  // Two head atoms of the same predicate share the entry of a variable: p(f(X)) v p(f(f(X))) gives
  // X level 2.
  for (const auto& [variable, where] : info.head)
    if (where.p_index == predicate && where.arg_index == position) {
      unsigned& h = deepest[variable];
      h = std::max(h, where.nest_level);
    }
  long long best = LLONG_MIN;
  for (const auto& [variable, h] : deepest) {
    BODY_BOUND bound = bodyBound(variable, info, estimates);
    long long candidate;
    // For p(f(X)) :- p(X) with estimate 1 for p, h and m are both 1, so the candidate is 2 and the
    // estimate grows. For p(f(X)) :- p(f(X)) with estimate 0, m1 is -1 and the candidate is 1 - 1
    // = 0, no growth.
    if (bound.nested && bound.m1 < 1)
      candidate = h + bound.m1;
    else
      candidate = h + (bound.occurs ? bound.m : 0);
    best = std::max(best, candidate);
  }
  // A term without variables leaves best at LLONG_MIN and cannot grow, hence 0.
  return atLeastOne(best == LLONG_MIN ? 0 : best);
}

// Nesting growth of one cyclic component; false after reporting a rule.
bool checkComponentNesting(const DEPGRAPH<ATOM>& graph, unsigned c, ESTIMATES& estimates,
                           std::ostream& reason) {
  const auto& program = graph.getComponentProgram(c);
  std::vector<RULE_VARS> rules;
  unsigned L = 0;
  for (auto it = program.recursiveBegin(); it != program.recursiveEnd(); ++it) {
    RULE_VARS info{*it, {}, {}};
    if (const auto* head = info.rule->getHead())
      for (const ATOM& atom : *head) L = std::max(L, recordAtom(atom, info.head));
    if (const auto* body = info.rule->getBody())
      for (const TLITERAL<ATOM>& literal : *body)
        if (isOrdinary(literal)) L = std::max(L, recordAtom(literal, info.body));
    rules.push_back(std::move(info));
  }
  if (L == 0) return true;

  std::uint64_t arities = 0;
  for (unsigned member : graph.getComponentMembers(c)) arities += ATOM::Predicates.getArity(member);
  // For a component holding only p of arity 1 and the rule p(f(X)) :- p(X), the limit is 1 * 1 =
  // 1. Round one stores 1, round two computes 2 and reports the rule.
  const std::uint64_t limit = arities * L;
  if (limit == 0) return true;

  bool changed = true;
  // The loop ends because an estimate is only ever raised, and never to a value above limit.
  // Updates take effect at once, so later rules in the same round already see them.
  while (changed) {
    changed = false;
    for (const RULE_VARS& info : rules) {
      const auto* head = info.rule->getHead();
      if (!head) continue;
      for (const ATOM& atom : *head) {
        const TERMS* args = atom.getParams();
        if (!args) continue;
        for (unsigned i = 0; i < args->size(); ++i) {
          const TERM& arg = (*args)[i];
          long long E;
          if (arg.isVar())
            E = variableEstimate(arg.getIndex(), info, estimates);
          else if (arg.isComplex())
            E = complexEstimate(atom.getIndex(), i, info, estimates);
          else
            continue;
          if (static_cast<std::uint64_t>(E) > limit) return fail(reason, *info.rule, NestingAdvice);
          if (static_cast<std::uint64_t>(E) > estimates.get(atom.getIndex(), i)) {
            estimates.set(atom.getIndex(), i, static_cast<std::uint64_t>(E));
            changed = true;
          }
        }
      }
    }
  }
  return true;
}

const BUILTIN_TYPE& builtinOf(const ATOM& atom) {
  auto it = BUILTIN_TYPE::index_builtin_map.find(atom.getIndex());
  if (it == BUILTIN_TYPE::index_builtin_map.end() || it->second == nullptr)
    InternalError("built-in predicate without built-in object");
  return *it->second;
}

// The growing built-ins of one recursive rule; false after reporting it.
bool checkRuleBuiltins(const DEPGRAPH<ATOM>& graph, const RULE& rule, std::ostream& reason) {
  const auto* body = rule.getBody();
  if (!body) return true;
  for (auto literal = body->posBegin(); literal != body->posEnd(); ++literal) {
    if (literal->getType() != PREDICATE_NAMES::typeBuiltin) continue;
    const BUILTIN_TYPE& builtin = builtinOf(*literal);
    if (!builtin.canProduceOutput() || !builtin.couldGrowUnlimited()) continue;
    // Arithmetic is bounded by MaxInteger, where -1 means no limit, and other built-ins by
    // MaxList, where 0 means none. With a bound set the literal needs no further test.
    bool unbounded = builtin.isArithmetic() ? MaxInteger == -1 : COMPLEX_TERM::MaxList == 0;
    if (!unbounded) continue;

    // One input that is not blocked is enough to report the rule. Constants and ground terms are
    // passed over, so a literal without input variables stays blocked.
    bool blocked = true;
    if (const TERMS* args = literal->getParams())
      for (const TERM& arg : *args) {
        if (arg.isVar()) {
          if (!literal->isBuiltinOutputVar(arg) && !isBlocked(arg, rule, graph)) blocked = false;
        } else if (arg.isComplex() && !arg.getComplex().isGround()) {
          std::set<TERM> vars;
          arg.getComplex().getComplexVars(vars);
          for (const TERM& v : vars)
            if (!isBlocked(v, rule, graph)) blocked = false;
        }
      }
    if (!blocked)
      return fail(reason, rule, builtin.isArithmetic() ? IntegerAdvice : NestingAdvice);
  }
  return true;
}

}  // namespace

// The term must be a function term or list, as getComplex is called without a test. Each call
// counts its own term as one level: f(X, g(Y)) started at level 0 records X at 1 and Y at 2 and
// returns 2, while f(a) records nothing and returns 1.
unsigned NESTED_VARS::addNestedVars(const TERM& term,
                                    std::multimap<unsigned, ARG_AND_NEST_LEVEL>& vars,
                                    unsigned level, unsigned p_index, unsigned arg_index) {
  unsigned deepest = level + 1;
  for (const TERM& arg : term.getComplex().getArgs()) {
    if (arg.isVar())
      vars.emplace(arg.getIndex(), ARG_AND_NEST_LEVEL{p_index, arg_index, level + 1});
    else if (arg.isComplex())
      deepest = std::max(deepest, addNestedVars(arg, vars, level + 1, p_index, arg_index));
  }
  return deepest;
}

// Only a variable that is itself an argument counts: q(X) can block X, q(f(X)) cannot. In p(X) :-
// p(X), q(X) with q in another component, q blocks X; without q only p holds it and the result is
// false.
bool isBlocked(const TERM& X, const RULE& rule, const DEPGRAPH<ATOM>& graph) {
  const auto* body = rule.getBody();
  if (!body) return false;
  // Stays empty for a rule without a head, and then the first positive literal found to hold X is
  // enough.
  std::set<unsigned> headComponents;
  if (const auto* head = rule.getHead())
    for (const ATOM& atom : *head) headComponents.insert(graph.getAtomComponent(atom));

  for (auto literal = body->posBegin(); literal != body->posEnd(); ++literal) {
    bool holds = false;
    PREDICATE_NAMES::TYPE type = literal->getType();
    if (type == PREDICATE_NAMES::typeBuiltin) continue;
    if (type == PREDICATE_NAMES::typeAggregate) {
      // An assignment aggregate binds its guard variables.
      const AGGREGATEATOM* aggregate = literal->getAggregate();
      if (!aggregate || !aggregate->assignment) continue;
      holds = aggregate->lowerGuard.first == X || aggregate->upperGuard.first == X;
    } else if (const TERMS* args = literal->getParams()) {
      holds = std::find(args->begin(), args->end(), X) != args->end();
    }
    if (!holds) continue;
    unsigned component = graph.getAtomComponent(*literal);
    if (component == DEPGRAPH<ATOM>::NO_COMPONENT || !headComponents.count(component))
      return true;
  }
  return false;
}

bool checkFinitenessSafety(const DEPGRAPH<ATOM>& graph, std::ostream& reason) {
  const unsigned components = graph.getComponentCount();
  // A nesting limit other than 0 already bounds the depth, so the estimates are needed only
  // without one. They live outside the loop, so a component reads the values left by components
  // with smaller numbers.
  if (COMPLEX_TERM::MaxNesting == 0) {
    ESTIMATES estimates;
    for (unsigned c = 0; c < components; ++c)
      if (graph.isCyclic(c) && !checkComponentNesting(graph, c, estimates, reason)) return false;
  }
  // This pass runs whatever MaxNesting is, since a depth limit does not stop integers from
  // growing.
  for (unsigned c = 0; c < components; ++c) {
    const auto& program = graph.getComponentProgram(c);
    for (auto it = program.recursiveBegin(); it != program.recursiveEnd(); ++it)
      if (!checkRuleBuiltins(graph, **it, reason)) return false;
  }
  return true;
}
