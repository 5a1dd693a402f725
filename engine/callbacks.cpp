// The model callbacks of plain, brave and cautious reasoning, and the accumulator of brave
// and cautious consequences that the latter two fill.
#include "engine/callbacks.h"

#include <iostream>

#include "driver/options.h"
#include "driver/program_flags.h"
#include "model/predicates.h"

std::unique_ptr<GINTERPRET> QueryI;

bool DatalogCallback(MODEL_GENERATOR* generator, const INTERPRET* I, const GINTERPRET* model) {
  // Without a generator there is no search to count in and no cost to show.
  const bool weak = generator != nullptr &&
                    (generator->groundWeakConstraintsPresent || generator->weakConstraintsPresent);
  if (!OptionSilent && generator != nullptr && generator->printed != 0) std::cout << '\n';
  if (weak) {
    if (generator->boundFinal && !generator->costBoundGiven)
      std::cout << "Best model: ";
    else if (generator->traceWeakConstraints)
      std::cout << "Current model [maybe not optimal]: ";
  }
  printModel(std::cout, I, model);
  std::cout << std::endl;
  // Intermediate answer sets of the optimisation are shown, not counted.
  if (generator != nullptr && generator->boundFinal) generator->reportedAnswerSet();
  if (weak) {
    std::cout << "Cost ([Weight:Level]): ";
    if (model != nullptr && model->cost.levelCount != 0)
      std::cout << model->cost;
    else
      std::cout << "<0>";
    std::cout << std::endl;
  }
  return true;
}

namespace {

void resetQueryI(TruthValue value) { QueryI = std::make_unique<GINTERPRET>(0, value); }

// Brave and cautious consequences are those of the optimal answer sets: an answer set
// reported while the cost bound still tightens ("-wctrace") may not be optimal and is
// ignored, so that it can neither decide a query nor end the search.
bool ignoredReport(const MODEL_GENERATOR* generator) {
  return generator != nullptr && !generator->boundFinal;
}

// The steps brave and cautious reasoning share: an ignored report; a ground query, decided
// by the first answer set (its answer line written, the search stopped); a call before any
// search, which makes an all-false accumulator. True when one of them settles the call,
// with the callback's result in result.
bool settledBeforeTheAnswerSet(const MODEL_GENERATOR* generator, const char* groundAnswer,
                               bool& result) {
  result = true;
  if (ignoredReport(generator)) return true;
  if (IsQueryGround) {
    std::cout << groundAnswer << std::endl;
    result = false;
    return true;
  }
  if (generator == nullptr) {
    resetQueryI(FALSE);
    return true;
  }
  return false;
}

// The first answer set of a search starts the accumulator afresh. One that the caller
// hands over itself after the search (the optimum, when a single answer set is wanted) has
// not been counted yet; it is the first as well.
bool firstOfSearch(const MODEL_GENERATOR* generator) {
  return generator->computed <= 1 || QueryI == nullptr;
}

}  // namespace

bool BraveCallback(MODEL_GENERATOR* generator, const INTERPRET*, const GINTERPRET* model) {
  bool result;
  if (settledBeforeTheAnswerSet(generator, "-3 1 0 1", result)) return result;
  if (firstOfSearch(generator)) resetQueryI(FALSE);
  if (model == nullptr) return true;
  for (unsigned index = 0; index < GINTERPRET::SIZE; ++index)
    if (isTrueValue(model->values[index])) QueryI->values[index] = TRUE_FROM_UNDEFINED;
  return true;
}

bool CautiousCallback(MODEL_GENERATOR* generator, const INTERPRET*, const GINTERPRET* model) {
  bool result;
  if (settledBeforeTheAnswerSet(generator, "-3 1 1 0", result)) return result;
  if (firstOfSearch(generator)) resetQueryI(TRUE_FROM_UNDEFINED);
  auto [queryPredicate, exists] = ATOM::Predicates.find("#query");
  if (!exists) return false;  // no query atom at all: the intersection is empty
  bool survives = false;
  for (unsigned index = 0; index < GINTERPRET::SIZE; ++index) {
    if (GATOM::i2hTable[index]->getIndex() != queryPredicate) continue;
    if (model == nullptr || !isTrueValue(model->values[index]))
      QueryI->assign(index, FALSE);
    else if (isTrueValue(QueryI->values[index]))
      survives = true;
  }
  return survives;
}
