// The diagnosis front-end's own interface: the reader's scanner and error hooks, the store
// of what it reads, and the atoms, names and refusals its encodings share.
#pragma once

#include <cstdio>
#include <string>
#include <vector>

#include "frontends/frontends.h"

// The reader's scanner: the next token of diagyyin (0 at its end); ID and NUMBER leave a
// new[]-allocated copy of their text in diagyylval.string, which the parser deletes.
int diagyylex();
// Makes input the scanner's input and drops whatever it still held of the previous one.
void diagyyrestart(FILE* input);
// The end of a file is the end of the input.
extern "C" int diagyywrap();
// Hands the message to yyerror (file, line, final "."); counts nothing.
int diagyyerror(const char* msg);

// Makes the atom's predicate rule-defined; its facts in EDB move to IDB as bodiless rules.
void setAtomIDB(ATOM& atom);
// Stores one literal read from a hypothesis or an observation file (per diagParseLiterals),
// with its weight when one was written (weight null: none). Ends the run on a weight that
// the selected variant does not allow.
void storeDiagnosisLiteral(const TLITERAL<ATOM>& literal, const unsigned* weight);

using DiagRules = std::vector<TRULE<ATOM, TLITERAL<ATOM> > >;
using DiagConstraints = std::vector<TCONSTRAINT<TLITERAL<ATOM> > >;
using DiagBody = TCONJUNCTION<TLITERAL<ATOM> >;

// An atom of the predicate fullName (its "/" suffix included) made rule-defined: facts the
// theory gave it move to IDB.
ATOM ruleDefinedAtom(const std::string& fullName, const std::vector<TERM>& args);
// An atom of a predicate the encodings generate: name gets the "/" arity suffix, and the
// predicate becomes rule-defined (facts the theory gave it move to IDB).
ATOM generatedAtom(const std::string& name, const std::vector<TERM>& args);
// The string constant naming hypothesis number i ("1", "2", ...; "0" starts the chain).
TERM hypothesisNumber(unsigned i);
// Whether the predicate's name up to its first "/" is exactly name.
bool hasPlainName(unsigned predicate, const char* name);
// The rule head :- body (body null: a fact), appended to rules.
void appendRule(DiagRules& rules, const ATOM& head, const DiagBody* body);
// Writes the message and a line end to standard error and ends the process with status 1.
[[noreturn]] void refuseDiagnosis(const char* message);

// The subset-minimality test over the first theoryRules rules and theoryConstraints
// constraints: primed copies of the theory per left-out hypothesis and the chain that
// demands every chosen hypothesis be needed.
void RewritePos(DiagRules& rules, unsigned theoryRules, const std::vector<WEIGHTEDATOM>& hypotheses,
                const std::vector<TLITERAL<ATOM> >& observations, DiagConstraints& constraints,
                unsigned theoryConstraints);
