// The SQL translation state of one file: declared relations and their columns, the head
// names, the name spaces of head names and variables, and the first answer predicate.
#include "frontends/sql_state.h"

#include <algorithm>

#include "frontends/sql_rules.h"

// Keeps the tables filled while one SQL file is read. querynames works as a stack: its back is the
// current head name, and a WITH element puts its own name on top until it ends. sqlStartOfFile and
// sqlEndOfFile both empty the tables, while SQL_Interesting_Predicate keeps its value past the end
// of the file.
std::map<std::string, std::vector<std::string> > sql_schemata;
std::multimap<std::string, std::string> attribute_affiliations;
std::map<std::string, std::size_t> head_arities;
std::vector<std::string> querynames;
NameSpace predicate_names("sql2ost__intern");
NameSpace variable_names("X");
std::string SQL_Interesting_Predicate;

namespace {

bool affiliated(const std::string& column, const std::string& relation) {
  auto [from, to] = attribute_affiliations.equal_range(column);
  for (auto it = from; it != to; ++it)
    if (it->second == relation) return true;
  return false;
}

void releaseState() {
  sql_schemata.clear();
  attribute_affiliations.clear();
  querynames.clear();
  head_arities.clear();
  resetQuerySpecification();
  predicate_names.reset();
}

}  // namespace

void sqlStartOfFile() {
  // The reset has to come before the draw: with the counter at 0 the first head name is
  // sql2ost__intern0.
  releaseState();
  querynames.push_back(predicate_names.get());
  SQL_Interesting_Predicate = querynames.back();
}

void sqlEndOfFile() { releaseState(); }

void declareRelation(const std::string& relation, const std::vector<std::string>& columns) {
  // Redeclaring r(a, b) as r(b, c) erases the pair of a, leaves that of b in its place, and the
  // loop below adds c.
  for (auto it = attribute_affiliations.begin(); it != attribute_affiliations.end();) {
    bool stays = it->second != relation ||
                 std::find(columns.begin(), columns.end(), it->first) != columns.end();
    it = stays ? std::next(it) : attribute_affiliations.erase(it);
  }
  for (const std::string& column : columns)
    if (!affiliated(column, relation)) attribute_affiliations.emplace(column, relation);
  sql_schemata[relation] = columns;
}

void drawQueryName() { querynames.push_back(predicate_names.get()); }

void beginWithElement(const std::string& name, const std::vector<std::string>* columns) {
  querynames.push_back(name);
  declareRelation(name, columns ? *columns : std::vector<std::string>());
  if (columns)
    head_arities[name] = columns->size();
  else
    head_arities.erase(name);
}

void endWithElement() { querynames.pop_back(); }
