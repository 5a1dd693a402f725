// The deterministic consequences ("-det") and the well-founded model ("-wf") of the ground
// program, written to standard output after the well-founded stage alone.
#include <iostream>

#include "driver/options.h"
#include "engine/generate.h"

void MODEL_GENERATOR::printConsequences(const GINTERPRET& I, bool undefined,
                                        bool& written) const {
  for (unsigned i = 0; i < GINTERPRET::SIZE; ++i) {
    TruthValue v = I.values[i];
    // In the undefined listing, an atom that heads no rule is left out. This reads headRules, so
    // the method has to run before done() empties the lists.
    if (undefined ? v != UNDEFINED || headRules[i].empty() : !isTrueValue(v)) continue;
    GATOM a(i);
    if (a.getTheRealOne().isCensored()) continue;
    if (written) std::cout << ", ";
    // An aggregate atom is written out in full even when the other atoms are printed as bare
    // numbers.
    if (OptionPrintSATlike && !isAggregateAtom(a))
      std::cout << i;
    else
      std::cout << a;
    written = true;
  }
}

void MODEL_GENERATOR::detcons(bool wellFounded) {
  generatorTimer.start();
  firstAnswerSetTimer.start();
  wellFoundedOnly = wellFounded;

  GINTERPRET I(weakLevels, UNDEFINED);
  // The run stays at level 0 and undoes nothing, so the assignments need no record.
  I.recording = false;
  level = 0;
  chosenTrueSet = std::make_unique<GATOMSET>();
  initialiseLinearDataStructures(I);

  wfInconsistent = !ComputeWellFounded(I);
  // On a conflict nothing is printed, not even empty braces; wfInconsistent keeps the outcome.
  if (!wfInconsistent) {
    std::cout << (wellFounded ? "True: {" : "{");
    // The flag passes through all three sources, so a comma appears only once something precedes
    // it.
    bool written = false;
    if (OptionPrintFacts && edb) written = edb->printCensored(std::cout, written);
    if (interpretation) written = interpretation->positive.printCensored(std::cout, written);
    printConsequences(I, false, written);
    std::cout << "}" << std::endl;
    if (wellFounded) {
      std::cout << "Undefined: {";
      // The second list starts afresh, or it would open with a comma.
      written = false;
      printConsequences(I, true, written);
      std::cout << "}" << std::endl;
    }
  }
  done();
  generatorTimer.stop();
  firstAnswerSetTimer.stop();
}
