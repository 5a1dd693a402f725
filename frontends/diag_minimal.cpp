// The subset-minimality test of the diagnosis encodings: one primed copy of the theory per
// left-out hypothesis J, and a chain over J that passes only when every chosen one is needed.
#include <algorithm>
#include <string>
#include <vector>

#include "driver/options.h"
#include "driver/rule_construction.h"
#include "frontends/diag.h"

namespace {

using Hypotheses = std::vector<WEIGHTEDATOM>;
using Observations = std::vector<TLITERAL<ATOM> >;
using Literal = TLITERAL<ATOM>;

// The variables of the generated rules: L starts the chain, J is the copy (the hypothesis
// left out), I a hypothesis number, K any number. They come after the theory's own
// variables, so that a primed copy never meets its rule's variable under J's number.
struct ChainVariables {
  TERM L, J, I, K;
};

ChainVariables chainVariables(const DiagRules& rules, unsigned theoryRules,
                              const DiagConstraints& constraints, unsigned theoryConstraints) {
  unsigned max = 0;
  bool found = false;
  for (unsigned r = 0; r < theoryRules; ++r) {
    for (const ATOM& atom : *rules[r].getHead())
      if (getAtomMaxVar(atom, max)) found = true;
    if (const DiagBody* body = rules[r].getBody())
      for (const Literal& literal : *body)
        if (getAtomMaxVar(literal, max)) found = true;
  }
  for (unsigned c = 0; c < theoryConstraints; ++c)
    for (const Literal& literal : constraints[c])
      if (getAtomMaxVar(literal, max)) found = true;
  unsigned base = std::max(26u, found ? max + 1 : 0u);
  auto var = [](unsigned n) { return TERM(TERM::KIND::VARIABLE, n); };
  return {var(base), var(base + 1), var(base + 2), var(base + 3)};
}

// =p(t1, ..., tk, J): the predicate named "=" before p's whole name, one argument more.
ATOM primed(const ATOM& atom, const TERM& J) {
  std::vector<TERM> args;
  if (const TERMS* params = atom.getParams()) args.assign(params->begin(), params->end());
  args.push_back(J);
  return ruleDefinedAtom(std::string("=") + atom.getName(), args);
}

// Facts-only and built-in literals are the same in every copy; every other one is primed.
Literal copied(const Literal& literal, const TERM& J) {
  PREDICATE_NAMES::TYPE type = literal.getType();
  if (type == PREDICATE_NAMES::typeEDB || type == PREDICATE_NAMES::typeBuiltin) return literal;
  return Literal(primed(literal, J), literal.isNegative());
}

Literal positive(const ATOM& atom) { return Literal(atom, false); }
Literal negative(const ATOM& atom) { return Literal(atom, true); }

DiagBody bodyOf(std::initializer_list<Literal> literals) {
  DiagBody body;
  for (const Literal& literal : literals) body.add(literal);
  return body;
}

void appendRule(DiagRules& rules, const ATOM& head, std::initializer_list<Literal> body) {
  DiagBody conjunction = bodyOf(body);
  appendRule(rules, head, &conjunction);
}

ATOM hyp(const TERM& t) { return generatedAtom("_hyp", {t}); }
ATOM sol(const TERM& t) { return generatedAtom("_sol", {t}); }
ATOM sol1(const TERM& i, const TERM& j) { return generatedAtom("_sol1", {i, j}); }
ATOM notobs(const TERM& t) { return generatedAtom("_notobs", {t}); }
ATOM isntsol(const TERM& t) { return generatedAtom("_isntsol", {t}); }
ATOM succ(const TERM& i, const TERM& j) { return generatedAtom("_succ", {i, j}); }

// Each theory rule once more over primed predicates, holding in every copy J.
void RewriteTheory(DiagRules& rules, unsigned theoryRules, const TERM& J) {
  for (unsigned r = 0; r < theoryRules; ++r) {
    // A copy: making generated predicates rule-defined may append to the rules.
    TRULE<ATOM, Literal> rule = rules[r];
    TDISJUNCTION<ATOM> head;
    for (const ATOM& atom : *rule.getHead()) head.add(primed(atom, J));
    DiagBody body;
    if (const DiagBody* original = rule.getBody())
      for (const Literal& literal : *original) body.add(copied(literal, J));
    body.add(positive(hyp(J)));
    rules.emplace_back(&head, &body);
  }
}

// Abductive: copy J is no diagnosis when it misses an observation.
void CreateNewRule3(DiagRules& rules, const Observations& observations, const TERM& J) {
  for (const Literal& observation : observations)
    appendRule(rules, notobs(J), {positive(hyp(J)), negative(primed(observation, J))});
}

// Reiter: copy J is no diagnosis when it derives what was observed false; what was
// observed true holds in every copy.
void CreateNewRule3a(DiagRules& rules, const Observations& observations, const TERM& J) {
  for (const Literal& observation : observations) {
    if (observation.isNegative())
      appendRule(rules, notobs(J), {positive(hyp(J)), positive(primed(observation, J))});
    else
      appendRule(rules, primed(observation, J), {positive(hyp(J))});
  }
}

// Reiter: copy J is no diagnosis when it violates a theory constraint.
void RewriteConstraints(DiagRules& rules, const DiagConstraints& constraints,
                        unsigned theoryConstraints, const TERM& J) {
  for (unsigned c = 0; c < theoryConstraints; ++c) {
    DiagBody original = constraints[c].getBody();
    DiagBody body;
    for (const Literal& literal : original) body.add(copied(literal, J));
    body.add(positive(hyp(J)));
    appendRule(rules, notobs(J), &body);
  }
}

// Reiter: copy J is no diagnosis when it derives an abnormality it did not choose.
void MinimalityReiterConstraints(DiagRules& rules, const Hypotheses& hypotheses,
                                 const TERM& J) {
  for (unsigned i = 1; i <= hypotheses.size(); ++i)
    appendRule(rules, notobs(J),
               {positive(primed(hypotheses[i - 1], J)), positive(hyp(J)),
                negative(sol1(hypothesisNumber(i), J))});
}

// _hyp(i) and _succ(i-1, i) for every hypothesis number i.
void AddHyp_AddSucc(DiagRules& rules, const Hypotheses& hypotheses) {
  for (unsigned i = 1; i <= hypotheses.size(); ++i) {
    appendRule(rules, hyp(hypothesisNumber(i)), nullptr);
    appendRule(rules, succ(hypothesisNumber(i - 1), hypothesisNumber(i)), nullptr);
  }
}

// A hypothesis holds in copy J when it is chosen there.
void RewriteRules(DiagRules& rules, const Hypotheses& hypotheses, const TERM& J) {
  for (unsigned i = 1; i <= hypotheses.size(); ++i)
    appendRule(rules, primed(hypotheses[i - 1], J), {positive(sol1(hypothesisNumber(i), J))});
}

}  // namespace

