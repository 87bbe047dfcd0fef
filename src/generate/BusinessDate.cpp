#include "generate/BusinessDate.h"

#include "base/Exception.h"
#include "datetime/Formatter.h"

#include <cfenv>
#include <cmath>
#include <cstring>
#include <limits>

#if defined(__GLIBC__) && (defined(__x86_64__) || defined(__i386__))
#include <fpu_control.h>
#define SALESDOCS_X87_CONTROL 1
#endif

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
        throw EConvertError(QStringLiteral("Invalid date-time value for a time stamp"));
    const long double days = static_cast<long double>(value) - UnixEpochAtUtcPlus8();
    const long double seconds = days * static_cast<long double>(86400.0f);
    if (!(std::fabs(seconds) < 9.0e18L))
        throw EConvertError(QStringLiteral("Date-time value out of range for a time stamp"));
    const long long rounded = llrintl(seconds);
    return static_cast<uint32_t>(static_cast<unsigned long long>(rounded));
}

QString SqlDateText(TDateTime value)
{
    const std::shared_ptr<const TFormatSettings> settings = FormatSettings();
    QByteArray text = FormatDateTime(settings->shortDateFormat, value, *settings);
    text.replace('\'', "''");
    return QString::fromUtf8('\'' + text + '\'');
}

TDateTime InitialBusinessDate()
{
    return EncodeDateTime(2018, 12, 3, 12, 58, 30, 475);
}

TDateTime PickDay(TDateTime current, int year, int month, int day)
{
    if (!std::isfinite(current))
        throw EConvertError(QStringLiteral("Invalid date-time value in the date picker"));
    const TDateTime timeOfDay = current - std::floor(current);
    return EncodeDate(year, month, day) + timeOfDay;
}

void EnsureFloatingPointMode()
{
    std::fesetround(FE_TONEAREST);
#ifdef SALESDOCS_X87_CONTROL
    fpu_control_t control;
    _FPU_GETCW(control);
    control = static_cast<fpu_control_t>((control & ~_FPU_EXTENDED) | _FPU_EXTENDED);
    _FPU_SETCW(control);
#endif
}
