// The SQL Server error mapping, from diagnostic records as FreeTDS hands them out (ranked, ODBC 3
// states): the code comes from the first error, not from the last record.
#include "base/Exception.h"
#include "data/sqlserver/OdbcDiagnostics.h"

#include "support/CaseName.h"

#include <gtest/gtest.h>

namespace {

// One recorded run of diagnostics: the records in the order the driver hands them out, then the
// code, native number and SQLSTATE expected of the error built from them. The last three come from
// the decisive record, wherever it stands in the list.
struct MappingCase : NamedCase {
    std::vector<OdbcDiagRecord> records;
    uint32_t code;
    int nativeError;
    const char *sqlState;
};

// The state goes through fromLatin1 since SQLSTATEs are plain ASCII; the message goes through
// UTF-8, so test messages may hold any text.
OdbcDiagRecord Rec(const char *state, int native, const char *message = "server message")
{
    return {QString::fromLatin1(state), native, QString::fromUtf8(message)};
}

// The informational record SQL Server adds after a failed statement. Its 01000 state makes it a
// warning, so cases that put it before or after the real error check that it never decides the
// code.
const OdbcDiagRecord terminated = Rec("01000", 3621, "The statement has been terminated.");

// Each row gives a name, the records, the code, the native number and the state. "Duplicate key
// ranked after its 3621" puts the warning first and still expects 2601. "A warning before the
// error" expects 2627, not the 8153 warning. "Statement time-out" expects HYT00 from the first
// record, not the HY008 cancel that follows it. "Time-out in ODBC 2 states" shows that S1T00
// counts as a time-out too.
const MappingCase mappingCases[] = {
    {"duplicate primary key", {Rec("23000", 2627), terminated}, ResultCode::Constraint, 2627, "23000"},
    {"duplicate key ranked after its 3621", {terminated, Rec("23000", 2601)}, ResultCode::Constraint, 2601, "23000"},
    {"foreign key or check", {Rec("23000", 547), terminated}, ResultCode::Constraint, 547, "23000"},
    {"NULL into NOT NULL", {Rec("23000", 515), terminated}, ResultCode::Constraint, 515, "23000"},
    {"truncation", {Rec("22001", 8152), terminated}, ResultCode::Conversion, 8152, "22001"},
    {"arithmetic overflow", {Rec("22003", 8115), terminated}, ResultCode::Conversion, 8115, "22003"},
    {"no date", {Rec("22007", 241)}, ResultCode::Conversion, 241, "22007"},
    {"no number", {Rec("22018", 245)}, ResultCode::Conversion, 245, "22018"},
    {"data type conversion", {Rec("42000", 8114)}, ResultCode::Conversion, 8114, "42000"},
    {"statement time-out", {Rec("HYT00", 0, "Timeout expired"), Rec("HY008", 0, "Operation was cancelled")}, ResultCode::Timeout, 0, "HYT00"},
    {"time-out in ODBC 2 states", {Rec("S1T00", 0, "Timeout expired")}, ResultCode::Timeout, 0, "S1T00"},
    {"lock time-out", {Rec("HY000", 1222)}, ResultCode::Timeout, 1222, "HY000"},
    {"deadlock victim", {Rec("40001", 1205), terminated}, ResultCode::Fail, 1205, "40001"},
    {"connection lost", {Rec("08S01", 0, "Communication link failure")}, ResultCode::Fail, 0, "08S01"},
    {"read from the server failed", {Rec("08S01", 20004, "Read from the server failed")}, ResultCode::Fail, 20004, "08S01"},
    {"login time-out", {Rec("HYT01", 0, "Connection timeout expired")}, ResultCode::Fail, 0, "HYT01"},
    {"unknown table", {Rec("42S02", 208)}, ResultCode::UnknownTable, 208, "42S02"},
    {"syntax error", {Rec("42000", 102)}, ResultCode::Syntax, 102, "42000"},
    {"unknown column", {Rec("42S22", 207)}, ResultCode::Syntax, 207, "42S22"},
    {"error raised by a trigger", {Rec("42000", 50000, "not allowed"), terminated}, ResultCode::Syntax, 50000, "42000"},
    {"a warning before the error", {Rec("01003", 8153, "Null value is eliminated"), Rec("23000", 2627)}, ResultCode::Constraint, 2627, "23000"},
};

class SqlServerMapping : public testing::TestWithParam<MappingCase> {};

TEST_P(SqlServerMapping, CodeAndNativeNumberFromTheFirstError)
{
    const MappingCase &c = GetParam();
    // true marks a statement failure. "fallback" is the message used only when no record supplies
    // one, so the two message checks below prove a record's text was used.
    const EOleException error = SqlServerDiagError(c.records, true, QStringLiteral("fallback"));
    // On failure the code is printed in hex, the form in which result codes are read.
    EXPECT_EQ(error.ErrorCode(), c.code) << std::hex << error.ErrorCode();
    EXPECT_EQ(error.NativeError(), c.nativeError);
    EXPECT_EQ(error.SqlState(), QString::fromLatin1(c.sqlState));
    EXPECT_FALSE(error.Message().isEmpty());
    EXPECT_NE(error.Message(), QStringLiteral("fallback"));
}

INSTANTIATE_TEST_SUITE_P(RecordedRecords, SqlServerMapping, testing::ValuesIn(mappingCases), CaseName());

TEST(SqlServerDiagError, UnknownRecordsDependOnWhatFailed)
{
    // HY000 with native number 0 matches no number rule and no state rule. Only the flag decides:
    // Syntax for a statement, Fail for anything else.
    const std::vector<OdbcDiagRecord> odd{Rec("HY000", 0, "something else")};
    EXPECT_EQ(SqlServerDiagError(odd, true, {}).ErrorCode(), ResultCode::Syntax);
    EXPECT_EQ(SqlServerDiagError(odd, false, {}).ErrorCode(), ResultCode::Fail);

    // With no records at all, the fallback text becomes the message and the code is Fail.
    const EOleException none = SqlServerDiagError({}, false, QStringLiteral("Cannot allocate"));
    EXPECT_EQ(none.ErrorCode(), ResultCode::Fail);
    EXPECT_EQ(none.Message(), QStringLiteral("Cannot allocate"));
}

TEST(SqlServerDiagError, MessageLeadsWithTheDecisiveErrorAndKeepsTheOthers)
{
    // The records are a warning, then the decisive 2627, then a later error. The message must
    // begin with the decisive text followed by a newline, still hold the later error's text, and
    // leave out the warning's text.
    const EOleException error = SqlServerDiagError(
        {terminated, Rec("23000", 2627, "Violation of PRIMARY KEY constraint"), Rec("HY000", 3902, "no transaction")}, true, {});
    EXPECT_TRUE(error.Message().startsWith(QStringLiteral("Violation of PRIMARY KEY constraint\n"))) << error.what();
    EXPECT_TRUE(error.Message().contains(QStringLiteral("no transaction")));
    EXPECT_FALSE(error.Message().contains(QStringLiteral("terminated")));
}

// One record, by what it carries: a message number where SQL Server's numbers name the condition
// (FreeTDS's own, 20000 and up, are about the connection), else the SQLSTATE, else what failed.
struct CodeCase : NamedCase {
    // The single record whose code is computed.
    OdbcDiagRecord record;
    // Whether a statement failed (true) or a connection (false); this decides only when neither
    // the number nor the state does.
    bool statementError;
    uint32_t code;
};

// "Time-out while connecting" gives Fail even with the HYT00 time-out state: its number, 20003, is
// FreeTDS's own and the flag is false. "State only, lower case" shows the state is matched without
// regard to case. The two "nothing known" rows have an empty state and number 0, so only the flag
// decides.
const CodeCase codeCases[] = {
    {"unknown table", Rec("42S02", 208), true, ResultCode::UnknownTable},
    {"duplicate key", Rec("23000", 2627), true, ResultCode::Constraint},
    {"out-of-range date", Rec("22008", 242), true, ResultCode::Conversion},
    {"lock time-out", Rec("HY000", 1222), true, ResultCode::Timeout},
    {"time-out while connecting is no statement time-out", Rec("HYT00", 20003), false, ResultCode::Fail},
    {"no server", Rec("08S01", 20009), false, ResultCode::Fail},
    {"a raised error's number", Rec("42000", 50000), true, ResultCode::Syntax},
    {"state only: unknown table", Rec("42S02", 0), true, ResultCode::UnknownTable},
    {"state only, lower case", Rec("42s02", 0), true, ResultCode::UnknownTable},
    {"state only: time-out", Rec("HYT00", 0), true, ResultCode::Timeout},
    {"state only: link failure", Rec("08S01", 0), true, ResultCode::Fail},
    {"state only: constraint", Rec("23000", 0), true, ResultCode::Constraint},
    {"state only: conversion", Rec("22018", 0), true, ResultCode::Conversion},
    {"nothing known, statement", Rec("", 0), true, ResultCode::Syntax},
    {"nothing known, connection", Rec("", 0), false, ResultCode::Fail},
};

class SqlServerCode : public testing::TestWithParam<CodeCase> {};

TEST_P(SqlServerCode, OfOneRecord)
{
    const CodeCase &c = GetParam();
    // The code is computed a second time only so it can be streamed in hex when the check fails.
    EXPECT_EQ(SqlServerResultCode(c.record, c.statementError), c.code) << std::hex << SqlServerResultCode(c.record, c.statementError);
}

INSTANTIATE_TEST_SUITE_P(Records, SqlServerCode, testing::ValuesIn(codeCases), CaseName());

// A connect that fails is a connection that cannot be made, whatever state the server's refusal
// carries; the refusal itself stays in the message, its number and state in their fields.
struct ConnectCase : NamedCase {
    std::vector<OdbcDiagRecord> records;
    int nativeError;
    const char *sqlState;
    // The prefix the message must begin with: the decisive record's text, or the fallback when
    // there are no records.
    const char *messageStart;
};

// "Database missing" expects 4060 in both record orders, so the choice between the two 42000
// records does not follow their position. The trailing 08001 "Unable to connect" record decides in
// none of these rows. "No records" expects number 0, an empty state and the fallback text.
const ConnectCase connectCases[] = {
    {"nothing listening",
     {Rec("08S01", 20009, "Unable to connect: Adaptive Server is unavailable or does not exist"), Rec("08001", 0, "Unable to connect to data source")},
     20009, "08S01", "Unable to connect: Adaptive Server"},
    {"login refused", {Rec("42000", 18456, "Login failed for user 'sa'."), Rec("08001", 0, "Unable to connect to data source")}, 18456, "42000",
     "Login failed for user 'sa'."},
    {"database missing",
     {Rec("42000", 4060, "Cannot open database \"zysys\" requested by the login."), Rec("42000", 18456, "Login failed for user 'sa'."),
      Rec("08001", 0, "Unable to connect to data source")},
     4060, "42000", "Cannot open database"},
    {"database missing, in the order FreeTDS gives the records (the higher severity first)",
     {Rec("42000", 18456, "Login failed for user 'sa'."), Rec("42000", 4060, "Cannot open database \"zysys\" requested by the login."),
      Rec("08001", 0, "Unable to connect to data source")},
     4060, "42000", "Cannot open database"},
    {"login time-out", {Rec("HYT00", 20003, "Adaptive Server connection timed out")}, 20003, "HYT00", "Adaptive Server connection timed out"},
    {"driver manager: a driver it cannot load, in a warning's state",
     {Rec("01000", 0, "[unixODBC][Driver Manager]Can't open lib 'No Such Driver' : file not found")}, 0, "01000",
     "[unixODBC][Driver Manager]Can't open lib"},
    {"no records", {}, 0, "", "cannot connect"},
};

class OdbcConnectErrorTable : public testing::TestWithParam<ConnectCase> {};

TEST_P(OdbcConnectErrorTable, IsTheGenericFailureWithTheCause)
{
    const ConnectCase &c = GetParam();
    // OdbcConnectError takes no statement flag. Every row must give Fail whatever the decisive
    // state, even HYT00 for the login time-out.
    const EOleException error = OdbcConnectError(c.records, QStringLiteral("cannot connect"));
    EXPECT_EQ(error.ErrorCode(), ResultCode::Fail) << std::hex << error.ErrorCode();
    EXPECT_EQ(error.NativeError(), c.nativeError);
    EXPECT_EQ(error.SqlState(), QString::fromLatin1(c.sqlState));
    EXPECT_TRUE(error.Message().startsWith(QString::fromUtf8(c.messageStart))) << error.what();
    // Every record's text must stay in the message, including the 01000 warning of the
    // driver-manager row.
    for (const OdbcDiagRecord &record : c.records)
        EXPECT_TRUE(error.Message().contains(record.message)) << error.what();
}

INSTANTIATE_TEST_SUITE_P(Connects, OdbcConnectErrorTable, testing::ValuesIn(connectCases), CaseName());

TEST(DecisiveRecord, OnlyWarningsGiveTheFirstRecord)
{
    // Both records carry the warning state 01000. With no error present, DecisiveRecord falls back
    // to the first record (native number 5701); with no records it returns null.
    const std::vector<OdbcDiagRecord> warnings{Rec("01000", 5701), terminated};
    ASSERT_NE(DecisiveRecord(warnings), nullptr);
    EXPECT_EQ(DecisiveRecord(warnings)->nativeError, 5701);
    EXPECT_EQ(DecisiveRecord({}), nullptr);
}

} // namespace
