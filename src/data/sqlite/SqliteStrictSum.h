#pragma once
// SQLite's SUM reads a text that is no number as 0, so a quantity column of a venue file that
// holds such a text would silently count nothing. SQL Server refuses to add it; so does the SUM
// installed here, with SQLITE_MISMATCH (the conversion code). And it adds as SQL Server adds the
// venue's decimal quantities: exactly, each stored double counting as the decimal its shortest
// text shows, the result the double nearest to the exact sum (0.2 + 2.7 - 2.9 is 0, not 5.6e-17).
// Otherwise it is SQLite's SUM: NULLs skipped, NULL for no value, an integer while every value
// is one, "integer overflow" when that integer leaves 64 bits.
struct sqlite3;

// Installs the strict SUM on an open SQLite connection. Throws EOleException(Fail) when there is no
// connection or SQLite refuses the function: a run on the built-in SUM would count such texts as
// nothing, so there is no falling back to it.
void InstallStrictSum(sqlite3 *connection);
