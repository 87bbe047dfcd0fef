// One test body, two backends, for what a server over a network asks of the connection: posted
// rows written all or none, however they travel; a row's key its own whatever a trigger does; a
// connection that the server dropped opened anew for the next run; a statement stopped at its
// time. On the embedded SQLite venue always, on the SQL Server that SALESDOCS_TEST_SQLSERVER names
// when it names one; what only a server can show is skipped on SQLite, saying why.
#include "base/Exception.h"
#include "data/ADOQuery.h"
#include "data/Field.h"
#include "data/Transaction.h"
#include "generate/GenerationFixture.h"
#include "support/PostedMaster.h"
#include "support/RunMessages.h"
#include "support/VenueBackend.h"

#include <QElapsedTimer>

#include <functional>

namespace {

class BackendNetworkTest : public BackendTest {};

uint32_t CodeOf(const std::function<void()> &action)
{
    try {
        action();
    } catch (const EOleException &error) {
        return error.ErrorCode();
    }
    return 0;
}

// Names of every length the column (nvarchar(100)) holds.
QString ItemName(int i)
{
    return QStringLiteral("青岛啤酒纯生%1").arg(i).repeated(1 + i % 9).left(100);
}

// documentId 0: NULL, which the column refuses.
void PostDetail(TADOQuery &detail, int documentId, int i)
{
    detail.Insert();
    detail.FieldByName(QStringLiteral("CS_ID")).SetAsInteger(12);
    detail.FieldByName(QStringLiteral("CKYYXS_ID")).SetValue(documentId != 0 ? QVariant(documentId) : QVariant());
    detail.FieldByName(QStringLiteral("CKHP_ID")).SetAsInteger(50000 + i);
    detail.FieldByName(QStringLiteral("CKYYXSMX_FoodNo")).SetAsString(QString::number(100000 + i));
    detail.FieldByName(QStringLiteral("CKYYXSMX_FoodName")).SetAsString(ItemName(i));
    detail.FieldByName(QStringLiteral("CKYYXSMX_XiaoShou")).SetAsInteger(i);
    detail.Post();
}

TEST_P(BackendNetworkTest, RowsPostedInATransactionAreWrittenAllOrNone)
{
    TADOConnection connection(venue->ConnectionString());
    TADOQuery master(&connection);
    master.SetSQLText(QStringLiteral("select top 0 * from CKY_YingYeXiaoShou"));
    TADOQuery detail(&connection);
    detail.SetSQLText(QStringLiteral("Select top 0 * from CKY_YingYeXiaoShouMingXi"));
    int documentId = 0;
    {
        TTransaction transaction(connection, TTransaction::Mode::Immediate);
        master.Open();
        detail.Open();
        documentId = PostMaster(master, 7);
        for (int i = 0; i < 250; ++i)
            PostDetail(detail, documentId, i);
        transaction.Commit();
    }
    QStringList expected;
    for (int i = 0; i < 250; ++i)
        expected << QStringLiteral("%1|%2|%3|%4|%5").arg(documentId).arg(50000 + i).arg(100000 + i).arg(ItemName(i)).arg(i);
    const QString stored = QStringLiteral("SELECT CKYYXS_ID, CKHP_ID, CKYYXSMX_FoodNo, CKYYXSMX_FoodName, CKYYXSMX_XiaoShou "
                                          "FROM CKY_YingYeXiaoShouMingXi ORDER BY CKHP_ID");
    EXPECT_EQ(venue->Rows(stored), expected);

    // A row that the table refuses fails its transaction, where and whenever its batch goes.
    {
        TTransaction transaction(connection, TTransaction::Mode::Immediate);
        TADOQuery more(&connection);
        more.SetSQLText(QStringLiteral("Select top 0 * from CKY_YingYeXiaoShouMingXi"));
        more.Open();
        EXPECT_EQ(CodeOf([&] {
                      for (int i = 250; i < 400; ++i)
                          PostDetail(more, i == 370 ? 0 : documentId, i);
                      transaction.Commit();
                  }),
                  ResultCode::Constraint);
    }
    EXPECT_EQ(venue->Rows(stored), expected);
}

TEST_P(BackendNetworkTest, TheKeyOfAPostedRowIsItsOwnWhateverATriggerDoes)
{
    // The trigger writes a row of its own, with a key of its own, and on SQL Server returns rows.
    if (venue->Kind() == VenueBackend::SqlServer) {
        venue->Exec(QStringLiteral("CREATE TABLE KeyAudit (Id int IDENTITY(100,1) PRIMARY KEY, Note nvarchar(20))"));
        venue->Exec(QStringLiteral("CREATE TRIGGER TR_KeyAudit ON CKY_YingYeXiaoShou AFTER INSERT AS "
                                   "BEGIN INSERT INTO KeyAudit (Note) VALUES (N'x'); SELECT 42 AS audit END"));
    } else {
        venue->Exec(QStringLiteral("CREATE TABLE KeyAudit (Id INTEGER PRIMARY KEY AUTOINCREMENT, Note TEXT)"));
        venue->Exec(QStringLiteral("INSERT INTO KeyAudit (Id, Note) VALUES (99, 'seed')"));
        venue->Exec(QStringLiteral("CREATE TRIGGER TR_KeyAudit AFTER INSERT ON CKY_YingYeXiaoShou "
                                   "BEGIN INSERT INTO KeyAudit (Note) VALUES ('x'); END"));
    }
    TADOConnection connection(venue->ConnectionString());
    TTransaction transaction(connection, TTransaction::Mode::Immediate);
    TADOQuery master(&connection);
    master.SetSQLText(QStringLiteral("select top 0 * from CKY_YingYeXiaoShou"));
    master.Open();
    QStringList keys;
    for (int warehouse = 1; warehouse <= 3; ++warehouse)
        keys << QString::number(PostMaster(master, warehouse));
    transaction.Commit();
    EXPECT_EQ(venue->Rows(QStringLiteral("SELECT CKYYXS_ID FROM CKY_YingYeXiaoShou ORDER BY CK_ID")), keys);
    EXPECT_EQ(venue->Count(QStringLiteral("KeyAudit WHERE Note = 'x'")), 3);
}

TEST_P(BackendNetworkTest, AConnectionTheServerDroppedIsOpenedAnewForTheNextRun)
{
    if (venue->Kind() != VenueBackend::SqlServer)
        GTEST_SKIP() << "a SQLite file has no server to drop its connection";
    TADOConnection connection(venue->ConnectionString());
    connection.Open();
    const int session = connection.Provider().Execute(QStringLiteral("SELECT @@SPID")).rows.at(0).at(0).toInt();
    {
        TADOConnection other(venue->ConnectionString());
        other.Open();
        other.Provider().Execute(QStringLiteral("KILL %1").arg(session));
    }
    TADOQuery query(&connection);
    query.SetSQLText(QStringLiteral("select count(*) from Food"));
    EXPECT_EQ(CodeOf([&] { query.Open(); }), ResultCode::Fail);
    EXPECT_FALSE(connection.Connected());
    query.Close();
    query.Open(); // a new connection, with the same string
    EXPECT_TRUE(connection.Connected());
    EXPECT_NE(connection.Provider().Execute(QStringLiteral("SELECT @@SPID")).rows.at(0).at(0).toInt(), 0);
}

TEST_P(BackendNetworkTest, AStatementKeptWaitingPastItsTimeIsCancelledAsATimeOut)
{
    if (venue->Kind() != VenueBackend::SqlServer)
        GTEST_SKIP() << "SQLite does not wait on another writer's lock for a statement: it reports the database busy";
    venue->Exec(QStringLiteral("insert into Food (FD_No, FD_Name) values ('F1', '啤酒')"));
    TADOConnection holder(venue->ConnectionString());
    TTransaction holding(holder, TTransaction::Mode::Immediate);
    holder.Provider().Execute(QStringLiteral("UPDATE Food SET FD_Name = FD_Name"));

    TADOConnection connection(venue->ConnectionString());
    TADOQuery query(&connection);
    query.SetSQLText(QStringLiteral("select FD_Name from Food"));
    QElapsedTimer timer;
    timer.start();
    EXPECT_EQ(CodeOf([&] { query.Open(); }), ResultCode::Timeout);
    EXPECT_GE(timer.elapsed(), 29000);
    EXPECT_LT(timer.elapsed(), 40000);
    holding.Rollback();
    EXPECT_TRUE(connection.Connected());
    query.Close();
    query.Open();
    EXPECT_EQ(query.FieldByName(QStringLiteral("FD_Name")).AsString(), QStringLiteral("啤酒"));
}

INSTANTIATE_TEST_SUITE_P(Backends, BackendNetworkTest, testing::Values(VenueBackend::Sqlite, VenueBackend::SqlServer), BackendName);

} // namespace
