/* The rule-language grammar: the token numbers shared with the scanner, the semantic
   values, the statements with their error recovery, and the heads, bodies and terms. */

%code requires {
#include <utility>
#include <vector>

class TERM;
class ATOM;
class BUILTIN_TYPE;
struct AGGREGATEPRED;
template <class A> class TLITERAL;
template <class L> class TCONJUNCTION;
template <class A> class TDISJUNCTION;
template <class A, class L> class TRULE;
template <class A, class L> class TCHOICE;
}

%{
#include <charconv>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <iostream>
#include <memory>
#include <string>

#include "driver/equality.h"
#include "driver/exit.h"
#include "driver/grammar.h"
#include "driver/grammar_seams.h"
#include "driver/odbc.h"
#include "driver/parse_state.h"
#include "driver/parser_terms.h"
#include "driver/program.h"
#include "driver/program_flags.h"
#include "driver/rule_construction.h"
#include "driver/safety.h"
#include "driver/scanner.h"
#include "model/builtin.h"
#include "model/choice.h"
#include "model/complex_term.h"
#include "model/constraint.h"
#include "model/print_list.h"
#include "model/rule.h"
#include "model/terms_interner.h"

// The generated parser is wrapped by yyparse (end of file), which restarts the scanner on
// a new input and counts a stack overflow as an input error.
#define yyparse parseInput

// 200 stack entries at first, doubled when full, at most 10000.
#define YYINITDEPTH 200
#define YYMAXDEPTH 10000

// At the end of a statement, when no lookahead has been read and no error is being recovered
// from, the next token is the first of a statement: the scanner may store plain facts itself.
#define AT_STATEMENT_START()                                               \
  do {                                                                     \
    if (yychar == YYEMPTY && yyerrstatus == 0) scannerAtStatementStart(); \
  } while (false)

int MaxIntegerSeen = 0;
bool hasQuery = false;

namespace {

using Rule = TRULE<ATOM, TLITERAL<ATOM> >;
using Rules = std::vector<Rule>;
using Body = TCONJUNCTION<TLITERAL<ATOM> >;
using Head = TDISJUNCTION<ATOM>;
using Literal = TLITERAL<ATOM>;
using Choice = TCHOICE<ATOM, TLITERAL<ATOM> >;
using Guard = std::pair<TERM, bool>;
using Weights = std::pair<TERM, TERM>;

void countedError(const char* msg) {
  yyerror(msg);
  ++parser_errors;
}
void countedError(const std::string& msg) { countedError(msg.c_str()); }

bool startsUpper(const char* name) { return name[0] >= 'A' && name[0] <= 'Z'; }

// A malloc'd copy, owned like the scanner's texts.
char* copyText(const std::string& text) {
  char* copy = static_cast<char*>(std::malloc(text.size() + 1));
  if (copy == nullptr) InternalError("out of memory");
  std::memcpy(copy, text.c_str(), text.size() + 1);
  return copy;
}

// name "/" arity, written into out (a buffer kept between atoms, so no allocation per atom).
void writeWithArity(std::string& out, const char* name, std::size_t arity) {
  char digits[24];
  auto end = std::to_chars(digits, digits + sizeof digits, arity).ptr;
  out.assign(name);
  out.push_back('/');
  out.append(digits, end);
}

std::string withArity(const char* name, std::size_t arity) {
  std::string full;
  writeWithArity(full, name, arity);
  return full;
}

// A term without variables: no variable and no non-ground function term or list.
bool isGround(const TERM& t) {
  if (t.isVar()) return false;
  return !t.isComplex() || t.getComplex().isGround();
}
bool allGround(const std::vector<TERM>& terms) {
  for (const TERM& t : terms)
    if (!isGround(t)) return false;
  return true;
}

void dropTermList(std::vector<TERM>* terms);

// The argument lists with variables of the atoms read so far, one block each: rules repeat
// few of them, (X) or (X,Y), many times. Emptied when the outermost parse ends.
TERMS_INTERNER parsedArgumentLists;

// An atom p(terms) or a propositional atom p (terms null); "-" in front for strong negation.
ATOM* makeAtom(bool negative, char* name, std::vector<TERM>* terms) {
  static std::string full;
  writeWithArity(full, name, terms ? terms->size() : 0);
  ATOM* atom = negative ? newNegativeATOM(full.c_str(), terms)
                        : new ATOM(full.c_str(), terms, PREDICATE_NAMES::typeUndef);
  // Ground lists are left alone: they mostly differ from atom to atom.
  if (terms && !atom->isAggregate() && !allGround(*terms))
    *atom = ATOM::sharingArgs(atom->getIndex(),
                              parsedArgumentLists.intern(terms->data(), terms->size()));
  std::free(name);
  dropTermList(terms);
  return atom;
}

Literal* makeLiteral(ATOM* atom, bool negative) {
  Literal* literal = new Literal(std::move(*atom), negative);
  delete atom;
  return literal;
}

// The statement's body takes every pending auxiliary literal; the list is then empty.
void takePendingLiterals(Body& body) {
  for (const Literal& literal : auxLiteralsForExpressions) body.add(literal);
  auxLiteralsForExpressions.clear();
}

// left op right, folded or standing for a pending auxiliary literal; takes all three.
TERM* arithmetic(TERM* left, BUILTIN_TYPE* op, TERM* right) {
  TERM* result = createAuxLiteralForExpression(left, op, right);
  delete left;
  delete right;
  return result;
}

bool isMultiplicative(const BUILTIN_TYPE* op) {
  int id = op->getId();
  return id == 13 || id == 15 || id == 9;  // "*", "/", "#mod"
}
// Whether `first` binds tighter than `second`.
bool precedes(const BUILTIN_TYPE* first, const BUILTIN_TYPE* second) {
  return isMultiplicative(first) && !isMultiplicative(second);
}

// t1 op1 t2 op2 t3: multiplicative operators before additive ones, else left to right.
TERM* arithmetic(TERM* t1, BUILTIN_TYPE* op1, TERM* t2, BUILTIN_TYPE* op2, TERM* t3) {
  if (precedes(op2, op1)) return arithmetic(t1, op1, arithmetic(t2, op2, t3));
  return arithmetic(arithmetic(t1, op1, t2), op2, t3);
}

// Appends -t (t an integer) to the argument list; anything else cannot be negated.
void appendNegated(std::vector<TERM>& terms, TERM* t) {
  if (!t->isInt()) {
    countedError("Cannot use true negation for non integer terms");
    delete t;
    return;
  }
  TERM* value = arithmetic(new TERM(-1, 0), new MULT_BUILTIN, t);
  terms.push_back(*value);
  delete value;
}

// The value of a NUMBER token: at most nine decimal digits, so it fits an int.
int decimalValue(const char* digits) {
  int value = 0;
  for (; *digits != '\0'; ++digits) value = 10 * value + (*digits - '0');
  return value;
}

// Argument lists whose atoms have been made, kept for the next ones: most atoms need one.
std::vector<std::unique_ptr<std::vector<TERM> > > spareTermLists;

// An empty argument list with room for the usual few arguments.
std::vector<TERM>* newTermList() {
  if (!spareTermLists.empty()) {
    std::vector<TERM>* terms = spareTermLists.back().release();
    spareTermLists.pop_back();
    return terms;
  }
  auto* terms = new std::vector<TERM>();
  terms->reserve(4);
  return terms;
}

// Deletes an argument list, or keeps it empty for newTermList.
void dropTermList(std::vector<TERM>* terms) {
  if (terms == nullptr) return;
  if (spareTermLists.size() < 16 && terms->capacity() <= 64) {
    terms->clear();
    spareTermLists.emplace_back(terms);
    return;
  }
  delete terms;
}

void appendTerm(std::vector<TERM>& terms, TERM* t) {
  terms.push_back(*t);
  delete t;
}

ATOM* builtinAtom(BUILTIN_TYPE* builtin, std::vector<TERM> params) {
  return newBuiltinATOM(builtin, &params);
}

// A built-in over an argument vector of the grammar, which it takes.
ATOM* builtinAtom(BUILTIN_TYPE* builtin, std::vector<TERM>* params) {
  ATOM* atom = newBuiltinATOM(builtin, params);
  delete params;
  return atom;
}

// A list built-in whose last argument is its output.
ATOM* listBuiltinAtom(BUILTIN_TYPE* builtin, std::vector<TERM>* params) {
  checkTypeOfOutputArg(params->back(), builtin->getName());
  return builtinAtom(builtin, params);
}

TERM maxIntegerTerm() { return TERM(MaxInteger, 0); }

// The guards of aggregates and choice atoms. A missing guard of an aggregate is 0 below
// and 2147483647 above, both inclusive.
Guard* guard(const TERM* t, bool inclusive, bool isLower) {
  return standardizeGuard(t, inclusive, isLower);
}
Guard* defaultGuard(bool isLower) {
  TERM t(isLower ? 0 : INT_MAX, 0);
  return standardizeGuard(&t, true, isLower);
}

ATOM* aggregateAtom(TERM* lowerTerm, bool lowerInclusive, TERM* upperTerm,
                    bool upperInclusive, AGGREGATEPRED* set) {
  Guard* lower = lowerTerm ? guard(lowerTerm, lowerInclusive, true) : defaultGuard(true);
  Guard* upper = upperTerm ? guard(upperTerm, upperInclusive, false) : defaultGuard(false);
  // One term may serve as both guards (t = S, S = t).
  if (upperTerm != lowerTerm) delete upperTerm;
  delete lowerTerm;
  return newAggregate(lower, upper, set);
}

// Sets the given guards of a choice atom (null: the side keeps its default).
Choice* guardChoice(Choice* choice, TERM* lowerTerm, bool lowerInclusive, TERM* upperTerm,
                    bool upperInclusive, bool inequality = false) {
  if (lowerTerm) {
    Guard* g = guard(lowerTerm, lowerInclusive, true);
    choice->setLowerGuard(*g);
    delete g;
  }
  if (upperTerm) {
    Guard* g = guard(upperTerm, upperInclusive, false);
    choice->setUpperGuard(*g);
    delete g;
  }
  if (inequality) choice->setInequality(true);
  if (upperTerm != lowerTerm) delete upperTerm;
  delete lowerTerm;
  return choice;
}

// Adds an element to the choice (a new one when choice is null); its condition takes the
// pending auxiliary literals of the element's atom and condition. Takes atom and condition.
Choice* choiceElement(Choice* choice, ATOM* atom, Body* condition) {
  Body taken;
  if (condition == nullptr) condition = &taken;
  takePendingLiterals(*condition);
  if (choice == nullptr) {
    choice = new Choice();
    choice->add(*atom, *condition);
  } else {
    choice->addUnique(*atom, *condition);
  }
  delete atom;
  if (condition != &taken) delete condition;
  return choice;
}

// A choice rule is stored at once; the statement yields no rules of its own. The body takes
// the pending auxiliary literals of its own arithmetic.
Rules* choiceRule(Choice* choice, Body* body) {
  Body taken;
  if (body == nullptr) body = &taken;
  takePendingLiterals(*body);
  newChoiceRule(*choice, *body);
  if (body != &taken) delete body;
  delete choice;
  return new Rules();
}

Rules* singleRule(Head* head, Body* body) {
  Rules* rules = new Rules();
  rules->emplace_back(head, body);
  delete head;
  delete body;
  return rules;
}

Rules* rangeFacts(bool negative, char* name, TERM* from, TERM* to) {
  Rules* rules = handleRangeFact(negative, withArity(name, 1).c_str(), *from, *to);
  std::free(name);
  delete from;
  delete to;
  return rules;
}

// The end of a rule statement: the first rule takes the pending auxiliary literals (with
// none, they had no rule to go to and are dropped; the statement's own checks then report
// its unbound variables), then every rule is stored. A strict rule ("!") is stored into the
// default object.
void storeRules(Rules* rules, bool strict) {
  if (!rules->empty() && !auxLiteralsForExpressions.empty()) {
    Rule& first = rules->front();
    if (first.hasBody()) {
      takePendingLiterals(*first.getBody());
    } else {
      Body body;
      takePendingLiterals(body);
      first.init(first.getHead(), &body);
    }
  }
  auxLiteralsForExpressions.clear();
  // The rules are deleted after storing, so the stored copies may take their parts.
  for (Rule& rule : *rules) {
    if (strict) {
      unsigned current = CurrentOID;
      CurrentOID = 0;
      newRule(std::move(rule));
      CurrentOID = current;
      StrictRulesExist = true;
    } else {
      newRule(std::move(rule));
    }
  }
  delete rules;
}

void storeConstraint(Body* body) {
  takePendingLiterals(*body);
  standardizeBody(*body);
  newConstraint(*body);
  delete body;
}

// The weight formats: 1 no brackets, 2 "[:level]", 3 "[weight:]", 4 "[weight:level]". The
// first weak constraint written in one of them fixes the format for the whole input.
bool checkWC(int type) {
  static int format = 0;
  if (format == 0) format = type;
  if (format == type) return true;
  countedError("Weak constraint has different weight-format than others");
  return false;
}

Weights* weights(int format, TERM* weight, TERM* level) {
  Weights* result = nullptr;
  if (format == 0 || checkWC(format))
    result = new Weights(weight ? *weight : TERM(1000, 0), level ? *level : TERM(1, 0));
  delete weight;
  delete level;
  return result;
}

// The term list of "[weight, terms]" and "[weight@level, terms]" is ignored, and so is
// the arithmetic inside it.
void ignoreTermList(std::vector<TERM>* terms) {
  std::fputs("WARNING: term list is ignored in weak constraints.\n", stderr);
  auxLiteralsForExpressions.clear();
  delete terms;
}

// Weights are held in thousandths: n, or n.d with the first three decimals of d. The int
// that holds them bounds a weight to 2147483.
int weightThousandths(int units, const char* decimals) {
  int fraction = 0;
  if (decimals != nullptr) {
    std::size_t length = std::strlen(decimals);
    if (length > 3) yyerror("Number has more precision than supported. Truncated");
    for (std::size_t i = 0; i < 3; ++i)
      fraction = fraction * 10 + (i < length ? decimals[i] - '0' : 0);
  }
  if (units > INT_MAX / 1000 || (units == INT_MAX / 1000 && fraction > 0)) {
    countedError("Weight must not be greater than " + std::to_string(INT_MAX / 1000));
    return 0;
  }
  return units * 1000 + fraction;
}

void storeWeakConstraint(Body* body, Weights* weights) {
  standardizeBody(*body);
  // The weight and level take the equalities' substitutions too.
  std::vector<TERM> weightTerms;
  if (weights != nullptr) weightTerms = {weights->first, weights->second};
  if (!bindTermOfBuiltinEquality(nullptr, *body, &weightTerms)) {
    // An equality that can never hold: dropped without a message.
    LocalVariables.clear();
    delete body;
    delete weights;
    return;
  }
  if (weights != nullptr) {
    // A variable weight bound to an integer here is a number of units, as it would be at
    // grounding; integer weights are held in thousandths.
    TERM weight = weightTerms[0];
    if (weights->first.isVar() && weight.isInt() && weight.getInt() > 0) {
      if (weight.getInt() > INT_MAX / 1000) {
        countedError("Weight must not be greater than " + std::to_string(INT_MAX / 1000));
        LocalVariables.clear();
        delete body;
        delete weights;
        return;
      }
      weight = TERM(weight.getInt() * 1000, 0);
    }
    *weights = {weight, weightTerms[1]};
  }
  if (weights == nullptr) {
    // The weight-format error has been counted.
  } else if (!body->isSafe() || !safeWeights(*weights, *body)) {
    countedError("Weak constraint is not safe");
  } else {
    if (LocalVariables.getCount() > 0) IsWConstraintsGround = false;
    const TERM& weight = weights->first;
    const TERM& level = weights->second;
    if (!weight.isInt() && !weight.isVar())
      countedError("A weight should be a number or a variable");
    else if (!level.isInt() && !level.isVar())
      countedError("A level should be a number or a variable");
    else if (weight.isInt() && weight.getInt() < 0)
      countedError("Weight must be a non-negative integer.");
    else if (level.isInt() && level.getInt() <= 0)
      countedError("Level must be a positive integer.");
    else
      WConstraints.emplace_back(*body, weight, level);
  }
  LocalVariables.clear();
  delete body;
  delete weights;
}

void storeQuery(Body* body) {
  if (Query != nullptr) {
    std::cout << "Query ";
    print_list(std::cout, body->begin(), body->end(), ", ");
    std::cout << " replaces ";
    print_list(std::cout, Query->begin(), Query->end(), ", ");
    std::cout << ".\n";
    delete Query;
    Query = nullptr;
  }
  takePendingLiterals(*body);
  standardizeBody(*body);
  if (!body->isSafe()) countedError("Query is not safe");
  Query = body;
  LocalVariables.clear();
  hasQuery = true;
}

void defineConstant(char* name, const TERM& value) {
  if (!NamedConstants.emplace(NAMES_ITEM(name), value).second) printRedefinitionError(name);
  std::free(name);
}

void maxintStatement(TERM* value) {
  if (MaxInteger != -1) {
    yyerror("Cannot redefine #maxint. Ignoring this definition");
  } else if (!value->isInt()) {
    countedError("syntax error in #maxint statement");
  } else {
    MaxInteger = value->getInt();
    if (MaxInteger < MaxIntegerSeen)
      countedError("#maxint must not be less than the maximum integer (" +
                   std::to_string(MaxIntegerSeen) + ") occurring in input");
  }
  delete value;
}

// The containers of the declared objects live until the process ends. ObjectIDs, which
// points to them, is destroyed at the very end like every global; this list of their
// addresses is never destroyed, so they stay reachable to the end and are not reported lost.
std::vector<void*>& DeclaredObjectContainers = *new std::vector<void*>();

void openObject(char* name, std::vector<unsigned>* parents) {
  OID object{TERM(name), parents, new VATOMSET, new Rules, new std::set<ATOM>};
  DeclaredObjectContainers.insert(DeclaredObjectContainers.end(),
                                  {object.parents, object.facts, object.rules, object.defeasible});
  ObjectIDs.push_back(object);
  CurrentOID = static_cast<unsigned>(ObjectIDs.size() - 1);
  std::free(name);
}

// The strings of the import and export directives must be quoted; the quotes are removed.
// An unquoted one is reported and used as it is.
char* checkAndRemoveQuotes(char* text, const char* error) {
  std::size_t length = std::strlen(text);
  if (length < 2 || text[0] != '"' || text[length - 1] != '"') {
    countedError(error);
    return text;
  }
  std::memmove(text, text + 1, length - 2);
  text[length - 2] = '\0';
  return text;
}

void freeTexts(std::initializer_list<char*> texts) {
  for (char* text : texts) std::free(text);
}

}  // namespace
%}

