// The grounding driver: set-up and release, the component loop with its semi-naive
// iterations, the merge of derived atoms into I, constraints, weak constraints and timing.
#include "grounding/grounding.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <iostream>
#include <utility>

#include "driver/options.h"
#include "driver/program.h"
#include "driver/timers.h"
#include "grounding/selectivity.h"
#include "model/aggregate.h"
#include "model/builtin.h"

namespace {

using PN = PREDICATE_NAMES;

const char* const StatsIndent = "               ";

constexpr unsigned NeverReleased = ~0u;

// Calls f with the predicate of the atom and of every literal of its aggregate sets.
template <class F>
void forEachPredicateIn(const ATOM& atom, F& f) {
  f(atom.getIndex());
  if (atom.getType() != PN::typeAggregate) return;
  const AGGREGATEATOM* aggregate = atom.getAggregate();
  const AGGREGATEFUNCTION* function = aggregate ? aggregate->getFunction() : nullptr;
  if (!function) return;
  for (const TLITERAL<ATOM>& literal : function->conjunction) forEachPredicateIn(literal, f);
}

template <class T, class F>
void forEachPredicateInBody(const T& statement, F& f) {
  for (const TLITERAL<ATOM>& literal : statement.getBody()) forEachPredicateIn(literal, f);
}

// Calls f with every predicate of the rules of component c's program.
template <class F>
void forEachPredicateOfProgram(const DEPGRAPH<ATOM>& graph, unsigned c, F& f) {
  for (const auto& rule : graph.getComponentProgram(c)) {
    if (rule->hasHead())
      for (const ATOM& atom : *rule->getHead()) forEachPredicateIn(atom, f);
    if (rule->hasBody())
      for (const TLITERAL<ATOM>& literal : *rule->getBody()) forEachPredicateIn(literal, f);
  }
}

// By predicate, the last component whose grounding reads its status entries: its own, or a
// later one that mentions it. A predicate of a constraint is read after all components; one
// outside the graph stays (NeverReleased for both).
std::vector<unsigned> lastMentions(const DEPGRAPH<ATOM>& graph, unsigned predicateCount) {
  std::vector<unsigned> lastMention(predicateCount, NeverReleased);
  for (unsigned p = 0; p < predicateCount; ++p)
    if (graph.isNode(p) && graph.getComponentOf(p) != DEPGRAPH<ATOM>::NO_COMPONENT)
      lastMention[p] = graph.getComponentOf(p);
  unsigned c = 0;
  auto mention = [&](unsigned p) {
    if (p < predicateCount && lastMention[p] != NeverReleased && lastMention[p] < c)
      lastMention[p] = c;
  };
  for (; c < graph.getComponentCount(); ++c) forEachPredicateOfProgram(graph, c, mention);
  auto never = [&](unsigned p) {
    if (p < predicateCount) lastMention[p] = NeverReleased;
  };
  for (const auto& constraint : Constraints) forEachPredicateInBody(constraint, never);
  for (const auto& constraint : WConstraints) forEachPredicateInBody(constraint, never);
  return lastMention;
}

}  // namespace

GROUNDING::RecursiveAggrRule::RecursiveAggrRule(const GRULE& rule,
                                                std::vector<LITERAL> postponed,
                                                const TERM* subst)
    : rule(rule), postponed(std::move(postponed)) {
  if (subst) {
    substitution.reset(new TERM[numberVars ? numberVars : 1]);
    for (unsigned i = 0; i < numberVars; ++i) substitution[i] = subst[i];
  }
}

GROUNDING::RecursiveAggrRule::RecursiveAggrRule(const RecursiveAggrRule& other)
    : rule(other.rule), postponed(other.postponed) {
  if (other.substitution) {
    substitution.reset(new TERM[numberVars ? numberVars : 1]);
    for (unsigned i = 0; i < numberVars; ++i) substitution[i] = other.substitution[i];
  }
}

GROUNDING::GROUNDING(const DEPGRAPH<ATOM>* graph) : depGraph(graph) {}

GROUNDING::~GROUNDING() { deleteIndices(indices); }

