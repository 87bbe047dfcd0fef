// The SQLite connection on real files: what a user sees when a venue file cannot be used (the
// file named as given, SQLite's own text and code kept), names that a URI would misread, and
// files let go once the connection is closed.
#include "base/Exception.h"
#include "data/ADOConnection.h"
#include "data/Provider.h"
#include "data/sqlite/SqliteConnection.h"
#include "data/sqlite/SqliteStatement.h"
#include "support/OpenFiles.h"
#include "support/VenueDb.h"

#include <QDir>
#include <QFile>
#include <functional>
#include <initializer_list>
#include <gtest/gtest.h>
#include <sqlite3.h>

namespace {

// The busy time-out defaults to 100 ms, so the locked-file case fails after a short wait.
QString Connection(const QString &file, int busyTimeoutMs = 100)
{
    return QStringLiteral("Provider=SQLite;Data Source=%1;Busy Timeout=%2").arg(file).arg(busyTimeoutMs);
}

// Runs a statement on the venue file through the program's connection.
void RunOn(const QString &file, const QString &sql)
{
    // Opens a new connection on every call, so whatever Open or Execute throws reaches the caller.
    TADOConnection connection(Connection(file));
    connection.Open();
    connection.Provider().Execute(sql);
}

// One way a file cannot be used. file makes or names the path, use hits the error, message is the
// expected text with %1 replaced by that path, and nativeError is SQLite's result code.
struct FileErrorCase {
    const char *what;
    std::function<QString(TVenueDb &)> file; // prepares the file to use, in the venue's directory
    std::function<void(const QString &)> use;
    const char *message; // %1: the file as given
    int nativeError;
};

// The cases are a missing file, a folder, a file of non-database bytes, a write lock held by
// another connection, and a connection opened read-only.
const FileErrorCase kFileErrors[] = {
    {"missing", [](TVenueDb &v) { return v.DirPath() + QStringLiteral("/missing.db"); },
     [](const QString &f) { RunOn(f, QStringLiteral("select 1")); }, "无法打开数据库文件 '%1'：文件不存在", SQLITE_CANTOPEN},
    {"a folder",
     [](TVenueDb &v) {
         QDir(v.DirPath()).mkdir(QStringLiteral("folder.db"));
         return v.DirPath() + QStringLiteral("/folder.db");
     },
     [](const QString &f) { RunOn(f, QStringLiteral("select 1")); }, "无法打开数据库文件 '%1'：这是一个文件夹，不是数据库文件",
     SQLITE_CANTOPEN},
    {"no database",
     [](TVenueDb &v) {
         // 4096 bytes of 'x' and no SQLite header, so SQLite reports SQLITE_NOTADB instead of
         // failing to open the file.
         QFile file(v.DirPath() + QStringLiteral("/notes.db"));
         file.open(QIODevice::WriteOnly);
         file.write(QByteArray(4096, 'x'));
         return file.fileName();
     },
     [](const QString &f) { RunOn(f, QStringLiteral("select 1")); }, "访问数据库文件 '%1' 出错：file is not a database", SQLITE_NOTADB},
    {"write lock held elsewhere", [](TVenueDb &v) { return v.Path(); },
     [](const QString &f) {
         // The other connection keeps its BEGIN IMMEDIATE for the whole call, so the insert waits
         // out the 100 ms time-out and gets SQLITE_BUSY.
         TVenueLook other(f);
         other.Exec(QStringLiteral("BEGIN IMMEDIATE"));
         RunOn(f, QStringLiteral("insert into Food (FD_No) values ('1')"));
     },
     "访问数据库文件 '%1' 出错：database is locked", SQLITE_BUSY},
    {"opened read only", [](TVenueDb &v) { return v.Path(); },
     [](const QString &f) {
         const TSqliteConnection connection(f, TSqliteConnection::Access::ReadOnly);
         // The connection opens without error; the readonly error appears only when the insert is
         // stepped by ReadAll.
         TSqliteStatement(connection, QStringLiteral("insert into Food (FD_No) values ('1')")).ReadAll();
     },
     "访问数据库文件 '%1' 出错：attempt to write a readonly database", SQLITE_READONLY},
};

} // namespace