%skeleton "yacc.c"
%define parse.error simple

%union {
  /* ID texts: malloc'd copies made by the scanner; the grammar frees them. */
  char* string;
  /* NUMBER digits: zero-terminated, held by the scanner until a few tokens later. */
  const char* digits;
  int integer;
  TERM* term;
  std::vector<TERM>* terms;
  std::pair<TERM, TERM>* weights;
  TDISJUNCTION<ATOM>* head;
  TCONJUNCTION<TLITERAL<ATOM> >* body;
  TLITERAL<ATOM>* literal;
  ATOM* atom;
  std::vector<TRULE<ATOM, TLITERAL<ATOM> > >* rules;
  TCHOICE<ATOM, TLITERAL<ATOM> >* choice;
  BUILTIN_TYPE* builtin;
  AGGREGATEPRED* aggregateSet;
  std::vector<unsigned>* objects;
}

/* Token numbers are fixed: the scanner and every reader of the token stream rely on them. */
%token <string> ID 258
%token <digits> NUMBER 259
%token SCAN_ERROR 260
%token NEWLINE 261
%token COMMA 262 ","
%token DOT 263 "."
%token COLON 264 ":"
%token SEMICOLON 265 ";"
%token EXCLAMATION 266 "!"
%token PLUS 267 "+"
%token ASTERISK 268 "*"
%token SLASH 269 "/"
%token MINUS 270 "-"
%token EQUALS 271 "="
%token BAR 272 "|"
%token AT 273 "@"
%token OR_V 274 "v"
%token IF 275 ":-"
%token WEAK_IF 276 ":~"
%token ANON_VAR 277 "_"
%token PAREN_OPEN 278 "("
%token PAREN_CLOSE 279 ")"
%token BRACKET_OPEN 280 "["
%token BRACKET_CLOSE 281 "]"
%token BRACE_OPEN 282 "{"
%token BRACE_CLOSE 283 "}"
%token EQ 284 "=="
%token NE 285 "!="
%token LT 286 "<"
%token GT 287 ">"
%token LE 288 "<="
%token GE 289 ">="
%token BUILTIN_INT 290 "#int"
%token BUILTIN_PREC 291 "#prec"
%token BUILTIN_SUCC 292 "#succ"
%token BUILTIN_MOD 293 "#mod"
%token BUILTIN_ABSDIFF 294 "#absdiff"
%token BUILTIN_RAND 295 "#rand"
%token AGGR_ANY 296 "#any"
%token AGGR_AVG 297 "#avg"
%token AGGR_COUNT 298 "#count"
%token AGGR_MAX 299 "#max"
%token AGGR_MIN 300 "#min"
%token AGGR_SUM 301 "#sum"
%token AGGR_TIMES 302 "#times"
%token LIST_MEMBER 303 "#member"
%token LIST_LAST 304 "#last"
%token LIST_LENGTH 305 "#length"
%token LIST_APPEND 306 "#append"
%token LIST_INSNTH 307 "#insnth"
%token LIST_GETNTH 308 "#getnth"
%token LIST_DELNTH 309 "#delnth"
%token LIST_INSLAST 310 "#insLast"
%token LIST_REVERSE 311 "#reverse"
%token LIST_SUBLIST 312 "#subList"
%token LIST_HEAD 313 "#head"
%token LIST_TAIL 314 "#tail"
%token LIST_FLATTEN 315 "#flatten"
%token NAF 316 "not"
%token TILDE 317 "~"
%token MAXINT 318 "#maxint"
%token CONST 319 "#const"
%token QUESTION_MARK 320 "?"
%token IMPORT 321 "#import"
%token EXPORT 322 "#export"
%token EXPORT_QUERY_RESULT 323 "#exportQueryResult"

