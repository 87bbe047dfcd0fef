#include "data/ProviderErrors.h"

#include "data/sqlserver/OdbcDiagnostics.h"

namespace {

QString ErrorMessage(const QSqlError &error)
{
    const QString databaseText = error.databaseText().trimmed();
    return databaseText.isEmpty() ? error.driverText() : databaseText;
}

bool LooksLikeSqlState(const QString &code)
{
    if (code.size() != 5)
        return false;
    bool allDigits = true;
    for (const QChar c : code) {
        if (!c.isLetterOrNumber())
            return false;
        allDigits = allDigits && c.isDigit();
    }
    // A five-digit number is a message number (FreeTDS uses 20000 and up), not a SQLSTATE.
    return !allDigits;
}

} // namespace

EOleException SqlServerError(const QSqlError &error)
{
    // Qt's ODBC driver reports one code: the native number of the last diagnostic record, which
    // is a SQL Server or FreeTDS message number. A code in the form of a SQLSTATE is kept as one.
    const QString reported = error.nativeErrorCode();
    int nativeError = 0;
    QString sqlState;
    if (LooksLikeSqlState(reported)) {
        sqlState = reported.toUpper();
    } else {
        bool isNumber = false;
        const int number = reported.toInt(&isNumber);
        if (isNumber)
            nativeError = number;
    }
    // One table for both paths: the one the backend's own statements use for their records.
    const OdbcDiagRecord record{sqlState, nativeError, ErrorMessage(error)};
    return EOleException(record.message, SqlServerResultCode(record, error.type() == QSqlError::StatementError), nativeError,
                         sqlState);
}
