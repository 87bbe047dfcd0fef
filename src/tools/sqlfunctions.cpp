// The program's own SQL functions as an extension for the sqlite3 shell, for the benchmark's
// floors (salesdocs-floorsql starts its script with .load of this library): the shell then runs
// the program's rewritten statements, which call blank_bound(), and adds as the program does.
// Not part of the product.
//
// The library links the system's libsqlite3, which is the one the shell runs on, so it calls
// SQLite directly instead of through the table of routines the loader passes.
#include "data/sqlite/SqliteFunctions.h"

#include <sqlite3.h>

extern "C" __attribute__((visibility("default"))) int sqlite3_extension_init(sqlite3 *connection, char **message,
                                                                              const sqlite3_api_routines *)
{
    int result = CreateStrictSum(connection);
    if (result == SQLITE_OK)
        result = CreateBlankBound(connection);
    if (result != SQLITE_OK && message)
        *message = sqlite3_mprintf("%s", sqlite3_errmsg(connection));
    return result;
}
