// Magic rules, modified rules and query rules of the magic-sets rewriter: the magic atoms,
// moving head atoms into the body and back, and the seeds the query contributes.
#include <algorithm>
#include <cstring>
#include <set>
#include <string>
#include <vector>

#include "driver/options.h"
#include "model/complex_term.h"
#include "rewriting/rewrite-magic.h"
#include "rewriting/subsumption.h"

namespace {

using LITERAL = MagicSets::LITERAL;
using TYPE = PREDICATE_NAMES::TYPE;

// A null list and an empty one both count as no arguments; a true result lets the callers
// dereference getParams().
bool hasArguments(const ATOM& atom) {
  const TERMS* args = atom.getParams();
  return args && !args->empty();
}

bool isIDBOrQuery(TYPE type) {
  return type == PREDICATE_NAMES::typeIDB || type == PREDICATE_NAMES::typeQuery;
}

bool isArgument(const ATOM& atom, const TERM& t) {
  const TERMS* args = atom.getParams();
  if (!args) return false;
  for (const TERM& arg : *args)
    if (arg == t) return true;
  return false;
}

// An atom without arguments counts as ground, so a magic atom left with none becomes a fact in
// buildMagicQueryRules.
bool allArgumentsGround(const ATOM& atom) {
  if (const TERMS* args = atom.getParams())
    for (const TERM& t : *args)
      if (t.isVar() || (t.isComplex() && !t.getComplex().isGround())) return false;
  return true;
}

}  // namespace

// Keeps the arguments at the 'b' positions of the adornment: (X,Y) under "bf" leaves (X), and
// under "ff" a null list is passed on. The loop stops at the shorter of the two lengths, so an
// argument beyond the adornment is dropped.
ATOM MagicSets::magic(const ATOM& atom) {
  std::string name = std::string("magic#") + atom.getName();
  std::vector<TERM> args;
  if (hasArguments(atom)) {
    const std::string& adornment = adornmentOf(atom.getIndex());
    const TERMS& params = *atom.getParams();
    for (std::size_t i = 0; i < params.size() && i < adornment.size(); ++i)
      if (adornment[i] == 'b') args.push_back(params[i]);
  }
  magicNames.insert(NAMES_ITEM(name));
  return ATOM(name.c_str(), args.empty() ? nullptr : &args, atom.getType());
}

// Leaves the given atom alone in the head and adds the other head atoms to the body as negative
// literals. A head of a, b and c with the body d, shifted to a, gives a :- d, not b, not c and
// sets appended to 2, the kind of count adornRule takes as shifted. A rule without a head or with
// one head atom comes back unchanged, with a count of 0.
MagicSets::RULE MagicSets::shiftHead(const ATOM& atom, const RULE& rule, unsigned* appended) {
  if (appended) *appended = 0;
  if (!rule.hasHead() || rule.getHead()->size() == 1) return rule;
  HEAD head;
  head.add(atom);
  BODY body;
  if (rule.hasBody()) body = *rule.getBody();
  unsigned moved = 0;
  for (const ATOM& other : *rule.getHead()) {
    // Equality picks the atom out, not position, so a repeated copy of it is dropped instead of
    // being negated in the body.
    if (other == atom) continue;
    body.add(LITERAL(other, true));
    ++moved;
  }
  if (appended) *appended = moved;
  return RULE(&head, rule.hasBody() || moved ? &body : nullptr);
}

// Looks for another head atom with the same argument list whose predicate, under the adornment of
// name, has an entry in sources; for q(X) and "b" the name tried is q#b. The first such atom
// decides: true once its name has left the worklist, false while it still waits there.
bool MagicSets::redundancy(const HEAD& head, const ATOM& atom, const NAMES_ITEM& name) const {
  auto [index, found] = ATOM::Predicates.find(name);
  const std::string adornment = found ? adornmentOf(index) : getAdornment(name.getName());
  for (const ATOM& p : head) {
    if (p == atom || !hasArguments(p) || compare(p.getParams(), atom.getParams()) != 0)
      continue;
    std::string adornedName = std::string(p.getName()) + "#" + adornment;
    auto [adornedIndex, known] = ATOM::Predicates.find(adornedName.c_str());
    if (!known || !sources.count(adornedIndex)) continue;
    // Processed already when it is no longer on the worklist.
    return std::none_of(worklist.begin(), worklist.end(), [&](const auto& entry) {
      return entry.first.getString() == adornedName;
    });
  }
  return false;
}

