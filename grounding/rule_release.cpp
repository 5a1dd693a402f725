// Giving back the rules of grounded components: nothing matches a rule again once the last
// component it belongs to is done, so its head and body go then.
#include <functional>

#include "grounding/grounding.h"

void GROUNDING::releaseGroundedRules(unsigned c) {
  if (!releasable || releasable->empty()) return;
  const RULE* first = releasable->data();
  const RULE* last = first + releasable->size();
  for (const RULE* rule : depGraph->getComponentProgram(c)) {
    // A rule with a head atom in a later component is met there again.
    bool later = false;
    if (rule->hasHead())
      for (const ATOM& atom : *rule->getHead()) {
        unsigned component = depGraph->getAtomComponent(atom);
        if (component != DEPGRAPH<ATOM>::NO_COMPONENT && component > c) later = true;
      }
    if (later) continue;
    if (std::less<const RULE*>()(rule, first) || !std::less<const RULE*>()(rule, last)) continue;
    (*releasable)[static_cast<std::size_t>(rule - first)].erase();
  }
  // Their argument lists may leave whole slabs free.
  TERMS::trimPools();
}
