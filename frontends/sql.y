/* The SQL grammar: schema declarations and queries (WITH elements, UNION, SELECT
   blocks with select lists, FROM items and conditions) handed to the translation. */

%code requires {
#include <string>
#include <vector>

class SSC_Node;
class SelectList;
template <class T> struct BinTree;
}

%{
#include <iostream>
#include <string>
#include <vector>

#include "driver/parse_state.h"
#include "frontends/frontends.h"
#include "frontends/sql_correlations.h"
#include "frontends/sql_errors.h"
#include "frontends/sql_reader.h"
#include "frontends/sql_rules.h"
#include "frontends/sql_state.h"
#include "frontends/sql_tree.h"

// The generated parser is wrapped by sqlyyparse (end of file), which starts the file's
// translation state and the scanner on it, and counts a failed parse.
#define sqlyyparse parseSqlInput

// 200 stack entries at first, doubled when full, at most 10000.
#define YYINITDEPTH 200
#define YYMAXDEPTH 10000

namespace {

std::vector<std::string>* names(std::string* first) {
  auto* list = new std::vector<std::string>{std::move(*first)};
  delete first;
  return list;
}

std::vector<std::string>* names(std::vector<std::string>* list, std::string* next) {
  list->push_back(std::move(*next));
  delete next;
  return list;
}

// A FROM item: the correlation is the alias when given, else the relation's name.
void fromItem(std::string* relation, std::string* alias) {
  newcorrelation(alias ? *alias : *relation, *relation);
  delete relation;
  delete alias;
}

SqlTree* column(std::string* correlation, std::string* attribute) {
  SqlTree* tree = newColumnTree(correlation ? *correlation : std::string(), *attribute);
  delete correlation;
  delete attribute;
  return tree;
}

SqlTree* comparison(SqlTree* left, int code, SqlTree* right) {
  if (code != 0) {
    delete left;
    delete right;
    sqlUnsupported("Comparison operators other than = are not supported yet");
  }
  return newOperatorTree(SSC_Operator::Equal, left, right);
}

}  // namespace
%}

%define api.prefix {sqlyy}
%define parse.error simple

%union {
  std::string* string;
  std::vector<std::string>* names;
  SelectList* items;
  BinTree<SSC_Node>* tree;
  int integer;
}

%token <string> SQL_IDENT
%token <integer> SQL_COMP
%token SQL_EXACT SQL_APPROX
%token OR AND NOT WITH RECURSIVE AS UNION EXCEPT ALL INTERSECT SELECT DISTINCT FROM TABLE
%token WHERE BETWEEN VALUES IN DATALOG_SCHEMA UNLESS SUCH THAT EXISTS

%type <names> sql_ident_list sql_column_list_opt
%type <string> sql_alias_opt
%type <items> sql_select_list sql_select_items
%type <tree> sql_select_item sql_value_expr sql_value_term sql_value_factor sql_value_operand
%type <tree> sql_where_opt sql_condition sql_and_condition sql_not_condition sql_comparison
%type <tree> sql_operand sql_column_ref

%destructor { delete $$; } <string> <names> <items> <tree>

%%

sql_program:
    sql_statements { sqlEndOfFile(); }
  ;

sql_statements:
    sql_statement ';'
  | sql_statements sql_statement ';'
  ;

sql_statement:
    sql_query { drawQueryName(); }
  | sql_schema_statement
  ;

/* ---- schemas ---- */

sql_schema_statement:
    DATALOG_SCHEMA sql_relation_schemas
  ;

sql_relation_schemas:
    sql_relation_schema
  | sql_relation_schemas ',' sql_relation_schema
  ;

sql_relation_schema:
    SQL_IDENT '(' sql_ident_list ')' { declareRelation(*$1, *$3); delete $1; delete $3; }
  ;

sql_ident_list:
    SQL_IDENT { $$ = names($1); }
  | sql_ident_list ',' SQL_IDENT { $$ = names($1, $3); }
  ;

/* ---- queries ---- */

sql_query:
    sql_with_query
  | sql_query_expr
  ;

sql_with_query:
    sql_with_clause sql_unless_opt sql_with_body
  ;

sql_with_body:
    sql_with_query
  | sql_query_expr
  ;

sql_with_clause:
    WITH sql_recursive_opt sql_with_elements
  ;

sql_recursive_opt:
    %empty
  | RECURSIVE
  ;

sql_with_elements:
    sql_with_element
  | sql_with_elements ',' sql_with_element
  ;

/* The inner query is translated with the element's name as its head. */
sql_with_element:
    SQL_IDENT sql_column_list_opt AS '(' { beginWithElement(*$1, $2); } sql_query ')'
      {
        endWithElement();
        delete $1;
        delete $2;
      }
  ;

sql_column_list_opt:
    %empty { $$ = nullptr; }
  | '(' sql_ident_list ')' { $$ = $2; }
  ;

/* Rules for what may not exist cannot be made from rules for what exists: UNLESS,
   EXCEPT, INTERSECT, VALUES and TABLE end the run where they are met. */
sql_unless_opt:
    %empty
  | UNLESS { sqlUnsupported("Error: UNLESS is not supported yet."); }
  ;

