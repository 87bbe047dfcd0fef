// The text of the SQL Server backend's inserts: every row of a batch in one INSERT, each marker
// taking the value it names, the code page check over every row's text first, the key by name, and
// never more markers than SQL Server takes.
#include "data/sqlserver/OdbcInsertText.h"

#include "support/CaseName.h"

#include <gtest/gtest.h>

namespace {

using Markers = std::vector<std::pair<int, int>>;

// An insert shape, the exact SQL expected for it, and the marker list. The list holds, for each ?
// in order, the (row, column) pair whose value that marker takes.
struct TextCase : NamedCase {
    InsertShape shape;
    const char *sql;
    Markers markers;
};

// The key is the lower-case column name, while the shape names the column "FoodNo"; that the check
// still appears shows collations are looked up without regard to case.
const QHash<QString, QString> kFoodNoVarchar{{QStringLiteral("foodno"), QStringLiteral("Chinese_PRC_CI_AS")}};

// Shape fields are table, columns, collations by column, row count and whether the new key is
// wanted. In the varchar case, the check's two markers take each row's FoodNo value, (0,1) and
// (1,1), before the insert's four. If any text changes on its way through the collation's varchar,
// the column's name is returned in place of the insert. With no columns, five rows collapse into
// one DEFAULT VALUES row. In names, ] is doubled inside brackets and ' is doubled inside the N''
// literal.
const TextCase textCases[] = {
    {"one row with its key", {QStringLiteral("M"), {QStringLiteral("A"), QStringLiteral("B")}, {}, 1, true},
     "SET NOCOUNT ON; INSERT INTO [M] ([A],[B]) VALUES (?,?); SELECT CAST(SCOPE_IDENTITY() AS bigint) AS salesdocs_inserted_key",
     {{0, 0}, {0, 1}}},
    {"rows without a key", {QStringLiteral("D"), {QStringLiteral("A"), QStringLiteral("B")}, {}, 2, false},
     "SET NOCOUNT ON; INSERT INTO [D] ([A],[B]) VALUES (?,?),(?,?)", {{0, 0}, {0, 1}, {1, 0}, {1, 1}}},
    {"rows with a varchar column: its texts checked first", {QStringLiteral("D"), {QStringLiteral("N"), QStringLiteral("FoodNo")}, kFoodNoVarchar, 2, false},
     "SET NOCOUNT ON; IF EXISTS (SELECT 1 FROM (VALUES (?),(?)) v(t) WHERE t IS NOT NULL AND CAST(CAST(t COLLATE Chinese_PRC_CI_AS AS "
     "varchar(max)) AS nvarchar(max)) COLLATE Latin1_General_BIN2 <> t COLLATE Latin1_General_BIN2) SELECT N'FoodNo' AS "
     "salesdocs_refused_column ELSE BEGIN INSERT INTO [D] ([N],[FoodNo]) VALUES (?,?),(?,?) END",
     {{0, 1}, {1, 1}, {0, 0}, {0, 1}, {1, 0}, {1, 1}}},
    {"no columns: one row of defaults", {QStringLiteral("T"), {}, {}, 5, true},
     "SET NOCOUNT ON; INSERT INTO [T] DEFAULT VALUES; SELECT CAST(SCOPE_IDENTITY() AS bigint) AS salesdocs_inserted_key", {}},
    {"quotes in names", {QStringLiteral("T]x"), {QStringLiteral("a'b")}, {{QStringLiteral("a'b"), QStringLiteral("Chinese_PRC_CI_AS")}}, 1, false},
     "SET NOCOUNT ON; IF EXISTS (SELECT 1 FROM (VALUES (?)) v(t) WHERE t IS NOT NULL AND CAST(CAST(t COLLATE Chinese_PRC_CI_AS AS "
     "varchar(max)) AS nvarchar(max)) COLLATE Latin1_General_BIN2 <> t COLLATE Latin1_General_BIN2) SELECT N'a''b' AS "
     "salesdocs_refused_column ELSE BEGIN INSERT INTO [T]]x] ([a'b]) VALUES (?) END",
     {{0, 0}, {0, 0}}},
};

class InsertTextTable : public testing::TestWithParam<TextCase> {};

TEST_P(InsertTextTable, IsTheStatementAndItsMarkers)
{
    const InsertText text = InsertTextFor(GetParam().shape);
    EXPECT_EQ(text.sql, QString::fromUtf8(GetParam().sql));
    // The marker pairs must match exactly, order included, since markers bind by position.
    EXPECT_EQ(text.markers, GetParam().markers);
}

INSTANTIATE_TEST_SUITE_P(Shapes, InsertTextTable, testing::ValuesIn(textCases), CaseName());

TEST(RowsPerInsert, AHundredOrAsManyAsTheMarkersAllow)
{
    QStringList sixteen;
    for (int i = 0; i < 16; ++i)
        sixteen << QStringLiteral("C%1").arg(i);
    EXPECT_EQ(RowsPerInsert({QStringLiteral("D"), sixteen, {}, 1, false}), 100);
    // 16 values and one check a row: 1,700 markers for 100 rows.
    EXPECT_EQ(RowsPerInsert({QStringLiteral("D"), sixteen, {{QStringLiteral("c3"), QStringLiteral("Chinese_PRC_CI_AS")}}, 1, false}), 100);
    QStringList many;
    for (int i = 0; i < 60; ++i)
        many << QStringLiteral("C%1").arg(i);
    // 33 rows of 60 columns make 1,980 markers, within the 2,100 limit the next check allows.
    const int rows = RowsPerInsert({QStringLiteral("W"), many, {}, 1, false});
    EXPECT_EQ(rows, 33);
    EXPECT_LE(rows * 60, 2100);
    QStringList widest;
    for (int i = 0; i < 3000; ++i)
        widest << QStringLiteral("C%1").arg(i);
    // 3000 columns overflow the limit within one row, yet the answer is still 1 row, never 0. A
    // shape with no columns also gives 1.
    EXPECT_EQ(RowsPerInsert({QStringLiteral("W"), widest, {}, 1, false}), 1);
    EXPECT_EQ(RowsPerInsert({QStringLiteral("T"), {}, {}, 1, false}), 1);
}

} // namespace
