/* The planning-language grammar for action descriptions in K and C: sections of
   declarations and statements, goal queries, literals, built-ins and terms. */

%code requires {
#include <string>
#include <vector>

#include "frontends/plan_reader.h"
}

/* Before the parser's own names: yyerror here is the shared error writer. */
%code top {
#include "driver/grammar.h"
#include "driver/options.h"
#include "driver/parse_state.h"
}

%{
#include <cstdlib>
#include <cstring>
#include <string>

#include "frontends/frontends.h"
#include "frontends/plan_reader.h"

int planyylex();
void planyyerror(const char* msg);

#define YYINITDEPTH 200
#define YYMAXDEPTH 10000

namespace {

char* copyText(const std::string& text) {
  char* copy = static_cast<char*>(std::malloc(text.size() + 1));
  std::memcpy(copy, text.c_str(), text.size() + 1);
  return copy;
}

// The atom name(terms), or name alone when terms is null; takes both.
KATOM* makeAtom(bool negated, char* name, std::vector<std::string>* terms) {
  KATOM* atom = new KATOM(negated, name, nullptr);
  if (terms != nullptr)
    for (const std::string& term : *terms) atom->push_back_param(term.c_str());
  std::free(name);
  delete terms;
  return atom;
}

// A built-in over one to three argument texts, which it takes.
KATOM* makeBuiltin(const char* name, char* first, char* second = nullptr, char* third = nullptr) {
  KPARAMS params(first, second, third);
  std::free(first);
  std::free(second);
  std::free(third);
  return new KATOM(false, name, &params);
}

KLITERAL* makeLiteral(bool naf, KATOM* atom) {
  KLITERAL* literal = new KLITERAL{naf, std::move(*atom)};
  delete atom;
  return literal;
}

KLITERALS* appendLiteral(KLITERALS* literals, KLITERAL* literal) {
  if (literals == nullptr) literals = new KLITERALS();
  literals->push_back(std::move(*literal));
  delete literal;
  return literals;
}

bool startsUpper(const char* text) { return text[0] >= 'A' && text[0] <= 'Z'; }

// The text of a number term, checked against the integer bound.
int checkedInteger(int value) {
  if (MaxInteger != -1 && value > MaxInteger) planError("number outside of given integer range");
  return value;
}

char* costValueName(char* name) {
  if (!startsUpper(name))
    planError("Action costs or cost levels should be 'time', a number, or a variable");
  return name;
}

char* costSpec(char* value, char* level) {
  costsUsed = true;
  std::string text = std::string(value) + ":" + (level != nullptr ? level : "1");
  if (level != nullptr) costLevelsUsed = true;
  std::free(value);
  std::free(level);
  return copyText(text);
}

}  // namespace
%}

%define api.prefix {planyy}
%define parse.error simple

%union {
  char* text;  /* malloc'd */
  int number;
  KATOM* atom;
  std::vector<std::string>* terms;
  KLITERAL* literal;
  KLITERALS* literals;  /* null: an absent list */
  PlanCondition* condition;
}

%token <text> PLAN_ID PLAN_NUMBER
%token PLAN_BAD
%token PLAN_INITIALLY "initially" PLAN_GOAL "goal" PLAN_CAUSED "caused" PLAN_IF "if"
%token PLAN_AFTER "after" PLAN_ACTIONS "actions" PLAN_FLUENTS "fluents"
%token PLAN_NONEXECUTABLE "nonexecutable" PLAN_EXECUTABLE "executable"
%token PLAN_NOCONCURRENCY "noConcurrency" PLAN_SECUREPLAN "securePlan"
%token PLAN_INERTIAL "inertial" PLAN_ALWAYS "always" PLAN_DEFAULT "default"
%token PLAN_REQUIRES "requires" PLAN_COSTS "costs" PLAN_WHERE "where" PLAN_TOTAL "total"
%token PLAN_FORBIDDEN "forbidden" PLAN_TIME "time" PLAN_FALSE "false" PLAN_NOT "not"
%token PLAN_COMMA "," PLAN_DOT "." PLAN_COLON ":" PLAN_PLUS "+" PLAN_TIMES "*"
%token PLAN_EQUALS "=" PLAN_OPEN "(" PLAN_CLOSE ")" PLAN_EQ "==" PLAN_LT "<" PLAN_GT ">"
%token PLAN_LE "<=" PLAN_GE ">=" PLAN_QUESTION "?" PLAN_ANON "_" PLAN_MAXINT "#maxint"
%token PLAN_INT "#int" PLAN_SUCC "#succ" PLAN_BAR "|" PLAN_MINUS "-" PLAN_NE "!="

