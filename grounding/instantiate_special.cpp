// The search steps at built-in and aggregate literals. Built-ins are evaluated by their
// objects; aggregate literals end the run: this build does not ground aggregates.
#include <cstdio>

#include "driver/exit.h"
#include "grounding/grounding.h"
#include "model/builtin.h"

namespace {

[[noreturn]] void aggregatesNotSupported() {
  std::fflush(stdout);
  std::fputs("The grounding of aggregates is not available in this build.\n", stderr);
  SafeExit(1);
}

}  // namespace

bool GROUNDING::MatchBuiltin(const LITERAL& literal, cell* c) {
  auto found = BUILTIN_TYPE::index_builtin_map.find(literal.getIndex());
  if (found == BUILTIN_TYPE::index_builtin_map.end() || !found->second)
    InternalError("built-in predicate without built-in object");
  const BUILTIN_TYPE* builtin = found->second;
  if (builtin->isFunctional())
    return static_cast<const FUNCTIONAL_BUILTIN*>(builtin)->evaluate(literal, substitution.get());
  if (!c) InternalError("enumerating built-in without its cell");
  return static_cast<const NON_FUNCTIONAL_BUILTIN*>(builtin)->evaluate(
      literal, substitution.get(), c->enumerationValue);
}

bool GROUNDING::isRecursiveAggregate(const AGGREGATEATOM&, unsigned) const {
  aggregatesNotSupported();
}

template <class L>
bool GROUNDING::MatchAggregate(L&, TERM*) {
  aggregatesNotSupported();
}

bool GROUNDING::MatchAggregateLiteral(const LITERAL&, unsigned) { aggregatesNotSupported(); }

template bool GROUNDING::MatchAggregate<ATOM>(ATOM&, TERM*);
template bool GROUNDING::MatchAggregate<GROUNDING::LITERAL>(LITERAL&, TERM*);
