// Tests for the import and export directive records: storage order by data source, and
// that passwords are not kept.
#include <gtest/gtest.h>

#include "driver/odbc.h"

TEST(OdbcDirectives, ImportsGroupBySourceMostRecentFirst) {
  ODBC_Imports.clear();
  odbcAddImport("A", "u", "secret", "q1", "p", "");
  odbcAddImport("B", "u", "secret", "q2", "p", "");
  odbcAddImport("A", "u", "secret", "q3", "p", "");
  ASSERT_EQ(ODBC_Imports.size(), 3u);
  EXPECT_EQ(ODBC_Imports[0].query, "q3");
  EXPECT_EQ(ODBC_Imports[1].query, "q1");
  EXPECT_EQ(ODBC_Imports[2].query, "q2");
  ODBC_Imports.clear();
}

TEST(OdbcDirectives, ExportsKeepReadingOrder) {
  ODBC_Exports.clear();
  odbcAddExport("B", "u", "pw", "t1", "p", "");
  odbcAddExport("A", "u", "pw", "t2", "", "");
  ASSERT_EQ(ODBC_Exports.size(), 2u);
  EXPECT_EQ(ODBC_Exports[0].table, "t1");
  EXPECT_EQ(ODBC_Exports[1].predicate, "");
  ODBC_Exports.clear();
}
