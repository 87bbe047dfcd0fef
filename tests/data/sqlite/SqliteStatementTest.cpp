// Statements on the SQLite connection read and bind every kind of value in the types the rest of
// the program relies on (the rows a run writes and the conversions it applies depend on the types
// that arrive), and fail with SQLite's codes.
#include "base/Exception.h"
#include "data/sqlite/SqliteConnection.h"
#include "data/sqlite/SqliteStatement.h"
#include "support/VenueDb.h"

#include <QDateTime>
#include <QUuid>
#include <gtest/gtest.h>
#include <sqlite3.h>

namespace {

// Each test works on one venue file, with a helper that turns values into text so that a whole row
// compares in one expectation.
class SqliteStatementTest : public ::testing::Test {
protected:
    // Each value as "type:value", the type as Qt names it, "null" for a null, bytes in hex.
    static QString Shown(const QVariant &value)
    {
        // Byte arrays are shown in hex because toString would not show their bytes; e.g. x'00ff41'
        // shows as QByteArray:00ff41.
        const bool bytes = value.metaType().id() == QMetaType::QByteArray;
        // The type name comes first so that, e.g., qlonglong:42 and QString:42 differ. A null is
        // tested before the hex branch, so a null byte array would show as null.
        return QString::fromLatin1(value.metaType().name()) + QLatin1Char(':')
               + (value.isNull() ? QStringLiteral("null")
                  : bytes        ? QString::fromLatin1(value.toByteArray().toHex())
                                 : value.toString());
    }

    TVenueDb venue;
    // The connection and the venue share one file: tables made by venue.Exec are used by
    // statements here, and rows these statements write are read back through venue.Rows.
    TSqliteConnection connection{venue.Path(), TSqliteConnection::Access::ExistingReadWrite};
};

} // namespace

TEST_F(SqliteStatementTest, ReadsEachKindOfValueAndTheColumnNames)
{
    // Types follow each value, not the column: column 9 reads as double 1e308 in the first row and
    // qlonglong 3 in the second. -9223372036854775807 - 1 must read back as the smallest 64-bit
    // value.
    const QString sql = QStringLiteral(
        "SELECT 42 AS a, -9223372036854775807 - 1, 1.5 AS \"x\", 'text ', '中文', x'00ff41', NULL, '', 1e308 AS \"say \"\"hi\"\"\" "
        "UNION ALL SELECT NULL, 0, -0.25, '', NULL, x'', 'n', NULL, 3");
    const ResultSet result = TSqliteStatement(connection, sql).ReadAll();
    EXPECT_TRUE(result.returnsRows);
    // The names as SQLite gives them, without their double quotes.
    EXPECT_EQ(result.columns, (QStringList{"a", "-9223372036854775807 - 1", "x", "'text '", "'中文'", "x'00ff41'", "NULL", "''",
                                           "say hi"}));
    // A NULL reads as a null QString in any column, while an empty x'' stays a QByteArray and '' a
    // non-null empty QString.
    const QStringList expected[] = {
        {"qlonglong:42", "qlonglong:-9223372036854775808", "double:1.5", "QString:text ", "QString:中文", "QByteArray:00ff41",
         "QString:null", "QString:", "double:1e+308"},
        {"QString:null", "qlonglong:0", "double:-0.25", "QString:", "QString:null", "QByteArray:", "QString:n", "QString:null",
         "qlonglong:3"},
    };
    // ASSERT stops the test here so the loop below never indexes past the rows.
    ASSERT_EQ(result.rows.size(), 2u);
    for (size_t r = 0; r < 2; ++r) {
        QStringList shown;
        for (const QVariant &value : result.rows[r])
            shown << Shown(value);
        // The row index in the message tells the two rows apart.
        EXPECT_EQ(shown, expected[r]) << "row " << r;
    }

    // A statement that returns nothing still reads: it gives no rows flag and no column names.
    const ResultSet none = TSqliteStatement(connection, QStringLiteral("CREATE TABLE Plain (n)")).ReadAll();
    EXPECT_FALSE(none.returnsRows);
    EXPECT_TRUE(none.columns.isEmpty());
}

