// Subsumption checking: matching of atoms under a substitution (function terms and lists by
// structure), the greedy subsumption test between two rules and the removal pass.
#include "rewriting/subsumption.h"

#include <cstddef>
#include <set>

#include "model/complex_term.h"
#include "model/conjunction.h"
#include "model/predicates.h"

namespace {

using LITERAL = TLITERAL<ATOM>;
using RULE = TRULE<ATOM, LITERAL>;
using BODY = TCONJUNCTION<LITERAL>;
using HEAD = TDISJUNCTION<ATOM>;
using SUBST = SUBSUMPTION_SUBSTITUTION;

const TERM* imageOf(const SUBST& s, const TERM& var) {
  for (const auto& pair : s)
    if (pair.first == var) return &pair.second;
  return nullptr;
}

// Whether term a of r maps onto term b of q, extending s. A variable of a takes b (or must
// already stand for it); anything else must be b itself, function terms and lists with
// variables compared argument by argument.
bool matchTerm(const TERM& a, const TERM& b, SUBST& s) {
  if (a.isVar()) {
    if (const TERM* image = imageOf(s, a)) return *image == b;
    s.emplace_back(a, b);
    return true;
  }
  if (b.isVar() || a.getKind() != b.getKind()) return false;
  if (a.isInt()) return a.getInt() == b.getInt();
  if (!a.isComplex()) return a.getIndex() == b.getIndex();
  const COMPLEX_TERM& x = a.getComplex();
  // Equal indices of terms with variables are no match yet: their variables belong to
  // different rules and must be bound like any other.
  if (x.isGround()) return a.getIndex() == b.getIndex();
  const COMPLEX_TERM& y = b.getComplex();
  if (x.getKind() != y.getKind() || x.getFunctor() != y.getFunctor() ||
      x.getArgs().size() != y.getArgs().size())
    return false;
  for (std::size_t i = 0; i < x.getArgs().size(); ++i)
    if (!matchTerm(x.getArgs()[i], y.getArgs()[i], s)) return false;
  return true;
}

// Whether atom a (with its sign) maps onto atom b under s; s becomes the extended
// substitution only on success.
bool matchAtom(const ATOM& a, bool aNegative, const ATOM& b, bool bNegative, SUBST& s) {
  if (a.isAggregate() || b.isAggregate()) return false;
  if (a.getIndex() != b.getIndex() || aNegative != bNegative) return false;
  const TERMS* x = a.getParams();
  const TERMS* y = b.getParams();
  std::size_t n = x ? x->size() : 0;
  if (n != (y ? y->size() : 0)) return false;
  if (n == 0) return true;
  SUBST work = s;
  for (std::size_t i = 0; i < n; ++i)
    if (!matchTerm((*x)[i], (*y)[i], work)) return false;
  s = std::move(work);
  return true;
}

// The built-ins whose first two arguments may be exchanged: ==, !=, + and *.
bool isSymmetricBuiltin(const ATOM& a) {
  if (a.getType() != PREDICATE_NAMES::typeBuiltin) return false;
  int id = a.getBuiltinID();
  return id == 0 || id == 1 || id == 12 || id == 13;
}

// Both ways are tried under s as it was on entry, so that the count is the number of ways
// in which a maps onto b under that substitution.
unsigned matchCount(const ATOM& a, bool aNegative, const ATOM& b, bool bNegative, SUBST& s) {
  const TERMS* args = b.getParams();
  bool exchangeable =
      a.getIndex() == b.getIndex() && args && args->size() >= 2 && isSymmetricBuiltin(a);
  SUBST entry;
  if (exchangeable) entry = s;
  unsigned count = 0;
  if (matchAtom(a, aNegative, b, bNegative, s)) ++count;
  if (exchangeable) {
    std::vector<TERM> exchanged(args->begin(), args->end());
    std::swap(exchanged[0], exchanged[1]);
    ATOM swapped(b.getIndex(), &exchanged);
    if (matchAtom(a, aNegative, swapped, bNegative, entry)) {
      if (count == 0) s = std::move(entry);
      ++count;
    }
  }
  return count;
}

// The distinct variables of an atom, at any depth, that s does not map yet.
std::size_t unmappedVariables(const ATOM& atom, const SUBST& s) {
  std::set<TERM> vars;
  for (const TERM& t : *atom.getParams()) {
    if (t.isVar())
      vars.insert(t);
    else if (t.isComplex())
      t.getComplex().getComplexVars(vars);
  }
  std::size_t count = 0;
  for (const TERM& v : vars)
    if (!imageOf(s, v)) ++count;
  return count;
}

// Tie-break between two elements with as many candidates: the one with more variables
// still to bind goes first.
bool moreNotYetInstantiatedVars(const ATOM& a, const ATOM& b, const SUBST& s) {
  if (!a.getParams() || a.getParams()->empty()) return false;
  if (!b.getParams() || b.getParams()->empty()) return true;
  return unmappedVariables(a, s) > unmappedVariables(b, s);
}

// The body literal of bodyR with the fewest candidates in bodyQ, as calculateMinCandidates
// does for heads.
unsigned minBodyCandidates(const BODY& bodyR, const BODY& bodyQ, BODY::const_iterator& bestR,
                           BODY::const_iterator& bestQ, const SUBST& s) {
  unsigned best = 0;
  for (auto a = bodyR.begin(); a != bodyR.end(); ++a) {
    unsigned count = 0;
    BODY::const_iterator chosen = bodyQ.end();
    for (auto b = bodyQ.begin(); b != bodyQ.end(); ++b) {
      SUBST probe = s;
      if (unsigned ways = Match(*a, *b, probe)) {
        count += ways;
        chosen = b;
      }
    }
    if (count == 0) return 0;
    if (a == bodyR.begin() || count < best ||
        (count == best && moreNotYetInstantiatedVars(*a, *bestR, s))) {
      best = count;
      bestR = a;
      bestQ = chosen;
    }
  }
  return best;
}

}  // namespace

