/*
 * Builds quoted identifiers and parameterized INSERT texts. The quoting function is passed in, so
 * one statement builder serves both the double-quote and the bracket style.
 */
#include "data/SqlIdentifiers.h"

QString QuoteIdentifierDouble(const QString &name)
{
    QString quoted = name;
    // Doubling the inner mark keeps the name whole: a"b becomes "a""b", and the quote in the
    // middle cannot end the identifier.
    quoted.replace(QLatin1Char('"'), QLatin1String("\"\""));
    return QLatin1Char('"') + quoted + QLatin1Char('"');
}

QString QuoteIdentifierBracket(const QString &name)
{
    QString quoted = name;
    quoted.replace(QLatin1Char(']'), QLatin1String("]]"));
    return QLatin1Char('[') + quoted + QLatin1Char(']');
}

QString ColumnSetKey(const QString &table, const QStringList &columns)
{
    // The unit separator cannot occur in the names the program uses.
    return table.toLower() + QChar(0x1F) + columns.join(QChar(0x1F)).toLower();
}

QString InsertStatementText(const QString &table, const QStringList &columns,
                            QString (*quoteIdentifier)(const QString &))
{
    QString sql = QStringLiteral("INSERT INTO ") + quoteIdentifier(table);
    // With no columns there is no list to write, so the row takes every column's default.
    if (columns.isEmpty())
        return sql + QStringLiteral(" DEFAULT VALUES");
    QStringList quoted;
    QStringList markers;
    for (const QString &column : columns) {
        quoted << quoteIdentifier(column);
        markers << QStringLiteral("?");
    }
    return sql + QStringLiteral(" (") + quoted.join(QLatin1Char(',')) + QStringLiteral(") VALUES (")
           + markers.join(QLatin1Char(',')) + QLatin1Char(')');
}
