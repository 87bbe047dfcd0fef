/*
 * SingleBaseTable gives the name of the only table a plain select reads, without brackets, schema
 * or quotes and ignoring comments, quoted literals and subqueries in the select list; it gives an
 * empty string for joins, comma lists, distinct, group by, union, derived tables, selects without
 * a table and statements that are not selects.
 */
#include "data/BaseTable.h"

#include <gtest/gtest.h>

TEST(SingleBaseTable, NamesTheOneTableOfAPlainSelect)
{
    const struct {
        const char *sql;
        const char *table;
    } cases[] = {
        {"select top 0 * from CKY_YingYeXiaoShou", "CKY_YingYeXiaoShou"},
        {"Select top 0 * from CKY_YingYeXiaoShouMingXi\r\n", "CKY_YingYeXiaoShouMingXi"},
        {"SELECT * FROM [dbo].[Food] F WHERE F.FD_No = 'a,b join c'", "Food"},
        {"select * from \"His Master\" as M order by MT_ID;", "His Master"},
        {"select * /* from Other */ from Food -- , Other", "Food"},
        {"select (select 1 from Other) x from Food", "Food"},
        {"select * from Food F, His_Folio H", ""},
        {"select * from Food F join His_Folio H on F.FD_No=H.FD_No", ""},
        {"select distinct FD_No from Food", ""},
        {"select FD_No from Food group by FD_No", ""},
        {"select * from Food union select * from Food", ""},
        {"select * from (select * from Food) X", ""},
        {"select 1", ""},
        {"update Food set FD_Name='x'", ""},
    };
    // The SQL text is streamed on failure, so each case names itself.
    for (const auto &c : cases)
        EXPECT_EQ(SingleBaseTable(QString::fromUtf8(c.sql)), QString::fromUtf8(c.table)) << c.sql;
}
