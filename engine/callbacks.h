// The result callbacks of plain, brave and cautious reasoning, the printer of one answer
// set, the final statistics block, and the accumulator of brave and cautious consequences.
#pragma once

#include <memory>
#include <ostream>

#include "engine/generate.h"

// Brave reasoning: per ground atom, true (8) when it is in some answer set found so far.
// Cautious reasoning: true for the "#query" atoms in every answer set found so far. Made by
// the callbacks when called without a generator and at the first answer set of a search;
// read after the search.
extern std::unique_ptr<GINTERPRET> QueryI;

// Plain reasoning: prints the answer set (with "Best model: " or the trace prefix and its
// cost line under weak constraints), counts the printed ones and stops once enough are.
bool DatalogCallback(MODEL_GENERATOR* generator, const INTERPRET* I, const GINTERPRET* model);
// "-brave": a ground query is decided by the first answer set ("-3 1 0 1", stop);
// otherwise the union of the answer sets collects in QueryI.
bool BraveCallback(MODEL_GENERATOR* generator, const INTERPRET* I, const GINTERPRET* model);
// "-cautious": a ground query gives "-3 1 1 0" and stops; otherwise QueryI keeps the
// intersection of the answer sets on the "#query" atoms, and the search stops once it is
// empty.
bool CautiousCallback(MODEL_GENERATOR* generator, const INTERPRET* I, const GINTERPRET* model);

// "{", the input facts (with "-facts"), the true atoms of I and of model that pass the
// output filter, separated by ", ", then "}" without a line end. I and model may be null.
void printModel(std::ostream& out, const INTERPRET* I, const GINTERPRET* model);

// The "-stats"/"-stats++" block at the end of a run, on standard error: the generator's
// statistics, times to the first and to all answer sets, the driver's phase times and the
// generator's time split. Without a generator the engine's times print as zero.
void PrintFinalStatistics(const MODEL_GENERATOR* generator);
