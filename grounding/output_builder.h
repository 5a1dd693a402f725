// GroundingOutputBuilder: the interface through which a grounder hands over its ground
// rules, constraints and weak constraints, statement by statement.
#pragma once

#include "model/atom.h"
#include "model/literal.h"
#include "model/term.h"

// The kind of query the run answers; the builders only store it.
enum QUERY_TYPE : int { QUERY_NONE = 0, QUERY_BRAVE = 1, QUERY_CAUTIOUS = 2 };

// Set when a constraint's ground body is empty (violated in every answer set); the builder
// then writes a program without answer sets.
extern bool haveToExit;
// Set by the grammar when a query was read.
extern bool hasQuery;

// A statement is opened by startRule, startConstraint or startWeakConstraint (which return
// its number), filled through add2Head and add2Body, and closed by the matching stop
// operation. startBuilding comes once before all statements, stopBuilding once after.
class GroundingOutputBuilder {
 public:
  virtual void startBuilding() = 0;
  virtual void stopBuilding(bool stoppedEarly) = 0;
  virtual void stopBuilding(bool stoppedEarly) const = 0;
  virtual void simplifyGroundIDB() = 0;
  virtual void solvedByGrounding() {}
  virtual unsigned startRule() = 0;
  virtual void stopRule(unsigned statement) = 0;
  virtual unsigned startConstraint() = 0;
  // False when the constraint is violated in every answer set (no body literal left).
  virtual bool stopConstraint(unsigned statement) = 0;
  virtual unsigned startWeakConstraint() = 0;
  // The weight in thousandths and the level, both integer terms.
  virtual void stopWeakConstraint(unsigned statement, const TERM& weight,
                                  const TERM& level) = 0;
  virtual void startHead(unsigned statement) = 0;
  virtual void stopHead(unsigned statement) = 0;
  virtual void add2Head(unsigned statement, const ATOM& atom) = 0;
  virtual bool hasHead(unsigned statement) = 0;
  virtual void startBody(unsigned statement) = 0;
  virtual void stopBody(unsigned statement) = 0;
  // negative, not the literal's own flag, decides the sign of the body literal.
  virtual void add2Body(unsigned statement, bool negative, const TLITERAL<ATOM>& literal) = 0;
  virtual bool hasBody(unsigned statement) = 0;
  virtual void deleteHead(unsigned statement) = 0;
  virtual void deleteBody(unsigned statement) = 0;
  virtual void setQueryType(QUERY_TYPE type) = 0;
  // Registers a weak-constraint level so that the output lists it even without instances.
  virtual void notifyLevelForWeakConstraint(int level) = 0;

 protected:
  // Builders live as members or globals and are never deleted through this interface.
  ~GroundingOutputBuilder() = default;
};
