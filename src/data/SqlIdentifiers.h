#pragma once
#include <QString>
#include <QStringList>

// "name" with inner double quotes doubled: SQLite's and standard SQL's quoted identifier.
QString QuoteIdentifierDouble(const QString &name);
// [name] with inner closing brackets doubled: SQL Server's quoted identifier.
QString QuoteIdentifierBracket(const QString &name);
// A key naming one table and one list of columns, for caching statements per column set.
QString ColumnSetKey(const QString &table, const QStringList &columns);

// "INSERT INTO t (a,b) VALUES (?,?)", or "INSERT INTO t DEFAULT VALUES" for no columns, with the
// names quoted by the backend's quoting function.
QString InsertStatementText(const QString &table, const QStringList &columns,
                            QString (*quoteIdentifier)(const QString &));
