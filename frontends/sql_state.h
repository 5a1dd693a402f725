// The SQL translation state of one file: declared relations and their columns, the head
// names, the name spaces of head names and variables, and the first answer predicate.
#pragma once

#include <map>
#include <string>
#include <vector>

// A prefix and a counter: get() is the prefix followed by the counter, which then grows.
class NameSpace {
 public:
  explicit NameSpace(std::string prefix) : prefix(std::move(prefix)) {}
  std::string get() { return prefix + std::to_string(counter++); }
  // The counter's value, which then grows (a variable number, no name built).
  unsigned next() { return counter++; }
  void reset() { counter = 0; }

 private:
  std::string prefix;
  unsigned counter = 0;
};

// relation -> its declared columns in order.
extern std::map<std::string, std::vector<std::string> > sql_schemata;
// column -> relation, one pair per declared (column, relation); among equal keys in
// declaration order.
extern std::multimap<std::string, std::string> attribute_affiliations;
// The number of columns each head name's rules have: a WITH element's declared columns,
// else the select list of its first SELECT block.
extern std::map<std::string, std::size_t> head_arities;
// The head names; the last one is the head of the SELECT block being read.
extern std::vector<std::string> querynames;
// Head names of query statements ("sql2ost__intern" and a number) and variable numbers.
extern NameSpace predicate_names;
extern NameSpace variable_names;
// The head name of the first query statement of the last SQL file read; the answers.
extern std::string SQL_Interesting_Predicate;

// Start of a file: every container empty, both counters at 0, the first head name drawn
// into querynames and SQL_Interesting_Predicate.
void sqlStartOfFile();
// End of a file: every container released.
void sqlEndOfFile();

// Declares the relation's columns, replacing an earlier declaration; each (column,
// relation) pair is held once, and pairs of columns no longer declared go.
void declareRelation(const std::string& relation, const std::vector<std::string>& columns);
// Draws the next query statement's head name into querynames.
void drawQueryName();
// A WITH element: its name becomes the current head name and a relation with the columns.
void beginWithElement(const std::string& name, const std::vector<std::string>* columns);
// The end of a WITH element: its name leaves querynames.
void endWithElement();
