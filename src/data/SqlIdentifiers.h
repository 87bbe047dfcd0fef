#pragma once
// Quoting of the table and column names that inserts name. Qt's QSqlDriver::escapeIdentifier and
// sqlStatement(InsertStatement, ...) are not used because the names come from the venue's own
// schema and must arrive exactly: Qt 6.4 leaves a name that begins or ends with a double quote
// as it is (so "a stays unterminated and "x" names x), leaves a name holding both [ and ]
// unquoted under SQLite, splits a table name (and, under ODBC, a column name) at each dot, and
// quotes with double quotes under ODBC where SQL Server's statements here use brackets.
// sqlStatement quotes through the same function and has no form for an insert of no columns.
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
