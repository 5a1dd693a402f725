// The front-end entry points the driver calls: the readers of diagnosis, SQL3 and
// planning files with their input handles, and the planning hook after parsing.
#pragma once

#include <cstdio>

// The open file of the reader about to run.
extern FILE* diagyyin;
extern FILE* sqlyyin;
extern FILE* planyyin;
// For the diagnosis reader: false reads hypotheses (".hyp"), true observations (".obs").
extern bool diagParseLiterals;

// Each reads its whole input file; errors go through yyerror. The driver ignores the result.
int diagyyparse();
int sqlyyparse();
int planyyparse();

// Translates the action description read into rules once all input is read.
void PlanCallbackAfterParsing();

// CreateDiagnosis, InheritanceRewriting and the hypothesis and observation lists join
// these once the program model they work on exists.
