// The magic-sets rewriter's state, adorned names and worklist, the rewrite loop that builds
// the new program, the removal of adornments and the printable magic names.
#include "rewriting/rewrite-magic.h"

#include <algorithm>
#include <cstring>
#include <string>

#include "driver/options.h"
#include "model/complex_term.h"
#include "rewriting/subsumption.h"

namespace {

// A disjunctive head does not make a fact, even without a body.
bool isFact(const MagicSets::RULE& rule) {
  return rule.hasHead() && rule.getHead()->size() == 1 && !rule.hasBody();
}

}  // namespace

// Positions used by the rewriter are places in order, not indices into rules. Facts take the
// positions below numberOfFacts, and headTable lists, per predicate, the positions of the other
// rules with it in their heads.
MagicSets::MagicSets(std::vector<RULE>& rules, const std::vector<CONSTRAINT>& constraints,
                     const std::vector<WEAKCONSTRAINT>& weakConstraints, const QUERY* query,
                     bool groundQuery)
    : rules(rules),
      constraints(constraints),
      weakConstraints(weakConstraints),
      query(query),
      groundQuery(groundQuery) {
  // Facts to the front by exchange: i walks forward, j backward to the nearest fact. The
  // exchange is made on the order only, so the rules stay as they are until rewrite.
  order.resize(rules.size());
  for (unsigned k = 0; k < order.size(); ++k) order[k] = k;
  std::size_t i = 0, j = order.size();
  // For fact, rule, fact, rule the order 0 1 2 3 becomes 0 2 1 3: i stops at 1, j comes down to 3,
  // and the two places are exchanged. i then passes the second fact and ends at 2, the number of
  // facts.
  while (i < j) {
    if (isFact(rules[order[i]])) {
      ++i;
      continue;
    }
    while (j > i + 1 && !isFact(rules[order[j - 1]])) --j;
    // No fact is left behind i, and the rule at i is not one, so the partition is complete.
    if (j <= i + 1) break;
    std::swap(order[i], order[j - 1]);
    --j;
  }
  numberOfFacts = static_cast<unsigned>(i);

  for (unsigned position = numberOfFacts; position < order.size(); ++position) {
    const RULE& rule = ruleAt(position);
    if (!rule.hasHead()) continue;
    for (const ATOM& atom : *rule.getHead()) headTable[atom.getIndex()].push_back(position);
  }
}

// ---- Names ---------------------------------------------------------------------------

std::string MagicSets::getAdornment(const char* name) {
  // Takes what follows the last '#', so p#bf gives bf; a name without '#' gives an empty string.
  const char* last = std::strrchr(name, '#');
  return last ? std::string(last + 1) : std::string();
}

// A leading '#' alone does not mark an adorned name. p#bf gives p, and #query stays whole, while
// #query#b has a second '#' and gives #query.
std::string MagicSets::getUnadornedName(const char* name) {
  const char* first = std::strchr(name, '#');
  const char* last = std::strrchr(name, '#');
  bool isAdorned;
  if (std::strstr(name, "#query"))
    isAdorned = first != last;
  else
    isAdorned = name[0] != '#' && first != nullptr;
  if (!isAdorned) return std::string(name);
  return std::string(name, static_cast<std::size_t>(last - name));
}

bool MagicSets::isAdorned(unsigned predicate) const { return adorned.count(predicate) != 0; }

// A predicate that was never adorned is its own base, so callers need not test isAdorned first.
unsigned MagicSets::basePredicate(unsigned predicate) const {
  auto it = adorned.find(predicate);
  return it == adorned.end() ? predicate : it->second.base;
}

const std::string& MagicSets::adornmentOf(unsigned predicate) const {
  // Static because the function returns a reference, which must outlive the call.
  static const std::string none;
  auto it = adorned.find(predicate);
  return it == adorned.end() ? none : it->second.adornment;
}

bool MagicSets::predIsInHead(const NAMES_ITEM& name, const HEAD& head) const {
  auto [index, found] = ATOM::Predicates.find(name);
  if (!found) return false;
  // The comparison uses the base predicate, so p#b is found in a head that holds plain p.
  unsigned base = basePredicate(index);
  for (const ATOM& atom : head)
    if (atom.getIndex() == base) return true;
  return false;
}

// Adorned atoms have to be registered in this way: basePredicate and stripOffAdornments look up
// the index in adorned and do not parse the name. A repeated registration keeps the first record.
ATOM MagicSets::adornedAtom(const ATOM& atom, const std::string& name,
                            const std::string& adornment) {
  ATOM result(name.c_str(), atom.getParams(), atom.getType());
  adorned.try_emplace(result.getIndex(), ADORNED{atom.getIndex(), adornment});
  return result;
}

