#pragma once
// A backend's prepared inserts, one per table and column set. A run posts many rows with the same
// columns, so the previous row's entry is kept at hand: building the key to find it again would
// cost more than comparing the table and the columns with the last ones.
#include "data/SqlIdentifiers.h"

#include <QString>
#include <QStringList>
#include <map>

template <typename Entry>
class TPreparedInserts {
public:
    // The entry of the table and columns; `make()` builds it the first time they are asked for.
    // Nothing is kept when `make` throws.
    template <typename Make>
    Entry &Find(const QString &table, const QStringList &columns, Make make)
    {
        if (m_last.valid && m_last.table == table && m_last.columns == columns)
            return m_last.entry->second;
        const QString key = ColumnSetKey(table, columns);
        auto found = m_entries.find(key);
        if (found == m_entries.end())
            found = m_entries.emplace(key, make()).first;
        m_last = {table, columns, found, true};
        return found->second;
    }

    // Drops the entry that Find gave last, whose statement a failure left unusable.
    void DropLast()
    {
        if (!m_last.valid)
            return;
        m_entries.erase(m_last.entry);
        m_last = {};
    }

    void Clear()
    {
        m_last = {};
        m_entries.clear();
    }

private:
    using Entries = std::map<QString, Entry>;
    Entries m_entries;
    struct {
        QString table;
        QStringList columns;
        typename Entries::iterator entry;
        bool valid = false;
    } m_last;
};
