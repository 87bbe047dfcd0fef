#pragma once
// One ODBC statement handle on a connection (TOdbcConnection::Handle()), doing what FreeTDS needs
// done right: a time-out on every execution, the error taken from all diagnostic records, text
// bound and read as wide characters and read whole, and the results of a failed execution freed
// so that the connection's one result stream is usable again.
//
// Owns its handle; it must be destroyed before the connection it was allocated on is closed.
#include "data/Provider.h"
#include "data/sqlserver/OdbcHandle.h"
#include "data/sqlserver/OdbcParameter.h"

#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVector>
#include <vector>

class TOdbcStatement {
public:
    // Throws EOleException(Fail) when no handle can be allocated. timeoutSeconds: how long any
    // execution or fetch may wait for the server (0: for ever).
    TOdbcStatement(void *connectionHandle, int timeoutSeconds);
    ~TOdbcStatement();
    TOdbcStatement(const TOdbcStatement &) = delete;
    TOdbcStatement &operator=(const TOdbcStatement &) = delete;

    void Prepare(const QString &sql);
    // Binds the values to the markers in order (text as wide characters, NULL for a null value or
    // a null text) and executes the prepared statement.
    void Execute(const QVector<QVariant> &values = {});
    void ExecuteDirect(const QString &sql, const QVector<QVariant> &values = {});

    // Skips results without columns (row counts of a batch) up to the next result set; false
    // when the batch has no more. Errors of later statements in a batch surface here.
    bool MoveToResultSet();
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
    // Frees whatever results the last execution left pending (SQLFreeStmt SQL_CLOSE). Never throws.
    void CloseResults() noexcept;

    void *Handle() const { return m_handle; }
    // The size of the pieces text is read in, in UTF-16 units; tests make it small.
    void SetTextPieceChars(long long chars) { m_textPieceChars = chars; }

private:
    void Check(short result, const char *what);
    void Bind(const QVector<QVariant> &values);
    void BindParameter(size_t index, OdbcParameter parameter);
    void DescribeColumns();
    QVariant ReadText(int column);
    QVariant ReadBinary(int column);
    QVariant ReadDecimal(int column);
    QVariant ReadTimestamp(int column);
    // Reads a value of fixed size as cType into buffer; false for NULL.
    bool ReadFixed(int column, short cType, void *buffer, long bufferBytes);

    TOdbcHandle m_statement{OdbcHandleType::Statement};
    void *m_handle = nullptr; // m_statement's, as every call takes it
    long long m_textPieceChars = 4096;
    bool m_described = false;
    std::vector<short> m_columnTypes;
    QStringList m_columnNames;
    // Bound values must stay where they are until the execution is over.
    std::vector<QByteArray> m_parameterData;
    std::vector<long> m_indicators; // SQLLEN
};
