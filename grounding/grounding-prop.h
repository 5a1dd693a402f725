// The propositional grounder: writes an already ground program through the global builder
// genericOutput, deciding facts-only literals by the input facts.
#pragma once

#include <vector>

#include "grounding/printer_output_builder.h"
#include "model/atom.h"
#include "model/atomset.h"
#include "model/constraint.h"
#include "model/gatom.h"
#include "model/literal.h"
#include "model/rule.h"

// A builder type used as a plain object; it adds no operations of its own.
template <class BUILDER>
class TemplateBuilder : public BUILDER {
 public:
  using BUILDER::BUILDER;
};

// The builder of the propositional grounder, alive for the whole process.
extern TemplateBuilder<PrinterOutputBuilder> genericOutput;
// The number of the statement being built.
extern unsigned handler;

// Hands every rule, constraint and weak constraint to genericOutput: literals of facts-only
// predicates are decided by edb (a false one drops the statement, a true one is left out),
// every other literal is kept. Weak constraints whose kept body is empty go to
// violatedWeakConstraints, the others to groundWeakConstraints; MaxWeakConstraintLevel is
// raised to their levels. False when a constraint with an empty body ended the output early.
// groundRules, groundConstraints and instantiateOnly are not used.
bool GroundPropositionalInput(
    const std::vector<TRULE<ATOM, TLITERAL<ATOM> > >& rules,
    const std::vector<TCONSTRAINT<TLITERAL<ATOM> > >& constraints,
    const std::vector<TWEAKCONSTRAINT<TLITERAL<ATOM> > >& weakConstraints, const VATOMSET& edb,
    std::vector<TRULE<GATOM, TLITERAL<GATOM> > >& groundRules,
    std::vector<TCONSTRAINT<TLITERAL<GATOM> > >& groundConstraints,
    std::vector<TWEAKCONSTRAINT<TLITERAL<GATOM> > >& groundWeakConstraints,
    std::vector<TWEAKCONSTRAINT<TLITERAL<GATOM> > >& violatedWeakConstraints,
    bool instantiateOnly);
