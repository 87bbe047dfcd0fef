#pragma once
// See SqliteFunctions.h for the function: the dialect's join terms call it.
#include <QSqlDatabase>

// Installs blank_bound() on an open connection of Qt's SQLite driver. Throws EOleException(Fail)
// when the connection's SQLite handle cannot be reached or SQLite refuses the function: the
// rewritten joins cannot run without it.
void InstallBlankBound(const QSqlDatabase &db);