void GROUNDING::init() {
  substitution.reset(new TERM[numberVars ? numberVars : 1]);
  functionalBuiltins.clear();
  builtinObjects.clear();
  output().startBuilding();
  if (!injected) builder.rememberIdsIn(&known);

  interpretations[0] = std::make_unique<INTERPRET>();
  interpretations[1] = std::make_unique<INTERPRET>();
  delta = interpretations[0].get();
  next = interpretations[1].get();

  predicateCount = ATOM::Predicates.size();
  complete.reset(new bool[predicateCount ? predicateCount : 1]);
  solved.reset(new bool[predicateCount ? predicateCount : 1]);
  atomCountsI.assign(predicateCount, 0);
  delete dictionary;
  dictionary = new DBDICTIONARY();
  deleteIndices(indices);
  std::vector<INDEX_TYPE*>().swap(indices);

  for (unsigned p = 0; p < predicateCount; ++p) {
    complete[p] = true;
    PN::TYPE type = ATOM::Predicates.getType(p);
    bool outside = !depGraph || !depGraph->isNode(p) ||
                   depGraph->getComponentOf(p) == DEPGRAPH<ATOM>::NO_COMPONENT;
    solved[p] = type != PN::typeBuiltin && type != PN::typeAggregate && outside;
  }

  known.clear();
  for (std::size_t p = 0; p < EDB.size() && p < atomCountsI.size(); ++p)
    atomCountsI[p] += static_cast<unsigned>(std::as_const(EDB)[static_cast<unsigned>(p)].size());
  edbFacts.build(EDB);
  I.positive.foreach([this](const ATOM& atom) { known.set(atom, ATOM_STATUS::TRUE_I); });
  I.undefined.foreach([this](const ATOM& atom) { known.set(atom, ATOM_STATUS::UNDEFINED_I); });
  dictionary->track(I, interpretations[0].get(), interpretations[1].get());
}

void GROUNDING::clearInterpretation(INTERPRET* interpretation) {
  ATOM_STATUS::BITS slotBits = static_cast<ATOM_STATUS::BITS>(
      ATOM_STATUS::trueIn(slotOf(interpretation)) |
      ATOM_STATUS::undefinedIn(slotOf(interpretation)));
  int slot = static_cast<int>(slotOf(interpretation));
  auto forget = [this, slotBits, slot](const ATOM& atom) {
    known.unset(atom, slotBits);
    if (dictionary) dictionary->noteErase(slot, atom);
  };
  interpretation->positive.clear(forget);
  interpretation->undefined.clear(forget);
  if (dictionary) dictionary->noteEmptied(slot);
}

// The status bits of a slot tell exactly which parts of its interpretation hold an atom,
// so an atom they do not show is new there. Nothing reads the next interpretation's sets
// while rules fill it: a new atom waits to be placed with the others, in order, which
// costs far less than a search of the tree per atom.
void GROUNDING::addUndefined(INTERPRET* interpretation, const ATOM& atom) {
  unsigned slot = slotOf(interpretation);
  ATOM_STATUS::BITS& bits = known.bitsFor(atom);
  if (bits & ATOM_STATUS::undefinedIn(slot)) return;
  interpretation->undefined.addNewLater(ATOM(atom));
  bits |= ATOM_STATUS::undefinedIn(slot);
  if (dictionary) dictionary->noteInsert(static_cast<int>(slot), atom);
}

void GROUNDING::addTrue(INTERPRET* interpretation, const ATOM& atom) {
  addTrue(interpretation, atom, known.bitsFor(atom));
}

void GROUNDING::addTrue(INTERPRET* interpretation, const ATOM& atom, ATOM_STATUS::BITS& bits) {
  unsigned slot = slotOf(interpretation);
  bool isNew = false;
  if (bits & ATOM_STATUS::undefinedIn(slot)) {
    // The atom leaves the undefined part; the copy in the true part keeps it alive.
    if (dictionary) dictionary->noteErase(static_cast<int>(slot), atom);
    isNew = interpretation->addPositive(atom).second;
    bits = static_cast<ATOM_STATUS::BITS>(bits & ~ATOM_STATUS::undefinedIn(slot));
  } else if (!(bits & ATOM_STATUS::trueIn(slot))) {
    interpretation->positive.addNewLater(ATOM(atom));
    isNew = true;
  }
  bits |= ATOM_STATUS::trueIn(slot);
  if (isNew && dictionary) dictionary->noteInsert(static_cast<int>(slot), atom);
}

