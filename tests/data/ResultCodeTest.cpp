/*
 * Drives failing statements and posts through the fixture's queries and uses ResultCodeOf to check
 * the result code each one raises. A failed open leaves the query closed and the connection up,
 * and a refused post stays pending. Locks taken on the fixture's own venue handle are met with the
 * generic Fail code.
 */
#include "DataTestSupport.h"

#include <QElapsedTimer>

namespace {

struct StatementCase {
    const char *what;
    const char *sql;
    uint32_t code;
};

const StatementCase statementCases[] = {
    {"unknown table", "select * from NoSuchTable", ResultCode::UnknownTable},
    {"unknown column", "select NoSuchColumn from Food", ResultCode::Syntax},
    {"syntax error", "selec * from Food", ResultCode::Syntax},
    {"date text that is no date", "select * from His_Master where MT_Date='2024/13/45'", ResultCode::Conversion},
    {"two statements at once", "select * from Food; select * from His_Master", ResultCode::Syntax},
    {"no date at all", "select * from StoredWine where SW_StoreDate<'soon'", ResultCode::Conversion},
};

} // namespace

class ResultCodeTest : public VenueFixture {};

TEST_F(ResultCodeTest, StatementErrorsCarryTheirResultCodes)
{
    for (const StatementCase &c : statementCases) {
        SCOPED_TRACE(c.what);
        TADOQuery query(&connection);
        query.SetSQLText(QString::fromUtf8(c.sql));
        EXPECT_EQ(ResultCodeOf([&] { query.Open(); }), c.code);
        EXPECT_FALSE(query.Active());
        EXPECT_TRUE(connection.Connected());
    }
}

TEST_F(ResultCodeTest, ConstraintViolationOnPostCarriesConstraintCode)
{
    // top 0 gives an empty result that still has Food's columns, so a row can be inserted into it.
    const auto query = OpenQuery(QStringLiteral("select top 0 * from Food"));
    query->Insert();
    query->FieldByName(QStringLiteral("FD_Name")).SetAsString(QStringLiteral("啤酒"));
    // FD_No is left unset, and that is what gets refused: once FD_No is set below, the same row
    // posts.
    EXPECT_EQ(ResultCodeOf([&] { query->Post(); }), ResultCode::Constraint);
    // The refused row stays pending and can be completed.
    EXPECT_TRUE(query->Inserting());
    query->FieldByName(QStringLiteral("FD_No")).SetAsString(QStringLiteral("F1"));
    query->Post();
    EXPECT_EQ(venue.Scalar(QStringLiteral("select FD_Name from Food where FD_No='F1'")).toString(), QStringLiteral("啤酒"));
}

TEST_F(ResultCodeTest, LockedDatabaseFailsWithGenericCodeAfterTheBusyTimeOut)
{
    connection.Open();
    venue.Exec(QStringLiteral("BEGIN EXCLUSIVE"));
    TADOQuery query(&connection);
    query.SetSQLText(QStringLiteral("select * from Food"));
    QElapsedTimer timer;
    timer.start();
    EXPECT_EQ(ResultCodeOf([&] { query.Open(); }), ResultCode::Fail);
    // It waited most of the busy time-out (the clock and the waits are coarse) before failing.
    EXPECT_GE(timer.elapsed(), kBusyTimeoutMs * 3 / 4);
    venue.Exec(QStringLiteral("ROLLBACK"));
    query.Open();
    EXPECT_TRUE(query.Eof());
}

TEST_F(ResultCodeTest, WriteUnderAnotherWritersLockFailsWithGenericCode)
{
    // An IMMEDIATE transaction still lets others read, so the query opens and only its Post meets
    // the lock.
    venue.Exec(QStringLiteral("BEGIN IMMEDIATE"));
    const auto query = OpenQuery(QStringLiteral("select top 0 * from Food"));
    query->Insert();
    query->FieldByName(QStringLiteral("FD_No")).SetAsString(QStringLiteral("F1"));
    EXPECT_EQ(ResultCodeOf([&] { query->Post(); }), ResultCode::Fail);
    venue.Exec(QStringLiteral("ROLLBACK"));
    // The failed Post left the insert pending, so after the rollback the same row posts.
    query->Post();
    EXPECT_EQ(venue.Scalar(QStringLiteral("select count(*) from Food")).toInt(), 1);
}