ATOM MagicSets::buildAdornedAtom(const ATOM& atom, const char* adornment) {
  return adornedAtom(atom, std::string(atom.getName()) + "#" + adornment, adornment);
}

ATOM MagicSets::adornQueryAtom(const ATOM& atom) {
  std::string adornment;
  if (const TERMS* args = atom.getParams())
    for (const TERM& t : *args) {
      // A complex term is bound only if it is ground, so a query p(1,X) gets the adornment bf.
      bool free = t.isVar() || (t.isComplex() && !t.getComplex().isGround());
      adornment += free ? 'f' : 'b';
    }
  return buildAdornedAtom(atom, adornment.c_str());
}

// ---- The worklist ----------------------------------------------------------------------

MagicSets::WORKLIST::iterator MagicSets::findOnWorklist(const char* name) {
  return std::find_if(worklist.begin(), worklist.end(), [name](const auto& entry) {
    return std::strcmp(entry.first.getName(), name) == 0;
  });
}

const SOURCE* MagicSets::getSource(unsigned predicate) const {
  auto it = sources.find(predicate);
  return it == sources.end() ? nullptr : &it->second;
}

const std::vector<unsigned>* MagicSets::rulesDefining(unsigned predicate) const {
  auto it = headTable.find(predicate);
  return it == headTable.end() ? nullptr : &it->second;
}

// Decides how much work a predicate still needs each time it is met. The first meeting queues it,
// possibly without its source occurrence; a later meeting from elsewhere either widens the pending
// entry to all rules or, if that entry has been taken, queues the omitted source rule alone. done
// records that nothing more will have to be queued.
void MagicSets::insertPredicate(const LITERAL& literal, unsigned position, AG_TYPE kind,
                                ADORNMENT_GENERATOR generator) {
  const char* name = literal.getName();
  auto entry = sources.find(literal.getIndex());
  if (entry == sources.end()) {
    // With the optimization on, a predicate met through a disjunctive rule first leaves out the
    // occurrence it came from; that occurrence is needed only if another source asks for the
    // predicate.
    TARGET tag = OptionOptimizedDisjunctiveMagicSets && kind == AG_TYPE::disjunctive
                     ? TARGET::allButSource
                     : TARGET::all;
    worklist.emplace_back(NAMES_ITEM(name), tag);
    sources.emplace(literal.getIndex(), SOURCE{kind, generator, position, tag == TARGET::all});
    return;
  }
  SOURCE& source = entry->second;
  auto pending = findOnWorklist(name);
  if (pending != worklist.end()) {
    // Any other pending tag needs no widening.
    if (pending->second != TARGET::allButSource) return;
    // The same source has come up again, so its own occurrence can still be left out.
    if (kind == source.kind && generator == source.generator && position == source.position)
      return;
    pending->second = TARGET::all;
    source.done = true;
    return;
  }
  if (source.done) return;
  if (kind == source.kind && generator == source.generator) return;
  // Only a disjunctive source is ever left not done, and its generator is a rule.
  if (!source.generator.isRule()) return;
  const RULE& rule = ruleAt(source.generator.rule);
  // If the predicate is not in the generator's head, that rule does not define it, so the earlier
  // pass left nothing out.
  if (rule.hasHead() && predIsInHead(NAMES_ITEM(name), *rule.getHead())) {
    source.done = true;
    worklist.emplace_back(NAMES_ITEM(name), TARGET::onlySource);
  }
}

// ---- Helpers over atoms and bound sets -------------------------------------------------

ATOM MagicSets::getAtomByPos(const HEAD& head, const BODY& body, unsigned position) {
  // Positions are 1-based and run through the head, then the body: with two head atoms, position 3
  // is the first body literal. Position 0 is not allowed, and callers check the upper end.
  if (position <= head.size()) return head[position - 1];
  return body[position - head.size() - 1].getAtom();
}

// Only plain variables can be unbound here, so a literal without arguments is fully bound.
bool MagicSets::fullyBound(const LITERAL& literal, const std::set<TERM>& bound) {
  if (const TERMS* args = literal.getParams())
    for (const TERM& t : *args)
      if (t.isVar() && !bound.count(t)) return false;
  return true;
}

// Unlike fullyBound, this is false without arguments, as there is no bound term to find.
bool MagicSets::hasBoundTerms(const ATOM& atom, const std::set<TERM>& bound) {
  const TERMS* args = atom.getParams();
  if (!args) return false;
  for (const TERM& t : *args)
    if (!t.isVar() || bound.count(t)) return true;
  return false;
}