%type <string> identifier object_name odbc_user odbc_password odbc_query odbc_condition_opt
%type <string> type_conversion_opt type_list
%type <integer> number weight_number aggregate_function
%type <term> term term_no_maxint maxint_term number_term functional_term list_term
%type <term> weight level maxint_assignment
%type <weights> weights_opt
%type <rules> rule
%type <body> body weak_body
%type <head> head
%type <literal> literal
%type <atom> atom propositional_atom builtin_atom list_builtin aggregate_atom
%type <terms> terms args_1 args_2 args_3 args_4
%type <choice> choice_atom choice_elements choice_set
%type <builtin> comparison_op arithmetic_op list_builtin_2 list_builtin_3
%type <aggregateSet> aggregate_set
%type <objects> parents_opt object_name_list

%destructor { std::free($$); } <string>
%destructor { delete $$; } <term> <terms> <weights> <head> <body> <literal> <atom> <rules>
%destructor { delete $$; } <choice> <builtin> <aggregateSet> <objects>

/* A weak constraint without weights followed by a statement that begins with a list
   term: "[" always opens the weights. */
%expect 1

%%

program:
    %empty
  | program statement { AT_STATEMENT_START(); }
    /* Recovery: unwound to the start, counted, and reading goes on at the statement
       level. Arithmetic of the broken statement must not reach the next one. */
  | error { ++parser_errors; auxLiteralsForExpressions.clear(); }
  ;