void GROUNDING::UpdateI(INTERPRET& d, INDEX_TABLE& table) {
  // Moving the atoms saves a copy of each; the atoms leave the delta in its set order.
  // Only the grounder's own interpretations have status bits of their own.
  bool own = &d == interpretations[0].get() || &d == interpretations[1].get();
  unsigned slot = own ? slotOf(&d) : NoSlot;
  // Only the sets written since the delta was last cleared can hold atoms. The status
  // slot of an atom a few places ahead is fetched while the first one moves.
  constexpr int Ahead = 8;
  auto prefetchAhead = [this](ATOMSET& set, ATOMSET::const_iterator& ahead, int steps) {
    for (int i = 0; i < steps && ahead != set.end(); ++i) {
      known.prefetch(*ahead);
      ++ahead;
    }
  };
  using MOVE = void (GROUNDING::*)(ATOMSET&, ATOMSET::const_iterator, INDEX_TABLE&, unsigned);
  auto moveAll = [&](VATOMSET& part, MOVE move) {
    part.forEachFilled([&](unsigned p) {
      ATOMSET& set = part[p];
      ATOMSET::const_iterator ahead = set.begin();
      prefetchAhead(set, ahead, Ahead);
      while (!set.empty()) {
        prefetchAhead(set, ahead, 1);
        (this->*move)(set, set.begin(), table, slot);
      }
    });
  };
  moveAll(d.positive, &GROUNDING::moveToTrueI);
  moveAll(d.undefined, &GROUNDING::moveToUndefinedI);
}

ATOM_STATUS::BITS& GROUNDING::leaveDelta(const ATOM& atom, unsigned slot) {
  ++atomCountsI[atom.getIndex()];
  ATOM_STATUS::BITS& bits = known.bitsFor(atom);
  if (slot == NoSlot) return bits;
  bits = static_cast<ATOM_STATUS::BITS>(
      bits & ~(ATOM_STATUS::trueIn(slot) | ATOM_STATUS::undefinedIn(slot)));
  if (dictionary) dictionary->noteErase(static_cast<int>(slot), atom);
  return bits;
}

void GROUNDING::moveToTrueI(ATOMSET& from, ATOMSET::const_iterator position, INDEX_TABLE& table,
                            unsigned slot) {
  const ATOM& atom = *position;
  unsigned p = atom.getIndex();
  INDEX_TYPE* index = p < table.size() ? table[p] : nullptr;
  ATOM_STATUS::BITS& bits = leaveDelta(atom, slot);
  if (bits & ATOM_STATUS::UNDEFINED_I) {
    if (index) index->eraseFromIndexedArguments(atom, PART_UNDEFINED_I);
    if (I.undefined.erase(atom)) {
      bits = static_cast<ATOM_STATUS::BITS>(bits & ~ATOM_STATUS::UNDEFINED_I);
      if (dictionary) dictionary->noteErase(-1, atom);
    }
  }
  enterPartOfI(from, position, bits, ATOM_STATUS::TRUE_I, I.positive, PART_TRUE_I, index);
}

void GROUNDING::moveToUndefinedI(ATOMSET& from, ATOMSET::const_iterator position,
                                 INDEX_TABLE& table, unsigned slot) {
  const ATOM& atom = *position;
  unsigned p = atom.getIndex();
  ATOM_STATUS::BITS& bits = leaveDelta(atom, slot);
  INDEX_TYPE* index = p < table.size() ? table[p] : nullptr;
  enterPartOfI(from, position, bits, ATOM_STATUS::UNDEFINED_I, I.undefined, PART_UNDEFINED_I,
               index);
}