void MagicSets::updateBoundVars(std::set<TERM>& bound, const LITERAL& literal) {
  if (const TERMS* args = literal.getParams())
    for (const TERM& t : *args)
      if (t.isVar()) bound.insert(t);
}

// ---- The rewrite loop --------------------------------------------------------------------

void MagicSets::processAdornedRule(RULE& adornedRule, const std::vector<bool>& shiftedLiterals,
                                   const HEAD& head, const ATOM& headAtom,
                                   const NAMES_ITEM& name, std::vector<RULE>& magicRules,
                                   std::vector<RULE>& modifiedRules) {
  bool optimized = OptionOptimizedDisjunctiveMagicSets;
  // Redundancy suppresses only the modified rule. The magic rules generated from the adorned rule
  // are still collected.
  bool redundant = optimized && redundancy(head, headAtom, name);
  for (RULE& rule : generate(adornedRule)) {
    if (!optimized)
      magicRules.push_back(std::move(rule));
    else if (!subsumption(rule, magicRules))
      magicRules.push_back(std::move(rule));
  }
  if (redundant) return;
  RULE modified = modify(adornedRule, head, shiftedLiterals);
  if (!optimized || !subsumption(modified, modifiedRules))
    modifiedRules.push_back(std::move(modified));
}

// Works in three stages: the query is rewritten, the worklist is drained while the old rules stay
// readable, and then the new program replaces them. Each early return before the loop leaves rules
// unchanged.
void MagicSets::rewrite(bool isGroundQuery) {
  if (!isGroundQuery) {
    auto [queryIndex, found] = ATOM::Predicates.find("#query");
    if (!found || !rulesDefining(queryIndex)) return;
  } else if (!query) {
    return;
  }

  RULE queryRule(nullptr, nullptr);
  std::vector<RULE> queryMagicRules;
  if (!rewriteQuery(isGroundQuery, queryRule, queryMagicRules)) return;

  std::vector<RULE> magicRules, modifiedRules;
  while (!worklist.empty()) {
    // Copied before pop_back, which destroys the entry. Predicates queued last are handled first.
    NAMES_ITEM name = worklist.back().first;
    TARGET tag = worklist.back().second;
    worklist.pop_back();
    auto [index, found] = ATOM::Predicates.find(name);
    if (!found) continue;
    unsigned base = basePredicate(index);

    // This entry completes an earlier allButSource pass, so just the recorded occurrence in the
    // generating rule is processed.
    if (tag == TARGET::onlySource) {
      const SOURCE* source = getSource(index);
      if (!source || !source->generator.isRule()) continue;
      // A copy, so the steps below do not depend on the entry in sources while new predicates may
      // be registered.
      SOURCE from = *source;
      const RULE& generator = ruleAt(from.generator.rule);
      if (!generator.hasHead()) continue;
      const HEAD& head = *generator.getHead();
      std::size_t length = head.size() + (generator.hasBody() ? generator.getBody()->size() : 0);
      // getAtomByPos does no range check of its own, so positions outside 1 to length are dropped
      // here.
      if (from.position == 0 || from.position > length) continue;
      // Stands in for a missing body. It is never indexed, because the position then lies within
      // the head.
      static const BODY noBody;
      ATOM atom = getAtomByPos(head, generator.hasBody() ? *generator.getBody() : noBody,
                               from.position);
      unsigned shifted = 0;
      RULE shiftedRule = shiftHead(atom, generator, &shifted);
      bool defines = false;
      for (const ATOM& h : *shiftedRule.getHead())
        if (h.getIndex() == base) defines = true;
      // A shifted rule without the base predicate in its head contributes nothing to its
      // definition.
      if (!defines) continue;
      std::vector<bool> marks;
      RULE adornedRule =
          adornRule(shiftedRule, name, from.kind, from.generator, shifted, &marks);
      processAdornedRule(adornedRule, marks, head, atom, name, magicRules, modifiedRules);
      continue;
    }

    const std::vector<unsigned>* defining = rulesDefining(base);
    // The head table leaves out facts, so a predicate given by facts alone ends here; its facts
    // are carried over unchanged below.
    if (!defining) continue;
    // The list is copied: registering names never touches it, but processing must not
    // depend on that.
    std::vector<unsigned> positions = *defining;
    for (unsigned position : positions) {
      const RULE& rule = ruleAt(position);
      const HEAD& head = *rule.getHead();
      AG_TYPE kind = head.size() < 2 ? AG_TYPE::singleHead : AG_TYPE::disjunctive;
      ADORNMENT_GENERATOR generator{position};
      // Each head atom of the base predicate is handled on its own, so a head with p twice yields
      // two adorned rules.
      for (const ATOM& h : head) {
        if (h.getIndex() != base) continue;
        unsigned at = getLiteralPosition(LITERAL(h, false), generator, kind);
        // Rule, kind and position must all agree for the skip; another occurrence of the predicate
        // in the same disjunctive head is still processed.
        if (tag == TARGET::allButSource && kind == AG_TYPE::disjunctive) {
          const SOURCE* source = getSource(index);
          if (source && source->kind == kind && source->generator == generator &&
              source->position == at)
            continue;
        }
        unsigned shifted = 0;
        RULE shiftedRule = head.size() == 1 ? rule : shiftHead(h, rule, &shifted);
        std::vector<bool> marks;
        RULE adornedRule = adornRule(shiftedRule, name, kind, generator, shifted, &marks);
        processAdornedRule(adornedRule, marks, head, h, name, magicRules, modifiedRules);
      }
    }
  }

  // Added only after the loop, so the subsumption tests in processAdornedRule never compare
  // against the query's magic rules.
  for (RULE& rule : queryMagicRules) magicRules.push_back(std::move(rule));

  // From here on the old rules are no longer read: the new program replaces them.
  std::vector<RULE> program;
  program.reserve(numberOfFacts + modifiedRules.size() + magicRules.size() + 1);
  // This moves facts out of rules, so no old rule may be read through ruleAt afterwards. Putting
  // them first keeps numberOfFacts valid as the start of the rewritten part.
  for (unsigned position = 0; position < numberOfFacts; ++position)
    program.push_back(std::move(rules[order[position]]));
  for (RULE& rule : modifiedRules) program.push_back(std::move(rule));
  for (RULE& rule : magicRules) program.push_back(std::move(rule));
  if (!isGroundQuery) program.push_back(std::move(queryRule));

  // Facts were never adorned and are skipped: with 2 facts and 5 rules, only positions 2 to 4 are
  // rebuilt, and the results replace that tail.
  std::vector<RULE> stripped = stripOffAdornments(program, numberOfFacts);
  program.erase(program.begin() + numberOfFacts, program.end());
  for (RULE& rule : stripped) program.push_back(std::move(rule));
  rules = std::move(program);
  // The rules now stand in the rewriter's order; the head table described the old ones.
  order.resize(rules.size());
  for (unsigned k = 0; k < order.size(); ++k) order[k] = k;
  // With the table empty, rulesDefining finds nothing, so another call of rewrite for a non-ground
  // query returns at once.
  headTable.clear();

  if (OptionSubsumptionCheckingAfterDMS || OptionOptimizedDisjunctiveMagicSets)
    SubsumptionCheckingRewriting(rules, numberOfFacts);
}

