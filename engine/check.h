// The stability checker: founded-atom fixpoint, unfounded-set encoding, the inner checks by
// the SAT procedure or an inner model generator, and the model-check modes over a candidate.
#pragma once

#include <iostream>
#include <vector>

#include "engine/generate.h"
#include "engine/sat.h"
#include "model/depgraph.h"
#include "model/gatomset.h"
#include "model/ginterpret.h"
#include "model/program.h"

using GPROGRAM = TPROGRAM<GRULE>;
using GDEPGRAPH = DEPGRAPH<GATOM>;

// The inner procedure of a check: none (the fixpoint decides), an inner model generator, or
// the SAT procedure.
enum MCM_MODE : unsigned { MCM_NONE = 0, MCM_MODEL_GENERATOR = 1, MCM_SAT = 2 };

// Accumulates one transformed rule; its head and body end up in a new rule or constraint.
struct RULE_FACTORY {
  RULE_FACTORY(GRULES* rules, GCONSTRAINTS* constraints)
      : outRules(rules), outConstraints(constraints) {}

  void addHead(const GATOM& atom) {
    head.push_back(atom);
    headEmpty = false;
  }
  void addBody(const GATOM& atom) {
    body.add(GLITERAL(atom, false));
    bodyEmpty = false;
  }
  // Nothing when both are empty, a constraint when only the head is, else a rule.
  void emit();

  std::vector<GATOM> head;
  TCONJUNCTION<GLITERAL> body;
  GRULES* outRules;
  GCONSTRAINTS* outConstraints;
  bool headEmpty = true;
  bool bodyEmpty = true;
};

// Process-wide state of the checker: statistics and where a found unfounded set goes.
extern unsigned global_max_rwiplus;
extern double global_worst_inner_time;
extern double global_worst_time;
extern GATOMSET* global_ufset;
extern bool* global_ufsetInitialized;

// Whether the candidate I is stable for the rules, by OptionModelCheckMode (0, 1, 5 or 9).
// hcf: the caller knows the program to be head-cycle-free. A found unfounded set may be
// reported in *ufset with *ufsetValid set; either pointer may be null.
bool IsStable(const GINTERPRET& I, const GRULES& rules, bool hcf, const GDEPGRAPH* graph,
              const GATOMSET& chosenTrue, GATOMSET* ufset, bool* ufsetValid);

// Whether X is unfounded for I with respect to the rules. The second form scans all rules
// and, when collected is not null, appends every rule whose head meets X and which passed.
bool IsUnfoundedSet(const GATOMSET& X, const GINTERPRET& I, const std::vector<GRULE*>& rules);
bool IsUnfoundedSet(const GATOMSET& X, const GINTERPRET& I, GRULES& rules,
                    std::vector<GRULE*>* collected);

// The three statistics lines on standard error.
void ModelCheckerStats(std::ostream& out = std::cerr);

// The per-component check for component c of the graph (not null) with the given inner
// procedure.
bool IsComponentStable(const GDEPGRAPH* graph, const GINTERPRET& I, const GATOMSET& chosenTrue,
                       unsigned c, MCM_MODE mode);

// The whole-program check: candidate set over all atoms, the fixpoint when asked for, then
// the inner check with the given code (0: the fixpoint and the graph decide).
bool IsUnfoundedFree_Monolithic(const GDEPGRAPH* graph, const GRULES& rules,
                                const GINTERPRET& I, const GATOMSET& chosenTrue, bool fixpoint,
                                unsigned inner);

// The helpers below exist for a rule vector (GRULES) and for a component program (GPROGRAM).

// One timed inner check of X (count members) with inner code 1 or 2.
template <class P>
bool ExecuteInnerMCAlgorithm(const P& program, const GINTERPRET& I, const GATOMSET& chosenTrue,
                             const GATOMSET& X, unsigned count, unsigned inner);
// The inner check by an inner model generator: true when the encoding has no model.
template <class P>
bool isUNSAT_MG(const P& program, const GINTERPRET& I, const GATOMSET& chosenTrue,
                const GATOMSET& X);
// Runs an inner model generator over the rules and constraints until its first answer set;
// the number of answer sets it found, 0 or 1.
unsigned innerGeneratorModels(GRULES& rules, GCONSTRAINTS& constraints);
// Builds the unfounded-set encoding of X; the number of the program's rules transformed.
template <class P>
unsigned TransformAllRules(const P& program, const GINTERPRET& I, const GATOMSET& chosenTrue,
                           const GATOMSET& X, GRULES& outRules, GCONSTRAINTS& outConstraints);
// The same encoding as the SAT procedure's clauses: the non-emptiness rule's clause first,
// then the rules' clauses, then the constraints'; the number of the program's rules
// transformed.
template <class P>
unsigned encodeForSat(const P& program, const GINTERPRET& I, const GATOMSET& chosenTrue,
                      const GATOMSET& X, SAT_CLAUSES& clauses);
// Transforms one rule (flipped for the encoding, reduced otherwise); false when skipped.
bool addTransformedRule(const GRULE& rule, const GINTERPRET& I, const GATOMSET& X,
                        RULE_FACTORY& factory, bool flipped);

// The candidate set of a region: its true non-aggregate atoms; the number entered.
unsigned candidateSetOfAll(const GINTERPRET& I, GATOMSET& X);
unsigned candidateSetOfComponent(const GDEPGRAPH& graph, unsigned c, const GINTERPRET& I,
                                 GATOMSET& X);
// The founded-atom fixpoint: removes from X every atom with founded support; count follows.
template <class P>
void foundedAtomFixpoint(const P& program, const GINTERPRET& I, GATOMSET& X, unsigned& count);
