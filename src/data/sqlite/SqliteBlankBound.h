#pragma once
// See SqliteFunctions.h for the function: the dialect's join terms call it.
struct sqlite3;

// Installs blank_bound() on an open SQLite connection. Throws EOleException(Fail) when there is no
// connection or SQLite refuses the function: the rewritten joins cannot run without it.
void InstallBlankBound(sqlite3 *connection);
