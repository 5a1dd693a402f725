// The stability checker's polynomial parts: candidate sets of a region, the founded-atom
// fixpoint and the unfounded-set test of a given set.
#include "engine/check.h"
#include "engine/check_rules.h"

#include <vector>

#include "model/predicates.h"

namespace {

bool isAggregate(unsigned atom) {
  return GATOM(atom).getTheRealOne().getType() == PREDICATE_NAMES::typeAggregate;
}

// How a rule bears on an unfounded-set candidate X.
enum class Bearing { UNCONCERNED, PASSED, FAILED };

Bearing bearingOn(const GRULE& r, const GATOMSET& X, const GINTERPRET& I) {
  if (!r.hasHead() || r.getHead()->empty()) return Bearing::UNCONCERNED;
  bool meets = false, trueOutside = false;
  for (const GATOM& h : *r.getHead()) {
    unsigned atom = h.getIndex();
    if (X.membership[atom]) meets = true;
    else if (isTrueAtom(I, atom)) trueOutside = true;
  }
  if (!meets) return Bearing::UNCONCERNED;
  if (trueOutside) return Bearing::PASSED;
  if (r.hasBody()) {
    const TCONJUNCTION<GLITERAL>& body = *r.getBody();
    for (auto l = body.posBegin(); l != body.posEnd(); ++l) {
      unsigned atom = l->getAtom().getIndex();
      if (X.membership[atom] || I.values[atom] == FALSE) return Bearing::PASSED;
    }
    for (auto l = body.negBegin(); l != body.negEnd(); ++l)
      if (isTrueAtom(I, l->getAtom().getIndex())) return Bearing::PASSED;
  }
  return Bearing::FAILED;
}

}  // namespace

unsigned candidateSetOfAll(const GINTERPRET& I, GATOMSET& X) {
  unsigned count = 0;
  for (unsigned atom = 0; atom < GINTERPRET::SIZE; ++atom) {
    if (!isTrueAtom(I, atom) || isAggregate(atom)) continue;
    X.membership[atom] = 1;
    ++count;
  }
  return count;
}

unsigned candidateSetOfComponent(const GDEPGRAPH& graph, unsigned c, const GINTERPRET& I,
                                 GATOMSET& X) {
  unsigned count = 0;
  for (unsigned atom : graph.getComponentMembers(c)) {
    if (!isTrueAtom(I, atom) || isAggregate(atom)) continue;
    X.membership[atom] = 1;
    ++count;
  }
  return count;
}

namespace {

// The fixpoint's working lists, kept from check to check so that a check allocates nothing
// once they have grown: the rules that can found an atom of X, per rule the positive body
// atoms it still waits for (members of X not yet founded), the waiting rules of each atom as
// linked lists of occurrences, and the rules ready to found their head atom.
struct FixpointLists {
  static constexpr unsigned NONE = ~0u;
  struct Occurrence {
    unsigned rule;
    unsigned next;
  };
  std::vector<const GRULE*> rules;
  std::vector<unsigned> waiting;
  std::vector<unsigned> firstOccurrence;  // by atom, NONE when it has none
  std::vector<unsigned> occurring;        // the atoms with occurrences
  std::vector<Occurrence> occurrences;
  std::vector<unsigned> ready;

