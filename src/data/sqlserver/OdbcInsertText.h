#pragma once
// The text of the SQL Server backend's inserts: one or more rows of one table and column set in
// one statement, and, where the caller wants it, the key generated for the last of them.
//
// Text for a column that keeps it in a code page (char, varchar, text) is checked first, every
// row's in one query: where the code page has no character for one, SQL Server would store '?'
// in its place, silently, so the statement answers with the column's name instead and inserts
// nothing. The key comes as SCOPE_IDENTITY(), which no trigger's insert changes, in a result set
// of its own whose column is named, so that rows a trigger returns are told apart from it.
#include <QHash>
#include <QString>
#include <QStringList>

#include <utility>
#include <vector>

// The names of the columns the statement's own result sets have: its reader looks for these.
inline constexpr char InsertedKeyColumn[] = "salesdocs_inserted_key";
inline constexpr char RefusedColumnColumn[] = "salesdocs_refused_column";

struct InsertShape {
    QString table;
    QStringList columns;
    // The columns (lower case) that keep text in a code page, with their collation.
    QHash<QString, QString> codePageColumns;
    int rows = 1;
    bool wantKey = false;
};

struct InsertText {
    QString sql;
    // Which value each marker takes, in the markers' order: (row, column).
    std::vector<std::pair<int, int>> markers;
};

// A shape without columns inserts one row of defaults, whatever its count of rows.
InsertText InsertTextFor(const InsertShape &shape);

// How many rows go in one statement: 100, or fewer where the columns and their checks would take
// more than the 2,100 markers that SQL Server allows a statement (with room to spare).
int RowsPerInsert(const InsertShape &shape);
