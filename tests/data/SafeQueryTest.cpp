/*
 * Checks that handles from NewSafeQuery share ownership of their query. The query lives while any
 * copy of its handle does, and it goes with the last copy even when an exception unwinds the
 * scope. Its release leaves the shared connection open.
 */
#include "DataTestSupport.h"

#include "data/uSafeObj.h"

#include <stdexcept>

class SafeQueryTest : public VenueFixture {};

TEST_F(SafeQueryTest, HandleFreesItsQueryAndLeavesTheConnectionOpen)
{
    std::weak_ptr<ISafeQuery> watcher;
    {
        SafeQueryRef handle = NewSafeQuery(&connection);
        watcher = handle;
        TADOQuery *query = handle->GetQuery();
        EXPECT_EQ(query->Connection(), &connection);
        query->SetSQLText(QStringLiteral("select * from Food"));
        query->Open();
        SafeQueryRef copy = handle;
        // Reassigning drops this handle's share, and the copy keeps the first query alive.
        handle = NewSafeQuery(&connection); // the first handle survives through its copy
        EXPECT_FALSE(watcher.expired());
    }
    EXPECT_TRUE(watcher.expired());
    EXPECT_TRUE(connection.Connected());
}

TEST_F(SafeQueryTest, HandleIsReleasedWhenItsScopeIsLeftByAnException)
{
    std::weak_ptr<ISafeQuery> watcher;
    const auto handler = [&] {
        SafeQueryRef handle = NewSafeQuery(&connection);
        watcher = handle;
        handle->GetQuery()->SetSQLText(QStringLiteral("select * from NoSuchTable"));
        handle->GetQuery()->Open();
    };
    EXPECT_THROW(handler(), EOleException);
    EXPECT_TRUE(watcher.expired());
    EXPECT_TRUE(connection.Connected());
}
