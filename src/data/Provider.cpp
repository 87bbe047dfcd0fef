#include "data/Provider.h"

const ColumnInfo *TableInfo::Find(const QString &columnName) const
{
    for (const ColumnInfo &column : columns) {
        // Case folding maps one UTF-16 unit to one, so names of different lengths never match.
        if (column.name.size() == columnName.size() && column.name.compare(columnName, Qt::CaseInsensitive) == 0)
            return &column;
    }
    return nullptr;
}