void RewritePos(DiagRules& rules, unsigned theoryRules, const Hypotheses& hypotheses,
                const Observations& observations, DiagConstraints& constraints,
                unsigned theoryConstraints) {
  auto [L, J, I, K] = chainVariables(rules, theoryRules, constraints, theoryConstraints);
  RewriteTheory(rules, theoryRules, J);

  // Copy J chooses what the candidate chooses, except hypothesis J.
  appendRule(rules, sol1(I, J),
             {positive(sol(I)), positive(hyp(J)), negative(generatedAtom("_eq", {I, J}))});
  appendRule(rules, generatedAtom("_eq", {K, K}), {positive(hyp(K))});

  // The chain: _isntsol(J) when no copy up to J is a diagnosis with fewer hypotheses.
  ATOM start = generatedAtom("_fact", {hypothesisNumber(0)});
  appendRule(rules, start, nullptr);
  appendRule(rules, isntsol(L), {positive(generatedAtom("_fact", {L}))});
  appendRule(rules, isntsol(J), {positive(isntsol(I)), positive(succ(I, J)), positive(notobs(J))});
  appendRule(rules, isntsol(J), {positive(isntsol(I)), positive(succ(I, J)), negative(sol(J))});
  constraints.emplace_back(
      bodyOf({negative(isntsol(hypothesisNumber(static_cast<unsigned>(hypotheses.size()))))}),
      true);

  if (OptionFrontend == 4) {
    CreateNewRule3a(rules, observations, J);
    RewriteConstraints(rules, constraints, theoryConstraints, J);
    MinimalityReiterConstraints(rules, hypotheses, J);
  } else {
    CreateNewRule3(rules, observations, J);
  }
  AddHyp_AddSucc(rules, hypotheses);
  RewriteRules(rules, hypotheses, J);
}