void GROUNDING::enterPartOfI(ATOMSET& from, ATOMSET::const_iterator position,
                             ATOM_STATUS::BITS& bits, ATOM_STATUS::BITS bit, VATOMSET& part,
                             PART_OF_INTERPRET which, INDEX_TYPE* index) {
  if (bits & bit) {
    from.erase(position);
    return;
  }
  // The status bit tells that the part does not hold the atom: it waits there, to be
  // placed with the others when the part is next read.
  unsigned p = position->getIndex();
  ATOMSET::const_iterator at = part.moveInLater(from, position);
  bits |= bit;
  if (dictionary) dictionary->noteInsert(-1, *at);
  if (index) index->insertIntoIndexedArguments(part[p].enumeratorAt(at), which);
}

bool GROUNDING::hasUnstratifiedAggregates(const RULE& rule, unsigned component) const {
  if (!rule.hasBody()) return false;
  for (const LITERAL& literal : *rule.getBody()) {
    if (literal.getType() != PN::typeAggregate) continue;
    unsigned node = DEPGRAPH<ATOM>::getNode(literal);
    if (!depGraph->isNode(node) || depGraph->getComponentOf(node) >= component) {
      std::cerr << "Error on rule " << rule
                << " : the predicates appearing in the aggregate atom cannot be recursive "
                   "with the head of the rule."
                << std::endl;
      return true;
    }
  }
  return false;
}

bool GROUNDING::isAlreadyInstantiated(const RULE& rule, unsigned& component) const {
  if (!rule.hasHead()) return false;
  for (const ATOM& atom : *rule.getHead()) {
    unsigned node = DEPGRAPH<ATOM>::getNode(atom);
    if (depGraph->isNode(node) && depGraph->getComponentOf(node) < component) return true;
  }
  return false;
}

void GROUNDING::releaseInstances() {
  instanceOf.clear();
  instances.clear();
}

void GROUNDING::cleanMemory() {
  releaseSearchState();
  // The builder's own key table serves any later lookup (its name table knows the ids).
  if (!injected) builder.rememberIdsIn(nullptr);
  known.clear();
  BUILTIN_TYPE::clearIndexBuiltinMap();
}

void GROUNDING::releaseSearchState() {
  delta = next = nullptr;
  interpretations[0].reset();
  interpretations[1].reset();
  complete.reset();
  solved.reset();
  atomCountsI.clear();
  delete dictionary;
  dictionary = nullptr;
  substitution.reset();
  deleteIndices(indices);
  edbFacts.clear();
  instanceOf.clear();
  instances.clear();
  backjumpingCache.clear();
  preparedFor = nullptr;
  functionalBuiltins.clear();
  builtinObjects.clear();
}

std::ostream& GROUNDING::printTimer() const {
  const TIMER& t = timer[8];
  if (t.seconds < 0 || t.microseconds < 0) {
    std::cerr << "TIMING ERROR.";
  } else {
    char text[32];
    std::snprintf(text, sizeof text, "%5d.%06d", t.seconds, t.microseconds);
    std::cerr << text;
  }
  std::cerr << "   inst. time \n"
            << StatsIndent << "------------------------------\n\n";
  return std::cerr;
}

void GROUNDING::stopTimerGroundingRule() {
  if (!OptionStatsGrounding) return;
  timer[8].stop();
  printTimer();
  timer[8] = TIMER();
}

template <class T>
bool GROUNDING::statusCheck(const T& statement, bool& invalid) {
  invalid = status == 2 || status == 3;
  if (invalid) std::cerr << "Error occurs in \n" << statement << std::endl;
  if (status != 0) {
    cleanMemory();
    return false;
  }
  return true;
}

bool GROUNDING::ruleStep(const RULE& rule, bool exit, bool& newAtoms, unsigned iteration,
                         unsigned component, bool& invalid) {
  if (hasUnstratifiedAggregates(rule, component)) {
    // The program written so far is partial: the run must not end as a success.
    output().stopBuilding(true);
    invalid = true;
    return false;
  }
  unsigned c = component;
  if (isAlreadyInstantiated(rule, c)) return true;
  if (OptionStatsGrounding) {
    std::cerr << StatsIndent << rule << '\n';
    timer[8].start();
  }
  InstantiateRule(rule, exit, newAtoms, delta, next, exit ? 1 : iteration, component);
  stopTimerGroundingRule();
  return statusCheck(rule, invalid);
}

