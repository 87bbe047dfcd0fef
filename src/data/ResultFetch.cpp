/*
 * Copies an executed Qt query into a ResultSet: column names come from its record, then each
 * remaining row is stored as a vector of values.
 */
#include "data/ResultFetch.h"

#include <QSqlError>
#include <QSqlRecord>

bool ReadAllRows(QSqlQuery &query, ResultSet &result)
{
    result.returnsRows = query.isSelect();
    result.rowsAffected = query.numRowsAffected();
    // A statement without rows reports only rowsAffected and counts as success.
    if (!result.returnsRows)
        return true;
    const QSqlRecord record = query.record();
    const int columnCount = record.count();
    result.columns.clear();
    for (int i = 0; i < columnCount; ++i)
        result.columns << record.fieldName(i);
    while (query.next()) {
        QVector<QVariant> row;
        row.reserve(columnCount);
        for (int i = 0; i < columnCount; ++i)
            row << query.value(i);
        result.rows.push_back(std::move(row));
    }
    return !query.lastError().isValid();
}
