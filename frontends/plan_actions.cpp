// The action-count bounds as rule text: counting constraints over "$proj_action", or
// pairwise constraints for at most one action per step.
#include "frontends/plan_actions.h"

#include <sstream>
#include <string>

#include "driver/exit.h"
#include "driver/grammar.h"
#include "driver/options.h"
#include "frontends/plan_records.h"

namespace {

// The number of parameters of action i (its recorded arity counts the time too).
unsigned parametersOf(unsigned i) { return actions.getArity(i) - 1; }

}  // namespace

void constrainNumberOfActions() {
  const unsigned arity = maxActionArity;
  std::ostringstream text;
  for (unsigned i = 0; i < actions.size(); ++i) {
    const char* name = actions.getName(i);
    unsigned n = parametersOf(i);
    text << "$proj_action(" << name << ",";
    for (unsigned k = 1; k <= arity; ++k) {
      if (k <= n)
        text << "X" << k << ",";
      else
        text << "0,";
    }
    text << "T) :- " << name << "(";
    for (unsigned k = 1; k <= n; ++k) text << "X" << k << ",";
    text << "T).\n";
  }
  text << ":-$actiontime(T), not " << minActions << " <= #count{A";
  for (unsigned k = 1; k <= arity; ++k) text << ",X" << k;
  text << ":$proj_action(A";
  for (unsigned k = 1; k <= arity; ++k) text << ",X" << k;
  text << ",T)}";
  if (maxActions != 0) text << "<= " << maxActions;
  text << ".\n";
  if (!parseStringStream(text)) InternalError("constrainNumberOfActions");
}

void processNoConc() {
  for (unsigned i = 0; i < actions.size(); ++i) {
    const std::string name = actions.getName(i);
    unsigned n = parametersOf(i);
    std::string first = name + "(";
    std::string second = name + "(";
    for (unsigned k = n; k >= 1; --k) {
      first += "X" + std::to_string(2 * k) + ",";
      second += "X" + std::to_string(2 * k - 1) + ",";
    }
    first += "T)";
    second += "T)";

    std::ostringstream text;
    // Two different instances of the same action.
    for (unsigned k = n; k >= 1; --k)
      text << ":- " << first << ", " << second << ", X" << 2 * k << "!= X" << 2 * k - 1 << ".\n";
    // Two different actions.
    for (unsigned j = i + 1; j < actions.size(); ++j) {
      unsigned m = parametersOf(j);
      std::string other = std::string(actions.getName(j)) + "(";
      for (unsigned v = 2 * n + m; v >= 2 * n + 1; --v) other += "X" + std::to_string(v) + ", ";
      other += "T)";
      text << ":- " << first << ", " << other << ".\n";
    }
    if (!parseStringStream(text)) InternalError("processNoConc");
  }
}
