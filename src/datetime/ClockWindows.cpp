// The local clock from Windows itself.
#include "datetime/Clock.h"

#include <windows.h>

TDateTime Now()
{
    SYSTEMTIME t{};
    GetLocalTime(&t);
    // A leap second reads as the last second of its minute.
    const int second = t.wSecond > 59 ? 59 : t.wSecond;
    return EncodeDateTime(t.wYear, t.wMonth, t.wDay, t.wHour, t.wMinute, second, t.wMilliseconds);
}

TDateTime Today()
{
    SYSTEMTIME t{};
    GetLocalTime(&t);
    return EncodeDate(t.wYear, t.wMonth, t.wDay);
}
