#pragma once
// The diagnostic records of an ODBC handle and the result code they stand for on SQL Server.
//
// FreeTDS ranks the records of a statement before handing them out, so the record that tells what
// went wrong is rarely the last: a duplicate key arrives as 2627 followed by 3621 ("The statement
// has been terminated"), a time-out as HYT00 with native number 0. The records are therefore read
// here, all of them, and the code is taken from the first error among them.
#include "base/Exception.h"

#include <QString>
#include <vector>

struct OdbcDiagRecord {
    QString sqlState;  // five characters, ODBC 3 states when the environment asked for them
    int nativeError = 0;
    QString message;
};

// Every record of the handle, in the driver's order. handleType: SQL_HANDLE_STMT, SQL_HANDLE_DBC or
// SQL_HANDLE_ENV; handle may be null (no records).
std::vector<OdbcDiagRecord> ReadDiagRecords(short handleType, void *handle);

// The record the result code is taken from: the first that reports an error, passing over
// warnings and informational messages (SQLSTATE class 01) and SQL Server's 3621, which only says
// that an earlier error ended the statement. nullptr for no records.
const OdbcDiagRecord *DecisiveRecord(const std::vector<OdbcDiagRecord> &records);

// The provider result code of one record: by its native number where SQL Server's message
// numbers name the condition, else by its SQLSTATE; statementError tells what an unknown record
// means (a fault in the statement, or a failure of the connection).
uint32_t SqlServerResultCode(const OdbcDiagRecord &record, bool statementError);

// The provider error for a failed ODBC call: the decisive record's code, native number and
// SQLSTATE, with the messages of the error records. whatFailed stands in when there are no
// records.
EOleException SqlServerDiagError(const std::vector<OdbcDiagRecord> &records, bool statementError,
                                 const QString &whatFailed);

// The provider error for a failed connect: a connection that cannot be made is 0x80004005
// whatever its records say (a refused login or a missing database arrives with a statement's
// SQLSTATE, 42000 or 28000), with the decisive record's native number and SQLSTATE and the
// messages of all error records. A login refused for a reason (4060, the database cannot be
// opened) is reported by that reason, not by the 18456 ("Login failed") that the driver ranks
// first. whatFailed stands in when there are no records.
EOleException OdbcConnectError(const std::vector<OdbcDiagRecord> &records, const QString &whatFailed);

// The error of a statement whose connection is gone (the driver marks it dead): 0x80004005 with
// SQLSTATE 08S01, whatever the records say. FreeTDS reports the loss in words that vary with the
// moment it meets it: "Unexpected EOF from the server" (20017) under state 01000, "Unknown error"
// under HY000, a time-out when the server stopped answering; their texts are kept.
EOleException OdbcConnectionLostError(const std::vector<OdbcDiagRecord> &records);

// The error of a statement that the watchdog cancelled after `seconds` in all: 0x80040E31, HYT00.
EOleException OdbcStatementTimeoutError(int seconds);
