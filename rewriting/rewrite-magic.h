// The magic-sets rewriter: specialises the rules of a program to a query. Built once per
// run over the program containers, used once and destroyed.
#pragma once

#include <set>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

#include "model/atom.h"
#include "model/conjunction.h"
#include "model/constraint.h"
#include "model/disjunction.h"
#include "model/literal.h"
#include "model/names_table.h"
#include "model/rule.h"
#include "model/term.h"

// What produced an adornment: the query, a rule with one head atom, a rule with several.
enum class AG_TYPE : unsigned { query = 0, singleHead = 1, disjunctive = 2 };

// Which rules of an adorned predicate's base predicate a worklist entry adorns: all of them,
// all but the source rule at the source position, or only the source rule.
enum class TARGET : unsigned { all = 1, allButSource = 2, onlySource = 3 };

// The identity of what produced an adornment: a rule, held as its position in the
// rewriter's rule order (never as an address, so the rule vector may move), or the ground
// query's conjunction. Compared by identity only.
struct ADORNMENT_GENERATOR {
  static constexpr unsigned queryConjunction = ~0u;
  unsigned rule = queryConjunction;

  bool isRule() const { return rule != queryConjunction; }
  bool operator==(const ADORNMENT_GENERATOR&) const = default;
};

// Where a registered name came from; position is 1-based over the generator's head atoms
// followed by its body literals (0 for the literals of a query with variables, the 0-based
// query index for a ground query).
struct SOURCE {
  AG_TYPE kind;
  ADORNMENT_GENERATOR generator;
  unsigned position;
  bool done;
};

class MagicSets {
 public:
  using RULE = TRULE<ATOM, TLITERAL<ATOM> >;
  using LITERAL = TLITERAL<ATOM>;
  using BODY = TCONJUNCTION<TLITERAL<ATOM> >;
  using HEAD = TDISJUNCTION<ATOM>;
  using CONSTRAINT = TCONSTRAINT<TLITERAL<ATOM> >;
  using WEAKCONSTRAINT = TWEAKCONSTRAINT<TLITERAL<ATOM> >;
  using QUERY = TCONJUNCTION<TLITERAL<ATOM> >;
  using WORKLIST = std::vector<std::pair<NAMES_ITEM, TARGET> >;

  // rules is rewritten in place; the constraints, weak constraints and the query are read.
  // Construction only reads the rules: they are reordered (facts first) only once rewrite
  // goes ahead.
  MagicSets(std::vector<RULE>& rules, const std::vector<CONSTRAINT>& constraints,
            const std::vector<WEAKCONSTRAINT>& weakConstraints, const QUERY* query,
            bool groundQuery);
  MagicSets(const MagicSets&) = delete;
  MagicSets& operator=(const MagicSets&) = delete;

  // Replaces the rules by the magic-sets program for the query: facts, modified rules,
  // magic rules, the query rule. Leaves them exactly as they were when the query binds
  // nothing (and magic sets were not asked for explicitly) or a non-ground query has no
  // "#query" rule.
  void rewrite(bool groundQuery);
  // Gives every generated magic predicate a printable name ('#' becomes '_').
  void normalizeMagicPredicateNames();

  // ---- Names -------------------------------------------------------------------------

  // The text after the last '#' (empty when there is none).
  static std::string getAdornment(const char* name);
  // The name read as adorned by its text: a "#query" name when its first and last '#'
  // differ, any other name when it does not start with '#' and contains one; an adorned
  // name loses its last '#' and what follows. The rewriter itself decides by the names it
  // adorned (this reading misses adorned hidden names such as "#choice-out_1/1#b").
  static std::string getUnadornedName(const char* name);
  // Whether some head atom is of the base predicate of name.
  bool predIsInHead(const NAMES_ITEM& name, const HEAD& head) const;

  // The atom over the same arguments whose predicate is the atom's name, '#' and the
  // adornment, interned with the atom's own kind and remembered as adorned.
  ATOM buildAdornedAtom(const ATOM& atom, const char* adornment);
  // buildAdornedAtom with "f" for variables and non-ground function terms, "b" otherwise.
  ATOM adornQueryAtom(const ATOM& atom);
  // Whether the predicate is one this rewriter adorned; its base predicate and adornment.
  bool isAdorned(unsigned predicate) const;
  unsigned basePredicate(unsigned predicate) const;
  const std::string& adornmentOf(unsigned predicate) const;

  // ---- The worklist ------------------------------------------------------------------

  // Records that the literal's predicate is needed, from that source.
  void insertPredicate(const LITERAL& literal, unsigned position, AG_TYPE kind,
                       ADORNMENT_GENERATOR generator);
  const WORKLIST& getWorklist() const { return worklist; }
  // The source entry of a registered predicate, null when it has none.
  const SOURCE* getSource(unsigned predicate) const;
  unsigned getNumberOfFacts() const { return numberOfFacts; }
  // The rule at a position of the rewriter's rule order (facts first).
  const RULE& ruleAt(unsigned position) const { return rules[order[position]]; }
  // The positions of the non-fact rules with the predicate in their head, once per
  // occurrence.
  const std::vector<unsigned>* rulesDefining(unsigned predicate) const;