TEST(SqliteConnection, AFileThatCannotBeUsedIsNamedWithSqlitesTextAndCode)
{
    for (const FileErrorCase &c : kFileErrors) {
        SCOPED_TRACE(c.what);
        // Each case gets its own venue, so no file or lock carries over from the previous case.
        TVenueDb venue;
        const QString file = c.file(venue);
        try {
            c.use(file);
            // Reached only when use threw nothing.
            ADD_FAILURE() << "no error";
        } catch (const EOleException &error) {
            EXPECT_EQ(error.Message(), QString::fromUtf8(c.message).arg(file));
            // Whatever SQLite's code, the error code is always ResultCode::Fail; SQLite's own code
            // is kept in NativeError.
            EXPECT_EQ(error.ErrorCode(), ResultCode::Fail);
            EXPECT_EQ(error.NativeError(), c.nativeError);
        }
    }
}

TEST(SqliteConnection, NamesThatAUriWouldMisreadOpenTheirOwnFile)
{
    TVenueDb venue;
#ifdef Q_OS_WIN
    // Windows' file names hold no '?'.
    const std::initializer_list<const char *> names = {"门店 50%25#1.db", "a%20b.db", "x&mode=rwc.db", "#.db"};
#else
    // Each name holds '%', '?', '#' or a query-like "mode=rwc" that a URI would treat as escapes,
    // a query or a fragment; each must open the file with exactly that name.
    const std::initializer_list<const char *> names = {"门店 50%25?#1.db", "a%20b.db", "x?mode=rwc.db", "#.db"};
#endif
    for (const char *name : names) {
        SCOPED_TRACE(name);
        const QString file = venue.DirPath() + QLatin1Char('/') + QString::fromUtf8(name);
        ASSERT_TRUE(QFile::copy(venue.Path(), file));
        // The marker row is written only into the copy, so reading "mark" back proves the
        // connection opened that file.
        TVenueLook(file).Exec(QStringLiteral("insert into Food (FD_No) values ('mark')"));
        TADOConnection connection(Connection(file));
        connection.Open();
        const ResultSet result = connection.Provider().Execute(QStringLiteral("select FD_No from Food"));
        ASSERT_EQ(result.rows.size(), 1u);
        EXPECT_EQ(result.rows.front().value(0).toString(), QStringLiteral("mark"));
    }
    // A missing one is never made, whatever its name holds.
#ifdef Q_OS_WIN
    const QString missing = venue.DirPath() + QStringLiteral("/new&mode=rwc.db");
#else
    // "mode=rwc" would ask a URI open to create the file, but a missing venue file must stay an
    // error.
    const QString missing = venue.DirPath() + QStringLiteral("/new?mode=rwc.db");
#endif
    EXPECT_THROW(RunOn(missing, QStringLiteral("select 1")), EOleException);
    EXPECT_FALSE(QFile::exists(missing));
    // No file containing "new" may appear either, which catches a file made under the part of the
    // name before '?' or '&'.
    EXPECT_EQ(QDir(venue.DirPath()).entryList(QDir::Files).filter(QStringLiteral("new")), QStringList());
}

TEST(SqliteConnection, ClosingLetsGoOfTheFileAfterPreparedInserts)
{
#ifdef Q_OS_WIN
    GTEST_SKIP() << "the process's open files are counted through /proc";
#endif
    TVenueDb venue;
    // The number of descriptors already open on the file before the connection exists, used as the
    // baseline.
    const int look = OpenDescriptorsOn(venue.Path());
    {
        TADOConnection connection(Connection(venue.Path()));
        connection.Open();
        IProvider &provider = connection.Provider();
        const auto table = provider.DescribeTable(QStringLiteral("Food"));
        provider.BeginTransaction(TransactionMode::Immediate);
        // The insert stays prepared for the next row with the same columns.
        provider.InsertRow(*table, {QStringLiteral("FD_No")}, {QStringLiteral("1")});
        // Same table and columns as the row before, so the already prepared insert is reused.
        provider.InsertRow(*table, {QStringLiteral("FD_No")}, {QStringLiteral("2")});
        provider.CommitTransaction();
        // While the connection lives, it holds the file open above the baseline.
        EXPECT_GT(OpenDescriptorsOn(venue.Path()), look);
    }
    // After the connection is destroyed with an insert still prepared, the count is back to the
    // baseline, so no descriptor stays open.
    EXPECT_EQ(OpenDescriptorsOn(venue.Path()), look);
    EXPECT_EQ(venue.Count(QStringLiteral("Food")), 2);
}
