/* SQLite itself, for the windows build, which has no system library to link: Debian's amalgamation
 * (scripts/windows-toolchain) compiled into the programs with the options of cmake/Windows.cmake, and
 * initialised as the program loads. */
#include "sqlite3.c"

__attribute__((constructor)) static void InitialiseSqlite(void)
{
    sqlite3_initialize();
}
