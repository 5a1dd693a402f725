// Sideways information passing of the magic-sets rewriter: the order in which the body
// literals of a rule pass bindings to each other, and the adornments that order implies.
#include <cstring>
#include <set>
#include <utility>
#include <vector>

#include "model/complex_term.h"
#include "rewriting/rewrite-magic.h"

namespace {

using LITERAL = MagicSets::LITERAL;
using TYPE = PREDICATE_NAMES::TYPE;

bool hasArguments(const ATOM& atom) {
  const TERMS* args = atom.getParams();
  return args && !args->empty();
}

// An ordinary literal with an empty or absent argument list.
bool noArguments(const LITERAL& literal) {
  return !literal.isAggregate() && !hasArguments(literal);
}

bool isIDBOrQuery(TYPE type) {
  return type == PREDICATE_NAMES::typeIDB || type == PREDICATE_NAMES::typeQuery;
}

bool isEDBOrBuiltin(TYPE type) {
  return type == PREDICATE_NAMES::typeEDB || type == PREDICATE_NAMES::typeBuiltin;
}

// Arguments that are not variables or are bound variables.
unsigned boundCount(const LITERAL& literal, const std::set<TERM>& bound) {
  unsigned count = 0;
  if (const TERMS* args = literal.getParams())
    for (const TERM& t : *args)
      if (!t.isVar() || bound.count(t)) ++count;
  return count;
}

}  // namespace

// Head atoms are numbered from 1 and the body continues the count; 0 stands for the query, one
// past the end for a literal not found. With 2 head atoms and 3 body literals, the second body
// literal gets 2 + 1 + 1 = 4 and an unknown one 6. The head is searched first and by atom alone,
// so a body literal that repeats a head atom gets the head's number.
unsigned MagicSets::getLiteralPosition(const LITERAL& literal, ADORNMENT_GENERATOR generator,
                                       AG_TYPE kind) const {
  if (kind == AG_TYPE::query || !generator.isRule()) return 0;
  const RULE& rule = ruleAt(generator.rule);
  unsigned headSize = rule.hasHead() ? static_cast<unsigned>(rule.getHead()->size()) : 0;
  if (kind == AG_TYPE::singleHead) {
    if (headSize > 0 && (*rule.getHead())[0] == literal.getAtom()) return 1;
  } else {
    for (unsigned i = 0; i < headSize; ++i)
      if ((*rule.getHead())[i] == literal.getAtom()) return i + 1;
  }
  unsigned bodySize = rule.hasBody() ? static_cast<unsigned>(rule.getBody()->size()) : 0;
  for (unsigned j = 0; j < bodySize; ++j)
    if ((*rule.getBody())[j] == literal) return headSize + j + 1;
  return headSize + bodySize + 1;
}

void MagicSets::adornAndAddLiteralToBody(const LITERAL& literal, BODY& body, AG_TYPE kind,
                                         ADORNMENT_GENERATOR generator,
                                         const std::set<TERM>& bound) {
  // Looked up before adorning, because the adorned name would no longer match the literal in the
  // rule.
  unsigned position = getLiteralPosition(literal, generator, kind);
  // The body keeps the order of choice: appended as it comes, signs not sorted.
  if (!isIDBOrQuery(literal.getType())) {
    body.appendRaw(literal);
    return;
  }
  if (!hasArguments(literal)) {
    insertPredicate(literal, position, kind, generator);
    body.appendRaw(literal);
    return;
  }
  // With X bound, p(X,Y,3) gets "bfb". A complex term holding variables is 'f' even when they are
  // all bound.
  std::string adornment;
  for (const TERM& t : *literal.getParams()) {
    bool isBound;
    if (t.isVar())
      isBound = bound.count(t) != 0;
    else if (t.isComplex())
      isBound = t.getComplex().isGround();
    else
      isBound = true;
    adornment += isBound ? 'b' : 'f';
  }
  LITERAL adornedLiteral(buildAdornedAtom(literal.getAtom(), adornment.c_str()),
                         literal.isNegative());
  insertPredicate(adornedLiteral, position, kind, generator);
  body.appendRaw(adornedLiteral);
}

// Positive literals other than builtins can be placed at any time, while negative ones with
// arguments wait until they are fully bound. A positive builtin with arguments and an ID outside 1
// to 5 is not ready under any bindings, so it is left to the closing step of adornRule.
bool MagicSets::isReady(const LITERAL& literal, const std::set<TERM>& bound) const {
  if (noArguments(literal)) return true;
  bool builtin = literal.getType() == PREDICATE_NAMES::typeBuiltin;
  if (!literal.isNegative() && !builtin) return true;
  if (literal.isNegative()) return fullyBound(literal, bound);
  int id = literal.getBuiltinID();
  return id >= 1 && id <= 5 && fullyBound(literal, bound);
}

