#pragma once
// The SQL functions that the SQLite dialect relies on, as plain registrations on a SQLite
// connection: the provider installs them on every connection it opens, and the developer's
// extension for the sqlite3 shell installs the same code, so that the shell runs the program's
// statements as the program does. Each returns SQLite's result code.
class QString;
struct sqlite3;

// The strict SUM (see SqliteStrictSum.h), in place of SQLite's own.
int CreateStrictSum(sqlite3 *connection);

// blank_bound(x), the same value as x||'!' for every x: a NULL gives NULL, a number its text
// followed by '!', a text or blob its bytes followed by '!' (in the database's encoding). It is
// the upper end of the index range [rtrim(x), x||'!') that holds every text equal to x but for
// trailing blanks. The concatenation allocates a new buffer for its result at every row; this
// function hands SQLite a copy that it takes into the buffer the result register already has.
int CreateBlankBound(sqlite3 *connection);

constexpr char kBlankBoundFunction[] = "blank_bound";

// Registers functions on the connection through `create`. Throws EOleException(Fail)
// "Cannot install <what>: ..." when there is no connection or SQLite refuses.
void InstallSqliteFunctions(sqlite3 *connection, const QString &what, int (*create)(sqlite3 *));
