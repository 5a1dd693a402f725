// Built-in atoms, arithmetic inside terms, and the placeholders for aggregates, aggregate
// standardisation and choice rules until those builders exist.
#include "driver/grammar_seams.h"

#include "driver/parse_state.h"

namespace {

void reportError(const char* msg) {
  yyerror(msg);
  ++parser_errors;
}

}  // namespace

ATOM* newAggregateFromGrammar(std::pair<TERM, bool>* lower, std::pair<TERM, bool>* upper,
                              AggregateSetSyntax* set) {
  static const char* const names[] = {"#any", "#avg", "#count", "#max", "#min", "#sum", "#times"};
  const char* name = set->function >= 0 && set->function <= 6 ? names[set->function] : "#any";
  reportError("aggregates are not supported in this build");
  delete lower;
  delete upper;
  delete set;
  return new ATOM(name, nullptr, PREDICATE_NAMES::typeUndef);
}

void standardizeBody(TCONJUNCTION<TLITERAL<ATOM> >&) {}

void newChoiceRule(const TCHOICE<ATOM, TLITERAL<ATOM> >&, const TCONJUNCTION<TLITERAL<ATOM> >&) {
  reportError("choice rules are not supported in this build");
}
