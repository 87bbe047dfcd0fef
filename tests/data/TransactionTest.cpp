/*
 * Checks TTransaction on the fixture's connection: a committed insert stays, and one left
 * uncommitted is undone when the object goes out of scope or is rolled back. It also checks that
 * an immediate transaction waits for another writer and then fails, and that only one transaction
 * can be open on a connection at a time. Closing the connection ends the open transaction, and an
 * older transaction object's Rollback must then leave a newer one alone. InsertFood writes the
 * rows, and venue reads the table back.
 */
#include "DataTestSupport.h"

#include "data/Transaction.h"

#include <QElapsedTimer>

namespace {

void InsertFood(TADOConnection &connection, const QString &number)
{
    TADOQuery query(&connection);
    // Opening an empty result keeps the table's columns and lets a row be inserted; only FD_No is
    // set, so FD_Name stays NULL and shows as '-' below.
    query.SetSQLText(QStringLiteral("select top 0 * from Food"));
    query.Open();
    query.Insert();
    query.FieldByName(QStringLiteral("FD_No")).SetAsString(number);
    query.Post();
}

} // namespace

class TransactionTest : public VenueFixture {};

TEST_F(TransactionTest, CommittedRowsStayAndUncommittedOnesAreRolledBack)
{
    {
        TTransaction transaction(connection, TTransaction::Mode::Immediate);
        InsertFood(connection, QStringLiteral("kept"));
        transaction.Commit();
        // The transaction has ended, so a second Commit throws.
        EXPECT_THROW(transaction.Commit(), EDatabaseError);
    }
    {
        TTransaction transaction(connection, TTransaction::Mode::Deferred);
        InsertFood(connection, QStringLiteral("dropped"));
        // This update also touches the committed row "kept". The scope ends without Commit, so
        // both changes are undone and the name stays '-'.
        connection.Provider().Execute(QStringLiteral("update Food set FD_Name='changed'"));
    }
    EXPECT_EQ(venue.Scalar(QStringLiteral("select group_concat(FD_No || ':' || ifnull(FD_Name, '-')) from Food")).toString(),
              QStringLiteral("kept:-"));
}

TEST_F(TransactionTest, ImmediateTransactionWaitsForAnotherWriterThenFails)
{
    connection.Open();
    // The venue's own connection takes the write lock first, so the transaction below has to wait
    // for it.
    venue.Exec(QStringLiteral("BEGIN IMMEDIATE"));
    QElapsedTimer timer;
    timer.start();
    EXPECT_EQ(ResultCodeOf([&] { TTransaction transaction(connection, TTransaction::Mode::Immediate); }), ResultCode::Fail);
    // It waited most of the busy time-out (the clock and the waits are coarse) before failing.
    EXPECT_GE(timer.elapsed(), kBusyTimeoutMs * 3 / 4);
    // A begin that fails leaves no transaction open on the connection.
    EXPECT_FALSE(connection.InTransaction());
    venue.Exec(QStringLiteral("COMMIT"));

    TTransaction transaction(connection, TTransaction::Mode::Immediate);
    // Once this has run, a second connection's insert fails.
    transaction.LockResource(QStringLiteral("sales documents"));
    // Another connection can no longer write.
    TADOConnection other(venue.ConnectionString(50));
    EXPECT_EQ(ResultCodeOf([&] { InsertFood(other, QStringLiteral("x")); }), ResultCode::Fail);
}

TEST_F(TransactionTest, OneTransactionAtATimeAndClosingEndsIt)
{
    TTransaction transaction(connection, TTransaction::Mode::Deferred);
    // A second transaction on the same connection throws while the first one is open.
    EXPECT_THROW(TTransaction(connection, TTransaction::Mode::Deferred), EDatabaseError);
    InsertFood(connection, QStringLiteral("lost"));
    // Closing ends the transaction, so Commit throws and the row is gone (count 0).
    connection.Close();
    EXPECT_THROW(transaction.Commit(), EDatabaseError);
    EXPECT_EQ(venue.Scalar(QStringLiteral("select count(*) from Food")).toInt(), 0);
}

TEST_F(TransactionTest, ExplicitRollbackDropsTheChangesAndReleasesTheLockAtOnce)
{
    TTransaction transaction(connection, TTransaction::Mode::Immediate);
    InsertFood(connection, QStringLiteral("dropped"));
    transaction.Rollback();
    // Rollback ends the transaction at once, not when the object is destroyed.
    EXPECT_FALSE(connection.InTransaction());

    // While the transaction object still lives, another connection writes.
    TADOConnection other(venue.ConnectionString(50));
    // 0u is the success code.
    EXPECT_EQ(ResultCodeOf([&] { InsertFood(other, QStringLiteral("other")); }), 0u);
    EXPECT_THROW(transaction.Rollback(), EDatabaseError);
    EXPECT_THROW(transaction.Commit(), EDatabaseError);
    EXPECT_EQ(venue.Scalar(QStringLiteral("select group_concat(FD_No) from Food")).toString(), QStringLiteral("other"));
}

TEST_F(TransactionTest, RollbackAfterTheConnectionWasClosedLeavesALaterTransactionAlone)
{
    TTransaction first(connection, TTransaction::Mode::Deferred);
    InsertFood(connection, QStringLiteral("lost"));
    connection.Close();  // rolls the first transaction back

    TTransaction second(connection, TTransaction::Mode::Deferred);
    InsertFood(connection, QStringLiteral("kept"));
    // The first object's transaction already ended when the connection closed, so its Rollback
    // must not touch the second: InTransaction stays true and "kept" is committed.
    EXPECT_NO_THROW(first.Rollback());
    EXPECT_TRUE(connection.InTransaction());
    second.Commit();
    EXPECT_EQ(venue.Scalar(QStringLiteral("select group_concat(FD_No) from Food")).toString(), QStringLiteral("kept"));
}