statement:
    odbc_statement NEWLINE
  | object_definition
  | rule_statement
  | query
  | const_definition
  | maxint_assignment "." { maxintStatement($1); }
  ;

/* ---- objects ---- */

object_definition:
    object_name parents_opt
      {
        openObject($1, $2);
        $1 = nullptr;
        $2 = nullptr;
      }
    "{" object_rules "}" { CurrentOID = 0; }
  ;

object_rules:
    %empty
  | object_rules rule_statement { AT_STATEMENT_START(); }
  ;

parents_opt:
    %empty { $$ = nullptr; }
  | ":" object_name_list { $$ = $2; }
  ;

object_name_list:
    object_name { $$ = newOIDindex(new std::vector<unsigned>(), $1); std::free($1); }
  | object_name_list "," object_name { $$ = newOIDindex($1, $3); std::free($3); }
  ;

object_name: identifier { $$ = $1; } ;

/* ---- rules, constraints, weak constraints ---- */

rule_statement:
    rule_dot
  | rule_strict
  | constraint
  | weak_constraint
  ;

rule_dot: rule "." { storeRules($1, false); } ;

rule_strict: rule "!" { storeRules($1, true); } ;

rule:
    head { $$ = singleRule($1, nullptr); }
  | head ":-" { $$ = singleRule($1, nullptr); }
  | head ":-" body { takePendingLiterals(*$3); standardizeBody(*$3); $$ = singleRule($1, $3); }
  | choice_atom { $$ = choiceRule($1, nullptr); }
  | choice_atom ":-" { $$ = choiceRule($1, nullptr); }
  | choice_atom ":-" body { $$ = choiceRule($1, $3); }
  | identifier "(" term "." "." term ")" { $$ = rangeFacts(false, $1, $3, $6); }
  | "~" identifier "(" term "." "." term ")" { $$ = rangeFacts(true, $2, $4, $7); }
  | "-" identifier "(" term "." "." term ")" { $$ = rangeFacts(true, $2, $4, $7); }
  ;

