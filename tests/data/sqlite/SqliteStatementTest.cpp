// Statements run on the SQLite handle itself must read and bind every value as Qt's SQLite
// driver does on the same connection (the rows a run writes and the conversions it applies
// depend on the types that arrive), and must fail with SQLite's codes as the driver's errors did.
#include "base/Exception.h"
#include "data/sqlite/SqliteHandle.h"
#include "data/sqlite/SqliteStatement.h"
#include "support/VenueDb.h"

#include <QDateTime>
#include <QSqlQuery>
#include <QSqlRecord>
#include <gtest/gtest.h>
#include <sqlite3.h>

namespace {

class SqliteStatementTest : public ::testing::Test {
protected:
    sqlite3 *Handle() const { return SqliteHandle(venue.Database()); }

    // Each value of each row as "type:value", the type as Qt names it and "null" for a null.
    static QStringList Shown(const std::vector<QVector<QVariant>> &rows)
    {
        QStringList shown;
        for (const QVector<QVariant> &row : rows) {
            for (const QVariant &value : row)
                shown << QString::fromLatin1(value.metaType().name()) + QLatin1Char(':')
                             + (value.isNull() ? QStringLiteral("null") : value.toString());
        }
        return shown;
    }

    TVenueDb venue{QStringLiteral(SALESDOCS_SOURCE_DIR "/db/sqlite/venue.sql")};
};

} // namespace

TEST_F(SqliteStatementTest, ReadsValuesAndColumnNamesAsQtsDriverDoes)
{
    const QString sql = QStringLiteral(
        "SELECT 42 AS a, -9223372036854775807 - 1, 1.5 AS \"x\", 'text ', '中文', x'00ff41', NULL, '', 1e308 AS \"say \"\"hi\"\"\" "
        "UNION ALL SELECT NULL, 0, -0.25, '', NULL, x'', 'n', NULL, 3");
    QSqlQuery qt(venue.Database());
    ASSERT_TRUE(qt.exec(sql));
    std::vector<QVector<QVariant>> qtRows;
    QStringList qtColumns;
    for (int i = 0; i < qt.record().count(); ++i)
        qtColumns << qt.record().fieldName(i);
    while (qt.next()) {
        QVector<QVariant> row;
        for (int i = 0; i < qt.record().count(); ++i)
            row << qt.value(i);
        qtRows.push_back(row);
    }

    const ResultSet own = TSqliteStatement(Handle(), sql).ReadAll();
    EXPECT_TRUE(own.returnsRows);
    EXPECT_EQ(own.columns, qtColumns);
    EXPECT_EQ(Shown(own.rows), Shown(qtRows));
    ASSERT_EQ(own.rows.size(), 2u);
    EXPECT_EQ(own.rows[0][5].toByteArray(), QByteArray("\x00\xff\x41", 3));
}

TEST_F(SqliteStatementTest, BindsEveryKindOfValueAsQtsDriverDoes)
{
    venue.Exec(QStringLiteral("CREATE TABLE ByQt (n INTEGER PRIMARY KEY, v)"));
    venue.Exec(QStringLiteral("CREATE TABLE ByHandle (n INTEGER PRIMARY KEY, v)"));
    const QVector<QVariant> values = {
        QVariant(),
        QVariant(QString()),
        QVariant(QStringLiteral("")),
        QVariant(QStringLiteral("门店 01 ")),
        QVariant(7),
        QVariant(true),
        QVariant(2.5),
        QVariant(qlonglong(-9007199254740993LL)),
        QVariant(4294967295u),
        QVariant(qulonglong(18446744073709551615ULL)),
        QVariant(QByteArray("\x00x", 2)),
        QVariant(QByteArray()),
        QVariant(QDateTime(QDate(2024, 1, 15), QTime(8, 30, 5, 120))),
        QVariant(QDateTime()),
        QVariant(QTime(23, 59, 58, 7)),
        QVariant(QDate(2024, 2, 29)),
        QVariant(QMetaType::fromType<QString>()),
    };
    QSqlQuery qt(venue.Database());
    ASSERT_TRUE(qt.prepare(QStringLiteral("INSERT INTO ByQt (v) VALUES (?)")));
    TSqliteStatement own(Handle(), QStringLiteral("INSERT INTO ByHandle (v) VALUES (?)"));
    for (const QVariant &value : values) {
        qt.bindValue(0, value);
        ASSERT_TRUE(qt.exec()) << value.typeName();
        own.Run({value});
    }
    const QString shown = QStringLiteral("SELECT n, typeof(v), quote(v) FROM %1 ORDER BY n");
    EXPECT_EQ(venue.Rows(shown.arg(QStringLiteral("ByHandle"))), venue.Rows(shown.arg(QStringLiteral("ByQt"))));
    EXPECT_EQ(venue.Rows(QStringLiteral("SELECT count(*) FROM ByHandle")), QStringList{QString::number(values.size())});
}

TEST_F(SqliteStatementTest, FailsWithSqlitesCodeAndRunsAgainAfterAFailure)
{
    venue.Exec(QStringLiteral("CREATE TABLE Keyed (k TEXT PRIMARY KEY)"));
    TSqliteStatement insert(Handle(), QStringLiteral("INSERT INTO Keyed (k) VALUES (?)"));
    insert.Run({QStringLiteral("A")});
    try {
        insert.Run({QStringLiteral("A")});
        FAIL() << "a duplicate key was written";
    } catch (const EOleException &error) {
        EXPECT_EQ(error.ErrorCode(), ResultCode::Constraint);
        EXPECT_EQ(error.NativeError() & 0xFF, SQLITE_CONSTRAINT);
        EXPECT_TRUE(error.Message().contains(QLatin1String("UNIQUE constraint failed"))) << error.Message().toStdString();
    }
    insert.Run({QStringLiteral("B")});
    EXPECT_EQ(venue.Rows(QStringLiteral("SELECT k FROM Keyed ORDER BY k")), (QStringList{QStringLiteral("A"), QStringLiteral("B")}));
    EXPECT_THROW(insert.Run({}), EOleException);

    struct Refused {
        const char *sql;
        uint32_t resultCode;
        const char *message;
    };
    const Refused refused[] = {
        {"SELECT 1; SELECT 2", ResultCode::Syntax, "Unable to execute multiple statements at a time"},
        {"SELECT * FROM Missing", ResultCode::UnknownTable, "no such table: Missing"},
        {"SELEC 1", ResultCode::Syntax, "near \"SELEC\": syntax error"},
        {"-- nothing but a comment", ResultCode::Fail, "No query"},
        {"SELECT k FROM Keyed WHERE k = @key", ResultCode::Syntax, "Parameter count mismatch"},
    };
    for (const Refused &c : refused) {
        try {
            TSqliteStatement(Handle(), QString::fromUtf8(c.sql)).ReadAll();
            ADD_FAILURE() << c.sql << " ran";
        } catch (const EOleException &error) {
            EXPECT_EQ(error.ErrorCode(), c.resultCode) << c.sql;
            EXPECT_EQ(error.Message(), QString::fromUtf8(c.message)) << c.sql;
        }
    }
}
