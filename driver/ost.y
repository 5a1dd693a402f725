/* The rule-language grammar: the token numbers shared with the scanner, the semantic
   values, and the statements of the language. */

%{
#include <cstdlib>

#include "driver/parse_state.h"
#include "driver/scanner.h"
%}

%skeleton "yacc.c"
%define parse.error simple

%union {
  /* ID and NUMBER texts: malloc'd copies made by the scanner; the grammar frees them. */
  char* string;
}

/* Token numbers are fixed: the scanner and every reader of the token stream rely on them. */
%token <string> ID 258
%token <string> NUMBER 259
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

%destructor { std::free($$); } <string>

%%

/* Placeholder: accepts everything until the statements are added. */
program:
    %empty
  | program token
  ;

token:
    ID { std::free($1); }
  | NUMBER { std::free($1); }
  | SCAN_ERROR | NEWLINE | "," | "." | ":" | ";" | "!" | "+" | "*" | "/" | "-" | "="
  | "|" | "@" | "v" | ":-" | ":~" | "_" | "(" | ")" | "[" | "]" | "{" | "}"
  | "==" | "!=" | "<" | ">" | "<=" | ">="
  | "#int" | "#prec" | "#succ" | "#mod" | "#absdiff" | "#rand"
  | "#any" | "#avg" | "#count" | "#max" | "#min" | "#sum" | "#times"
  | "#member" | "#last" | "#length" | "#append" | "#insnth" | "#getnth" | "#delnth"
  | "#insLast" | "#reverse" | "#subList" | "#head" | "#tail" | "#flatten"
  | "not" | "~" | "#maxint" | "#const" | "?" | "#import" | "#export" | "#exportQueryResult"
  ;

%%