unsigned Match(const LITERAL& a, const LITERAL& b, SUBST& substitution) {
  return matchCount(a, a.isNegative(), b, b.isNegative(), substitution);
}

unsigned calculateMinCandidates(const HEAD& headR, const HEAD& headQ, HEAD::const_iterator& bestR,
                                HEAD::const_iterator& bestQ, const SUBST& substitution) {
  unsigned best = 0;
  for (auto a = headR.begin(); a != headR.end(); ++a) {
    unsigned count = 0;
    HEAD::const_iterator chosen = headQ.end();
    for (auto b = headQ.begin(); b != headQ.end(); ++b) {
      SUBST probe = substitution;
      if (unsigned ways = matchCount(*a, false, *b, false, probe)) {
        count += ways;
        chosen = b;
      }
    }
    if (count == 0) return 0;
    if (a == headR.begin() || count < best ||
        (count == best && moreNotYetInstantiatedVars(*a, *bestR, substitution))) {
      best = count;
      bestR = a;
      bestQ = chosen;
    }
  }
  return best;
}

bool subsumes(const RULE& r, const RULE& q) {
  HEAD head = r.hasHead() ? *r.getHead() : HEAD();
  BODY body = r.hasBody() ? *r.getBody() : BODY();
  const HEAD* headQ = q.getHead();
  const BODY* bodyQ = q.getBody();
  SUBST s;
  for (;;) {
    unsigned h = 0;
    HEAD::const_iterator bestHead{}, headCandidate{};
    if (!head.empty()) {
      if (!headQ || headQ->empty()) return false;
      h = calculateMinCandidates(head, *headQ, bestHead, headCandidate, s);
      if (h == 0) return false;
    } else if (body.empty()) {
      return true;
    }
    unsigned c = 0;
    BODY::const_iterator bestBody{}, bodyCandidate{};
    if (!body.empty()) {
      if (!bodyQ || bodyQ->empty()) return false;
      c = minBodyCandidates(body, *bodyQ, bestBody, bodyCandidate, s);
      if (c == 0) return false;
    }
    if (h != 0 &&
        (h < c || c == 0 || (h == c && moreNotYetInstantiatedVars(*bestHead, *bestBody, s)))) {
      matchCount(*bestHead, false, *headCandidate, false, s);
      head.remove(bestHead);
    } else {
      Match(*bestBody, *bodyCandidate, s);
      body.remove(bestBody);
    }
  }
}

bool subsumption(const RULE& r, std::vector<RULE>& rules, std::vector<RULE>::iterator first,
                 std::vector<RULE>::iterator last) {
  std::size_t at = static_cast<std::size_t>(first - rules.begin());
  std::size_t end = static_cast<std::size_t>(last - rules.begin());
  // Erasing shortens the range, so its end moves with every erased candidate.
  while (at < end) {
    if (subsumes(rules[at], r)) return true;
    if (subsumes(r, rules[at])) {
      rules.erase(rules.begin() + static_cast<std::ptrdiff_t>(at));
      --end;
    } else {
      ++at;
    }
  }
  return false;
}

bool subsumption(const RULE& r, std::vector<RULE>& rules) {
  return subsumption(r, rules, rules.begin(), rules.end());
}

bool SubsumptionCheckingRewriting(std::vector<RULE>& rules, unsigned start) {
  std::size_t i = start;
  while (i < rules.size()) {
    if (subsumption(rules[i], rules, rules.begin() + static_cast<std::ptrdiff_t>(i) + 1,
                    rules.end())) {
      if (i + 1 < rules.size()) rules[i] = std::move(rules.back());
      rules.pop_back();
    } else {
      ++i;
    }
  }
  return true;
}
