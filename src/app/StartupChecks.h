#pragma once
#include "data/Backends.h"

// Without any usable backend nothing can ever connect, so start-up fails with a clear message
// instead of every later connect failing. One of the two is enough: a venue on SQL Server needs
// no SQLite and a demo on a file needs no ODBC driver; the missing one fails when it is used,
// naming its package.
void RequireDatabaseDrivers(const BackendAvailability &available);
void RequireDatabaseDrivers();

// The window asks for the font 宋体 by name; map it to a CJK font that is installed here.
void InstallCjkFontSubstitutes();