constraint: ":-" body "." { storeConstraint($2); } ;

weak_constraint: weak_body weights_opt { storeWeakConstraint($1, $2); } ;

weak_body: ":~" body "." { takePendingLiterals(*$2); $$ = $2; } ;

weights_opt:
    %empty { $$ = weights(1, nullptr, nullptr); }
  | "[" ":" level "]" { $$ = weights(2, nullptr, $3); }
  | "[" weight ":" "]" { $$ = weights(3, $2, nullptr); }
  | "[" weight ":" level "]" { $$ = weights(4, $2, $4); }
  | "[" weight "@" level "]" { $$ = weights(0, $2, $4); }
  | "[" weight "@" level "," terms "]" { ignoreTermList($6); $$ = weights(0, $2, $4); }
  | "[" weight "]" { $$ = weights(0, $2, nullptr); }
  | "[" weight "," terms "]" { ignoreTermList($4); $$ = weights(0, $2, nullptr); }
  ;

weight:
    identifier { $$ = newTERM($1); std::free($1); }
  | weight_number { $$ = new TERM($1, 0); }
  ;

level:
    identifier { $$ = newTERM($1); std::free($1); }
  | number { $$ = new TERM($1, 0); }
  ;

weight_number:
    number { $$ = weightThousandths($1, nullptr); }
  | number "." NUMBER { $$ = weightThousandths($1, $3); }
  ;

number: NUMBER { $$ = decimalValue($1); } ;

/* ---- queries, constants, the integer bound ---- */

query: body "?" { storeQuery($1); } ;

const_definition:
    "#const" identifier "=" number "."
      {
        checkConstantName($2);
        if (MaxInteger != -1 && MaxInteger < $4)
          countedError("number outside of given integer range");
        if ($4 > MaxIntegerSeen) MaxIntegerSeen = $4;
        defineConstant($2, TERM($4, 0));
      }
  | "#const" identifier "=" identifier "."
      {
        checkConstantName($2);
        if (startsUpper($4)) countedError("a variable cannot be assigned to a named constant");
        TERM value($4);
        std::free($4);
        defineConstant($2, value);
      }
  ;

maxint_assignment: "#maxint" "=" term { $$ = $3; } ;

/* ---- import and export directives ---- */

odbc_statement:
    odbc_import
  | odbc_export
  ;

odbc_import:
    "#import" "(" ID "," odbc_user "," odbc_password "," odbc_query "," ID
    type_conversion_opt ")" "."
      {
        odbcAddImport($3, $5, $7, $9, $11, $12);
        freeTexts({$3, $5, $7, $9, $11, $12});
      }
  ;

type_conversion_opt:
    %empty { $$ = copyText(""); }
  | "," ID ":" type_list
      {
        if (std::strcmp($2, "type") != 0)
          countedError("type definition must be start with keyword 'type'");
        std::free($2);
        $$ = $4;
      }
  ;

