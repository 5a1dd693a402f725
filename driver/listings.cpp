// The debug listings written before grounding, in the rule language's printed form.
#include "driver/listings.h"

#include "driver/options.h"
#include "driver/program.h"
#include "model/constraint.h"
#include "model/rule.h"

namespace {

// Writes the chosen parts of the stored program to a stream in a fixed order, whatever the order
// of the options. Facts share one braced line; other statements take a line each.
template <class T>
void printOnePerLine(std::ostream& out, const std::vector<T>& statements) {
  for (const T& statement : statements) out << statement << '\n';
}

}  // namespace

void printListingsBeforeGrounding(unsigned listingMask, std::ostream& out) {
  if (listingMask & ListEDB) {
    out << '{';
    EDB.foreach([&out](const ATOM& atom) { out << atom << ' '; });
    out << "}\n";
  }
  if (listingMask & ListIDB) printOnePerLine(out, IDB);
  if (listingMask & ListConstraints) printOnePerLine(out, Constraints);
  if (listingMask & ListWConstraints) printOnePerLine(out, WConstraints);
  // Runs even when no bit is set; the '\n' above does not flush by itself.
  out.flush();
}