template <class T>
bool GROUNDING::constraintStep(const T& constraint, TYPECLAUSE typeClause, ADD<T> add,
                               bool& invalid) {
  if (OptionStatsGrounding) {
    std::cerr << StatsIndent << constraint << '\n';
    timer[8].start();
  }
  {
    OrderedBody ordering(constraint.getBody(), atomCountsI.data(), solved.get(), complete.get(),
                         true, 1, delta);
    if (ordering.invalidAggregate()) {
      status = 2;
    } else if (ordering.invalidBuiltin()) {
      status = 3;
    } else if (!ordering.noGround()) {
      bool flag = false;
      InstantiateBody<T>(ordering, typeClause, flag, constraint, flag, nullptr, nullptr, add, ~0u,
                         nullptr);
    }
  }
  stopTimerGroundingRule();
  return statusCheck(constraint, invalid);
}

bool GROUNDING::Ground(bool& invalid) {
  srandom(static_cast<unsigned>(std::time(nullptr)));

  // Which constraints are left out is read from the rules' heads, which may be released
  // with their components: it is decided before.
  std::vector<bool> ignored;
  ignored.reserve(Constraints.size());
  for (const CONSTRAINT& constraint : Constraints) ignored.push_back(ignoreConstraint(constraint));

  unsigned components = depGraph ? depGraph->getComponentCount() : 0;
  // A predicate all of whose atoms are true facts needs no status entries once nothing
  // reads it any more: its matching goes by I, its facts are numbered by their sets.
  // Those whose last reader is component c are its members and the predicates its rules
  // mention, each tried once.
  std::vector<unsigned> lastMention;
  if (depGraph) lastMention = lastMentions(*depGraph, static_cast<unsigned>(predicateCount));
  unsigned done = 0;
  auto releaseStatus = [&](unsigned p) {
    if (p >= lastMention.size() || lastMention[p] != done) return;
    lastMention[p] = NeverReleased;
    if (solved[p] && complete[p]) known.release(p);
  };
  for (unsigned c = 0; c < components; ++c) {
    const TPROGRAM<RULE>& program = depGraph->getComponentProgram(c);
    clearInterpretation(delta);
    clearInterpretation(next);
    componentPredicates.clear();
    // A node is its predicate's index (its atom may lie in a rule released already).
    for (unsigned node : depGraph->getComponentMembers(c))
      if (depGraph->isNode(node)) componentPredicates.push_back(node);
    // Without recursive rules no rule of the component reads its predicates' counts:
    // they are not kept, and a later ordering counts by enumeration.
    if (dictionary && program.recursiveBegin() == program.recursiveEnd())
      dictionary->releaseTrackedCounts(componentPredicates);

    bool newAtoms = false;
    for (auto it = program.exitBegin(); it != program.exitEnd(); ++it)
      if (!ruleStep(**it, true, newAtoms, 1, c, invalid)) return false;

    for (unsigned k = 0;; ++k) {
      newAtoms = false;
      std::swap(delta, next);
      clearInterpretation(next);

      for (auto it = program.recursiveBegin(); it != program.recursiveEnd(); ++it)
        if (!ruleStep(**it, false, newAtoms, k, c, invalid)) return false;

      UpdateI(*delta, indices);
      clearDeltaIndices(indices, componentPredicates);
      if (dictionary) dictionary->clearUnless(solved.get());
      if (!newAtoms) break;
    }

    backjumpingCache.clear();
    preparedFor = nullptr;
    for (unsigned p : componentPredicates) solved[p] = true;
    if (dictionary) dictionary->releaseTrackedCounts(componentPredicates);
    completePostponedRules();
    releaseInstances();
    done = c;
    for (unsigned p : componentPredicates) releaseStatus(p);
    forEachPredicateOfProgram(*depGraph, c, releaseStatus);
    releaseGroundedRules(c);
  }
  std::vector<unsigned>().swap(lastMention);

  timer[6].start();
  // No atom enters I from here on: the counts kept for the rules' orderings go, and the
  // constraints' orderings count by enumeration.
  if (dictionary) {
    dictionary->stopTracking();
    dictionary->clear();
  }
  timer[6].stop();
  // The released rules' argument lists leave whole slabs free.
  if (releasable) TERMS::trimPools();

  timer[7].start();
  deleteIndices(indices);
  for (std::size_t i = 0; i < Constraints.size(); ++i) {
    const CONSTRAINT& constraint = Constraints[i];
    if (ignored[i]) continue;
    if (!constraintStep(constraint, CLAUSE_CONSTRAINT, &GROUNDING::AddToGroundCONSTRAINTS,
                        invalid)) {
      timer[7].stop();
      return false;
    }
  }
  timer[7].stop();

  for (const WEAKCONSTRAINT& constraint : WConstraints) {
    if (constraint.getLevel().isInt())
      output().notifyLevelForWeakConstraint(constraint.getLevel().getInt());
    if (!constraintStep(constraint, CLAUSE_WEAK_CONSTRAINT, &GROUNDING::AddToGroundWEAKCONSTRAINTS,
                        invalid))
      return false;
  }

  // Nothing is matched any more: only I, EDB and the atoms' status (the ids the output
  // remembers there) serve the output, so the rest goes before the output grows.
  releaseSearchState();
  output().stopBuilding(false);
  if (releaseAtEnd) cleanMemory();
  return true;
}