// Builds at most one magic rule per body literal: its magic atom as head, and as body the magic
// atom of the rule's head plus the earlier literals that supply the needed bindings. From
// p#bf(X,Y) :- e(X,Z), p#bf(Z,Y), with e of type EDB, comes magic#p#bf(Z) :- magic#p#bf(X),
// e(X,Z). Suppliers are sought only before the literal, so the body must already be in the order
// chosen by adornRule.
std::vector<MagicSets::RULE> MagicSets::generate(const RULE& adornedRule) {
  std::vector<RULE> result;
  if (!adornedRule.hasHead() || adornedRule.getHead()->empty() || !adornedRule.hasBody())
    return result;
  const ATOM& h = (*adornedRule.getHead())[0];
  bool queryHeaded = std::strstr(h.getName(), "#query") != nullptr;
  ATOM magicHead = magic(h);
  const BODY& body = *adornedRule.getBody();

  for (std::size_t k = 0; k < body.size(); ++k) {
    const LITERAL& p = body[k];
    if (!isIDBOrQuery(p.getType())) continue;
    if (!isAdorned(p.getIndex()) && hasArguments(p)) continue;
    if (p.getAtom() == h) continue;

    std::set<TERM> needed;
    if (hasArguments(p)) {
      const std::string& adornment = adornmentOf(p.getIndex());
      const TERMS& args = *p.getParams();
      for (std::size_t i = 0; i < args.size() && i < adornment.size(); ++i)
        if (adornment[i] == 'b' && args[i].isVar()) needed.insert(args[i]);
    }
    ATOM magicAtom = magic(p.getAtom());
    // Such a rule would derive its head from itself: in p#bf(X,Y) :- p#bf(X,Z), e(Z,Y) both magic
    // atoms are magic#p#bf(X).
    if (magicAtom == magicHead) continue;

    HEAD magicRuleHead;
    magicRuleHead.add(magicAtom);
    BODY magicRuleBody;
    // A query head is not guarded by a magic atom, so with no supplier added either, the magic
    // rule becomes a fact.
    if (!queryHeaded) magicRuleBody.add(LITERAL(magicHead, false));

    // Runs backwards because a literal that is taken can add variables to needed, which literals
    // further to the front then have to supply.
    for (std::size_t l = k; l-- > 0;) {
      const LITERAL& L = body[l];
      if (!hasArguments(L)) continue;
      TYPE type = L.getType();
      const TERMS& args = *L.getParams();
      bool taken = false;
      for (const TERM& v : needed) {
        if (type == PREDICATE_NAMES::typeUndef || type == PREDICATE_NAMES::typeEDB ||
            type == PREDICATE_NAMES::typeBuiltin) {
          if (!isArgument(L, v)) continue;
          taken = true;
          // Earlier literals sharing one of these variables are pulled in too. Inserting into a
          // std::set leaves the iterators of the loop valid.
          for (const TERM& t : args)
            if (t.isVar()) needed.insert(t);
          break;
        }
        if (!isIDBOrQuery(type)) break;
        // Negation binds no variable, so a negative literal is considered only when its variables
        // are all in needed already.
        if (L.isNegative()) {
          bool allNeeded = true;
          for (const TERM& t : args)
            if (t.isVar() && !needed.count(t)) allNeeded = false;
          if (!allNeeded) break;
        }
        if (!isArgument(L, v)) continue;
        bool freeThere = true;
        if (isAdorned(L.getIndex())) {
          const std::string& adornment = adornmentOf(L.getIndex());
          // The check above has found v among the arguments, so the search ends; the first
          // occurrence of v decides, even if v appears again under another mark.
          std::size_t at = 0;
          while (!(args[at] == v)) ++at;
          freeThere = at < adornment.size() && adornment[at] == 'f';
        }
        if (!freeThere) continue;
        taken = true;
        // v refers to an element of the set, so it is copied before the erase, and the loop has to
        // end before its iterator moves on. The variable now has its supplier, whose own bound
        // variables become needed in exchange.
        TERM passed = v;
        needed.erase(passed);
        const std::string& adornment = adornmentOf(L.getIndex());
        for (std::size_t i = 0; i < args.size() && i < adornment.size(); ++i)
          if (adornment[i] == 'b' && args[i].isVar()) needed.insert(args[i]);
        break;
      }
      if (taken || type == PREDICATE_NAMES::typeUndef) magicRuleBody.add(L);
    }

    RULE rule(&magicRuleHead, magicRuleBody.empty() ? nullptr : &magicRuleBody);
    if (!OptionOptimizedDisjunctiveMagicSets || !subsumption(rule, result))
      result.push_back(std::move(rule));
  }
  return result;
}

