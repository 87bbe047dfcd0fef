/*
 * Reads the system clock once, splits it into whole seconds and milliseconds, converts the seconds
 * to local calendar fields, and encodes them as a TDateTime.
 */
#include "datetime/Clock.h"

#include <algorithm>
#include <chrono>
#include <ctime>

namespace {

struct LocalTime {
    std::tm fields{};
    int msec = 0;
};

LocalTime ReadLocalClock()
{
    using namespace std::chrono;
    const long long sinceEpochMs =
        duration_cast<milliseconds>(system_clock::now().time_since_epoch()).count();
    long long seconds = sinceEpochMs / 1000;
    long long msec = sinceEpochMs % 1000;
    // Division truncates toward zero, so a time before 1970 gives a negative remainder: -1500 ms
    // becomes -1 s and -500 ms, corrected here to -2 s and 500 ms.
    if (msec < 0) {
        msec += 1000;
        --seconds;
    }
    LocalTime local;
    const std::time_t time = static_cast<std::time_t>(seconds);
    localtime_r(&time, &local.fields);
    local.msec = static_cast<int>(msec);
    return local;
}

} // namespace

TDateTime Now()
{
    const LocalTime local = ReadLocalClock();
    const std::tm &t = local.fields;
    // A leap second reads as the last second of its minute.
    return EncodeDateTime(t.tm_year + 1900, t.tm_mon + 1, t.tm_mday, t.tm_hour, t.tm_min,
                          std::min(t.tm_sec, 59), local.msec);
}

TDateTime Today()
{
    const LocalTime local = ReadLocalClock();
    const std::tm &t = local.fields;
    return EncodeDate(t.tm_year + 1900, t.tm_mon + 1, t.tm_mday);
}
