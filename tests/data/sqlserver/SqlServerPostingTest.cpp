// Posting rows on SQL Server, through unixODBC and FreeTDS against the test endpoint: the rows of a
// transaction go many to a statement, bound once and run by their prepared handle, with fixed
// declared sizes and without cancels; a failing batch fails the transaction with the code of the
// failing row and leaves nothing written; a row's key is the one SCOPE_IDENTITY() gives, whatever
// else the insert returns; date-times go as date-times.
#include "base/Exception.h"
#include "data/ADOConnection.h"
#include "data/ADOQuery.h"
#include "data/Field.h"
#include "data/Transaction.h"
#include "support/PostedMaster.h"
#include "support/TdsVenue.h"

#include <gtest/gtest.h>

#include <QDateTime>
#include <QRegularExpression>

namespace {

// The detail table, used both to count stored rows and to count INSERT requests.
const QString kDetailTable = QStringLiteral("CKY_YingYeXiaoShouMingXi");

// The name of detail row i: Chinese text of every length up to past nvarchar(4000).
QString ItemName(int i)
{
    // The base name carries i, so every row's text differs.
    const QString base = QStringLiteral("青岛啤酒纯生%1").arg(i);
    if (i == 77)
        return QString(3000, QChar(u'酒'));
    if (i == 78)
        return QString(4500, QChar(u'啤')); // nvarchar(max) in the middle of a batch
    // Gives 1 to 7 repeats. For example, i = 10 gives 10 % 7 + 1 = 4 repeats of the 8-character
    // base, which is 32 characters.
    return base.repeated(1 + i % 7);
}

void PostDetail(TADOQuery &detail, int documentId, int i)
{
    detail.Insert();
    // A fixed value, since no check reads it back.
    detail.FieldByName(QStringLiteral("CS_ID")).SetAsInteger(12);
    // 0: NULL, which the column refuses.
    detail.FieldByName(QStringLiteral("CKYYXS_ID")).SetValue(documentId != 0 ? QVariant(documentId) : QVariant());
    // CKHP_ID is 50000 + i, unique per row; StoredDetails orders by it, so row order follows i.
    detail.FieldByName(QStringLiteral("CKHP_ID")).SetAsInteger(50000 + i);
    detail.FieldByName(QStringLiteral("CKYYXSMX_FoodNo")).SetAsString(QString::number(100000 + i));
    detail.FieldByName(QStringLiteral("CKYYXSMX_FoodName")).SetAsString(ItemName(i));
    detail.FieldByName(QStringLiteral("CKYYXSMX_XiaoShou")).SetAsInteger(i);
    detail.Post();
}

QStringList ExpectedDetails(int documentId, int count)
{
    QStringList rows;
    for (int i = 0; i < count; ++i)
        rows << QStringLiteral("%1|%2|%3|%4|%5").arg(documentId).arg(50000 + i).arg(100000 + i).arg(ItemName(i)).arg(i);
    return rows;
}

QStringList StoredDetails(TVenueDb &venue)
{
    return venue.Rows(QStringLiteral("SELECT CKYYXS_ID, CKHP_ID, CKYYXSMX_FoodNo, CKYYXSMX_FoodName, CKYYXSMX_XiaoShou "
                                     "FROM CKY_YingYeXiaoShouMingXi ORDER BY CKHP_ID"));
}

int RequestsInserting(const TTdsEndpoint &endpoint, const QString &table)
{
    // Counts the requests whose text holds the bracketed INSERT for the table, one per insert
    // statement text sent.
    return endpoint.Requests(QStringLiteral("INSERT INTO [%1]").arg(table));
}

TEST(SqlServerPosting, TheRowsOfATransactionGoManyToAStatementAndArriveWhole)
{
    TTdsVenueServer server;
    TADOConnection connection(server.ConnectionString());
    TADOQuery master(&connection);
    master.SetSQLText(QStringLiteral("select top 0 * from CKY_YingYeXiaoShou"));
    TADOQuery detail(&connection);
    detail.SetSQLText(QStringLiteral("Select top 0 * from CKY_YingYeXiaoShouMingXi"));
    // 250 rows, more than one statement holds, so more than one statement text is needed.
    const int rows = 250;
    int documentId = 0;
    {
        TTransaction transaction(connection, TTransaction::Mode::Immediate);
        master.Open();
        detail.Open();
        documentId = PostMaster(master, 7);
        for (int i = 0; i < rows; ++i)
            PostDetail(detail, documentId, i);
        transaction.Commit();
    }
    EXPECT_EQ(server.venue.Rows(QStringLiteral("SELECT CKYYXS_ID, CK_ID FROM CKY_YingYeXiaoShou")),
              QStringList{QStringLiteral("%1|7").arg(documentId)});
    EXPECT_EQ(StoredDetails(server.venue), ExpectedDetails(documentId, rows));

    // 250 rows in three statements; the full ones prepared once and run by their handle; no
    // cancel; every text declared nvarchar(4000), but the one too long for it.
    EXPECT_EQ(RequestsInserting(server.endpoint, kDetailTable), 3);
    // The only client, since the test opens one connection.
    const auto client = server.endpoint.Clients().at(0);
    EXPECT_EQ(client.Cancels(), 0);
    EXPECT_EQ(client.Calls(QStringLiteral("sp_unprepare")), 0);
    // Captures every declared nvarchar size in a request's parameter definitions. Each must be
    // 4000 or max, so no declared size follows the length of a row's text.
    const QRegularExpression declared(QStringLiteral("nvarchar\\((\\w+)\\)"));
    for (const Tds::Request &request : client.log) {
        for (auto match = declared.globalMatch(request.definitions); match.hasNext();) {
            const QString size = match.next().captured(1);
            EXPECT_TRUE(size == QLatin1String("4000") || size == QLatin1String("max")) << request.definitions.toStdString();
        }
    }
}

// 150 detail rows in one transaction, one of them refused by the server.
TEST(SqlServerPosting, AFailingBatchFailsTheTransactionWithTheRowsCodeAndLeavesNothing)
{
    TTdsVenueServer server;
    TADOConnection connection(server.ConnectionString());
    {
        TTransaction transaction(connection, TTransaction::Mode::Immediate);
        TADOQuery detail(&connection);
        detail.SetSQLText(QStringLiteral("Select top 0 * from CKY_YingYeXiaoShouMingXi"));
        detail.Open();
        // Row 120 has no document, which the column refuses; its batch goes at the commit.
        for (int i = 0; i < 150; ++i)
            PostDetail(detail, i == 120 ? 0 : 1, i);
        try {
            transaction.Commit();
            ADD_FAILURE() << "the rows went in";
        } catch (const EOleException &error) {
            EXPECT_EQ(error.ErrorCode(), ResultCode::Constraint) << error.what();
        }
    }
    // Nothing is stored, not even the rows of the batch sent before the failing one.
    EXPECT_EQ(server.venue.Count(kDetailTable), 0);
    // Two INSERT statements were sent for the 150 rows.
    EXPECT_EQ(RequestsInserting(server.endpoint, kDetailTable), 2);

    // The connection goes on.
    TTransaction again(connection, TTransaction::Mode::Immediate);
    TADOQuery detail(&connection);
    detail.SetSQLText(QStringLiteral("Select top 0 * from CKY_YingYeXiaoShouMingXi"));
    detail.Open();
    for (int i = 0; i < 3; ++i)
        PostDetail(detail, 1, i);
    again.Commit();
    EXPECT_EQ(server.venue.Count(kDetailTable), 3);
}

TEST(SqlServerPosting, AnEmptySelectOfATableIsAnsweredFromItsDescription)
{
    TTdsVenueServer server;
    TADOConnection connection(server.ConnectionString());
    // Three separate queries on the same table.
    for (int i = 0; i < 3; ++i) {
        TADOQuery query(&connection);
        query.SetSQLText(QStringLiteral("select top 0 * from [CKY_YingYeXiaoShouMingXi]"));
        query.Open();
        EXPECT_TRUE(query.Eof());
        EXPECT_EQ(query.FieldByName(QStringLiteral("CKYYXSMX_FoodNo")).AsString(), QString());
    }
    // One description, no statement of its own; the columns as * gives them.
    EXPECT_EQ(server.endpoint.Requests(QStringLiteral("top 0")), 0);
    EXPECT_EQ(server.endpoint.Requests(QStringLiteral("sys.columns")), 1);
    TADOQuery missing(&connection);
    // A table with no description must fail as UnknownTable, not as an empty result.
    missing.SetSQLText(QStringLiteral("select top 0 * from NoSuchTable"));
    try {
        missing.Open();
        ADD_FAILURE() << "a table that is not there was read";
    } catch (const EOleException &error) {
        EXPECT_EQ(error.ErrorCode(), ResultCode::UnknownTable) << error.what();
    }
}

TEST(SqlServerPosting, OutsideATransactionEachRowGoesAtOnce)
{
    TTdsVenueServer server;
    TADOConnection connection(server.ConnectionString());
    TADOQuery detail(&connection);
    detail.SetSQLText(QStringLiteral("Select top 0 * from CKY_YingYeXiaoShouMingXi"));
    detail.Open();
    // With no transaction open, Post sends the row at once, as the count after each Post shows.
    PostDetail(detail, 1, 0);
    EXPECT_EQ(server.venue.Count(kDetailTable), 1);
    PostDetail(detail, 1, 1);
    EXPECT_EQ(server.venue.Count(kDetailTable), 2);
}

TEST(SqlServerPosting, OnlyTheKeyOfTheRowPostedLastCanBeAskedFor)
{
    TTdsVenueServer server;
    TADOConnection connection(server.ConnectionString());
    TTransaction transaction(connection, TTransaction::Mode::Immediate);
    IProvider &provider = connection.Provider();
    const auto table = provider.DescribeTable(kDetailTable);
    const QStringList columns{QStringLiteral("CKYYXS_ID"), QStringLiteral("CKHP_ID")};
    // PostRow returns a ticket, which is later used to ask for the row's key.
    const PostedRow first = provider.PostRow(*table, columns, {1, 501});
    const PostedRow second = provider.PostRow(*table, columns, {1, 502});
    ASSERT_NE(first.ticket, 0u);
    // After a second row is posted, the first row's ticket is refused with EDatabaseError.
    EXPECT_THROW(provider.PostedRowKey(first.ticket), EDatabaseError);
    const QVariant key = provider.PostedRowKey(second.ticket);
    // Asking twice for the last row's key gives the same value.
    EXPECT_EQ(key, provider.PostedRowKey(second.ticket));
    transaction.Commit();
    // The key handed out is the identity value the venue stored for that row.
    EXPECT_EQ(server.venue.Rows(QStringLiteral("SELECT CKYYXSMX_ID FROM CKY_YingYeXiaoShouMingXi WHERE CKHP_ID = 502")),
              QStringList{key.toString()});
    EXPECT_EQ(server.venue.Count(kDetailTable), 2);
}

// sys.columns as the endpoint gives it for CKY_YingYeXiaoShou.
Tds::Reply MasterColumns()
{
    // Wraps a UTF-16 cell in an optional, as in the rows below.
    const auto text = [](const char *value) { return std::optional<QByteArray>(Tds::Utf16(QString::fromLatin1(value))); };
    std::vector<Tds::Row> rows;
    // Three plain int columns, none of them identity.
    for (const char *name : {"CKYYXS_Date", "CK_ID", "CS_ID"})
        rows.push_back({text(name), text("int"), Tds::IntBytes(0), std::nullopt});
    rows.push_back({text("CKYYXS_ID"), text("int"), Tds::IntBytes(1), std::nullopt});
    // is_identity comes as Int here, where the Food description sends BigInt, so both widths are
    // read.
    return Tds::Rows({Tds::NVarchar(QStringLiteral("name"), 128), Tds::NVarchar(QStringLiteral("type"), 128), Tds::Int(QStringLiteral("is_identity")),
                      Tds::NVarchar(QStringLiteral("collation_name"), 128)},
                     rows);
}

TEST(SqlServerPosting, TheKeyIsTheInsertedRowsWhateverATriggerReturns)
{
    TTdsEndpoint endpoint;
    endpoint.Answer(QStringLiteral("FROM sys.columns"), MasterColumns());
    // The empty select is answered with the four columns and no rows.
    endpoint.Answer(QStringLiteral("top 0"), Tds::Rows({Tds::Int(QStringLiteral("CKYYXS_Date")), Tds::Int(QStringLiteral("CK_ID")),
                                                        Tds::Int(QStringLiteral("CS_ID")), Tds::Int(QStringLiteral("CKYYXS_ID"))},
                                                       {}));
    // A trigger on the table answers the insert with rows of its own, before the key.
    endpoint.Answer(QStringLiteral("INSERT INTO [CKY_YingYeXiaoShou]"),
                    Tds::Rows({Tds::BigInt(QStringLiteral("audit_id"))}, {{Tds::BigIntBytes(900)}}) + Tds::Ok(1)
                        + Tds::Rows({Tds::BigInt(QStringLiteral("salesdocs_inserted_key"))}, {{Tds::BigIntBytes(7)}}));
    // No Connect Timeout is given here, so resolution's default applies.
    TADOConnection connection(QStringLiteral("Provider=SQLOLEDB.1;Data Source=127.0.0.1,%1;User ID=sa;Password=x;Initial Catalog=venue")
                                  .arg(endpoint.Port()));
    TTransaction transaction(connection, TTransaction::Mode::Immediate);
    TADOQuery master(&connection);
    master.SetSQLText(QStringLiteral("select top 0 * from CKY_YingYeXiaoShou"));
    master.Open();
    EXPECT_EQ(PostMaster(master, 7), 7);
    transaction.Commit();
}

TEST(SqlServerPosting, ADateTimeGoesAsADateTime)
{
    TTdsVenueServer server;
    TADOConnection connection(server.ConnectionString());
    TADOQuery bill(&connection);
    bill.SetSQLText(QStringLiteral("select top 0 * from His_Master"));
    bill.Open();
    // Milliseconds are included (470), so any loss of fractional seconds would show in the stored
    // value.
    const QDateTime moment(QDate(2024, 1, 15), QTime(12, 58, 30, 470));
    bill.Insert();
    bill.FieldByName(QStringLiteral("MT_ID")).SetAsString(QStringLiteral("M1"));
    bill.FieldByName(QStringLiteral("MT_Date")).SetValue(moment);
    bill.Post();
    // Bound as a date-time, not as text that a day-first DATEFORMAT would read otherwise.
    const Tds::Request insert = server.endpoint.Clients().at(0).log.back();
    bool found = false;
    for (const Tds::Parameter &p : insert.arguments) {
        // Only a parameter whose QVariant type is QDateTime counts as the date bound as a
        // date-time.
        if (p.value.metaType().id() == QMetaType::QDateTime) {
            EXPECT_EQ(p.value.toDateTime(), moment);
            found = true;
        }
        // No parameter may carry the moment as ISO text.
        EXPECT_NE(p.value.toString(), QStringLiteral("2024-01-15 12:58:30.470"));
    }
    EXPECT_TRUE(found) << insert.definitions.toStdString();
    // The venue stores the moment with its milliseconds intact.
    EXPECT_EQ(server.venue.Rows(QStringLiteral("SELECT MT_Date FROM His_Master")), QStringList{QStringLiteral("2024-01-15 12:58:30.470")});
}

} // namespace
