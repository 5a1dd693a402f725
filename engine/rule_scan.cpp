// The rule-order choice of branching literals used without heuristics: the first rule that
// is open, has no open positive body literal and has an undefined literal of the kind asked.
#include <algorithm>

#include "driver/options.h"
#include "engine/generate.h"

MODEL_GENERATOR::PT::PT(MODEL_GENERATOR* generator_, GINTERPRET* I)
    : generator(generator_),
      firstRule(0),
      currentRule(0),
      endRule(generator_->rules.size()),
      interpretation(I) {}

bool MODEL_GENERATOR::PT::offers(const GRULE& r, bool withNegatives) {
  if (r.satisfied != 0 || r.openPosBody != 0) return false;
  const TruthValue* values = interpretation->values.get();
  if (withNegatives && r.undefinedNegBody > 0 && r.hasBody()) {
    const TCONJUNCTION<GLITERAL>& body = *r.getBody();
    for (std::size_t i = body.positiveCount(); i < body.size(); ++i) {
      if (values[body[i].getAtom().getIndex()] == UNDEFINED) {
        inHead = false;
        bodyPosition = i;
        return true;
      }
    }
  }
  if (!r.hasHead()) return false;
  const TDISJUNCTION<GATOM>& head = *r.getHead();
  for (std::size_t i = 0; i < head.size(); ++i) {
    if (values[head[i].getIndex()] == UNDEFINED) {
      inHead = true;
      headPosition = i;
      return true;
    }
  }
  return false;
}

bool MODEL_GENERATOR::PT::scan(std::size_t from, bool withNegatives) {
  for (currentRule = from; currentRule < endRule; ++currentRule)
    if (offers(generator->rules[currentRule], withNegatives)) return true;
  return false;
}

// The generator's cursor lets a scan skip the rules before it, which offer nothing; a scan
// that covered everything from the cursor on moves it to the rule found.
void MODEL_GENERATOR::PT::findNextPTRule(bool restart) {
  negatives = OptionUseOldPTs;
  exhausted = false;
  std::size_t& clean = generator->ptScanClean;
  bool covered = currentRule <= clean;
  if (scan(std::max(currentRule, clean), negatives)) {
    if (covered) clean = currentRule;
    return;
  }
  if (covered) clean = endRule;
  if (restart) {
    std::size_t from = std::max(firstRule, clean);
    bool found = scan(from, negatives);
    if (from == clean) clean = found ? currentRule : endRule;
    if (found) return;
  }
  // With positive candidates only, a must-be-true atom can need a negative body literal
  // decided first (its support may run through a loop that is not head-cycle-free).
  if (!negatives && interpretation->mustBeTrueCount > 0) {
    negatives = true;
    if (scan(firstRule, true)) return;
  }
  exhausted = true;
}

void MODEL_GENERATOR::PT::next() {
  const GRULE& r = generator->rules[currentRule];
  const TruthValue* values = interpretation->values.get();
  if (inHead) {
    const TDISJUNCTION<GATOM>& head = *r.getHead();
    for (std::size_t i = headPosition + 1; i < head.size(); ++i) {
      if (values[head[i].getIndex()] == UNDEFINED) {
        headPosition = i;
        return;
      }
    }
  } else {
    const TCONJUNCTION<GLITERAL>& body = *r.getBody();
    for (std::size_t i = bodyPosition + 1; i < body.size(); ++i) {
      if (values[body[i].getAtom().getIndex()] == UNDEFINED) {
        bodyPosition = i;
        return;
      }
    }
  }
  ++currentRule;
  findNextPTRule(true);
}

GLITERAL MODEL_GENERATOR::PT::literal() const {
  const GRULE& r = generator->rules[currentRule];
  if (inHead) return GLITERAL((*r.getHead())[headPosition], false);
  return (*r.getBody())[bodyPosition];
}
