// The diagnosis translation: the restrictions of each variant, then the choice of
// hypotheses, the observation constraints and the costs, appended as ordinary statements.
#include <vector>

#include "driver/options.h"
#include "driver/program.h"
#include "frontends/diag.h"

namespace {

using Hypotheses = std::vector<WEIGHTEDATOM>;
using Observations = std::vector<TLITERAL<ATOM> >;
using WeakConstraints = std::vector<TWEAKCONSTRAINT<TLITERAL<ATOM> > >;

// Numbers run from 1, so hypothesis i sits at hypotheses[i - 1]. The one argument makes the
// predicate "_sol/1", and the printing of diagnoses turns that number back into the hypothesis, so
// the list's order must not change between encoding and printing.
ATOM solAtom(unsigned i) { return generatedAtom("_sol", {hypothesisNumber(i)}); }

// A one-literal body; negative chooses between "atom" and "not atom".
DiagBody bodyOf(const ATOM& atom, bool negative) {
  DiagBody body;
  body.add(TLITERAL<ATOM>(atom, negative));
  return body;
}

// h_i :- _sol(i): a chosen hypothesis holds.
void CreateGeneralRule(DiagRules& rules, const Hypotheses& hypotheses) {
  for (unsigned i = 1; i <= hypotheses.size(); ++i) {
    DiagBody body = bodyOf(solAtom(i), false);
    // Only the atom part of the hypothesis goes into the head; its weight plays no role in the
    // rule.
    appendRule(rules, hypotheses[i - 1], &body);
  }
}

// _sol(i) v _notsol(i): each hypothesis is chosen or not.
void CreateGeneralGuess(DiagRules& rules, const Hypotheses& hypotheses) {
  for (unsigned i = 1; i <= hypotheses.size(); ++i) {
    TDISJUNCTION<ATOM> head;
    head.add(solAtom(i));
    head.add(generatedAtom("_notsol", {hypothesisNumber(i)}));
    // The null body makes the disjunction a fact, so the guess is open for each hypothesis
    // independently: two hypotheses give four candidate choices, the empty one included.
    rules.emplace_back(&head, nullptr);
  }
}

// _sol(1) v ... v _sol(n): each minimal model chooses exactly one hypothesis.
void CreateSingleErrorGuess(DiagRules& rules, const Hypotheses& hypotheses) {
  // With no hypotheses the loop below would add nothing and leave a rule with an empty head.
  if (hypotheses.empty())
    refuseDiagnosis("Cannot perform single error diagnostic reasoning without hypotheses.");
  TDISJUNCTION<ATOM> head;
  for (unsigned i = 1; i <= hypotheses.size(); ++i) head.add(solAtom(i));
  // Being a fact, the disjunction has to be satisfied, so the empty diagnosis is not among the
  // results even when the observations hold without any hypothesis.
  rules.emplace_back(&head, nullptr);
}

void addConstraint(DiagConstraints& constraints, const DiagBody& body) {
  constraints.emplace_back(body, true);
}

// Every observation must be derived: its complement is forbidden.
void addObservationConstraints(DiagConstraints& constraints, const Observations& observations) {
  // The sign is flipped: observation "a" gives ":- not a." and observation "not a" gives ":- a.".
  for (const TLITERAL<ATOM>& observation : observations)
    addConstraint(constraints, bodyOf(observation.getAtom(), !observation.isNegative()));
}

// :~ h_i. [weight_i : 1], the weight in thousandths (the reader bounds it).
void addHypothesisCosts(WeakConstraints& weakConstraints, const Hypotheses& hypotheses) {
  // A weight of 3 becomes 3000. The reader accepts at most 2147483, whose product 2147483000 still
  // fits a 32-bit int.
  for (const WEIGHTEDATOM& hypothesis : hypotheses)
    weakConstraints.emplace_back(bodyOf(hypothesis, false),
                                 TERM(static_cast<int>(hypothesis.weight * 1000), 0), TERM(1, 0));
}

// A fact has a null body and counts as free of aggregates.
bool hasAggregate(const DiagBody* body) {
  if (body != nullptr)
    for (const TLITERAL<ATOM>& literal : *body)
      if (literal.isAggregate()) return true;
  return false;
}

// The primed copies of the minimality test cannot carry an aggregate's payload.
void refuseAggregates(const DiagRules& rules, unsigned theoryRules,
                      const DiagConstraints& constraints, unsigned theoryConstraints) {
  bool found = false;
  // Indexing stops at the theory's own counts because the vectors may already hold generated
  // statements behind them.
  for (unsigned r = 0; r < theoryRules && !found; ++r) found = hasAggregate(rules[r].getBody());
  for (unsigned c = 0; c < theoryConstraints && !found; ++c) found = hasAggregate(&constraints[c]);
  if (found)
    refuseDiagnosis("Cannot perform minimal diagnostic reasoning for theories with aggregates.");
}

// Runs after the guess has been appended. The guess has two-atom heads, so looping over
// rules.size() instead of theoryRules would refuse any run that has a hypothesis.
void checkAbductiveMinimal(const DiagRules& rules, unsigned theoryRules,
                           const Observations& observations) {
  for (unsigned r = 0; r < theoryRules; ++r)
    if (rules[r].getHead()->size() > 1)
      refuseDiagnosis("Cannot perform minimal diagnostic reasoning for disjunctive theories "
                      "-- that task is $Sigma^P_3$ hard!");
  bool negation = false;
  for (unsigned r = 0; r < theoryRules; ++r)
    if (rules[r].hasBody() && rules[r].getBody()->negativeCount() > 0) negation = true;
  for (const TLITERAL<ATOM>& observation : observations)
    if (observation.isNegative()) negation = true;
  if (negation)
    refuseDiagnosis("Minimal diagnostic reasoning not yet implemented "
                    "for theories with negation or negative observations.");
  // Theory constraints are left out, hence the empty list and the count 0: in the abductive
  // encoding RewritePos copies the rules but not the constraints, so an aggregate there needs no
  // primed copy.
  refuseAggregates(rules, theoryRules, {}, 0);
}

// The arity is ignored: "ab/1" and "ab/2" both match, "abc/1" does not.
bool isAb(const ATOM& atom) { return hasPlainName(atom.getIndex(), "ab"); }

// Looks at the negative literals alone; "ab" in the positive part is checked separately by
// checkReiterRule.
bool negatesOtherThanAb(const DiagBody& body) {
  for (auto literal = body.negBegin(); literal != body.negEnd(); ++literal)
    if (!isAb(*literal)) return true;
  return false;
}

// The negative-body restriction holds for each variant; the limits on heads and on positive "ab"
// apply to the subset-minimal one (FDiag 1) alone.
void checkReiterRule(const TRULE<ATOM, TLITERAL<ATOM> >& rule) {
  bool minimal = FDiag == 1;
  if (minimal) {
    if (rule.getHead()->size() > 1)
      refuseDiagnosis("Cannot perform Reiter subset minimal diagnostic reasoning on "
                      "disjunctive theories.");
    for (const ATOM& atom : *rule.getHead())
      if (isAb(atom))
        refuseDiagnosis("\"ab\" may not be used as a head literal for Reiter subset minimal "
                        "diagnostic reasoning.");
  }
  // The head checks stand before this return so that facts are covered too; below it the body is
  // dereferenced and must exist.
  if (!rule.hasBody()) return;
  const DiagBody& body = *rule.getBody();
  if (minimal)
    for (auto literal = body.posBegin(); literal != body.posEnd(); ++literal)
      if (isAb(*literal))
        refuseDiagnosis("\"ab\" may not be used in the positive body for Reiter subset "
                        "minimal diagnostic reasoning.");
  if (negatesOtherThanAb(body))
    refuseDiagnosis("Cannot perform Reiter diagnostic reasoning for theories with negative "
                    "body literals different from \"ab\".");
}

void checkReiter(const DiagRules& rules, unsigned theoryRules,
                 const DiagConstraints& constraints, unsigned theoryConstraints,
                 const Hypotheses& hypotheses) {
  for (const WEIGHTEDATOM& hypothesis : hypotheses)
    if (!isAb(hypothesis))
      refuseDiagnosis("Cannot perform Reiter diagnostic reasoning for hypotheses with "
                      "predicate different from \"ab\".");
  for (unsigned r = 0; r < theoryRules; ++r) checkReiterRule(rules[r]);
  for (unsigned c = 0; c < theoryConstraints; ++c)
    if (negatesOtherThanAb(constraints[c]))
      refuseDiagnosis("Cannot perform Reiter diagnostic reasoning for theories with "
                      "constraints with negative body literals different from \"ab\".");
  // Unlike the abductive case, constraints are scanned as well, since RewritePos turns them into
  // rules over primed atoms here.
  if (FDiag == 1) refuseAggregates(rules, theoryRules, constraints, theoryConstraints);
}

// The guess is shared by the variants other than single error (FDiag 2), which returns early with
// its own. Costs are added for FDiag 3 and the minimality test for FDiag 1. A refusal after
// statements were appended leaves nothing half-built in use, because it ends the process.
void createAbductive(DiagRules& rules, unsigned theoryRules, DiagConstraints& constraints,
                     unsigned theoryConstraints, WeakConstraints& weakConstraints,
                     const Hypotheses& hypotheses, const Observations& observations) {
  CreateGeneralRule(rules, hypotheses);
  addObservationConstraints(constraints, observations);
  if (FDiag == 2) {
    CreateSingleErrorGuess(rules, hypotheses);
    return;
  }
  CreateGeneralGuess(rules, hypotheses);
  if (FDiag == 3) addHypothesisCosts(weakConstraints, hypotheses);
  if (FDiag == 1) {
    checkAbductiveMinimal(rules, theoryRules, observations);
    RewritePos(rules, theoryRules, hypotheses, observations, constraints, theoryConstraints);
  }
}

// The check comes first, while the vectors still hold just the theory.
void createReiter(DiagRules& rules, unsigned theoryRules, DiagConstraints& constraints,
                  unsigned theoryConstraints, const Hypotheses& hypotheses,
                  const Observations& observations) {
  checkReiter(rules, theoryRules, constraints, theoryConstraints, hypotheses);
  // Positive observations become facts of the theory; negative ones are forbidden.
  for (const TLITERAL<ATOM>& observation : observations) {
    // Observation "not a" gives ":- a.", while "a" becomes the fact "a." and need not be derived,
    // in contrast to the abductive encoding. Both land behind the theory's counts, so RewritePos
    // does not copy them with the theory but encodes the observations for its copies itself.
    if (observation.isNegative())
      addConstraint(constraints, bodyOf(observation.getAtom(), false));
    else
      appendRule(rules, observation.getAtom(), nullptr);
  }
  CreateGeneralRule(rules, hypotheses);
  // An abnormality holds only when it is chosen.
  for (unsigned i = 1; i <= hypotheses.size(); ++i) {
    // Builds ":- h_i, not _sol(i).". Together with h_i :- _sol(i) it ties the two: if a theory
    // rule derives h_2 while only _sol(1) is chosen, that candidate is rejected.
    DiagBody body = bodyOf(hypotheses[i - 1], false);
    body.add(TLITERAL<ATOM>(solAtom(i), true));
    addConstraint(constraints, body);
  }
  if (FDiag == 2) {
    CreateSingleErrorGuess(rules, hypotheses);
    return;
  }
  CreateGeneralGuess(rules, hypotheses);
  if (FDiag == 1)
    RewritePos(rules, theoryRules, hypotheses, observations, constraints, theoryConstraints);
}

}  // namespace

void CreateDiagnosis(DiagRules& rules, DiagConstraints& constraints,
                     WeakConstraints& weakConstraints, const Hypotheses& hypotheses,
                     const Observations& observations) {
  if (Query != nullptr)
    refuseDiagnosis("Cannot perform diagnostic reasoning in the presence of a query.");
  // Both counts must be taken before anything is appended, as they mark where the theory ends. A
  // theory of 5 rules keeps the count 5 while the vector grows, and the checks and RewritePos
  // treat indexes 0 to 4 as the theory.
  unsigned theoryRules = static_cast<unsigned>(rules.size());
  unsigned theoryConstraints = static_cast<unsigned>(constraints.size());
  // Frontend 4 selects the Reiter encoding; any other value falls to the abductive one.
  if (OptionFrontend == 4)
    createReiter(rules, theoryRules, constraints, theoryConstraints, hypotheses, observations);
  else
    createAbductive(rules, theoryRules, constraints, theoryConstraints, weakConstraints,
                    hypotheses, observations);
}
