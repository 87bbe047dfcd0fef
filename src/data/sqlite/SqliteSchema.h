#pragma once
// What the dialect rewrite needs to know of a SQLite file: its columns with their declared types
// and the columns that lead an index. Read at open and again whenever the schema changes.
#include "data/sqlite/SqliteDialect.h"

class TSqliteConnection;

// Throws EOleException with the SQLite result code when the schema cannot be read (a file that
// is no database opens without complaint and fails here).
SqliteColumns ReadSqliteColumns(const TSqliteConnection &connection);
