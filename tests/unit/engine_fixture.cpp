// Test fixture of the answer-set engine: the text reader of small ground programs, the
// reset of the ground-atom table and the construction of a generator.
#include "tests/unit/engine_fixture.h"

#include <algorithm>
#include <cctype>
#include <stdexcept>

#include "model/aggregate.h"
#include "model/aggregate_function.h"
#include "model/predicates.h"

// Turns short program text into interned atoms, rules and constraints, builds a generator over
// them and drives its search by hand. The atom table and the two sizes are global, so a reset
// comes first, then parsing, then the build, which freezes the table and takes both sizes from it.
// After that, start makes the interpretation, assume derives and propagates one value, and
// openLevel and undoToLevel move between decision levels. Each opened level leaves an
// interpretation marker and one entry in chosenAtLevel, which undoing consumes in pairs.
void resetGroundAtoms() {
  GATOM::h2iTable.clear();
  GATOM::frozen = false;
  GATOMSET::SIZE = 0;
  GINTERPRET::SIZE = 0;
}

// The key carries the arity, so "a" is stored as "a/0". The lookup in at() builds the same key and
// type; the two must stay alike or loaded atoms are no longer found.
GATOM groundAtom(const std::string& name) {
  std::string full = name + "/0";
  return GATOM(ATOM(full.c_str(), nullptr, PREDICATE_NAMES::typeUndef));
}

namespace {

std::string trim(const std::string& s) {
  std::size_t b = s.find_first_not_of(" \t\n");
  if (b == std::string::npos) return "";
  // Some non-blank character exists at this point, so the search from the end cannot fail.
  std::size_t e = s.find_last_not_of(" \t\n");
  return s.substr(b, e - b + 1);
}

// Splits at sep outside braces.
std::vector<std::string> split(const std::string& s, const std::string& sep) {
  std::vector<std::string> parts;
  int depth = 0;
  std::size_t from = 0;
  for (std::size_t i = 0; i < s.size(); ++i) {
    if (s[i] == '{') ++depth;
    if (s[i] == '}') --depth;
    // Separators inside braces are skipped: "a, #count{b, c} <= 1" gives "a" and "#count{b, c} <=
    // 1".
    if (depth == 0 && s.compare(i, sep.size(), sep) == 0) {
      parts.push_back(trim(s.substr(from, i - from)));
      from = i + sep.size();
      // The loop's increment then lands exactly on from. This relies on a non-empty separator.
      i = from - 1;
    }
  }
  std::string last = trim(s.substr(from));
  // Blank text gives no parts, while "a," gives "a" and an empty part, which parseBody skips.
  if (!last.empty() || !parts.empty()) parts.push_back(last);
  return parts;
}

// "L <= #kind{...} <= U" and its one-guard forms.
GATOM aggregateAtom(const std::string& text) {
  std::size_t hash = text.find('#'), open = text.find('{'), close = text.find('}');
  std::string kind = text.substr(hash + 1, open - hash - 1);
  // A guard that is not written keeps its default: 0 below, the largest int above.
  int lower = 0, upper = 2147483647;
  std::string before = trim(text.substr(0, hash)), after = trim(text.substr(close + 1));
  // "1 <= #count{a, b} <= 2" leaves "1 <=" before the hash, cut at '<' to 1, and "<= 2" after the
  // brace, which gives 2.
  if (!before.empty()) lower = std::stoi(before.substr(0, before.find('<')));
  if (after.rfind(">=", 0) == 0) lower = std::stoi(after.substr(2));
  if (after.rfind("<=", 0) == 0) upper = std::stoi(after.substr(2));
  AGGREGATEPRED pred;
  // Any other kind word ends up as MIN.
  pred.type = kind == "count" ? AGGREGATEFUNCTION::COUNT
              : kind == "sum" ? AGGREGATEFUNCTION::SUM
              : kind == "max" ? AGGREGATEFUNCTION::MAX
              : kind == "times" ? AGGREGATEFUNCTION::TIMES
                              : AGGREGATEFUNCTION::MIN;
  pred.terms.push_back(TERM(TERM::KIND::VARIABLE, 0));
  AGGREGATEFUNCTION* function = AGGREGATEFUNCTION(pred).newAggregateFunction();
  function->initBounds();
  // Elements go in between initBounds and finishBounds, each added first and then reported as
  // undefined, since no atom has a truth value while the text is being read.
  for (const std::string& element : split(text.substr(open + 1, close - open - 1), ",")) {
    std::size_t colon = element.find(':');
    // "2:a" has weight 2 and atom a; a plain "a" has weight 1.
    int weight = colon == std::string::npos ? 1 : std::stoi(element.substr(0, colon));
    std::string name = trim(colon == std::string::npos ? element : element.substr(colon + 1));
    TERM value(weight, 0);
    function->addElement(value, groundAtom(name));
    function->notifyUndefinedTerm(value);
  }
  function->finishBounds();
  AGGREGATEATOM payload(function, {TERM(lower, 0), true}, {TERM(upper, 0), true}, false);
  ATOM atom(AGGREGATEFUNCTION::kindName(pred.type), nullptr, PREDICATE_NAMES::typeAggregate);
  atom.setAggregate(&payload);
  return GATOM(atom);
}

// The aggregates flag is only ever set, never cleared, so one variable can collect it over many
// bodies.
TCONJUNCTION<GLITERAL> parseBody(const std::string& text, bool& aggregates) {
  TCONJUNCTION<GLITERAL> body;
  for (const std::string& l : split(text, ",")) {
    if (l.empty()) continue;
    // The blank after "not" belongs to the test, so an atom named "nothing" stays positive.
    bool negative = l.rfind("not ", 0) == 0;
    std::string a = trim(negative ? l.substr(4) : l);
    if (a.find('#') != std::string::npos) {
      aggregates = true;
      body.add(GLITERAL(aggregateAtom(a), negative));
    } else {
      body.add(GLITERAL(groundAtom(a), negative));
    }
  }
  return body;
}

}  // namespace

