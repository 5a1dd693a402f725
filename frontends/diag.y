/* The grammar of hypothesis and observation files: a sequence of literals, each ended by
   "." and, for a hypothesis, optionally followed by its weight in brackets. */

%code requires {
#include <vector>

class TERM;
class ATOM;
template <class A> class TLITERAL;
}

%{
#include <cstdlib>
#include <string>
#include <utility>

#include "driver/grammar.h"
#include "driver/parse_state.h"
#include "frontends/diag.h"
#include "model/atom.h"
#include "model/literal.h"
#include "model/term.h"

// The generated parser is wrapped by diagyyparse (end of file), which starts the scanner on
// the new input and counts the error that ended a parse.
#define diagyyparse parseDiagnosisInput

namespace {

using Literal = TLITERAL<ATOM>;

// An atom of name/arity, its predicate made rule-defined; takes name and terms.
ATOM* readAtom(char* name, std::vector<TERM>* terms) {
  std::string full = std::string(name) + "/" + std::to_string(terms ? terms->size() : 0);
  ATOM* atom = new ATOM(full.c_str(), terms, PREDICATE_NAMES::typeUndef);
  delete[] name;
  delete terms;
  setAtomIDB(*atom);
  return atom;
}

Literal* readLiteral(ATOM* atom, bool negative) {
  Literal* literal = new Literal(std::move(*atom), negative);
  delete atom;
  return literal;
}

// NUMBER texts have one to nine digits, so they fit.
int numberValue(char* text) {
  int value = std::atoi(text);
  delete[] text;
  return value;
}

void storeLiteral(Literal* literal, char* weightText) {
  if (weightText == nullptr) {
    storeDiagnosisLiteral(*literal, nullptr);
  } else {
    unsigned weight = static_cast<unsigned>(numberValue(weightText));
    storeDiagnosisLiteral(*literal, &weight);
  }
  delete literal;
}

}  // namespace
%}

%define api.prefix {diagyy}
%define parse.error simple

%union {
  /* ID and NUMBER texts: new[]-allocated copies made by the scanner. */
  char* string;
  TERM* term;
  std::vector<TERM>* terms;
  ATOM* atom;
  TLITERAL<ATOM>* literal;
}

/* Token numbers are fixed: the scanner and every reader of the token stream rely on them. */
%token <string> ID 258
%token <string> NUMBER 259
%token LONG_NUMBER 260
%token COMMA 261 ","
%token DOT 262 "."
%token PAREN_OPEN 263 "("
%token PAREN_CLOSE 264 ")"
%token NOT 265
%token BRACKET_OPEN 266 "["
%token BRACKET_CLOSE 267 "]"

%type <literal> diag_literal
%type <atom> diag_atom
%type <terms> diag_terms
%type <term> diag_term

%destructor { delete[] $$; } <string>
%destructor { delete $$; } <term> <terms> <atom> <literal>

%start diag_input

%%

diag_input:
    %empty
  | diag_input diag_literal "." { storeLiteral($2, nullptr); }
  | diag_input diag_literal "." "[" NUMBER "]" { storeLiteral($2, $5); }
  ;

diag_literal:
    diag_atom { $$ = readLiteral($1, false); }
  | NOT diag_atom { $$ = readLiteral($2, true); }
  ;

diag_atom:
    ID { $$ = readAtom($1, nullptr); }
  | ID "(" diag_terms ")" { $$ = readAtom($1, $3); }
  ;

diag_terms:
    diag_term { $$ = new std::vector<TERM>{*$1}; delete $1; }
  | diag_terms "," diag_term { $$ = $1; $$->push_back(*$3); delete $3; }
  ;

/* These files have no variables: an identifier is a constant whatever its first letter. */
diag_term:
    ID { $$ = new TERM($1); delete[] $1; }
  | NUMBER
      {
        int value = numberValue($1);
        if (value > MaxIntegerSeen) MaxIntegerSeen = value;
        $$ = new TERM(value, 0);
      }
  ;

%%

#undef diagyyparse

int diagyyparse() {
  diagyyrestart(diagyyin);
  int result = parseDiagnosisInput();
  // A syntax error or a full stack leaves the rest of the file unread, so the run must not
  // pass.
  if (result != 0) ++parser_errors;
  return result;
}
