// The front-end entry points the driver calls: the readers of diagnosis, SQL3 and
// planning files with their input handles, the planning hook after parsing, the diagnosis
// translation and the object rewriting.
#pragma once

#include <cstdio>
#include <vector>

#include "driver/program.h"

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

// A diagnosis hypothesis: the atom and its weight as written (0 when it has none).
struct WEIGHTEDATOM : ATOM {
  WEIGHTEDATOM(const ATOM& atom, unsigned weight) : ATOM(atom), weight(weight) {}
  unsigned weight;
};
// The hypotheses and observations read, in reading order.
extern std::vector<WEIGHTEDATOM> diagH;
extern std::vector<TLITERAL<ATOM> > diagO;

// Translates the diagnosis problem into rules, constraints and weak constraints appended
// to the three vectors.
void CreateDiagnosis(std::vector<TRULE<ATOM, TLITERAL<ATOM> > >& rules,
                     std::vector<TCONSTRAINT<TLITERAL<ATOM> > >& constraints,
                     std::vector<TWEAKCONSTRAINT<TLITERAL<ATOM> > >& weakConstraints,
                     const std::vector<WEIGHTEDATOM>& hypotheses,
                     const std::vector<TLITERAL<ATOM> >& observations);

class MODEL_GENERATOR;
class INTERPRET;
class GINTERPRET;
// The model callback of the diagnosis front-ends: prints the diagnosis an answer set holds
// (given as either interpretation; any pointer may be null). Always true.
bool DiagCallback(MODEL_GENERATOR* generator, const INTERPRET* interpretation,
                  const GINTERPRET* model);

// Rewrites the facts and rules of all objects into an ordinary program.
void InheritanceRewriting(const std::vector<OID>& objects);
