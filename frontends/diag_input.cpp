// What the hypothesis and observation reader collects: the two lists, the typing of the
// predicates it reads, and the checks of a literal's weight against the selected variant.
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "driver/options.h"
#include "driver/parse_state.h"
#include "driver/rule_construction.h"
#include "frontends/diag.h"

bool diagParseLiterals = false;
std::vector<WEIGHTEDATOM> diagH;
std::vector<TLITERAL<ATOM> > diagO;

namespace {

// Weights are held in thousandths by an int.
constexpr unsigned MaxHypothesisWeight = INT_MAX / 1000;

// A mismatch between the hypotheses and the variant asked for leaves nothing sensible to
// compute; the run ends after the message.
[[noreturn]] void endOnWeightMismatch(const char* message) {
  yyerror(message);
  std::exit(1);
}

void storeHypothesis(const ATOM& atom, const unsigned* weight) {
  bool minimalCost = FDiag == 3;
  if (weight == nullptr) {
    if (minimalCost)
      endOnWeightMismatch("-FDmincost selected but unweighted hypothesis encountered.");
    diagH.emplace_back(atom, 0);
    return;
  }
  if (!minimalCost) endOnWeightMismatch("-FD selected but weighted hypothesis encountered. ");
  if (*weight > MaxHypothesisWeight) {
    yyerror(("Weight must not be greater than " + std::to_string(MaxHypothesisWeight)).c_str());
    ++parser_errors;
    return;
  }
  diagH.emplace_back(atom, *weight);
}

}  // namespace

void setAtomIDB(ATOM& atom) { makeRuleDefined(atom.getIndex()); }

void storeDiagnosisLiteral(const TLITERAL<ATOM>& literal, const unsigned* weight) {
  if (!diagParseLiterals) {
    // A hypothesis is an atom: a negation written before it is dropped.
    storeHypothesis(literal.getAtom(), weight);
  } else if (weight != nullptr) {
    // The observation is dropped, so the run must not pass.
    yyerror("Weights are not allowed in observations");
    ++parser_errors;
  } else {
    diagO.push_back(literal);
  }
}
