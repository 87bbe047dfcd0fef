#include "generate/BusinessDate.h"

#include "base/Exception.h"

#include <cmath>
#include <cstring>
#include <limits>

static_assert(std::numeric_limits<long double>::digits == 64,
              "the stamps are defined in 80-bit extended precision");

namespace {

// 1970-01-01 08:00 as a date-time value, in the exact extended form the stamps have always
// been computed with: its last bit is rounded upward, which decides the rounding of values
// that sit on a half second.
long double UnixEpochAtUtcPlus8()
{
    static const unsigned char bytes[10] = {0xAB, 0xAA, 0xAA, 0xAA, 0xAA, 0xAA, 0xC2, 0xC7, 0x0D, 0x40};
    long double epoch = 0;
    std::memcpy(&epoch, bytes, sizeof bytes);
    return epoch;
}

} // namespace

uint32_t DateTimeToUnixTime(TDateTime value)
{
    if (!std::isfinite(value))
        throw EConvertError(QStringLiteral("日期时间值无效，不能换算为时间戳"));
    const TFloatingPointModeScope mode;
    const long double days = static_cast<long double>(value) - UnixEpochAtUtcPlus8();
    const long double seconds = days * static_cast<long double>(86400.0f);
    if (!(std::fabs(seconds) < 9.0e18L))
        throw EConvertError(QStringLiteral("日期时间值超出时间戳的范围"));
    const long long rounded = llrintl(seconds);
    return static_cast<uint32_t>(static_cast<unsigned long long>(rounded));
}

QString SqlDateText(TDateTime value)
{
    // yyyymmdd is the one form that SQL Server reads the same under every login language and
    // date format; a regional form such as 03/12/2018 is read month first by some logins and
    // day first by others.
    const DateTimeFields f = DecodeDateTime(value);
    return QString::asprintf("'%04d%02d%02d'", f.year, f.month, f.day);
}

TDateTime InitialBusinessDate()
{
    return EncodeDateTime(2018, 12, 3, 12, 58, 30, 475);
}

TDateTime PickDay(TDateTime current, int year, int month, int day)
{
    if (!std::isfinite(current))
        throw EConvertError(QStringLiteral("日期选择框中的日期时间值无效"));
    const TDateTime timeOfDay = current - std::floor(current);
    return EncodeDate(year, month, day) + timeOfDay;
}