// ---- Removing adornments and printable names -------------------------------------------

std::vector<MagicSets::RULE> MagicSets::stripOffAdornments(const std::vector<RULE>& source,
                                                           std::size_t first) const {
  // Magic atoms are never adorned ones, so they stay like every other atom.
  auto strip = [this](const ATOM& atom) {
    // The lookup goes by index, so an atom p#bf(1,X) becomes p(1,X) with its arguments kept, and
    // an unregistered atom is returned as it is.
    if (!isAdorned(atom.getIndex())) return atom;
    return ATOM(basePredicate(atom.getIndex()), atom.getParams());
  };
  std::vector<RULE> result;
  for (std::size_t k = first; k < source.size(); ++k) {
    const RULE& rule = source[k];
    HEAD head;
    if (rule.hasHead())
      for (const ATOM& atom : *rule.getHead()) head.add(strip(atom));
    BODY body;
    if (rule.hasBody())
      for (const LITERAL& literal : *rule.getBody())
        body.add(LITERAL(strip(literal.getAtom()), literal.isNegative()));
    // Null is passed for an absent part, so a rule without a head or body stays without one.
    result.emplace_back(rule.hasHead() ? &head : nullptr, rule.hasBody() ? &body : nullptr);
  }
  return result;
}

// Run this only when nothing will look these predicates up by their old names any more.
void MagicSets::normalizeMagicPredicateNames() {
  for (const NAMES_ITEM& name : magicNames) {
    auto [index, found] = ATOM::Predicates.find(name);
    if (!found) continue;
    std::string printable = name.getString();
    std::replace(printable.begin(), printable.end(), '#', '_');
    std::string candidate = printable;
    // Replacing '#' can produce a name already in use. If _m_b is taken, _m_b_0 is tried, then
    // _m_b_1, until one is free, so two predicates never end up with the same name.
    for (unsigned k = 0; ATOM::Predicates.find(candidate).second; ++k)
      candidate = printable + "_" + std::to_string(k);
    ATOM::Predicates.rename(index, candidate.c_str());
  }
}
