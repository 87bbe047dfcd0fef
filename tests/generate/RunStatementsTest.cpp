#include "data/sqlite/SqliteDialect.h"
#include "data/sqlite/SqliteConnection.h"
#include "data/sqlite/SqliteFunctions.h"
#include "data/sqlite/SqliteSchema.h"
#include "generate/BusinessDate.h"
#include "generate/RunStatements.h"

#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <functional>
#include <gtest/gtest.h>
#include <memory>
#include <sqlite3.h>
#include <vector>

namespace {

const QString kGoldenDirectory = QStringLiteral(SALESDOCS_SOURCE_DIR "/tests/generate/golden/");

QByteArray ReadFile(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        ADD_FAILURE() << "cannot read " << path.toStdString();
        return {};
    }
    return file.readAll();
}

// The one golden copy of a statement: tests/generate/golden/NAME, the text on one line.
QString Golden(const QString &name)
{
    QString text = QString::fromUtf8(ReadFile(kGoldenDirectory + name));
    if (text.endsWith(QLatin1Char('\n')))
        text.chop(1);
    return text;
}

struct RunStatement {
    const char *golden;
    QString text;
};

// The statements of a run for 2018-12-03, the aggregation query for the outlet O'1 (its date
// three times, the outlet twice with the quote doubled).
std::vector<RunStatement> RunStatementsOf20181203()
{
    const TDateTime day = InitialBusinessDate();
    return {
        {"parameter_check.sql", RunStatements::kParameterCheck},
        {"business_data_check.sql", RunStatements::BusinessDataCheck(SqlDateText(day))},
        {"existing_document_check.sql", RunStatements::ExistingDocumentCheck(DateTimeToUnixTime(day))},
        {"site_query.sql", RunStatements::kSiteQuery},
        {"detail_table_query.sql", RunStatements::kDetailTableQuery},
        {"outlet_query.sql", RunStatements::kOutletQuery},
        {"master_table_query.sql", RunStatements::kMasterTableQuery},
        {"outlet_sales_query.sql", RunStatements::OutletSalesQuery(SqlDateText(day), QStringLiteral("O'1"))},
    };
}

// Every text is sent byte for byte as it stands.
TEST(RunStatements, EachTextIsItsGoldenCopy)
{
    for (const RunStatement &statement : RunStatementsOf20181203())
        EXPECT_EQ(statement.text.toStdString(), Golden(QLatin1String(statement.golden)).toStdString()) << statement.golden;
}

TEST(RunStatements, TheDocumentStampIsUnsignedDigits)
{
    // 1969-12-31 wraps below zero; the check shows the unsigned 32 bits.
    EXPECT_TRUE(RunStatements::ExistingDocumentCheck(4294898806u).endsWith(QStringLiteral(".CKYYXS_Date=4294898806")));
}

// ---- what SQLite runs -------------------------------------------------------------------------

// A database made from the shipped venue schema, at path (":memory:" for one in memory), with the
// SQL functions that the SQLite backend gives every connection.
std::unique_ptr<TSqliteConnection> ShippedVenue(const QString &path)
{
    auto db = std::make_unique<TSqliteConnection>(path, TSqliteConnection::Access::CreateReadWrite);
    char *error = nullptr;
    if (sqlite3_exec(db->Handle(), ReadFile(QStringLiteral(SALESDOCS_SOURCE_DIR "/db/sqlite/venue.sql")).constData(), nullptr,
                     nullptr, &error)
        != SQLITE_OK) {
        ADD_FAILURE() << "db/sqlite/venue.sql: " << error;
        sqlite3_free(error);
    }
    EXPECT_EQ(CreateStrictSum(db->Handle()), SQLITE_OK);
    EXPECT_EQ(CreateBlankBound(db->Handle()), SQLITE_OK);
    return db;
}

void WriteGolden(const QString &name, const QString &text)
{
    QFile file(kGoldenDirectory + name);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate)) << name.toStdString();
    file.write(text.toUtf8() + '\n');
}

// The SQL that the SQLite backend sends for each statement, on a venue made from
// db/sqlite/venue.sql: tests/generate/golden/sqlite/NAME beside the statement's own golden copy,
// and SQLite prepares it. With SALESDOCS_UPDATE_GOLDEN set the test writes the files instead of
// comparing (after a deliberate change; look at them with git diff).
TEST(RunStatementsOnSqlite, EachTranslationIsItsGoldenCopyAndPrepares)
{
    const auto venue = ShippedVenue(QStringLiteral(":memory:"));
    // Read as the SQLite backend reads a venue file's columns.
    const SqliteColumns columns = ReadSqliteColumns(*venue);
    ASSERT_TRUE(columns.dates.contains(QStringLiteral("mt_date")) && columns.indexed.contains(QStringLiteral("his_folio.mt_id")));
    const bool update = qEnvironmentVariableIsSet("SALESDOCS_UPDATE_GOLDEN");
    for (const RunStatement &statement : RunStatementsOf20181203()) {
        const QString name = QStringLiteral("sqlite/") + QLatin1String(statement.golden);
        const QString translated = TranslateToSqlite(statement.text, columns);
        if (update)
            WriteGolden(name, translated);
        else
            EXPECT_EQ(translated.toStdString(), Golden(name).toStdString()) << statement.golden;

        sqlite3_stmt *prepared = nullptr;
        EXPECT_EQ(sqlite3_prepare_v2(venue->Handle(), translated.toUtf8().constData(), -1, &prepared, nullptr), SQLITE_OK)
            << statement.golden << ": " << sqlite3_errmsg(venue->Handle());
        sqlite3_finalize(prepared);
    }
}

// The README's way to see what SQLite runs for any statement.
TEST(RunStatementsOnSqlite, TheFloorToolTranslatesAStatementOnItsInput)
{
    const QTemporaryDir directory;
    ASSERT_TRUE(directory.isValid());
    const QString venueFile = directory.filePath(QStringLiteral("venue.db"));
    ShippedVenue(venueFile);

    const QByteArray outletSales = ReadFile(kGoldenDirectory + QStringLiteral("outlet_sales_query.sql"));
    const QByteArray outletSalesOnSqlite = ReadFile(kGoldenDirectory + QStringLiteral("sqlite/outlet_sales_query.sql"));
    const struct {
        const char *name;
        QByteArray input;
        int exitCode;
        QByteArray out;
        const char *error; // part of standard error
    } cases[] = {
        {"a golden statement, its line break at the end", outletSales, 0, outletSalesOnSqlite, ""},
        {"no line break at the end, blanks kept", "select top 1 MT_ID from His_Master  ", 0, "select MT_ID from His_Master LIMIT 1  \n", ""},
        {"a date that is no date", "select * from His_Master where MT_Date='2018/2/30'\n", 1, "", "out-of-range value"},
    };
    for (const auto &c : cases) {
        QProcess tool;
        tool.start(QStringLiteral(SALESDOCS_BIN_DIR "/salesdocs-floorsql"),
                   {QStringLiteral("--translate"), QStringLiteral("--db"), venueFile});
        tool.write(c.input);
        tool.closeWriteChannel();
        ASSERT_TRUE(tool.waitForFinished(60000)) << c.name;
        EXPECT_EQ(tool.exitCode(), c.exitCode) << c.name;
        // Windows' C library ends the tool's text lines with CR LF.
        EXPECT_EQ(tool.readAllStandardOutput().replace("\r\n", "\n").toStdString(), c.out.toStdString()) << c.name;
        EXPECT_TRUE(tool.readAllStandardError().contains(c.error)) << c.name;
    }
}

} // namespace
