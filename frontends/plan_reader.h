// The planning reader's checks and storing of declarations, statements and goal queries,
// called by the planning grammar with values it keeps and frees itself.
#pragma once

#include "frontends/plan_records.h"

// The if-part and the after-part of a statement, each absent (null) or a list; owned.
struct PlanCondition {
  PlanCondition(KLITERALS* ifPart, KLITERALS* afterPart) : ifPart(ifPart), afterPart(afterPart) {}
  PlanCondition(const PlanCondition&) = delete;
  PlanCondition& operator=(const PlanCondition&) = delete;
  ~PlanCondition() {
    delete ifPart;
    delete afterPart;
  }
  KLITERALS* ifPart;
  KLITERALS* afterPart;
};

// Reports and counts one input error at the current position.
void planError(const char* msg);

// Checks one statement and appends it to krules (also after a message).
void processRule(const KATOM* head, const KLITERALS* ifList, const KLITERALS* afterList,
                 bool guess);
// Checks one declaration, enters its name into fluents or actions and appends it to
// declarations. costs: "value:level" or null.
void processDecl(const KATOM* atom, const KLITERALS* requiresPart, const char* costs,
                 const KLITERALS* where);

// One declaration as read: without costs (costs null) it is also a guess under language C.
void planDeclaration(const KATOM* atom, const KLITERALS* requiresPart, const char* costs,
                     const KLITERALS* where);

// The statements; head null stands for "false", literal lists may be absent (null).
void causedStatement(const KATOM* head, const PlanCondition& condition);
void nonexecutableStatement(const KLITERALS* literals, const PlanCondition& condition);
void executableStatement(const KATOM* action, const PlanCondition& condition);
void inertialStatement(const KLITERALS* literals, const PlanCondition& condition);
void totalStatement(const KATOM* fluent, const PlanCondition& condition);
void defaultStatement(const KLITERALS* literals);
void noConcurrencyStatement();
void securePlanStatement();

// A goal query; it takes the literals. length < 0: written without a length.
void goalQuery(KLITERALS* literals, int length);
