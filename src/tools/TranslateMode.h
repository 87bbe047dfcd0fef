#pragma once
// salesdocs-floorsql --translate --db FILE: prints the SQL that the SQLite backend sends for a
// statement written in SQL Server's dialect, for the columns of the venue file FILE. The statement
// is the whole of standard input, without its final line break; its translation goes to standard
// output, followed by a line break. A text compared with a date column that is no date fails as
// it fails in a run.
#include "data/sqlite/SqliteDialect.h"

#include <QString>
#include <QStringList>

// Whether the arguments ask for the translation; *database is then the venue file.
bool IsTranslateMode(const QStringList &arguments, QString *database);

void PrintTranslation(const SqliteColumns &columns);