%type <text> plan_name plan_term plan_compare_op plan_arith_op cost_value cost_spec
%type <number> plan_number plan_int
%type <atom> plan_atom plan_prop_atom plan_builtin caused_head
%type <terms> plan_terms
%type <literal> plan_literal
%type <literals> plan_literals requires_opt where_opt
%type <condition> plan_condition

%destructor { std::free($$); } <text>
%destructor { delete $$; } <atom> <terms> <literal> <literals> <condition>

%%

plan_file:
    plan_sections
  | error { ++parser_errors; }
  ;

plan_sections:
    %empty
  | plan_sections decl_section
  | plan_sections stmt_section
  ;

decl_section:
    "actions" { declType = 0; } ":" decl_list
  | "fluents" { declType = 1; } ":" decl_list
  ;

decl_list:
    plan_decl
  | decl_list plan_decl
  ;

plan_decl:
    plan_atom requires_opt "."
      {
        planDeclaration($1, $2, nullptr, nullptr);
        delete $1;
        delete $2;
      }
  | plan_atom requires_opt "costs" cost_spec { timeAllowed = true; } where_opt
      { timeAllowed = false; } "."
      {
        planDeclaration($1, $2, $4, $6);
        delete $1;
        delete $2;
        std::free($4);
        delete $6;
      }
  ;

requires_opt:
    %empty { $$ = nullptr; }
  | "requires" plan_literals { $$ = $2; }
  ;

where_opt:
    %empty { $$ = nullptr; }
  | "where" plan_literals { $$ = $2; }
  ;

cost_spec:
    cost_value { $$ = costSpec($1, nullptr); }
  | cost_value ":" cost_value { $$ = costSpec($1, $3); }
  ;

cost_value:
    "time" { $$ = copyText("T$1"); }
  | plan_int { $$ = copyText(std::to_string($1)); }
  | plan_name { $$ = costValueName($1); }
  ;

stmt_section:
    "initially" { init = true; } ":" stmt_list
  | "always" { init = false; } ":" stmt_list
  | "goal" ":" goal_query
  ;

stmt_list:
    plan_statement "."
  | stmt_list plan_statement "."
  ;

caused_head:
    plan_atom { $$ = $1; }
  | "false" { $$ = nullptr; }
  ;

plan_condition:
    %empty { $$ = new PlanCondition(nullptr, nullptr); }
  | "if" plan_literals { $$ = new PlanCondition($2, nullptr); }
  | "after" plan_literals { $$ = new PlanCondition(nullptr, $2); }
  | "if" plan_literals "after" plan_literals { $$ = new PlanCondition($2, $4); }
  ;

plan_statement:
    "caused" caused_head plan_condition { causedStatement($2, *$3); delete $2; delete $3; }
  | plan_atom { PlanCondition none(nullptr, nullptr); causedStatement($1, none); delete $1; }
  | "nonexecutable" plan_literals plan_condition
      { nonexecutableStatement($2, *$3); delete $2; delete $3; }
  | "forbidden" plan_literals
      { PlanCondition condition($2, nullptr); causedStatement(nullptr, condition); }
  | "forbidden" plan_literals "after" plan_literals
      { PlanCondition condition($2, $4); causedStatement(nullptr, condition); }
  | "executable" plan_atom plan_condition
      { executableStatement($2, *$3); delete $2; delete $3; }
  | "inertial" plan_literals plan_condition
      { inertialStatement($2, *$3); delete $2; delete $3; }
  | "total" plan_atom plan_condition { totalStatement($2, *$3); delete $2; delete $3; }
  | "default" plan_literals { defaultStatement($2); delete $2; }
  | "noConcurrency" { noConcurrencyStatement(); }
  | "securePlan" { securePlanStatement(); }
  ;