// Undoes the shift on the adorned rule, then guards it with magic atoms. The flags must run
// parallel to the adorned body, as adornRule fills them; a flagged literal returns to the head as
// a plain atom, without its negation. The argument itself is changed, and a copy of it is
// returned.
MagicSets::RULE MagicSets::modify(RULE& adornedRule, const HEAD& unshiftedHead,
                                  const std::vector<bool>& shiftedLiterals) {
  if (unshiftedHead.size() > 1 && adornedRule.hasBody() && adornedRule.hasHead()) {
    HEAD head = *adornedRule.getHead();
    BODY body;
    const BODY& old = *adornedRule.getBody();
    for (std::size_t k = 0; k < old.size(); ++k) {
      if (k < shiftedLiterals.size() && shiftedLiterals[k])
        head.add(old[k].getAtom());
      else
        body.add(old[k]);
    }
    adornedRule.init(&head, &body);
  }
  // A fact needs a body too, since the magic literals are inserted through getBody().
  if (!adornedRule.hasBody()) {
    BODY empty;
    adornedRule.init(adornedRule.getHead(), &empty);
  }
  // A disjunctive rule thus requires the magic atoms of all its head atoms; as each goes to the
  // front, they end up in reverse head order.
  if (adornedRule.hasHead())
    for (const ATOM& atom : *adornedRule.getHead())
      adornedRule.getBody()->insertFront(LITERAL(magic(atom), false));
  return adornedRule;
}

// A ground magic atom needs no supplier and becomes a fact: p#bf(1,Y) seeds magic#p#bf(1). A
// single non-ground one is enough to run generate over the rule, which yields nothing for a rule
// without a head.
std::vector<MagicSets::RULE> MagicSets::buildMagicQueryRules(const RULE& queryRule) {
  std::vector<RULE> result;
  if (!queryRule.hasBody()) return result;
  bool nonGround = false;
  for (const LITERAL& p : *queryRule.getBody()) {
    if (!isIDBOrQuery(p.getType())) continue;
    ATOM seed = magic(p.getAtom());
    if (!allArgumentsGround(seed)) {
      nonGround = true;
      continue;
    }
    HEAD head;
    head.add(std::move(seed));
    result.emplace_back(&head, nullptr);
  }
  if (nonGround)
    for (RULE& rule : generate(queryRule)) result.push_back(std::move(rule));
  return result;
}

// Starts from the conjunction in query when it is ground, otherwise from the first rule defining
// #query. On a false result queryRule may already have been overwritten.
bool MagicSets::rewriteQuery(bool isGroundQuery, RULE& queryRule,
                             std::vector<RULE>& queryMagicRules) {
  if (isGroundQuery) {
    if (!query) return false;
    BODY body;
    ADORNMENT_GENERATOR generator;  // the query conjunction
    for (std::size_t i = 0; i < query->size(); ++i) {
      const LITERAL& literal = (*query)[i];
      unsigned position = static_cast<unsigned>(i);
      if (isIDBOrQuery(literal.getType()) && hasArguments(literal)) {
        LITERAL adornedLiteral(adornQueryAtom(literal.getAtom()), false);
        body.add(adornedLiteral);
        // A known predicate is not entered again, but its literal stays in the body, because other
        // constants give another seed, as in p(1), p(2).
        if (!getSource(adornedLiteral.getIndex()))
          insertPredicate(adornedLiteral, position, AG_TYPE::query, generator);
      } else if (!literal.isAggregate() && !hasArguments(literal) &&
                 literal.getType() != PREDICATE_NAMES::typeAggregate) {
        if (getSource(literal.getIndex())) continue;
        body.add(literal);
        insertPredicate(literal, position, AG_TYPE::query, generator);
      }
    }
    queryRule = RULE(nullptr, &body);
    queryMagicRules = buildMagicQueryRules(queryRule);
    return true;
  }

  auto [queryIndex, found] = ATOM::Predicates.find("#query");
  const std::vector<unsigned>* defining = found ? rulesDefining(queryIndex) : nullptr;
  if (!defining || defining->empty()) return false;
  ADORNMENT_GENERATOR generator{defining->front()};
  const RULE& rule = ruleAt(generator.rule);
  const ATOM& head = (*rule.getHead())[0];
  NAMES_ITEM name(head.getName());
  if (hasArguments(head)) name = NAMES_ITEM(adornQueryAtom(head).getName());
  queryRule = adornRule(rule, name, AG_TYPE::query, generator);

  if (!queryRule.hasBody()) return false;
  const BODY& body = *queryRule.getBody();
  // With no bound position the magic atoms carry no arguments and restrict no values, so the
  // rewriting is given up unless the option insists on it.
  if (!OptionMagicSetsExplicit) {
    bool binds = false;
    for (const LITERAL& literal : body)
      if (isIDBOrQuery(literal.getType()) && hasArguments(literal) &&
          adornmentOf(literal.getIndex()).find('b') != std::string::npos)
        binds = true;
    if (!binds) return false;
  }
  for (const LITERAL& literal : body) insertPredicate(literal, 0, AG_TYPE::query, generator);
  queryMagicRules = buildMagicQueryRules(queryRule);
  return true;
}
