// Greedy subsumption between rules for the magic-sets rewriter: matching of atoms under a
// substitution of r's variables, the choice of the next element to commit, the filters.
#include "rewriting/magic_subsumption.h"

#include <algorithm>
#include <set>
#include <utility>

namespace {

using RULE = TRULE<ATOM, TLITERAL<ATOM> >;
// Pairs (term of r, term of q); the two rules number their variables independently.
using SUBSTITUTION = std::vector<std::pair<TERM, TERM> >;

// A head atom (positive) or a body literal.
struct ELEMENT {
  // Borrowed from the rule the element was built from, so that rule must outlive the element and
  // keep its atoms in place.
  const ATOM* atom;
  bool negative;
};

const std::vector<TERM>* argumentsOf(const ATOM& atom) { return atom.getParams(); }

// A null argument vector and an empty one count alike as having no arguments.
bool hasArguments(const ATOM& atom) {
  const std::vector<TERM>* args = argumentsOf(atom);
  return args && !args->empty();
}

// The result points into s and is valid only until s grows, so use it before adding another pair.
const TERM* imageOf(const SUBSTITUTION& s, const TERM& var) {
  for (const auto& [from, to] : s)
    if (from == var) return &to;
  return nullptr;
}

// Matching is one-way: variables of a may be bound, while terms of b are taken as they stand. With
// an empty s, p(X,X) fits p(Y,Y) but not p(1,2), because X is bound to 1 and the second position
// then asks for 2.
bool existsMatching(const ATOM& a, bool aNegative, const ATOM& b, bool bNegative,
                    const SUBSTITUTION& s) {
  // An element holding an aggregate has no candidates at all, so a rule with an aggregate subsumes
  // nothing, not even itself.
  if (a.isAggregate() || b.isAggregate()) return false;
  if (a.getIndex() != b.getIndex() || aNegative != bNegative) return false;
  if (!hasArguments(a)) return true;
  const std::vector<TERM>& x = *argumentsOf(a);
  const std::vector<TERM>* y = argumentsOf(b);
  if (!y || y->size() != x.size()) return false;
  // Bindings are tried on a copy, so a match that fails halfway leaves the caller's substitution
  // untouched.
  SUBSTITUTION work = s;
  for (std::size_t i = 0; i < x.size(); ++i) {
    const TERM& t = x[i];
    const TERM& u = (*y)[i];
    if (!t.isVar()) {
      // Integers are interned, so equal indices mean equal values for every kind.
      if (u.isVar() || !(t == u)) return false;
      continue;
    }
    if (const TERM* image = imageOf(work, t)) {
      if (!(*image == u)) return false;
      continue;
    }
    // Recording the binding at once is what lets a repeated variable later in the same atom be
    // checked against it.
    work.emplace_back(t, u);
  }
  return true;
}

// Call this only after existsMatching has succeeded for the same pair and substitution;
// consistency is not checked again here. A variable already mapped yields the same pair and is not
// added twice.
void updateSubstitution(SUBSTITUTION& s, const ATOM& a, const ATOM& b) {
  const std::vector<TERM>* x = argumentsOf(a);
  const std::vector<TERM>* y = argumentsOf(b);
  if (!x || !y) return;
  for (std::size_t i = 0; i < x->size() && i < y->size(); ++i) {
    if (!(*x)[i].isVar()) continue;
    std::pair<TERM, TERM> pair((*x)[i], (*y)[i]);
    if (std::find(s.begin(), s.end(), pair) == s.end()) s.push_back(pair);
  }
}

// Holds for built-ins whose first two arguments may be exchanged; the size test guarantees that
// Match has two arguments to swap.
bool isSymmetricBuiltin(const ATOM& atom) {
  if (atom.getType() != PREDICATE_NAMES::typeBuiltin) return false;
  const std::vector<TERM>* args = argumentsOf(atom);
  if (!args || args->size() < 2) return false;
  int id = atom.getBuiltinID();
  return id == 0 || id == 1 || id == 12 || id == 13;
}

// The number of ways (0, 1 or 2) in which a maps onto b under s; s is extended with the
// first way found. The exchanged form is tested under s as it was on entry.
unsigned Match(const ELEMENT& a, const ELEMENT& b, SUBSTITUTION& s) {
  unsigned count = 0;
  SUBSTITUTION entry = s;
  if (existsMatching(*a.atom, a.negative, *b.atom, b.negative, entry)) {
    updateSubstitution(s, *a.atom, *b.atom);
    count = 1;
  }
  if (isSymmetricBuiltin(*a.atom) && isSymmetricBuiltin(*b.atom) &&
      a.atom->getBuiltinID() == b.atom->getBuiltinID()) {
    ATOM exchanged(*b.atom);
    std::swap((*exchanged.getParams())[0], (*exchanged.getParams())[1]);
    if (existsMatching(*a.atom, a.negative, exchanged, b.negative, entry)) {
      // The exchanged bindings are stored only if the direct form failed, so s never mixes the two
      // ways. For arguments X,Y against 1,2 and an empty s, both forms fit: the count is 2 and s
      // keeps X to 1, Y to 2.
      if (count == 0) updateSubstitution(s, *a.atom, exchanged);
      ++count;
    }
  }
  return count;
}

// Counts distinct variables: p(X,X,Y) with nothing mapped gives 2.
unsigned unmappedVariables(const ATOM& atom, const SUBSTITUTION& s) {
  std::set<TERM> vars;
  if (const std::vector<TERM>* args = argumentsOf(atom))
    for (const TERM& t : *args)
      if (t.isVar() && !imageOf(s, t)) vars.insert(t);
  return static_cast<unsigned>(vars.size());
}

bool moreNotYetInstantiatedVars(const ATOM& a, const ATOM& b, const SUBSTITUTION& s) {
  if (!hasArguments(a)) return false;
  if (!hasArguments(b)) return true;
  return unmappedVariables(a, s) > unmappedVariables(b, s);
}

// Picks the element of mine with the fewest candidates among theirs; 0 when some element
// has none. best and candidate are set to the element and its last candidate.
unsigned calculateMinCandidates(const std::vector<ELEMENT>& mine,
                                const std::vector<ELEMENT>& theirs, std::size_t& best,
                                std::size_t& candidate, const SUBSTITUTION& s) {
  unsigned bestCount = 0;
  for (std::size_t i = 0; i < mine.size(); ++i) {
    unsigned count = 0;
    std::size_t last = 0;
    for (std::size_t j = 0; j < theirs.size(); ++j) {
      // Match extends the substitution it is given, so each pair starts from a fresh copy;
      // otherwise bindings from one candidate would restrict the next.
      SUBSTITUTION trial = s;
      unsigned ways = Match(mine[i], theirs[j], trial);
      if (ways) {
        count += ways;
        last = j;
      }
    }
    // Giving up is final, since later commitments only add bindings and cannot create a candidate.
    // best and candidate mean nothing after a return of 0.
    if (count == 0) return 0;
    // Scarce elements go first, as they leave the least choice: counts 3, 1, 2 pick the second. On
    // equal counts the element with more unmapped variables wins, because it fixes more of the
    // substitution.
    if (i == 0 || count < bestCount ||
        (count == bestCount && moreNotYetInstantiatedVars(*mine[i].atom, *mine[best].atom, s))) {
      bestCount = count;
      best = i;
      candidate = last;
    }
  }
  return bestCount;
}

std::vector<ELEMENT> headOf(const RULE& rule) {
  std::vector<ELEMENT> result;
  if (rule.hasHead())
    for (const ATOM& atom : *rule.getHead()) result.push_back({&atom, false});
  return result;
}

std::vector<ELEMENT> bodyOf(const RULE& rule) {
  std::vector<ELEMENT> result;
  if (rule.hasBody())
    for (const TLITERAL<ATOM>& literal : *rule.getBody())
      result.push_back({&literal.getAtom(), literal.isNegative()});
  return result;
}

}  // namespace