type_list:
    ID { $$ = $1; }
  | type_list "," ID
      {
        $$ = copyText(std::string($1) + ", " + $3);
        freeTexts({$1, $3});
      }
  ;

odbc_export:
    "#export" "(" ID "," odbc_user "," odbc_password "," ID "," ID odbc_condition_opt ")" "."
      {
        odbcAddExport($3, $5, $7, $11, $9, $12);
        freeTexts({$3, $5, $7, $9, $11, $12});
      }
  | "#exportQueryResult" "(" ID "," odbc_user "," odbc_password "," ID odbc_condition_opt ")"
    "."
      {
        odbcAddExport($3, $5, $7, $9, "", $10);
        freeTexts({$3, $5, $7, $9, $10});
      }
  ;

odbc_user:
    ID { $$ = checkAndRemoveQuotes($1, "user string must be enclosed by double quotes"); } ;

odbc_password:
    ID { $$ = checkAndRemoveQuotes($1, "password string must be enclosed by double quotes"); } ;

odbc_query:
    ID { $$ = checkAndRemoveQuotes($1, "select string must be enclosed by double quotes"); } ;

odbc_condition_opt:
    %empty { $$ = copyText(""); }
  | "," ID
      { $$ = checkAndRemoveQuotes($2, "delete condition must be enclosed by double quotes"); }
  ;

/* ---- heads and choice atoms ---- */

head:
    atom { $$ = new TDISJUNCTION<ATOM>(); $$->add(std::move(*$1)); delete $1; }
  | head head_or atom { $1->add(std::move(*$3)); delete $3; $$ = $1; }
  ;

head_or: "v" | "|" | ";" ;

choice_set: "{" choice_elements "}" { $$ = $2; } ;

choice_elements:
    atom { $$ = choiceElement(nullptr, $1, nullptr); }
  | atom ":" body { $$ = choiceElement(nullptr, $1, $3); }
  | choice_elements ";" atom { $$ = choiceElement($1, $3, nullptr); }
  | choice_elements ";" atom ":" body { $$ = choiceElement($1, $3, $5); }
  ;

choice_atom:
    choice_set { $$ = $1; }
  | choice_set ">=" term { $$ = guardChoice($1, $3, true, nullptr, true); }
  | choice_set ">" term { $$ = guardChoice($1, $3, false, nullptr, true); }
  | choice_set "<=" term { $$ = guardChoice($1, nullptr, true, $3, true); }
  | choice_set "<" term { $$ = guardChoice($1, nullptr, true, $3, false); }
  | choice_set "=" term { $$ = guardChoice($1, $3, true, $3, true); }
  | choice_set "!=" term { $$ = guardChoice($1, $3, true, $3, true, true); }
  | term ">=" choice_set { $$ = guardChoice($3, nullptr, true, $1, true); }
  | term ">" choice_set { $$ = guardChoice($3, nullptr, true, $1, false); }
  | term "<=" choice_set { $$ = guardChoice($3, $1, true, nullptr, true); }
  | term "<" choice_set { $$ = guardChoice($3, $1, false, nullptr, true); }
  | term_no_maxint "=" choice_set { $$ = guardChoice($3, $1, true, $1, true); }
  | term "!=" choice_set { $$ = guardChoice($3, $1, true, $1, true, true); }
  | term "<=" choice_set "<=" term { $$ = guardChoice($3, $1, true, $5, true); }
  | term "<=" choice_set "<" term { $$ = guardChoice($3, $1, true, $5, false); }
  | term "<" choice_set "<=" term { $$ = guardChoice($3, $1, false, $5, true); }
  | term "<" choice_set "<" term { $$ = guardChoice($3, $1, false, $5, false); }
  | term ">=" choice_set ">=" term { $$ = guardChoice($3, $5, true, $1, true); }
  | term ">=" choice_set ">" term { $$ = guardChoice($3, $5, false, $1, true); }
  | term ">" choice_set ">=" term { $$ = guardChoice($3, $5, true, $1, false); }
  | term ">" choice_set ">" term { $$ = guardChoice($3, $5, false, $1, false); }
  ;

/* ---- bodies and literals ---- */

body:
    literal { $$ = new Body(); $$->add(*$1); delete $1; }
  | body "," literal
      {
        if ($1->find(*$3) == $1->end()) $1->add(*$3);
        delete $3;
        $$ = $1;
      }
  ;

literal:
    atom { $$ = makeLiteral($1, false); }
  | "not" atom { $$ = makeLiteral($2, true); }
  | builtin_atom { $$ = makeLiteral($1, false); }
  | "not" builtin_atom { $$ = makeLiteral($2, true); }
  | aggregate_atom { $$ = makeLiteral($1, false); }
  | "not" aggregate_atom { $$ = makeLiteral($2, true); }
  ;

atom:
    propositional_atom { $$ = $1; }
  | identifier "(" terms ")" { $$ = makeAtom(false, $1, $3); }
  | "~" identifier "(" terms ")" { $$ = makeAtom(true, $2, $4); }
  | "-" identifier "(" terms ")" { $$ = makeAtom(true, $2, $4); }
  ;

propositional_atom:
    identifier { $$ = makeAtom(false, $1, nullptr); }
  | "~" identifier { $$ = makeAtom(true, $2, nullptr); }
  | "-" identifier { $$ = makeAtom(true, $2, nullptr); }
  ;

/* ---- argument lists ---- */

terms:
    term { $$ = newTermList(); appendTerm(*$$, $1); }
  | terms "," term { appendTerm(*$1, $3); $$ = $1; }
  | "-" term { $$ = new std::vector<TERM>(); appendNegated(*$$, $2); }
  | terms "," "-" term { appendNegated(*$1, $4); $$ = $1; }
  | term arithmetic_op term
      { $$ = new std::vector<TERM>(); appendTerm(*$$, arithmetic($1, $2, $3)); }
  | terms "," term arithmetic_op term { appendTerm(*$1, arithmetic($3, $4, $5)); $$ = $1; }
  | term arithmetic_op term arithmetic_op term
      { $$ = new std::vector<TERM>(); appendTerm(*$$, arithmetic($1, $2, $3, $4, $5)); }
  | terms "," term arithmetic_op term arithmetic_op term
      { appendTerm(*$1, arithmetic($3, $4, $5, $6, $7)); $$ = $1; }
  ;