goal_query:
    plan_literals "?" "(" plan_number ")" { goalQuery($1, $4); }
  | plan_literals "?" { goalQuery($1, -1); }
  ;

plan_literals:
    %empty { $$ = nullptr; }
  | plan_literal { $$ = appendLiteral(nullptr, $1); }
  | plan_literals "," plan_literal { $$ = appendLiteral($1, $3); }
  ;

plan_literal:
    plan_atom { $$ = makeLiteral(false, $1); }
  | "not" plan_atom
      {
        if (OptionFrontend == 6) planError("Negation as failure not allowed in Planning Language C");
        $$ = makeLiteral(true, $2);
      }
  | plan_builtin { $$ = makeLiteral(false, $1); }
  ;

plan_atom:
    plan_prop_atom { $$ = $1; }
  | plan_name "(" plan_terms ")" { $$ = makeAtom(false, $1, $3); }
  | "-" plan_name "(" plan_terms ")" { $$ = makeAtom(true, $2, $4); }
  ;

plan_prop_atom:
    plan_name { $$ = makeAtom(false, $1, nullptr); }
  | "-" plan_name { $$ = makeAtom(true, $2, nullptr); }
  ;

plan_builtin:
    "#int" "(" plan_term ")" { $$ = makeBuiltin("#int", $3); }
  | "#succ" "(" plan_term "," plan_term ")" { $$ = makeBuiltin("#succ", $3, $5); }
  | plan_compare_op "(" plan_term "," plan_term ")"
      { $$ = makeBuiltin($1, $3, $5); std::free($1); }
  | plan_term plan_compare_op plan_term { $$ = makeBuiltin($2, $1, $3); std::free($2); }
  | plan_arith_op "(" plan_term "," plan_term "," plan_term ")"
      { $$ = makeBuiltin($1, $3, $5, $7); std::free($1); }
  | plan_term "=" plan_term plan_arith_op plan_term
      { $$ = makeBuiltin($4, $3, $5, $1); std::free($4); }
  ;

plan_compare_op:
    "==" { $$ = copyText("=="); }
  | "!=" { $$ = copyText("!="); }
  | "<" { $$ = copyText("<"); }
  | ">" { $$ = copyText(">"); }
  | "<=" { $$ = copyText("<="); }
  | ">=" { $$ = copyText(">="); }
  ;

plan_arith_op:
    "+" { $$ = copyText("+"); }
  | "*" { $$ = copyText("*"); }
  ;

plan_terms:
    plan_term { $$ = new std::vector<std::string>{$1}; std::free($1); }
  | plan_terms "," plan_term { $1->emplace_back($3); std::free($3); $$ = $1; }
  ;

plan_term:
    plan_name { $$ = $1; }
  | plan_int { $$ = copyText(std::to_string($1)); }
  | "_" { $$ = copyText("_"); }
  | "time"
      {
        if (!timeAllowed) planError("Keyword 'time' not allowed here");
        $$ = copyText("T$1");
      }
  ;

plan_int:
    plan_number { $$ = checkedInteger($1); }
  | "#maxint"
      {
        if (MaxInteger == -1) planError("#maxint used but no upper integer bound (option -N) given");
        $$ = MaxInteger;
      }
  ;

plan_number:
    PLAN_NUMBER
      {
        $$ = static_cast<int>(std::strtoul($1, nullptr, 10));
        if ($$ > MaxIntegerSeen) MaxIntegerSeen = $$;
        std::free($1);
      }
  ;

plan_name: PLAN_ID { $$ = $1; } ;

%%

#undef yyerror
void planyyerror(const char* msg) { yyerror(msg); }
