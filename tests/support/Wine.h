#pragma once
// Whether a Windows test program runs under Wine, whose ODBC driver manager hands every call to
// the host's unixODBC: a host driver then receives Windows paths it cannot open.
#ifdef _WIN32
#include <windows.h>

inline bool RunningUnderWine()
{
    const HMODULE ntdll = GetModuleHandleW(L"ntdll.dll");
    return ntdll && GetProcAddress(ntdll, "wine_get_version");
}
#else
inline bool RunningUnderWine()
{
    return false;
}
#endif
