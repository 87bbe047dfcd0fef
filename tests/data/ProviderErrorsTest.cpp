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

const ErrorCase kSqliteCases[] = {
    {"unique constraint (extended code)", "2067", QSqlError::StatementError, ResultCode::Constraint, 2067, ""},
    {"busy", "5", QSqlError::StatementError, ResultCode::Fail, 5, ""},
    {"not a database", "26", QSqlError::StatementError, ResultCode::Fail, 26, ""},
    {"type mismatch", "20", QSqlError::StatementError, ResultCode::Conversion, 20, ""},
    {"Qt's own refusal, no code", "", QSqlError::StatementError, ResultCode::Syntax, 0, ""},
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

TEST(ProviderErrors, SqliteKeepsItsResultCodeAsTheNativeError)
{
    for (const ErrorCase &c : kSqliteCases)
        Check(c, SqliteError(QSqlError(QStringLiteral("driver text"), QStringLiteral("database text"), c.type,
                                       QString::fromLatin1(c.reported))));
    // SQLite's text for a misuse is "not an error"; the message is Qt's.
    const EOleException misuse = SqliteError(QSqlError(QStringLiteral("Unable to execute multiple statements at a time"),
                                                       QStringLiteral("not an error"), QSqlError::StatementError,
                                                       QStringLiteral("21")));
    EXPECT_EQ(misuse.ErrorCode(), ResultCode::Syntax);
    EXPECT_EQ(misuse.NativeError(), 21);
    EXPECT_EQ(misuse.Message(), QStringLiteral("Unable to execute multiple statements at a time"));
}
