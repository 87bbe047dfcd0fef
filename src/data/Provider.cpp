#include "data/Provider.h"

const ColumnInfo *TableInfo::Find(const QString &columnName) const
{
    for (const ColumnInfo &column : columns) {
        if (column.name.compare(columnName, Qt::CaseInsensitive) == 0)
            return &column;
    }
    return nullptr;
}