// Decides whether candidate displaces best; the first test that applies settles it, so their order
// matters. An EDB literal without arguments goes early, while an IDB or query literal without
// arguments gives way to whatever else is ready. After that a literal with a bound term beats one
// without.
bool MagicSets::isBetter(const LITERAL& candidate, const LITERAL& best,
                         const std::set<TERM>& bound) const {
  TYPE c = candidate.getType(), b = best.getType();
  if (noArguments(best) && (b == PREDICATE_NAMES::typeUndef || b == PREDICATE_NAMES::typeEDB))
    return false;
  if (noArguments(candidate) && c == PREDICATE_NAMES::typeEDB) return true;
  if (noArguments(best) && isIDBOrQuery(b)) return true;
  if (noArguments(candidate) && isIDBOrQuery(c)) return false;
  bool bestBound = hasBoundTerms(best, bound), candidateBound = hasBoundTerms(candidate, bound);
  if (bestBound && !candidateBound) return false;
  if (!bestBound && candidateBound) return true;
  // With e of type EDB and p of type IDB, e displaces p here, but p does not displace e.
  if (!bestBound) return !(isEDBOrBuiltin(b) || isIDBOrQuery(c));
  if (isEDBOrBuiltin(b)) return false;
  if (!isIDBOrQuery(c)) return true;
  if (fullyBound(best, bound)) return false;
  if (fullyBound(candidate, bound)) return true;
  // A tie keeps the literal found earlier. With X bound, q(X,3,Z) counts 2 and displaces p(X,Y),
  // which counts 1.
  return boundCount(candidate, bound) > boundCount(best, bound);
}

// Adorns the head, then repeatedly picks the best ready body literal and adorns it under the
// bindings reached so far. For p#bf(X,Y) with the body e(X,Z), p(Z,Y), X starts out bound, so e of
// type EDB goes first; once Z is bound, p(Z,Y) becomes p#bf(Z,Y).
MagicSets::RULE MagicSets::adornRule(const RULE& rule, const NAMES_ITEM& name, AG_TYPE kind,
                                     ADORNMENT_GENERATOR generator, unsigned shifted,
                                     std::vector<bool>* shiftedLiterals) {
  if (shiftedLiterals) shiftedLiterals->clear();
  if (!rule.hasHead() || rule.getHead()->empty()) return rule;
  const ATOM& first = (*rule.getHead())[0];
  bool keepFirst = !hasArguments(first) || std::strcmp(first.getName(), name.getName()) == 0;
  HEAD head;
  ATOM headAtom = keepFirst ? first
                            : adornedAtom(first, name.getString(), getAdornment(name.getName()));
  if (!rule.hasBody()) {
    if (keepFirst && !hasArguments(first)) return RULE(rule.getHead(), nullptr);
    head.add(std::move(headAtom));
    return RULE(&head, nullptr);
  }
  // Just the first head atom enters the new rule, so a disjunctive rule has to come here already
  // shifted to keep its other atoms.
  head.add(headAtom);

  std::set<TERM> bound;
  if (hasArguments(headAtom)) {
    const std::string& adornment = adornmentOf(headAtom.getIndex());
    const TERMS& args = *headAtom.getParams();
    for (std::size_t i = 0; i < args.size() && i < adornment.size(); ++i)
      if (adornment[i] == 'b' && args[i].isVar()) bound.insert(args[i]);
  }

  // The remaining literals with their index in the rule's body.
  const BODY& original = *rule.getBody();
  // The original index travels with the pointer, since erasing from the list changes the positions
  // in it.
  std::vector<std::pair<const LITERAL*, std::size_t> > remaining;
  remaining.reserve(original.size());
  for (std::size_t i = 0; i < original.size(); ++i) remaining.emplace_back(&original[i], i);
  // The shifted literals are taken to be the last ones: of 5 with shifted 2, those at 3 and 4 are
  // flagged. A count above the body size flags the whole body.
  std::size_t firstShifted = shifted <= original.size() ? original.size() - shifted : 0;

  BODY body;
  // Exactly one literal is appended on each path of adornAndAddLiteralToBody, so the flags stay
  // parallel to the new body, as modify needs them.
  auto append = [&](std::size_t at) {
    adornAndAddLiteralToBody(*remaining[at].first, body, kind, generator, bound);
    if (shiftedLiterals) shiftedLiterals->push_back(remaining[at].second >= firstShifted);
  };
  // Readiness and rank are judged anew in each round, because the literal placed last may have
  // bound more variables.
  while (!remaining.empty()) {
    std::size_t best = remaining.size();
    for (std::size_t i = 0; i < remaining.size(); ++i) {
      if (!isReady(*remaining[i].first, bound)) continue;
      if (best == remaining.size() || isBetter(*remaining[i].first, *remaining[best].first, bound))
        best = i;
    }
    if (best == remaining.size()) {
      // Nothing is ready: the rest follows in its order under the bindings reached so far.
      for (std::size_t i = 0; i < remaining.size(); ++i) append(i);
      break;
    }
    // A literal reached by no binding is still placed, but leaves the bound set as it is, so later
    // literals gain nothing from its variables.
    bool passesBindings = hasBoundTerms(*remaining[best].first, bound);
    append(best);
    // Comes after the append, so that the literal is adorned by the bindings that reach it and not
    // by its own, and before the erase, which would make best point at another literal.
    if (passesBindings) updateBoundVars(bound, *remaining[best].first);
    remaining.erase(remaining.begin() + static_cast<std::ptrdiff_t>(best));
  }
  // The copy made by the rule finds the split again at the first negative literal.
  return RULE(&head, &body);
}
