// The backend's error as the provider error: the result code of the design note's table, and the
// backend's own number and SQLSTATE each in its own field.
#include "data/ProviderErrors.h"

#include <gtest/gtest.h>

namespace {

struct ErrorCase {
    const char *what;
    const char *reported; // the code as Qt's driver reports it
    QSqlError::ErrorType type;
    uint32_t code;
    int nativeError;
    const char *sqlState;
};

const ErrorCase kSqlServerCases[] = {
    {"unknown table", "208", QSqlError::StatementError, ResultCode::UnknownTable, 208, ""},
    {"duplicate key", "2627", QSqlError::StatementError, ResultCode::Constraint, 2627, ""},
    {"out-of-range date", "242", QSqlError::StatementError, ResultCode::Conversion, 242, ""},
    {"lock time-out", "1222", QSqlError::StatementError, ResultCode::Timeout, 1222, ""},
    {"time-out while connecting", "20003", QSqlError::ConnectionError, ResultCode::Fail, 20003, ""},
    {"no server (FreeTDS)", "20009", QSqlError::ConnectionError, ResultCode::Fail, 20009, ""},
    {"five digits are a message number", "50000", QSqlError::StatementError, ResultCode::Syntax, 50000, ""},
    {"SQLSTATE: unknown table", "42s02", QSqlError::StatementError, ResultCode::UnknownTable, 0, "42S02"},
    {"SQLSTATE: time-out", "HYT00", QSqlError::StatementError, ResultCode::Timeout, 0, "HYT00"},
    {"SQLSTATE: link failure", "08S01", QSqlError::StatementError, ResultCode::Fail, 0, "08S01"},
    {"no code, statement", "", QSqlError::StatementError, ResultCode::Syntax, 0, ""},
    {"no code, connection", "", QSqlError::ConnectionError, ResultCode::Fail, 0, ""},
};

void Check(const ErrorCase &c, const EOleException &error)
{
    SCOPED_TRACE(c.what);
    EXPECT_EQ(error.ErrorCode(), c.code);
    EXPECT_EQ(error.NativeError(), c.nativeError);
    EXPECT_EQ(error.SqlState(), QString::fromLatin1(c.sqlState));
    EXPECT_EQ(error.Message(), QStringLiteral("database text"));
}

} // namespace

TEST(ProviderErrors, SqlServerKeepsTheMessageNumberAndTheSqlStateApart)
{
    for (const ErrorCase &c : kSqlServerCases)
        Check(c, SqlServerError(QSqlError(QStringLiteral("driver text"), QStringLiteral("database text"), c.type,
                                          QString::fromLatin1(c.reported))));
}
