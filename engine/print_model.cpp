// The printed form of one answer set: the input facts, the grounder's true atoms and the
// true ground atoms of the model that pass the output filter, in braces.
#include <ostream>

#include "driver/options.h"
#include "driver/program.h"
#include "engine/callbacks.h"

void printModel(std::ostream& out, const INTERPRET* I, const GINTERPRET* model) {
  out << '{';
  bool written = false;
  if (OptionPrintFacts) written = EDB.printCensored(out, written);
  if (I != nullptr) written = I->positive.printCensored(out, written);
  if (model != nullptr) {
    for (unsigned index = 0; index < GINTERPRET::SIZE; ++index)
      if (isTrueValue(model->values[index]))
        written = printCensored(out, *GATOM::i2hTable[index], written);
  }
  out << '}';
}