// Each round commits one element of r and drops it, without backtracking. Elements of q are never
// used up, so several elements of r may share one: p(X) :- a(X,Y), a(X,Z) subsumes p(1) :- a(1,2),
// with Y and Z both mapped to 2.
bool magicSubsumes(const RULE& r, const RULE& q) {
  std::vector<ELEMENT> head = headOf(r), body = bodyOf(r);
  const std::vector<ELEMENT> qHead = headOf(q), qBody = bodyOf(q);
  SUBSTITUTION s;
  for (;;) {
    unsigned h = 0;
    std::size_t bestHead = 0, headCandidate = 0;
    if (!head.empty()) {
      if (qHead.empty()) return false;
      h = calculateMinCandidates(head, qHead, bestHead, headCandidate, s);
      if (h == 0) return false;
    } else if (body.empty()) {
      return true;
    }
    unsigned c = 0;
    std::size_t bestBody = 0, bodyCandidate = 0;
    if (!body.empty()) {
      if (qBody.empty()) return false;
      c = calculateMinCandidates(body, qBody, bestBody, bodyCandidate, s);
      if (c == 0) return false;
    }
    // A zero here means that side is empty, since a non-empty side without candidates has already
    // returned. Testing h first keeps head[bestHead] from being read on an empty head.
    bool chooseHead =
        h != 0 && (h < c || c == 0 ||
                   (h == c && moreNotYetInstantiatedVars(*head[bestHead].atom,
                                                         *body[bestBody].atom, s)));
    if (chooseHead) {
      // Repeats the match found during counting, this time on s itself, to make its bindings
      // permanent.
      Match(head[bestHead], qHead[headCandidate], s);
      head.erase(head.begin() + static_cast<std::ptrdiff_t>(bestHead));
    } else {
      Match(body[bestBody], qBody[bodyCandidate], s);
      body.erase(body.begin() + static_cast<std::ptrdiff_t>(bestBody));
    }
  }
}

bool magicSubsumption(const RULE& r, std::vector<RULE>& rules, std::size_t first,
                      std::size_t last) {
  // The range is tracked as a number of rules left, because erasing shifts the end. With first 1
  // and last 3, erasing rule 1 brings the old rule 2 to position 1, and one comparison remains.
  std::size_t candidates = last > first ? last - first : 0;
  std::size_t i = first;
  for (; candidates > 0 && i < rules.size(); --candidates) {
    if (magicSubsumes(rules[i], r)) return true;
    if (magicSubsumes(r, rules[i]))
      rules.erase(rules.begin() + static_cast<std::ptrdiff_t>(i));
    else
      ++i;
  }
  return false;
}

bool magicSubsumption(const RULE& r, std::vector<RULE>& rules) {
  return magicSubsumption(r, rules, 0, rules.size());
}

void magicSubsumptionChecking(std::vector<RULE>& rules, std::size_t start) {
  std::size_t i = start;
  while (i < rules.size()) {
    // The first argument refers into the same vector. Starting at i + 1 keeps erasures behind it,
    // so the reference stays valid.
    if (magicSubsumption(rules[i], rules, i + 1, rules.size())) {
      // The test avoids moving the last rule onto itself. i does not advance, so the rule moved in
      // is compared next.
      if (i + 1 != rules.size()) rules[i] = std::move(rules.back());
      rules.pop_back();
    } else {
      ++i;
    }
  }
}