/* Each operand of UNION yields its own rules for the same head. */
sql_query_expr:
    sql_query_term
  | sql_query_expr UNION sql_all_opt sql_query_term
  | sql_query_expr EXCEPT { sqlUnsupported("Error: EXCEPT is not supported yet."); }
  ;

sql_query_term:
    sql_query_primary
  | sql_query_term INTERSECT { sqlUnsupported("Error: INTERSECT is not supported yet."); }
  ;

sql_all_opt:
    %empty
  | ALL
  ;

sql_query_primary:
    sql_queryspec
  | VALUES { sqlUnsupported("Error: VALUES is not supported yet."); }
  | TABLE { sqlUnsupported("Error: TABLE is not supported yet."); }
  | '(' sql_query_expr ')'
  ;

sql_queryspec:
    SELECT sql_quantifier_opt sql_select_list FROM sql_table_refs sql_where_opt
      { endOfQuerySpecification($3, $6); }
  ;

sql_quantifier_opt:
    %empty
  | ALL { std::cerr << "Warning: ALL: Datalog doesn't support duplicates" << std::endl; }
  | DISTINCT
  ;

/* ---- select lists ---- */

sql_select_list:
    '*'
      {
        $$ = new SelectList();
        $$->push_back(newColumnTree("*", ""));
      }
  | sql_select_items
  ;

sql_select_items:
    sql_select_item
      {
        $$ = new SelectList();
        $$->push_back($1);
      }
  | sql_select_items ',' sql_select_item
      {
        $$ = $1;
        $$->push_back($3);
      }
  ;

sql_select_item:
    sql_value_expr
  | sql_value_expr SQL_IDENT { $$ = $1; delete $2; }
  | sql_value_expr AS SQL_IDENT { $$ = $1; delete $3; }
  ;

sql_value_expr:
    sql_value_term
  | sql_value_expr '+' sql_value_term { $$ = newOperatorTree(SSC_Operator::Plus, $1, $3); }
  | sql_value_expr '-' sql_value_term { $$ = newOperatorTree(SSC_Operator::Minus, $1, $3); }
  ;

sql_value_term:
    sql_value_factor
  | sql_value_term '*' sql_value_factor { $$ = newOperatorTree(SSC_Operator::Times, $1, $3); }
  | sql_value_term '/' sql_value_factor { $$ = newOperatorTree(SSC_Operator::Divide, $1, $3); }
  ;

sql_value_factor:
    sql_value_operand
  | '+' sql_value_operand { $$ = $2; }
  | '-' sql_value_operand { $$ = newOperatorTree(SSC_Operator::Negate, $2); }
  ;

/* A number has no tree. */
sql_value_operand:
    sql_column_ref
  | sql_number { $$ = new SqlTree(); }
  ;

/* ---- FROM items ---- */

sql_table_refs:
    sql_table_ref
  | sql_table_refs ',' sql_table_ref
  ;

/* A derived table would take the correlations of the FROM items before it and give its
   rows as answers of the outer query. */
sql_table_ref:
    SQL_IDENT sql_alias_opt { fromItem($1, $2); }
  | '(' { sqlUnsupported("Error: Queries in FROM are not supported yet."); }
  | TABLE { sqlUnsupported("Error: TABLE is not supported yet."); }
  ;

/* The column list after an alias is ignored. */
sql_alias_opt:
    %empty { $$ = nullptr; }
  | SQL_IDENT sql_column_list_opt { $$ = $1; delete $2; }
  | AS SQL_IDENT sql_column_list_opt { $$ = $2; delete $3; }
  ;

/* ---- conditions ---- */

sql_where_opt:
    %empty { $$ = new SqlTree(); }
  | WHERE sql_condition { $$ = $2; }
  ;

sql_condition:
    sql_and_condition
  | sql_condition OR sql_and_condition { $$ = newOperatorTree(SSC_Operator::Or, $1, $3); }
  ;

sql_and_condition:
    sql_not_condition
  | sql_and_condition AND sql_not_condition { $$ = newOperatorTree(SSC_Operator::And, $1, $3); }
  ;

sql_not_condition:
    sql_comparison
  | NOT sql_comparison { $$ = newOperatorTree(SSC_Operator::Not, $2); }
  ;

sql_comparison:
    sql_operand SQL_COMP sql_operand { $$ = comparison($1, $2, $3); }
  ;

sql_operand:
    sql_column_ref
  | sql_number { $$ = new SqlTree(); }
  | '+' sql_number { $$ = new SqlTree(); }
  | '-' sql_number { $$ = new SqlTree(); }
  ;

sql_column_ref:
    SQL_IDENT { $$ = column(nullptr, $1); }
  | SQL_IDENT '.' SQL_IDENT { $$ = column($1, $3); }
  ;

sql_number:
    SQL_EXACT
  | SQL_APPROX
  ;

%%

#undef sqlyyparse

int sqlyyparse() {
  sqlyyrestart(sqlyyin);
  sqlStartOfFile();
  int result = parseSqlInput();
  // A syntax error ends the file's parse and a stack overflow leaves its rest unread:
  // either makes the run fail.
  if (result != 0) ++parser_errors;
  return result;
}