  // ---- Helpers over atoms and bound sets -----------------------------------------------

  // The atom at a 1-based position, head atoms first, then body literals (sign dropped).
  static ATOM getAtomByPos(const HEAD& head, const BODY& body, unsigned position);
  // Every variable argument is bound.
  static bool fullyBound(const LITERAL& literal, const std::set<TERM>& bound);
  // Some argument is not a variable or is a bound variable (false without arguments).
  static bool hasBoundTerms(const ATOM& atom, const std::set<TERM>& bound);
  // Adds the variable arguments (not those inside function terms).
  static void updateBoundVars(std::set<TERM>& bound, const LITERAL& literal);

  // ---- Sideways information passing --------------------------------------------------

  // The rule adorned for the adorned head name: the first head atom takes the name and the
  // body literals are ordered so that they pass bindings on. When shifted is non-zero, the
  // last shifted body literals are head atoms that shiftHead moved into the body; then
  // shiftedLiterals receives, per new body literal, whether it is one of them. The new body
  // keeps the order of choice (only generate reads it; every body leaving the rewriter is
  // rebuilt positive literals first).
  RULE adornRule(const RULE& rule, const NAMES_ITEM& name, AG_TYPE kind,
                 ADORNMENT_GENERATOR generator, unsigned shifted = 0,
                 std::vector<bool>* shiftedLiterals = nullptr);
  // Adorns one literal under the bound set, registers it and appends it to body.
  void adornAndAddLiteralToBody(const LITERAL& literal, BODY& body, AG_TYPE kind,
                                ADORNMENT_GENERATOR generator, const std::set<TERM>& bound);
  // The literal's position in the generator rule.
  unsigned getLiteralPosition(const LITERAL& literal, ADORNMENT_GENERATOR generator,
                              AG_TYPE kind) const;

  // ---- Magic, modified and query rules -------------------------------------------------

  // "magic#" and the atom's name over its arguments at "b" positions.
  ATOM magic(const ATOM& atom);
  // The rule with atom as its only head atom, every other head atom moved into the body as
  // a negative literal; appended receives how many were moved.
  static RULE shiftHead(const ATOM& atom, const RULE& rule, unsigned* appended = nullptr);
  // Whether the modified rule for atom adorned as name may be left out (optimised only).
  bool redundancy(const HEAD& head, const ATOM& atom, const NAMES_ITEM& name) const;
  // The magic rules of an adorned rule.
  std::vector<RULE> generate(const RULE& adornedRule);
  // The modified rule: when the unshifted head had several atoms, the body literals marked
  // in shiftedLiterals (the head atoms shiftHead moved, never an original body literal) go
  // back into the head; then one magic literal per head atom goes in front of the body.
  // adornedRule is changed too.
  RULE modify(RULE& adornedRule, const HEAD& unshiftedHead,
              const std::vector<bool>& shiftedLiterals);
  // Seed facts and query magic rules of the adorned query rule.
  std::vector<RULE> buildMagicQueryRules(const RULE& queryRule);
  // Adorns the query and fills the worklist; false when the rewriting is not to be done.
  bool rewriteQuery(bool groundQuery, RULE& queryRule, std::vector<RULE>& queryMagicRules);

  // ---- Removing adornments -----------------------------------------------------------

  // Copies of rules[first..] with every adorned atom back on its base predicate and bodies
  // rebuilt positive literals first; magic atoms stay.
  std::vector<RULE> stripOffAdornments(const std::vector<RULE>& rules, std::size_t first) const;

 private:
  struct ADORNED {
    unsigned base;
    std::string adornment;
  };

  ATOM adornedAtom(const ATOM& atom, const std::string& name, const std::string& adornment);
  WORKLIST::iterator findOnWorklist(const char* name);
  bool isReady(const LITERAL& literal, const std::set<TERM>& bound) const;
  bool isBetter(const LITERAL& candidate, const LITERAL& best,
                const std::set<TERM>& bound) const;
  void processAdornedRule(RULE& adorned, const std::vector<bool>& shiftedLiterals,
                          const HEAD& head, const ATOM& headAtom, const NAMES_ITEM& name,
                          std::vector<RULE>& magicRules, std::vector<RULE>& modifiedRules);

  std::vector<RULE>& rules;
  // Position in the rule order to index in rules: the facts first, as the exchange of the
  // construction puts them, applied to rules only when the rewriting goes ahead.
  std::vector<unsigned> order;
  unsigned numberOfFacts = 0;
  // The driver builds the rewriter only when the constraints are the query's own and there
  // are no weak constraints; they are kept for reference, not read.
  [[maybe_unused]] const std::vector<CONSTRAINT>& constraints;
  [[maybe_unused]] const std::vector<WEAKCONSTRAINT>& weakConstraints;
  const QUERY* query;
  [[maybe_unused]] bool groundQuery;
  WORKLIST worklist;
  std::set<NAMES_ITEM> magicNames;
  // Keyed by predicate index (one per interned name while the rewriter runs).
  std::unordered_map<unsigned, SOURCE> sources;
  std::unordered_map<unsigned, std::vector<unsigned> > headTable;
  // Every predicate this rewriter adorned, to its base predicate and adornment.
  std::unordered_map<unsigned, ADORNED> adorned;
};
