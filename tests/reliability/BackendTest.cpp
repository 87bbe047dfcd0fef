// One test body, two backends: what goes through the program's connection must behave the same on
// the embedded SQLite venue and on a SQL Server (when SALESDOCS_TEST_SQLSERVER names one): text
// read and written whole, the result codes of the design note, a failed insert that leaves nothing
// held, full and concurrent runs.
#include "base/FloatingPointMode.h"
#include "data/ADOQuery.h"
#include "data/Field.h"
#include "data/Transaction.h"
#include "generate/GenerationFixture.h"
#include "support/RunMessages.h"
#include "support/VenueBackend.h"

#include <QElapsedTimer>

#include <functional>
#include <thread>

namespace {

// Runs action and returns the error code of an EOleException it throws, or 0 when it throws none.
// Every such error must also carry a native error number or an SQL state; other exceptions pass
// through.
uint32_t CodeOf(const std::function<void()> &action)
{
    try {
        action();
    } catch (const EOleException &error) {
        EXPECT_TRUE(error.NativeError() != 0 || !error.SqlState().isEmpty()) << error.what();
        return error.ErrorCode();
    }
    return 0;
}

// The top 0 select opens the table's columns with no rows, so Insert and Post add exactly one row.
void InsertTextProbe(TADOConnection &connection, int id, const QString &varcharText, const QString &nvarcharText)
{
    TADOQuery query(&connection);
    query.SetSQLText(QStringLiteral("select top 0 * from TextProbe"));
    query.Open();
    query.Insert();
    query.FieldByName(QStringLiteral("Id")).SetAsInteger(id);
    query.FieldByName(QStringLiteral("V")).SetAsString(varcharText);
    query.FieldByName(QStringLiteral("N")).SetAsString(nvarcharText);
    query.Post();
}

TEST_P(BackendTest, ChineseTextRoundTripsWholeAtEveryLength)
{
    // varchar(30) holds 15 Chinese characters in code page 936; Qt's own reading of it lost every
    // value longer than 10.
    venue->Exec(QStringLiteral("CREATE TABLE TextProbe (Id int NOT NULL PRIMARY KEY, V varchar(30) NULL, N nvarchar(30) NULL)"));
    const QString chinese = QStringLiteral("青岛啤酒纯生白酒红酒威士忌果盘可乐");
    const QString wide = QStringLiteral("纯生😀啤酒");
    TADOConnection connection(venue->ConnectionString());
    QStringList expected;
    // The wide text is six UTF-16 units, with the emoji at offsets 2 and 3. Because left(2 *
    // length) always cuts at an even offset, it never splits the emoji: length 2 keeps the first
    // four units, the emoji included, and length 15 keeps 30 units, the nvarchar(30) limit.
    for (int length = 0; length <= 15; ++length) {
        const QString v = chinese.left(length);
        const QString n = (wide.repeated(6)).left(2 * length);
        InsertTextProbe(connection, length, v, n);
        // Length 0 expects an empty V and N, written as 0||.
        expected << QStringLiteral("%1|%2|%3").arg(length).arg(v, n);
    }
    TADOQuery read(&connection);
    read.SetSQLText(QStringLiteral("select Id, V, N from TextProbe order by Id"));
    read.Open();
    QStringList actual;
    for (; !read.Eof(); read.Next()) {
        actual << QStringLiteral("%1|%2|%3")
                      .arg(read.FieldByName(QStringLiteral("Id")).AsInteger())
                      .arg(read.FieldByName(QStringLiteral("V")).AsString(), read.FieldByName(QStringLiteral("N")).AsString());
    }
    EXPECT_EQ(actual, expected);
    // The empty texts are texts.
    EXPECT_EQ(venue->Count(QStringLiteral("TextProbe WHERE V IS NULL OR N IS NULL")), 0);
}

TEST_P(BackendTest, TextOutsideTheColumnsCodePageArrivesOrFailsButNeverTurnsIntoQuestionMarks)
{
    venue->Exec(QStringLiteral("CREATE TABLE TextProbe (Id int NOT NULL PRIMARY KEY, V varchar(30) NULL, N nvarchar(30) NULL)"));
    TADOConnection connection(venue->ConnectionString());
    const QString outside = QStringLiteral("啤酒😀");
    InsertTextProbe(connection, 1, QStringLiteral("啤酒"), outside);
    // The nvarchar column keeps the emoji on both backends.
    EXPECT_EQ(venue->Rows(QStringLiteral("select N from TextProbe where Id = 1")), QStringList{outside});
    // On SQL Server the emoji cannot go into the varchar column, so the insert fails as a
    // conversion and leaves no row; SQLite stores the text as given.
    if (venue->Kind() == VenueBackend::SqlServer) {
        EXPECT_EQ(CodeOf([&] { InsertTextProbe(connection, 2, outside, QString()); }), ResultCode::Conversion);
        EXPECT_EQ(venue->Count(QStringLiteral("TextProbe WHERE Id = 2")), 0);
    } else {
        InsertTextProbe(connection, 2, outside, QString());
        EXPECT_EQ(venue->Rows(QStringLiteral("select V from TextProbe where Id = 2")), QStringList{outside});
    }
}

struct StatementCase {
    const char *what;
    const char *sql;
    uint32_t code;
    bool sqlServerOnly; // SQLite keeps what it is given
};

// The duplicate key case relies on the F1 row inserted before the loop; an unknown column reports
// Syntax, not a code of its own.
const StatementCase statementCases[] = {
    {"unknown table", "select * from NoSuchTable", ResultCode::UnknownTable, false},
    {"syntax error", "selec * from Food", ResultCode::Syntax, false},
    {"unknown column", "select NoSuchColumn from Food", ResultCode::Syntax, false},
    {"date text that is no date", "select * from His_Master where MT_Date = '2024/13/45'", ResultCode::Conversion, false},
    {"duplicate key", "insert into Food (FD_No, FD_Name) values ('F1', 'again')", ResultCode::Constraint, false},
    {"NULL into NOT NULL", "insert into Food (FD_Name) values ('no number')", ResultCode::Constraint, false},
    {"too long for its column", "insert into Food (FD_No) values ('123456789012345678901234567890')", ResultCode::Conversion, true},
    {"text that is no number", "select * from Food where FD_WaveInterFaceCode = 'abc'", ResultCode::Conversion, true},
};

TEST_P(BackendTest, StatementErrorsCarryTheCodesOfTheDesignNote)
{
    // F1 makes the duplicate key case fail, and its numeric FD_WaveInterFaceCode gives the
    // comparison with abc a row value to convert against.
    venue->Exec(QStringLiteral("insert into Food (FD_No, FD_Name, FD_WaveInterFaceCode) values ('F1', '啤酒', 1)"));
    // A server converts the date text when it compares it with a row's date: on an empty table
    // it never does, and reports no error.
    venue->Exec(QStringLiteral("insert into His_Master (MT_ID, MT_Date) values ('M1', %1)").arg(venue->Date(2024, 1, 15)));
    TADOConnection connection(venue->ConnectionString());
    // One connection serves every case, and it must still be connected after each failure.
    for (const StatementCase &c : statementCases) {
        if (c.sqlServerOnly && venue->Kind() != VenueBackend::SqlServer)
            continue;
        SCOPED_TRACE(c.what);
        TADOQuery query(&connection);
        query.SetSQLText(QString::fromUtf8(c.sql));
        EXPECT_EQ(CodeOf([&] { query.Open(); }), c.code);
        EXPECT_TRUE(connection.Connected());
    }
    // No failing statement left a row behind.
    EXPECT_EQ(venue->Count(QStringLiteral("Food")), 1);
}

struct FailingInsert {
    const char *what;
    const char *no;
    const char *name;
    bool sqlServerOnly;
};

// A null number leaves FD_No unset, so the insert tries NULL in the NOT NULL column.
const FailingInsert failingInserts[] = {
    {"duplicate key", "F1", "again", false},
    {"NULL into NOT NULL", nullptr, "no number", false},
    {"too long for its column", "123456789012345678901234567890", "long", true},
};

TEST_P(BackendTest, AFailedInsertLeavesNoTransactionAndNoLockBehind)
{
    venue->Exec(QStringLiteral("insert into Food (FD_No, FD_Name) values ('F1', '啤酒')"));
    const QString lockName = QStringLiteral("salesdocs-test");
    TADOConnection connection(venue->ConnectionString());
    for (const FailingInsert &f : failingInserts) {
        if (f.sqlServerOnly && venue->Kind() != VenueBackend::SqlServer)
            continue;
        SCOPED_TRACE(f.what);
        {
            TTransaction transaction(connection, TTransaction::Mode::Immediate);
            transaction.LockResource(lockName);
            TADOQuery insert(&connection);
            insert.SetSQLText(QStringLiteral("select top 0 * from Food"));
            insert.Open();
            insert.Insert();
            if (f.no)
                insert.FieldByName(QStringLiteral("FD_No")).SetAsString(QString::fromUtf8(f.no));
            insert.FieldByName(QStringLiteral("FD_Name")).SetAsString(QString::fromUtf8(f.name));
            EXPECT_NE(CodeOf([&] { insert.Post(); }), 0u);
        }
        // Checked only on SQL Server and only while connected: no transaction may remain open
        // after the failed one.
        if (venue->Kind() == VenueBackend::SqlServer && connection.Connected()) {
            EXPECT_EQ(connection.Provider().Execute(QStringLiteral("SELECT @@TRANCOUNT")).rows.at(0).at(0).toInt(), 0);
        }

        // Another connection gets the write lock at once.
        TADOConnection other(venue->ConnectionString());
        QElapsedTimer timer;
        timer.start();
        {
            TTransaction transaction(other, TTransaction::Mode::Immediate);
            transaction.LockResource(lockName);
        }
        // A lock still held by the failed transaction would keep this second connection waiting;
        // five seconds tells such a wait apart from an immediate grant.
        EXPECT_LT(timer.elapsed(), 5000);

        // And the first connection goes on.
        TTransaction next(connection, TTransaction::Mode::Immediate);
        next.LockResource(lockName);
        next.Commit();
    }
    // Only the F1 row remains: none of the failing inserts stored anything.
    EXPECT_EQ(venue->Count(QStringLiteral("Food")), 1);
}

// A venue with one outlet and one item sold on 2024-01-15.
void FillSmallVenue(TBackendVenue &v)
{
    v.Exec(QStringLiteral("INSERT INTO ZY_SysPara (SP_Name, SP_Value) VALUES ('仓库接口模式', '1')"));
    v.Exec(QStringLiteral("INSERT INTO Sys_SysInfo (SI_CS_ID, SI_CS_Name) VALUES (3, '店')"));
    v.Exec(QStringLiteral("INSERT INTO PrintFoodSet (PFS_No, PFS_CangKuID) VALUES ('01', 5)"));
    v.Exec(QStringLiteral("INSERT INTO Food (FD_No, FD_Name, FD_WaveInterFaceMode, FD_WaveInterFaceCode) VALUES "
                          "('1', '青岛啤酒纯生青岛啤酒纯生', 0, 9), ('2', NULL, 0, 8)"));
    v.Exec(QStringLiteral("INSERT INTO His_Master (MT_ID, MT_Date) VALUES ('M1', %1)").arg(v.Date(2024, 1, 15)));
    v.Exec(QStringLiteral("INSERT INTO His_Folio (MT_ID, FD_No, F_OutPrintSetNo, F_Quantity, F_Flag) VALUES "
                          "('M1', '1', '01', 2, 'N'), ('M1', '2', '01', 3, 'N')"));
}

// The business day for the runs, the same day as the sale in FillSmallVenue.
const TDateTime kDay = PickDay(InitialBusinessDate(), 2024, 1, 15);

TEST_P(BackendTest, AFullRunWritesTheDocuments)
{
    FillSmallVenue(*venue);
    TADOConnection connection(venue->ConnectionString());
    RecordingRunHost host(kDay);
    EXPECT_EQ(RunGeneration(connection, host), RunOutcome::Written) << host.messages.join(QLatin1Char('\n')).toStdString();
    // A clean run reports only kDone.
    EXPECT_EQ(host.messages, QStringList{RunMessages::kDone});
    // CS_ID 3 comes from Sys_SysInfo, and CK_ID 5 from print set 01, which both folio rows use.
    EXPECT_EQ(venue->Rows(QStringLiteral("SELECT CS_ID, CK_ID, CKYYXS_Date FROM CKY_YingYeXiaoShou")), QStringList{QStringLiteral("3|5|1705294710")});
    // Ordered by food number. The item key matches each food's FD_WaveInterFaceCode (9 and 8), and
    // the sold and issued quantities match F_Quantity (2 and 3). The food with a NULL name reads
    // back with an empty name.
    EXPECT_EQ(venue->Rows(QStringLiteral("SELECT CKHP_ID, CKYYXSMX_FoodNo, CKYYXSMX_FoodName, CKYYXSMX_XiaoShou, CKYYXSMX_ChuKuHeJi "
                                         "FROM CKY_YingYeXiaoShouMingXi ORDER BY CKYYXSMX_FoodNo")),
              (QStringList{QStringLiteral("9|1|青岛啤酒纯生青岛啤酒纯生|2|2"), QStringLiteral("8|2||3|3")}));
}

TEST_P(BackendTest, TwoRunsStartedTogetherWriteOneSetOfDocuments)
{
    FillSmallVenue(*venue);
    const QString connectionString = venue->ConnectionString();
    RunOutcome outcomes[2];
    QStringList messages[2];
    // Each thread sets its floating-point mode, opens its own connection and writes only its own
    // slot of outcomes and messages, so the arrays need no lock.
    auto run = [&](int i) {
        EnsureFloatingPointMode();
        TADOConnection own(connectionString);
        RecordingRunHost host(kDay);
        outcomes[i] = RunGeneration(own, host);
        messages[i] = host.messages;
    };
    std::thread a(run, 0), b(run, 1);
    a.join();
    b.join();
    // Exactly one document with its two detail rows, however the two runs interleave.
    EXPECT_EQ(venue->Count(QStringLiteral("CKY_YingYeXiaoShou")), 1);
    EXPECT_EQ(venue->Count(QStringLiteral("CKY_YingYeXiaoShouMingXi")), 2);
    QStringList all = messages[0] + messages[1];
    // One run must report kDone and the other kDocumentsExist; sorting both lists ignores which
    // run reported which.
    all.sort();
    QStringList expected{RunMessages::kDone, RunMessages::kDocumentsExist};
    expected.sort();
    EXPECT_EQ(all, expected);
}

// Every BackendTest body runs once per backend, with each run named by BackendName.
INSTANTIATE_TEST_SUITE_P(Backends, BackendTest, testing::Values(VenueBackend::Sqlite, VenueBackend::SqlServer), BackendName);

} // namespace