  void clear() {
    for (unsigned atom : occurring) firstOccurrence[atom] = NONE;
    rules.clear();
    waiting.clear();
    occurring.clear();
    occurrences.clear();
    ready.clear();
  }
};

FixpointLists& fixpointLists() {
  static FixpointLists lists;
  if (lists.firstOccurrence.size() < GATOMSET::SIZE)
    lists.firstOccurrence.resize(GATOMSET::SIZE, FixpointLists::NONE);
  return lists;
}

// A negative literal's atom is true or a positive one's is false: the body never passes.
bool bodyBlocked(const GRULE& r, const GINTERPRET& I) {
  if (!r.hasBody()) return false;
  for (const GLITERAL& l : *r.getBody()) {
    unsigned atom = l.getAtom().getIndex();
    if (l.isNegative() ? isTrueAtom(I, atom) : I.values[atom] == FALSE) return true;
  }
  return false;
}

bool headMeets(const GRULE& r, const GATOMSET& X) {
  for (const GATOM& h : *r.getHead())
    if (X.membership[h.getIndex()]) return true;
  return false;
}

// Enters r, whose body can pass and whose head meets X, with its waiting count.
void enterRule(FixpointLists& lists, const GRULE& r, const GATOMSET& X) {
  unsigned number = static_cast<unsigned>(lists.rules.size());
  unsigned waiting = 0;
  if (r.hasBody()) {
    const TCONJUNCTION<GLITERAL>& body = *r.getBody();
    for (auto l = body.posBegin(); l != body.posEnd(); ++l) {
      unsigned atom = l->getAtom().getIndex();
      if (!X.membership[atom]) continue;
      ++waiting;
      unsigned& first = lists.firstOccurrence[atom];
      if (first == FixpointLists::NONE) lists.occurring.push_back(atom);
      lists.occurrences.push_back({number, first});
      first = static_cast<unsigned>(lists.occurrences.size() - 1);
    }
  }
  lists.rules.push_back(&r);
  lists.waiting.push_back(waiting);
  if (waiting == 0) lists.ready.push_back(number);
}

// The head atom that a rule with a passing body founds: its only true atom (repetitions
// aside), when that is in X; -1 otherwise.
long foundedHead(const GRULE& r, const GINTERPRET& I, const GATOMSET& X) {
  const GATOM* only = nullptr;
  for (const GATOM& h : *r.getHead()) {
    if (!isTrueAtom(I, h.getIndex())) continue;
    if (only && !(h == *only)) return -1;
    only = &h;
  }
  if (!only || !X.membership[only->getIndex()]) return -1;
  return only->getIndex();
}

}  // namespace

// A worklist over the rules: a rule founds its head atom once none of its positive body
// atoms is left in X, and founding an atom counts down the rules waiting for it. Removing
// atoms from X only lets more bodies pass, so any order gives the same final X as repeated
// passes over the rules would.
template <class P>
void foundedAtomFixpoint(const P& program, const GINTERPRET& I, GATOMSET& X, unsigned& count) {
  if (count == 0) return;
  FixpointLists& lists = fixpointLists();
  for (const auto& entry : program) {
    const GRULE& r = ruleOf(entry);
    if (r.hasHead() && headMeets(r, X) && !bodyBlocked(r, I)) enterRule(lists, r, X);
  }
  while (!lists.ready.empty() && count > 0) {
    unsigned number = lists.ready.back();
    lists.ready.pop_back();
    long atom = foundedHead(*lists.rules[number], I, X);
    if (atom < 0) continue;
    X.membership[atom] = 0;
    --count;
    for (unsigned k = lists.firstOccurrence[atom]; k != FixpointLists::NONE;
         k = lists.occurrences[k].next)
      if (--lists.waiting[lists.occurrences[k].rule] == 0)
        lists.ready.push_back(lists.occurrences[k].rule);
  }
  lists.clear();
}

template void foundedAtomFixpoint(const GRULES&, const GINTERPRET&, GATOMSET&, unsigned&);
template void foundedAtomFixpoint(const GPROGRAM&, const GINTERPRET&, GATOMSET&, unsigned&);

bool IsUnfoundedSet(const GATOMSET& X, const GINTERPRET& I, const std::vector<GRULE*>& rules) {
  for (const GRULE* r : rules)
    if (bearingOn(*r, X, I) == Bearing::FAILED) return false;
  return true;
}

bool IsUnfoundedSet(const GATOMSET& X, const GINTERPRET& I, GRULES& rules,
                    std::vector<GRULE*>* collected) {
  for (GRULE& r : rules) {
    Bearing b = bearingOn(r, X, I);
    if (b == Bearing::FAILED) return false;
    if (b == Bearing::PASSED && collected) collected->push_back(&r);
  }
  return true;
}
