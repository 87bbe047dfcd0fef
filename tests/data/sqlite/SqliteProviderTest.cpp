// The insert path shared by the backends, on a real SQLite file: the statement text that names
// the columns, and the values kept bound from one row to the next.
#include "base/Exception.h"
#include "data/ADOConnection.h"
#include "data/Provider.h"
#include "support/VenueDb.h"

#include <gtest/gtest.h>

namespace {

class SqliteProviderTest : public ::testing::Test {
protected:
    SqliteProviderTest() : connection(venue.ConnectionString())
    {
        connection.Open();
    }

    IProvider &Provider() { return connection.Provider(); }

    TVenueDb venue;
    TADOConnection connection;
};

} // namespace

TEST_F(SqliteProviderTest, InsertsReachColumnsAndTablesWhateverTheirNames)
{
    // Names that a quoting which trusts what looks quoted already, or splits at dots, would send
    // to another column, another table or a broken statement.
    venue.Exec(QStringLiteral(R"(CREATE TABLE "odd.table" ("""q""" TEXT, """a" TEXT, "[x]" TEXT, "a.b" TEXT, "a]b" TEXT, "x" TEXT, "q" TEXT))"));
    const auto table = Provider().DescribeTable(QStringLiteral("odd.table"));
    const QStringList columns = {QStringLiteral("\"q\""), QStringLiteral("\"a"), QStringLiteral("[x]"),
                                 QStringLiteral("a.b"), QStringLiteral("a]b")};
    Provider().InsertRow(*table, columns,
                         {QStringLiteral("1"), QStringLiteral("2"), QStringLiteral("3"), QStringLiteral("4"), QStringLiteral("5")});
    EXPECT_EQ(venue.Rows(QStringLiteral(R"(SELECT """q""", """a", "[x]", "a.b", "a]b", ifnull("x", '-'), ifnull("q", '-') FROM "odd.table")")),
              QStringList{QStringLiteral("1|2|3|4|5|-|-")});
}

TEST_F(SqliteProviderTest, AValueRefusedOnAFreshStatementLeavesTheNextRowWhole)
{
    venue.Exec(QStringLiteral("CREATE TABLE Stamped (Id TEXT, At DATETIME)"));
    const auto table = Provider().DescribeTable(QStringLiteral("Stamped"));
    const QStringList columns = {QStringLiteral("Id"), QStringLiteral("At")};
    EXPECT_THROW(Provider().InsertRow(*table, columns, {QStringLiteral("A"), QStringLiteral("no date")}), EOleException);
    Provider().InsertRow(*table, columns, {QStringLiteral("B"), QVariant()});
    Provider().InsertRow(*table, columns, {QStringLiteral("C"), QStringLiteral("2024/1/15")});
    EXPECT_EQ(venue.Rows(QStringLiteral("SELECT Id, ifnull(At, 'NULL') FROM Stamped ORDER BY Id")),
              (QStringList{QStringLiteral("B|NULL"), QStringLiteral("C|2024-01-15 00:00:00.000")}));
}
