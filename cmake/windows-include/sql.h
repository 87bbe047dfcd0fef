// The windows build finds this header before MinGW-w64's own: Windows' ODBC headers expect
// <windows.h> to come first, and the sources include them on their own, as on Linux.
#pragma once
#include <windows.h>
#include_next <sql.h>
