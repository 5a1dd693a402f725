// The printing of diagnoses: for each answer set, the hypotheses whose "_sol" atom it makes
// true, in their input form, on one "Diagnosis:" line.
#include <cstring>
#include <iostream>

#include "driver/options.h"
#include "engine/generate.h"
#include "frontends/diag.h"
#include "model/gatom.h"
#include "model/gatomset.h"
#include "model/ginterpret.h"
#include "model/interpret.h"

namespace {

// The hypothesis that a "_sol" atom names: its first argument, a string constant holding a
// hypothesis number. Anything else (the theory may use "_sol" itself) names none: null.
const WEIGHTEDATOM* namedHypothesis(const ATOM& atom) {
  const TERMS* args = atom.getParams();
  if (args == nullptr || args->size() == 0 || !(*args)[0].isString()) return nullptr;
  const char* text = (*args)[0].getText();
  std::size_t number = 0;
  for (const char* c = text; *c != '\0'; ++c) {
    if (*c < '0' || *c > '9') return nullptr;
    number = number * 10 + static_cast<std::size_t>(*c - '0');
    if (number > diagH.size()) return nullptr;
  }
  if (number == 0) return nullptr;
  return &diagH[number - 1];
}

void printHypothesis(const ATOM& solAtom) {
  if (const WEIGHTEDATOM* hypothesis = namedHypothesis(solAtom))
    std::cout << ' ' << static_cast<const ATOM&>(*hypothesis);
}

// The true atoms of the interpretation, predicate by predicate, of every predicate whose
// name before its "/" is "_sol".
void printFromInterpretation(const INTERPRET& interpretation) {
  const VATOMSET& trueAtoms = interpretation.positive;
  for (unsigned predicate = 0; predicate < trueAtoms.size(); ++predicate) {
    if (trueAtoms[predicate].empty() || !hasPlainName(predicate, "_sol")) continue;
    for (const ATOM& atom : trueAtoms[predicate]) printHypothesis(atom);
  }
}

// The true ground atoms of the predicate _sol/1, in index order.
void printFromModel(const GINTERPRET& model) {
  auto [solPredicate, exists] = ATOM::Predicates.find("_sol/1");
  if (!exists) return;
  for (unsigned index = 0; index < GATOMSET::SIZE; ++index) {
    if (!isTrueValue(model.values[index])) continue;
    const ATOM& atom = *GATOM::i2hTable[index];
    if (atom.getIndex() == solPredicate) printHypothesis(atom);
  }
}

}  // namespace

bool DiagCallback(MODEL_GENERATOR* generator, const INTERPRET* interpretation,
                  const GINTERPRET* model) {
  std::cout << "Diagnosis:";
  if (interpretation != nullptr) printFromInterpretation(*interpretation);
  if (model != nullptr && GATOMSET::SIZE != 0) printFromModel(*model);
  std::cout << std::endl;
  if (!OptionSilent) std::cout << '\n';

  // The generator counts the printed answer set, stops its first-answer-set timer and
  // ends the search once as many as wanted are printed.
  if (generator != nullptr) generator->reportedAnswerSet();
  return true;
}
