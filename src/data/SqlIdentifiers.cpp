#include "data/SqlIdentifiers.h"

QString QuoteIdentifierDouble(const QString &name)
{
    QString quoted = name;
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
