// Records of the "#import", "#export" and "#exportQueryResult" directives, stored in the
// order the driver reports them; passwords are dropped on arrival.
#include "driver/odbc.h"

#include <algorithm>

// Keeps database directives as plain records in two global lists. Each add function fills a local
// record through setVariables, then moves it into its list: imports are grouped by data source,
// exports stay in reading order.
std::vector<ODBC_IMPORT> ODBC_Imports;
std::vector<ODBC_EXPORT> ODBC_Exports;

namespace {
// Constructing or assigning a std::string from a null pointer is undefined, so a null field is
// stored as empty text.
const char* orEmpty(const char* text) { return text ? text : ""; }
}  // namespace

void ODBC_IMPORT::setVariables(const char* dataSource_, const char* user_, const char*,
                               const char* query_, const char* predicate_,
                               const char* typeConversion_) {
  dataSource = orEmpty(dataSource_);
  user = orEmpty(user_);
  query = orEmpty(query_);
  predicate = orEmpty(predicate_);
  typeConversion = orEmpty(typeConversion_);
}

void ODBC_EXPORT::setVariables(const char* dataSource_, const char* user_, const char*,
                               const char* table_, const char* predicate_,
                               const char* condition_) {
  dataSource = orEmpty(dataSource_);
  user = orEmpty(user_);
  table = orEmpty(table_);
  predicate = orEmpty(predicate_);
  condition = orEmpty(condition_);
}

void odbcAddImport(const char* dataSource, const char* user, const char* password,
                   const char* query, const char* predicate, const char* typeConversion) {
  ODBC_IMPORT record;
  record.setVariables(dataSource, user, password, query, predicate, typeConversion);
  // The search must finish before the record is moved, because the lambda compares against its
  // dataSource. With sources A, B stored, a new import for A gives A(new), A(old), B.
  auto sameSource = std::find_if(ODBC_Imports.begin(), ODBC_Imports.end(),
                                 [&](const ODBC_IMPORT& r) { return r.dataSource == record.dataSource; });
  // When no record matches, the iterator is end() and the insertion appends.
  ODBC_Imports.insert(sameSource, std::move(record));
}

void odbcAddExport(const char* dataSource, const char* user, const char* password,
                   const char* table, const char* predicate, const char* condition) {
  ODBC_EXPORT record;
  record.setVariables(dataSource, user, password, table, predicate, condition);
  ODBC_Exports.push_back(std::move(record));
}
