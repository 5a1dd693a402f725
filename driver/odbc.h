// Records of the "#import", "#export" and "#exportQueryResult" directives. The system has no
// database access: the grammar stores the directives and the driver reports them as ignored.
#pragma once

#include <string>
#include <vector>

// An import directive. The password is never kept: nothing ever connects, and a secret
// must not sit in memory in the clear.
struct ODBC_IMPORT {
  std::string dataSource, user, query, predicate, typeConversion;
  void setVariables(const char* dataSource, const char* user, const char* password,
                    const char* query, const char* predicate, const char* typeConversion);
};

// An export directive; "#exportQueryResult" stores an empty predicate. As for imports,
// the password is not kept.
struct ODBC_EXPORT {
  std::string dataSource, user, table, predicate, condition;
  void setVariables(const char* dataSource, const char* user, const char* password,
                    const char* table, const char* predicate, const char* condition);
};

extern std::vector<ODBC_IMPORT> ODBC_Imports;
extern std::vector<ODBC_EXPORT> ODBC_Exports;

// Stores an import directly before the first record of the same data source (byte-wise
// equal), or at the end: records of one source stay together, the most recent first.
void odbcAddImport(const char* dataSource, const char* user, const char* password,
                   const char* query, const char* predicate, const char* typeConversion);
// Appends an export in reading order.
void odbcAddExport(const char* dataSource, const char* user, const char* password,
                   const char* table, const char* predicate, const char* condition);
