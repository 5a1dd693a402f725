// CollectingOutputBuilder: a grounding builder that keeps the ground program in memory,
// in GroundIDB, GroundConstraints and GroundWConstraints over interned ground atoms.
#pragma once

#include <unordered_map>
#include <vector>

#include "grounding/output_builder.h"
#include "model/conjunction.h"
#include "model/disjunction.h"
#include "model/gatom.h"
#include "model/literal.h"

// Head atoms and body literals are interned as GATOMs (an aggregate literal becomes its
// ground aggregate atom, with its element set); a repeated head atom or body literal of
// one statement is kept once. A negated #min or #max literal whose set may still end empty
// also needs a non-empty set: the body gets a hidden atom defined by one rule per element. Statements without head and body (the grounder's facts,
// which it keeps in its interpretation) are dropped, and so are weak constraints of weight 0.
// When grounding ends, the facts of the interpretation decide the literals over their atoms
// (the grounder may find a fact after it has built statements over it): statements they
// satisfy are dropped, true positive body literals are left out, and a weak constraint left
// without literals moves to ViolatedWConstraints.
class CollectingOutputBuilder : public GroundingOutputBuilder {
 public:
  CollectingOutputBuilder() = default;
  CollectingOutputBuilder(const CollectingOutputBuilder&) = delete;
  CollectingOutputBuilder& operator=(const CollectingOutputBuilder&) = delete;
  ~CollectingOutputBuilder() = default;

  void startBuilding() override {}
  void stopBuilding(bool) override { simplifyByFacts(); }
  void stopBuilding(bool) const override {}
  void simplifyGroundIDB() override {}
  unsigned startRule() override { return startStatement(); }
  void stopRule(unsigned statement) override;
  unsigned startConstraint() override { return startStatement(); }
  // An empty constraint is kept (no answer set satisfies it) and reported as violated.
  bool stopConstraint(unsigned statement) override;
  unsigned startWeakConstraint() override { return startStatement(); }
  void stopWeakConstraint(unsigned statement, const TERM& weight, const TERM& level) override;
  void startHead(unsigned) override {}
  void stopHead(unsigned) override {}
  void add2Head(unsigned statement, const ATOM& atom) override;
  bool hasHead(unsigned) override { return !head.empty(); }
  void startBody(unsigned) override {}
  void stopBody(unsigned) override {}
  void add2Body(unsigned statement, bool negative, const TLITERAL<ATOM>& literal) override;
  bool hasBody(unsigned) override { return !body.empty(); }
  void deleteHead(unsigned) override { head = TDISJUNCTION<GATOM>(); }
  void deleteBody(unsigned) override { body = TCONJUNCTION<TLITERAL<GATOM> >(); }
  void setQueryType(QUERY_TYPE) override {}
  void notifyLevelForWeakConstraint(int) override {}

 private:
  static void simplifyByFacts();
  unsigned startStatement() {
    head = TDISJUNCTION<GATOM>();
    body = TCONJUNCTION<TLITERAL<GATOM> >();
    return statementCount++;
  }

  // The hidden atom that holds when an element of the aggregate atom's set is true, with
  // its rules added the first time.
  GATOM nonEmptyAtom(const GATOM& aggregate);

  std::unordered_map<unsigned, GATOM> nonEmpty;  // by aggregate atom index
  TDISJUNCTION<GATOM> head;
  TCONJUNCTION<TLITERAL<GATOM> > body;
  unsigned statementCount = 1;
};