/* ---- built-in atoms ---- */

builtin_atom:
    comparison_op args_2 { $$ = builtinAtom($1, $2); }
  | "=" args_2 { $$ = builtinAtom(new EQUALITY_BUILTIN, $2); }
  | term comparison_op term { $$ = builtinAtom($2, {*$1, *$3}); delete $1; delete $3; }
  | term comparison_op term arithmetic_op term
      {
        TERM* right = arithmetic($3, $4, $5);
        $$ = builtinAtom($2, {*$1, *right});
        delete $1;
        delete right;
      }
  | term arithmetic_op term comparison_op term
      {
        TERM* left = arithmetic($1, $2, $3);
        $$ = builtinAtom($4, {*left, *$5});
        delete left;
        delete $5;
      }
  | term_no_maxint "=" term
      { $$ = builtinAtom(new EQUALITY_BUILTIN, {*$1, *$3}); delete $1; delete $3; }
  | term_no_maxint "=" term arithmetic_op term
      {
        $$ = builtinAtom($4, {*$3, *$5, *$1});
        delete $1;
        delete $3;
        delete $5;
      }
  | arithmetic_op args_3 { $$ = builtinAtom($1, $2); }
  | maxint_assignment arithmetic_op term
      {
        if (MaxInteger == -1)
          countedError("#maxint used but no upper integer bound (option -N) given");
        $$ = builtinAtom($2, {*$1, *$3, maxIntegerTerm()});
        delete $1;
        delete $3;
      }
  | "#int" args_3 { $$ = builtinAtom(new INT_BUILTIN, $2); }
  | "#int" args_1
      {
        TERM x = $2->front();
        delete $2;
        if (x.isInt()) {
          $$ = builtinAtom(new INT_BUILTIN, {TERM(0, 0), x, x});
        } else if (x.isVar()) {
          if (MaxInteger == -1)
            countedError("arithmetics is only supported if #maxint has been set");
          $$ = builtinAtom(new INT_BUILTIN, {TERM(0, 0), maxIntegerTerm(), x});
        } else {
          $$ = builtinAtom(new INT_BUILTIN, {TERM(0, 0), TERM(0, 0), x});
        }
      }
  | "#rand" args_3 { $$ = builtinAtom(new RAND_BUILTIN, $2); }
  | "#rand" args_1
      {
        TERM x = $2->front();
        delete $2;
        TERM upper = MaxInteger == -1 ? TERM(INT_MAX, 0) : maxIntegerTerm();
        $$ = builtinAtom(new RAND_BUILTIN, {TERM(0, 0), upper, x});
      }
  | "#prec" args_2 { $$ = builtinAtom(new PREC_BUILTIN, $2); }
  | "#succ" args_2 { $$ = builtinAtom(new SUCC_BUILTIN, $2); }
  | list_builtin { $$ = $1; }
  ;

list_builtin:
    "#member" args_2 { $$ = builtinAtom(new MEMBER_BUILTIN, $2); }
  | "#subList" args_2 { $$ = builtinAtom(new SUBLIST_BUILTIN, $2); }
  | "#insnth" args_4 { $$ = listBuiltinAtom(new INSNTH_BUILTIN, $2); }
  | list_builtin_2 args_2 { $$ = listBuiltinAtom($1, $2); }
  | list_builtin_3 args_3 { $$ = listBuiltinAtom($1, $2); }
  ;

list_builtin_2:
    "#last" { $$ = new LAST_BUILTIN; }
  | "#length" { $$ = new LENGTH_BUILTIN; }
  | "#reverse" { $$ = new REVERSE_BUILTIN; }
  | "#head" { $$ = new HEAD_BUILTIN; }
  | "#tail" { $$ = new TAIL_BUILTIN; }
  | "#flatten" { $$ = new FLATTEN_BUILTIN; }
  ;

list_builtin_3:
    "#append" { $$ = new APPEND_BUILTIN; }
  | "#getnth" { $$ = new GETNTH_BUILTIN; }
  | "#delnth" { $$ = new DELNTH_BUILTIN; }
  | "#insLast" { $$ = new INSLAST_BUILTIN; }
  ;

comparison_op:
    "==" { $$ = new EQUALITY_BUILTIN; }
  | "!=" { $$ = new INEQUALITY_BUILTIN; }
  | "<" { $$ = new LESS_BUILTIN; }
  | ">" { $$ = new GREATER_BUILTIN; }
  | "<=" { $$ = new LESS_OR_EQ_BUILTIN; }
  | ">=" { $$ = new GREATER_OR_EQ_BUILTIN; }
  ;

arithmetic_op:
    "+" { $$ = new ADD_BUILTIN; }
  | "-" { $$ = new SUBT_BUILTIN; }
  | "*" { $$ = new MULT_BUILTIN; }
  | "/" { $$ = new DIV_BUILTIN; }
  | "#mod" { $$ = new MOD_BUILTIN; }
  | "#absdiff" { $$ = new ABSDIFF_BUILTIN; }
  ;

args_1: "(" term ")" { $$ = newTERMS($2); delete $2; } ;

args_2:
    "(" term "," term ")" { $$ = newTERMS($2, $4); delete $2; delete $4; } ;

args_3:
    "(" term "," term "," term ")"
      { $$ = newTERMS($2, $4, $6); delete $2; delete $4; delete $6; }
  ;

args_4:
    "(" term "," term "," term "," term ")"
      { $$ = newTERMS($2, $4, $6, $8); delete $2; delete $4; delete $6; delete $8; }
  ;