// Reads up to each dot in turn; text after the last dot is ignored.
void parseGroundProgram(const std::string& text, GroundProgram& program) {
  std::size_t at = 0;
  while (true) {
    std::size_t dot = text.find('.', at);
    if (dot == std::string::npos) break;
    std::string statement = trim(text.substr(at, dot - at));
    at = dot + 1;
    if (statement.empty()) continue;
    if (statement.rfind(":~", 0) == 0) {
      // The bracket stands behind the dot, so it is searched from the new position, which then
      // moves past "]". For ":~ a. [2:1]" the body is "a", the weight 2 and the level 1.
      std::size_t open = text.find('[', at), colon = text.find(':', open),
                  close = text.find(']', open);
      int weight = std::stoi(text.substr(open + 1, colon - open - 1));
      int level = std::stoi(text.substr(colon + 1, close - colon - 1));
      at = close + 1;
      TCONJUNCTION<GLITERAL> body = parseBody(statement.substr(2), program.hasAggregates);
      // Weights are kept in thousandths: 2 becomes 2000, and 2000000 becomes 2000000000, which
      // still fits an int.
      program.weakConstraints.emplace_back(body, TERM(weight * 1000, 0), TERM(level, 0));
      if (static_cast<unsigned>(level) > program.levels) program.levels = level;
    } else if (statement.rfind(":-", 0) == 0) {
      program.constraints.emplace_back(parseBody(statement.substr(2), program.hasAggregates));
    } else {
      std::size_t arrow = statement.find(":-");
      TDISJUNCTION<GATOM> head;
      // Each head atom once, as the grounder collects a disjunction.
      for (const std::string& h : split(statement.substr(0, arrow), " v ")) {
        GATOM a = groundAtom(h);
        if (std::find(head.begin(), head.end(), a) == head.end()) head.add(a);
      }
      if (arrow == std::string::npos) {
        // A fact passes a null body, not an empty one.
        program.rules.emplace_back(&head, nullptr);
      } else {
        TCONJUNCTION<GLITERAL> body = parseBody(statement.substr(arrow + 2), program.hasAggregates);
        program.rules.emplace_back(&head, &body);
      }
    }
  }
}

