// Debugging listings of the model generator: the undefined-literal counters of the ground
// constraints and rules, and the rules and constraints each ground atom occurs in.
#include <ostream>

#include "engine/generate.h"
#include "model/literal.h"

void MODEL_GENERATOR::PrintGconstraintCounters(std::ostream& out) const {
  for (const GCONSTRAINT& c : constraints)
    out << c << " has " << c.undefinedPos << '/' << c.undefinedNeg
        << " undefined literals in B+/B-\n";
}

void MODEL_GENERATOR::PrintGruleCounters(std::ostream& out) const {
  for (const GRULE& r : rules)
    out << r << " has " << r.openHead << '/' << r.openPosBody << '/' << r.undefinedNegBody
        << " undefined literals in H/B+/B-\n";
}

namespace {

// A title line, then each rule and each constraint on a line of its own; nothing when both
// are empty.
void printOccurrences(std::ostream& out, const char* title, const GRULEPTRS& rules,
                      const std::vector<GCONSTRAINT*>& constraints) {
  if (rules.empty() && constraints.empty()) return;
  out << title << '\n';
  for (const GRULE* r : rules) out << "\t   " << *r << '\n';
  for (const GCONSTRAINT* c : constraints) out << "\t   " << *c << '\n';
}

}  // namespace

void MODEL_GENERATOR::PrintGatomRulesConstraints(std::ostream& out) const {
  out << "Ground atoms and where they occur:\n";
  // The occurrence lists exist between init and done; before, no atom is listed.
  const std::vector<GCONSTRAINT*> none;
  for (unsigned i = 0; i < headRules.size(); ++i) {
    const GRULEPTRS& head = headRules[i];
    const GRULEPTRS& pos = posBodyRules[i];
    const GRULEPTRS& neg = negBodyRules[i];
    const std::vector<GCONSTRAINT*>& posC = posConstraints[i];
    const std::vector<GCONSTRAINT*>& negC = negConstraints[i];
    if (head.empty() && pos.empty() && neg.empty() && posC.empty() && negC.empty()) continue;
    printListingAtom(out, GATOM(i));
    out << " has " << potentiallySupportingRulesCounters[i]
        << " rule(s) potentially supporting it and occurs\n";
    printOccurrences(out, "\tin the head of ", head, none);
    printOccurrences(out, "\tin the positive body of ", pos, posC);
    printOccurrences(out, "\tin the negative body of ", neg, negC);
  }
}
