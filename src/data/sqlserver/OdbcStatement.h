#pragma once
// One ODBC statement handle on a connection (TOdbcConnection::Handle()), doing what FreeTDS needs
// done right: a time-out on every execution, for the whole statement when a watchdog is given;
// the error taken from all diagnostic records, and a lost connection reported as such whatever the
// driver calls it; values bound once and refreshed (see OdbcBoundParameters), text bound and read
// as wide characters and read whole; results read to their end rather than cancelled, and the
// results of a failed execution freed so that the connection's one result stream is usable again.
//
// Owns its handle; it must be destroyed before the connection it was allocated on is closed.
#include "data/Provider.h"
#include "data/sqlserver/OdbcHandle.h"
#include "data/sqlserver/OdbcBoundParameters.h"

#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVector>
#include <cstdint>
#include <vector>

class TOdbcWatchdog;

class TOdbcStatement {
public:
    // Throws EOleException(Fail) when no handle can be allocated. timeoutSeconds: how long any
    // execution or fetch may wait for the server (0: for ever); with a watchdog, also how long
    // the statement may take in all, from its execution to the end of its results, before it is
    // cancelled and reported as a time-out (0x80040E31). connectionLost, when given, is set when a
    // call fails because the connection is gone (SQLSTATE 08, or the driver's dead mark).
    TOdbcStatement(void *connectionHandle, int timeoutSeconds, TOdbcWatchdog *watchdog = nullptr, bool *connectionLost = nullptr);
    ~TOdbcStatement();
    TOdbcStatement(const TOdbcStatement &) = delete;
    TOdbcStatement &operator=(const TOdbcStatement &) = delete;

    void Prepare(const QString &sql);
    // Binds the values to the markers in order (text as wide characters, NULL for a null value or
    // a null text) and executes the prepared statement. A statement executed again with values of
    // the same types keeps its bindings, and FreeTDS runs it by its prepared handle.
    void Execute(const QVector<QVariant> &values = {});
    void ExecuteDirect(const QString &sql, const QVector<QVariant> &values = {});

    // Skips results without columns (row counts of a batch) up to the next result set; false
    // when the batch has no more. Errors of later statements in a batch surface here.
    bool MoveToResultSet();
    // Leaves the current result set, rows and all, for the next one; false when the batch has no
    // more (its results then have ended).
    bool NextResultSet();
    int ColumnCount();
    QStringList ColumnNames();
    // The next row of the current result set; false at its end.
    bool Fetch();
    // Columns of the current row, each read once and in increasing order.
    QVariant Value(int column);
    long long RowsAffected();

    // The rest of the current result set, then every remaining result of the batch (so that an
    // error in a later statement is not lost), then the results are freed.
    ResultSet ReadAll();
    // Reads past every remaining result of the batch, so that the statement ends without a cancel
    // (a round trip of its own); an error of a later statement of the batch surfaces here.
    void DrainResults();
    // Frees whatever results the last execution left pending (SQLFreeStmt SQL_CLOSE: FreeTDS
    // cancels a batch that has not ended). Never throws.
    void CloseResults() noexcept;

    void *Handle() const { return m_handle; }
    // The size of the pieces text is read in, in UTF-16 units; tests make it small.
    void SetTextPieceChars(long long chars) { m_textPieceChars = chars; }

private:
    void Check(short result, const char *what);
    void Bind(const QVector<QVariant> &values);
    // The watch over the whole statement, from its execution to the end of its results.
    void StartWatch();
    void EndWatch() noexcept;
    void DescribeColumns();
    QVariant ReadText(int column);
    QVariant ReadBinary(int column);
    QVariant ReadDecimal(int column);
    QVariant ReadTimestamp(int column);
    // Reads a value of fixed size as cType into buffer; false for NULL.
    bool ReadFixed(int column, short cType, void *buffer, long bufferBytes);

    TOdbcHandle m_statement{OdbcHandleType::Statement};
    void *m_handle = nullptr; // m_statement's, as every call takes it
    void *m_connection;
    int m_timeoutSeconds;
    TOdbcWatchdog *m_watchdog;
    bool *m_connectionLost;
    uint64_t m_watch = 0; // the watchdog's number for the current execution; 0 when none
    long long m_textPieceChars = 4096;
    bool m_described = false;
    std::vector<short> m_columnTypes;
    QStringList m_columnNames;
    TOdbcBoundParameters m_parameters;
};
