#pragma once
#include <QStringList>

// The statements of a SQL script, split at the semicolons outside texts, names and comments;
// line comments are dropped, empty statements left out.
QStringList SplitSqlScript(const QString &script);
