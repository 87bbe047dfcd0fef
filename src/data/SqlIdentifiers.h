#pragma once
// Quoting of the table and column names that inserts name. The names come from the venue's own
// schema and must arrive exactly: a name that begins or ends with a quote, holds brackets or dots
// is quoted whole, never split or left as it is.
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
