#pragma once
// Shared pieces of the data-layer tests: a fresh venue file with a connection on it, and a way
// to run an action and get the result code it failed with.
#include "data/ADOConnection.h"
#include "data/ADOQuery.h"
#include "base/Exception.h"
#include "support/VenueDb.h"

#include <gtest/gtest.h>
#include <functional>
#include <memory>

class VenueFixture : public ::testing::Test {
protected:
    // Long enough for normal work, short for the locking tests.
    static constexpr int kBusyTimeoutMs = 200;

    VenueFixture() : connection(venue.ConnectionString(kBusyTimeoutMs)) {}

    std::unique_ptr<TADOQuery> OpenQuery(const QString &sql)
    {
        auto query = std::make_unique<TADOQuery>(&connection);
        query->SetSQLText(sql);
        query->Open();
        return query;
    }

    TVenueDb venue;
    TADOConnection connection;
};

// The result code of the EOleException that action raises; 0 when it raises none. Other
// exceptions fail the test.
inline uint32_t ResultCodeOf(const std::function<void()> &action)
{
    try {
        action();
    } catch (const EOleException &error) {
        EXPECT_FALSE(error.Message().isEmpty());
        // The backend's own diagnostic comes along: a native error number or a SQLSTATE.
        EXPECT_TRUE(error.NativeError() != 0 || !error.SqlState().isEmpty()) << error.what();
        return error.ErrorCode();
    } catch (const Exception &error) {
        ADD_FAILURE() << "not a provider error: " << error.what();
    }
    return 0;
}