TEST_F(SqliteStatementTest, BindsEveryKindOfValue)
{
    // v has no declared type, so typeof(v) shows the storage class the binding chose, without
    // conversion by column affinity.
    venue.Exec(QStringLiteral("CREATE TABLE Bound (n INTEGER PRIMARY KEY, v)"));
    // A null QString, an empty QByteArray, an invalid QDateTime, a typed null QVariant and a null
    // QUuid all store NULL, while an empty non-null QString stores ''. The largest qulonglong does
    // not fit a signed 64-bit integer and stores as text, and -9007199254740993 lies past a
    // double's exact range, so it proves an integer binding.
    const struct {
        QVariant value;
        const char *stored; // typeof(v)|quote(v)
    } cases[] = {
        {QVariant(), "null|NULL"},
        {QVariant(QString()), "null|NULL"},
        {QVariant(QStringLiteral("")), "text|''"},
        {QVariant(QStringLiteral("门店 01 ")), "text|'门店 01 '"},
        {QVariant(7), "integer|7"},
        {QVariant(true), "integer|1"},
        {QVariant(2.5), "real|2.5"},
        {QVariant(qlonglong(-9007199254740993LL)), "integer|-9007199254740993"},
        {QVariant(4294967295u), "integer|4294967295"},
        {QVariant(qulonglong(18446744073709551615ULL)), "text|'18446744073709551615'"},
        {QVariant(QByteArray("\x00x", 2)), "blob|X'0078'"},
        {QVariant(QByteArray()), "null|NULL"},
        {QVariant(QDateTime(QDate(2024, 1, 15), QTime(8, 30, 5, 120))), "text|'2024-01-15T08:30:05.120'"},
        {QVariant(QDateTime()), "null|NULL"},
        {QVariant(QTime(23, 59, 58, 7)), "text|'23:59:58.007'"},
        {QVariant(QDate(2024, 2, 29)), "text|'2024-02-29'"},
        {QVariant(QMetaType::fromType<QString>()), "null|NULL"},
        {QVariant(QUuid()), "null|NULL"},
    };
    // One prepared statement runs every case, so each Run has to bind over the values of the one
    // before.
    TSqliteStatement insert(connection, QStringLiteral("INSERT INTO Bound (v) VALUES (?)"));
    QStringList expected;
    for (const auto &c : cases) {
        insert.Run({c.value});
        // n is the rowid, counting from 1 in the empty table, so the third case expects 3|text|''.
        expected << QString::number(expected.size() + 1) + QLatin1Char('|') + QString::fromUtf8(c.stored);
    }
    EXPECT_EQ(venue.Rows(QStringLiteral("SELECT n, typeof(v), quote(v) FROM Bound ORDER BY n")), expected);
}

TEST_F(SqliteStatementTest, FailsWithSqlitesCodeAndRunsAgainAfterAFailure)
{
    venue.Exec(QStringLiteral("CREATE TABLE Keyed (k TEXT PRIMARY KEY)"));
    TSqliteStatement insert(connection, QStringLiteral("INSERT INTO Keyed (k) VALUES (?)"));
    insert.Run({QStringLiteral("A")});
    try {
        insert.Run({QStringLiteral("A")});
        FAIL() << "a duplicate key was written";
    } catch (const EOleException &error) {
        EXPECT_EQ(error.ErrorCode(), ResultCode::Constraint);
        // The native error is the extended primary-key code, though SQLite's message says UNIQUE.
        EXPECT_EQ(error.NativeError(), SQLITE_CONSTRAINT_PRIMARYKEY);
        EXPECT_EQ(error.Message(), QStringLiteral("UNIQUE constraint failed: Keyed.k"));
    }
    // The statement that failed runs again with a new key, and its row is written.
    insert.Run({QStringLiteral("B")});
    EXPECT_EQ(venue.Rows(QStringLiteral("SELECT k FROM Keyed ORDER BY k")), (QStringList{QStringLiteral("A"), QStringLiteral("B")}));
    // No values for a statement with one marker is refused.
    EXPECT_THROW(insert.Run({}), EOleException);

    struct Refused {
        const char *sql;
        uint32_t resultCode;
        const char *message;
    };
    // A named @key marker counts as a marker like ?, so reading it with no values fails as a count
    // mismatch.
    const Refused refused[] = {
        {"SELECT 1; SELECT 2", ResultCode::Syntax, "Unable to execute multiple statements at a time"},
        {"SELECT * FROM Missing", ResultCode::UnknownTable, "no such table: Missing"},
        {"SELEC 1", ResultCode::Syntax, "near \"SELEC\": syntax error"},
        {"-- nothing but a comment", ResultCode::Fail, "No query"},
        {"SELECT k FROM Keyed WHERE k = @key", ResultCode::Syntax, "Parameter count mismatch"},
    };
    for (const Refused &c : refused) {
        try {
            TSqliteStatement(connection, QString::fromUtf8(c.sql)).ReadAll();
            // ADD_FAILURE rather than FAIL, so the loop goes on to the remaining statements.
            ADD_FAILURE() << c.sql << " ran";
        } catch (const EOleException &error) {
            EXPECT_EQ(error.ErrorCode(), c.resultCode) << c.sql;
            EXPECT_EQ(error.Message(), QString::fromUtf8(c.message)) << c.sql;
        }
    }
}

TEST_F(SqliteStatementTest, BindsTheValuesOfAReadToItsPlaceholders)
{
    venue.Exec(QStringLiteral("CREATE TABLE Named (k TEXT, n INTEGER)"));
    venue.Exec(QStringLiteral("INSERT INTO Named VALUES ('a', 1), ('b', 2), ('b', 3)"));
    TSqliteStatement read(connection, QStringLiteral("SELECT n FROM Named WHERE k = ? AND n >= ? ORDER BY n"));
    // Rows are (a,1), (b,2), (b,3); with 'b' and 3 only (b,3) matches.
    EXPECT_EQ(read.ReadAll({QStringLiteral("b"), 3}).rows.size(), 1u);
    // Read again with other values: the statement was reset.
    const ResultSet both = read.ReadAll({QStringLiteral("b"), 0});
    // With 'b' and 0, both n 2 and 3 match, in order, so the second row holds 3 as a qlonglong.
    ASSERT_EQ(both.rows.size(), 2u);
    EXPECT_EQ(both.rows[1][0], QVariant(qlonglong(3)));
    // One value for two markers is a count mismatch and throws.
    EXPECT_THROW(read.ReadAll({QStringLiteral("b")}), EOleException);
}
