/* SQLite itself, for the windows build, which has no system library to link: Debian's amalgamation
 * (scripts/windows-toolchain) compiled into the programs. Until the SQLite backend opens its files
 * itself, its handles come from Qt's SQLite driver, which carries a copy of the same amalgamation:
 * the options below are that copy's, so that both are the same code over the same structures, and
 * this copy is initialised as the program loads, before it first works on a handle that the other
 * copy opened. */
#include "sqlite3.c"

__attribute__((constructor)) static void InitialiseSqlite(void)
{
    sqlite3_initialize();
}
