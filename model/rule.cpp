// Rules: the listing forms of non-ground and ground rules (a v b :- c, not d.).
#include "model/rule.h"

#include "model/print_list.h"

namespace {

template <class A, class L>
void printRule(std::ostream& out, const TRULE<A, L>& rule) {
  if (const TDISJUNCTION<A>* head = rule.getHead()) {
    for (auto it = head->begin(); it != head->end(); ++it) {
      if (it != head->begin()) out << " v ";
      printListingAtom(out, *it);
    }
  }
  if (const TCONJUNCTION<L>* body = rule.getBody()) {
    out << " :- ";
    print_list(out, body->begin(), body->end(), ", ");
  }
  out << '.';
}

}  // namespace

std::ostream& operator<<(std::ostream& out, const TRULE<ATOM, TLITERAL<ATOM> >& rule) {
  printRule(out, rule);
  return out;
}

std::ostream& operator<<(std::ostream& out, const TRULE<GATOM, TLITERAL<GATOM> >& rule) {
  printRule(out, rule);
  return out;
}