/* ---- aggregate atoms ---- */

aggregate_atom:
    term "<" aggregate_set { $$ = aggregateAtom($1, false, nullptr, true, $3); }
  | term "<=" aggregate_set { $$ = aggregateAtom($1, true, nullptr, true, $3); }
  | term_no_maxint "=" aggregate_set { $$ = aggregateAtom($1, true, $1, true, $3); }
  | term ">=" aggregate_set { $$ = aggregateAtom(nullptr, true, $1, true, $3); }
  | term ">" aggregate_set { $$ = aggregateAtom(nullptr, true, $1, false, $3); }
  | aggregate_set "<" term { $$ = aggregateAtom(nullptr, true, $3, false, $1); }
  | aggregate_set "<=" term { $$ = aggregateAtom(nullptr, true, $3, true, $1); }
  | aggregate_set "=" term { $$ = aggregateAtom($3, true, $3, true, $1); }
  | aggregate_set ">=" term { $$ = aggregateAtom($3, true, nullptr, true, $1); }
  | aggregate_set ">" term { $$ = aggregateAtom($3, false, nullptr, true, $1); }
  | term "<" aggregate_set "<" term { $$ = aggregateAtom($1, false, $5, false, $3); }
  | term "<" aggregate_set "<=" term { $$ = aggregateAtom($1, false, $5, true, $3); }
  | term "<=" aggregate_set "<" term { $$ = aggregateAtom($1, true, $5, false, $3); }
  | term "<=" aggregate_set "<=" term { $$ = aggregateAtom($1, true, $5, true, $3); }
  ;

aggregate_set:
    aggregate_function "{" terms ":" body "}"
      {
        $$ = new AGGREGATEPRED();
        $$->type = $1;
        $$->terms = std::move(*$3);
        $$->conjunction = std::move(*$5);
        delete $3;
        delete $5;
      }
  ;

aggregate_function:
    "#any" { $$ = 0; }
  | "#avg" { $$ = 1; }
  | "#count" { $$ = 2; }
  | "#max" { $$ = 3; }
  | "#min" { $$ = 4; }
  | "#sum" { $$ = 5; }
  | "#times" { $$ = 6; }
  ;

/* ---- terms ---- */

term:
    term_no_maxint { $$ = $1; }
  | maxint_term { $$ = $1; }
  ;

term_no_maxint:
    identifier { $$ = newNamedTERM($1); std::free($1); }
  | number_term { $$ = $1; }
  | "_" { $$ = new TERM(TERM::KIND::VARIABLE, LocalVariables.fresh()); }
  | functional_term { $$ = $1; }
  | list_term { $$ = $1; }
  ;

maxint_term:
    "#maxint"
      {
        if (MaxInteger == -1) {
          countedError("#maxint used but no upper integer bound (option -N) given");
          MaxInteger = 0;
        }
        $$ = new TERM(maxIntegerTerm());
      }
  ;

number_term:
    number
      {
        if (MaxInteger != -1 && MaxInteger < $1)
          countedError("number outside of given integer range");
        if ($1 > MaxIntegerSeen) MaxIntegerSeen = $1;
        $$ = new TERM($1, 0);
      }
  ;

functional_term:
    identifier "(" terms ")"
      {
        if (startsUpper($1)) countedError("Functional terms must begin with a lowercase letter");
        $$ = newFTERM($1, *$3, allGround(*$3));
        std::free($1);
        dropTermList($3);
      }
  ;

list_term:
    "[" terms "]" { $$ = newLTERM(*$2, allGround(*$2), false); dropTermList($2); }
  | "[" term "|" list_term "]"
      {
        $$ = newLTERM({*$2, *$4}, isGround(*$2) && isGround(*$4), true);
        delete $2;
        delete $4;
      }
  | "[" term "|" identifier "]"
      {
        if (startsUpper($4)) {
          TERM* tail = newTERM($4);
          $$ = newLTERM({*$2, *tail}, false, true);
          delete tail;
        } else {
          countedError("Syntax for Lists require a variable or a list after the vertical bar '|'");
          $$ = newLTERM({*$2}, isGround(*$2), false);
        }
        std::free($4);
        delete $2;
      }
  | "[" "]" { $$ = newLTERM({}, true, false); }
  ;

identifier:
    ID { $$ = $1; }
  | "v" { $$ = copyText("v"); }
  ;

%%

#undef yyparse

namespace {
// How many parseStringStream calls are running; an inner parse keeps the scanner's input.
int nestedParses = 0;
}

int yyparse() {
  if (nestedParses == 0) yyrestart(yyin != nullptr ? yyin : stdin);
  scannerAtStatementStart();
  int result = parseInput();
  scannerLeaveStatementStart();
  if (nestedParses == 0) parsedArgumentLists.clear();
  // Stack overflow: the rest of the input is not read, so the run must not pass.
  if (result == 2) ++parser_errors;
  return result;
}

bool parseStringStream(std::ostringstream& text) {
  int errorsBefore = parser_errors;
  // The parser's globals and the statement being read belong to an interrupted parse.
  int savedChar = yychar;
  YYSTYPE savedValue = yylval;
  int savedErrorCount = yynerrs;
  std::vector<TLITERAL<ATOM> > savedPending;
  savedPending.swap(auxLiteralsForExpressions);
  LOCAL_VARIABLES savedVariables = LocalVariables;
  LocalVariables.clear();

  std::string input = text.str();
  scannerPushString(input.c_str());
  ++nestedParses;
  yyparse();
  --nestedParses;
  scannerPopString();

  yychar = savedChar;
  yylval = savedValue;
  yynerrs = savedErrorCount;
  auxLiteralsForExpressions.swap(savedPending);
  LocalVariables = savedVariables;

  text.str("");
  text.clear();
  return parser_errors == errorsBefore;
}
