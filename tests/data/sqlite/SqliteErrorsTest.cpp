// SQLite's result codes as provider errors: the result code of the design note's table, SQLite's
// own code (extended where SQLite gave one) as the native error, the message as it came; and which
// codes are about the database file, whose messages name the file.
#include "data/sqlite/SqliteErrors.h"

#include <gtest/gtest.h>
#include <sqlite3.h>

namespace {

// One row of the mapping: the SQLite code and message passed in, and the provider result code the
// error must carry; what labels the row in failure output.
struct ErrorCase {
    const char *what;
    int resultCode;
    const char *message;
    uint32_t code;
};

// The three SQLITE_ERROR rows differ only in their message, so the result code there follows the
// text: "no such table" gives UnknownTable, while "no such column" and a syntax error give Syntax.
// The extended codes SQLITE_CONSTRAINT_UNIQUE and SQLITE_IOERR_WRITE must land in the same class
// as their primary codes.
const ErrorCase kErrorCases[] = {
    {"unique constraint (extended code)", SQLITE_CONSTRAINT_UNIQUE, "UNIQUE constraint failed: T.k", ResultCode::Constraint},
    {"NOT NULL constraint", SQLITE_CONSTRAINT_NOTNULL, "NOT NULL constraint failed: T.k", ResultCode::Constraint},
    {"unknown table", SQLITE_ERROR, "no such table: Missing", ResultCode::UnknownTable},
    {"unknown column", SQLITE_ERROR, "no such column: x", ResultCode::Syntax},
    {"syntax error", SQLITE_ERROR, "near \"SELEC\": syntax error", ResultCode::Syntax},
    {"type mismatch", SQLITE_MISMATCH, "datatype mismatch", ResultCode::Conversion},
    {"too big", SQLITE_TOOBIG, "string or blob too big", ResultCode::Conversion},
    {"several statements", SQLITE_MISUSE, "Unable to execute multiple statements at a time", ResultCode::Syntax},
    {"bind index out of range", SQLITE_RANGE, "column index out of range", ResultCode::Syntax},
    {"busy", SQLITE_BUSY, "database is locked", ResultCode::Fail},
    {"not a database", SQLITE_NOTADB, "file is not a database", ResultCode::Fail},
    {"read only", SQLITE_READONLY, "attempt to write a readonly database", ResultCode::Fail},
    {"disk full", SQLITE_FULL, "database or disk is full", ResultCode::Fail},
    {"write failed (extended code)", SQLITE_IOERR_WRITE, "disk I/O error", ResultCode::Fail},
    {"cannot open", SQLITE_CANTOPEN, "unable to open database file", ResultCode::Fail},
};

} // namespace

TEST(SqliteErrors, KeepTheResultCodeAsTheNativeErrorAndTheMessageAsItCame)
{
    for (const ErrorCase &c : kErrorCases) {
        // One loop checks every row, so the trace names the row behind any failure below.
        SCOPED_TRACE(c.what);
        const EOleException error = SqliteError(c.resultCode, QString::fromUtf8(c.message));
        EXPECT_EQ(error.ErrorCode(), c.code);
        // The native error is the code as passed, extended bits included, e.g. SQLITE_IOERR_WRITE
        // rather than SQLITE_IOERR.
        EXPECT_EQ(error.NativeError(), c.resultCode);
        // SQLite gives no SQLSTATE, so the state must stay empty.
        EXPECT_TRUE(error.SqlState().isEmpty());
        EXPECT_EQ(error.Message(), QString::fromUtf8(c.message));
    }
}

TEST(SqliteErrors, OnlyErrorsAboutTheFileAreFileErrors)
{
    // Extended codes such as SQLITE_READONLY_DBMOVED and SQLITE_BUSY_SNAPSHOT must be judged like
    // their primary codes; SQLITE_BUSY counts as about the file while SQLITE_LOCKED does not.
    const struct {
        int resultCode;
        bool aboutTheFile;
    } cases[] = {
        {SQLITE_CANTOPEN, true},         {SQLITE_NOTADB, true},          {SQLITE_CORRUPT, true},
        {SQLITE_READONLY, true},         {SQLITE_READONLY_DBMOVED, true}, {SQLITE_IOERR, true},
        {SQLITE_IOERR_WRITE, true},      {SQLITE_FULL, true},            {SQLITE_BUSY, true},
        {SQLITE_BUSY_SNAPSHOT, true},    {SQLITE_PERM, true},            {SQLITE_PROTOCOL, true},
        {SQLITE_NOLFS, true},            {SQLITE_ERROR, false},          {SQLITE_CONSTRAINT_UNIQUE, false},
        {SQLITE_MISMATCH, false},        {SQLITE_MISUSE, false},         {SQLITE_RANGE, false},
        {SQLITE_NOMEM, false},           {SQLITE_INTERRUPT, false},      {SQLITE_LOCKED, false},
    };
    // The table alone would show only true or false, so the message names the code through
    // sqlite3_errstr and as a number.
    for (const auto &c : cases)
        EXPECT_EQ(IsFileError(c.resultCode), c.aboutTheFile) << sqlite3_errstr(c.resultCode) << " (" << c.resultCode << ")";
}