namespace {

// A guard's integer value under a substitution; false when it has none.
bool guardValue(const AGGREGATEATOM::GUARD& guard, const TERM* subst, long long& value) {
  TERM t = guard.first;
  if (t.isVar() && subst) t = subst[t.getIndex()];
  if (!t.isInt()) return false;
  value = t.getInt();
  return true;
}

}  // namespace

void GROUNDING::completePostponedRules() {
  if (recursiveAggrRules.empty()) return;
  // The aggregate literals evaluated in this step: the instance before and after evaluation.
  std::vector<std::pair<LITERAL, LITERAL> > evaluated;

  for (RecursiveAggrRule& r : recursiveAggrRules) {
    bool keep = true;
    TCONJUNCTION<TLITERAL<GATOM> >* body = r.rule.getBody();
    for (const LITERAL& l : r.postponed) {
      LITERAL key(ATOM(l, r.substitution.get()), false);
      LITERAL* done = nullptr;
      for (auto& entry : evaluated)
        if (entry.first == key) done = &entry.second;
      if (!done) {
        evaluated.emplace_back(key, key);
        done = &evaluated.back().second;
        MatchAggregate(*done, r.substitution.get());
      }
      AGGREGATEATOM* aggregate = done->getAggregate();
      TLITERAL<GATOM> ground(GATOM(*done), l.isNegative());
      aggregate->moveToHashes();

      long long lower = 0, upper = 0;
      if (!guardValue(aggregate->lowerGuard, r.substitution.get(), lower) ||
          !guardValue(aggregate->upperGuard, r.substitution.get(), upper)) {
        keep = false;
        break;
      }
      bool li = aggregate->lowerGuard.second, ui = aggregate->upperGuard.second;
      long long min = aggregate->getMin(), max = aggregate->getMax();
      long long lowerIn = li ? lower : lower + 1, upperIn = ui ? upper : upper - 1;
      bool certainlyTrue = aggregate->isSatisfied(r.substitution.get());
      bool possible = upperIn >= lowerIn && max >= lowerIn && upperIn >= min;
      if (!l.isNegative()) {
        if (!possible) {
          keep = false;
        } else if (!certainlyTrue && body->find(ground) == body->end()) {
          body->add(ground);
        }
      } else {
        if (certainlyTrue)
          keep = false;
        else if ((possible || aggregate->mayEndEmpty()) && body->find(ground) == body->end())
          body->add(ground);
      }
    }
    if (keep) GroundIDB.push_back(r.rule);
  }
  recursiveAggrRules.clear();
}
