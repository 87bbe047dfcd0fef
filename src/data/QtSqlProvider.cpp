/*
 * Builds the Qt SQL layer under the backends. It holds one registered connection, makes
 * forward-only statements for schema queries, and turns a column-listing query into a TableInfo.
 */
#include "data/QtSqlProvider.h"

TQtSqlProvider::TQtSqlProvider(const QString &driver, TransactionTexts transactions)
    : TProviderBase(std::move(transactions)), m_connection(driver), m_db(m_connection.Database())
{
}

TQtSqlProvider::~TQtSqlProvider() = default;

std::unique_ptr<QSqlQuery> TQtSqlProvider::NewStatement() const
{
    auto query = std::make_unique<QSqlQuery>(m_db);
    query->setForwardOnly(true);
    // Qt's default, set here on purpose: under the high-precision policy a decimal column would
    // arrive as text.
    query->setNumericalPrecisionPolicy(QSql::LowPrecisionDouble);
    return query;
}

std::shared_ptr<TableInfo> TQtSqlProvider::ReadColumns(const QString &sql, const QString &table,
                                                       std::vector<size_t> &flagged)
{
    const auto query = NewStatement();
    query->prepare(sql);
    query->addBindValue(table);
    if (!query->exec())
        throw Error(query->lastError());
    auto info = std::make_shared<TableInfo>();
    info->name = table;
    while (query->next()) {
        ColumnInfo column;
        column.name = query->value(0).toString();
        column.declaredType = query->value(1).toString();
        column.kind = ClassifyDeclaredType(column.declaredType);
        // The recorded index is the column's position before it is pushed; for example, a flagged
        // third column records 2.
        if (query->value(2).toInt() != 0)
            flagged.push_back(info->columns.size());
        info->columns.push_back(std::move(column));
    }
    // Once next() returns false, a valid lastError means fetching stopped on a failure rather than
    // at the end of the rows.
    if (query->lastError().isValid())
        throw Error(query->lastError());
    return info;
}