MODEL_GENERATOR& EngineFixture::build(MODEL_GENERATOR::FLAGS flags, unsigned modelsWanted,
                                      const COST* bound, const COST* initialCost) {
  // Every atom the test needs must be loaded before this point, because the sizes below are fixed
  // from the table.
  GATOM::frozen = true;
  GATOMSET::SIZE = GINTERPRET::SIZE = static_cast<unsigned>(GATOM::h2iTable.size());
  modelsWantedValue = modelsWanted;
  unsigned levels = program.levels;
  COST defaultBound(levels, COST::NO_BOUND), zero(levels, 0);
  // On a repeated build the new generator is constructed before the old one is destroyed;
  // references to the old one are dead afterwards.
  generator = std::make_unique<MODEL_GENERATOR>(
      program.rules, program.constraints, program.weakConstraints, nullptr, nullptr, nullptr,
      modelsWantedValue, bound ? bound : &defaultBound, flags, nullptr, nullptr,
      program.hasAggregates, initialCost ? initialCost : &zero,
      !program.weakConstraints.empty(), !program.weakConstraints.empty(), false, false, levels,
      AGGREGATEATOM::aggregateFunctionsCount, std::vector<unsigned>{0, 2, 4},
      std::vector<unsigned>{0, 0, 0});
  return *generator;
}

bool EngineFixture::start(MODEL_GENERATOR::FLAGS flags) {
  build(flags);
  // Comes after build, which sets GINTERPRET::SIZE.
  interpretation = std::make_unique<GINTERPRET>(program.levels, UNDEFINED);
  // Switched on before init, so that values set by init are recorded too.
  interpretation->recording = true;
  chosenAtLevel.clear();
  return generator->init(*interpretation);
}

GATOM EngineFixture::at(const std::string& name) const {
  std::string full = name + "/0";
  ATOM atom(full.c_str(), nullptr, PREDICATE_NAMES::typeUndef);
  // A misspelt name throws here instead of reaching the frozen table as a new atom.
  if (GATOM::h2iTable.count(atom) == 0) throw std::runtime_error("no ground atom " + name);
  return GATOM(atom);
}

// Any value other than FALSE and MUST_BE_TRUE is derived as true.
bool EngineFixture::assume(const std::string& name, TruthValue v) {
  GATOM a = at(name);
  if (v == FALSE) generator->Propagate_Derive_False(a, *interpretation);
  else if (v == MUST_BE_TRUE) generator->Propagate_Derive_MustBeTrue(a, *interpretation);
  else generator->Propagate_Derive_True(a, *interpretation);
  return generator->Propagate(*interpretation);
}

void EngineFixture::openLevel() {
  ++generator->level;
  interpretation->pushMarker();
  // Noted before any choice of the new level, so undoing trims chosenTrue back to what lower
  // levels chose.
  chosenAtLevel.push_back(generator->chosenTrue.size());
}

void EngineFixture::undoToLevel(unsigned d) {
  MODEL_GENERATOR& g = *generator;
  g.counterTrail.undoToLevel(d);
  g.supportTrail.undoToLevel(d);
  g.intTrail.undoToLevel(d);
  // Needs one openLevel call for each level above d: going from 3 to 1 takes two markers and two
  // entries.
  while (g.level > d) {
    interpretation->undoToMarker();
    std::size_t keep = chosenAtLevel.back();
    chosenAtLevel.pop_back();
    while (g.chosenTrue.size() > keep) {
      // The membership is cleared first, as the index comes from the entry about to be popped.
      g.chosenTrueSet->membership[g.chosenTrue.back().getIndex()] = 0;
      g.chosenTrue.pop_back();
    }
    --g.level;
  }
  // Entries still queued belong to values that have just been taken back.
  g.propagationQueue.clear();
}
