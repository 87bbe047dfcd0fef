/*
 * Converts between calendar fields and TDateTime, a day count from 1899-12-30 whose fraction is
 * the time of day. Dates pass through a proleptic Gregorian day count from 1970-01-01, shifted by
 * 25569 days. Only years 1 to 9999 are accepted, and invalid fields or values throw EConvertError.
 */
#include "datetime/DateTime.h"

#include "base/Exception.h"

#include <cmath>
#include <cstdint>

namespace {

constexpr int64_t MSecsPerDay = 86400000;
constexpr int64_t DaysFrom1970To18991230 = -25569;
constexpr int FirstYear = 1;
constexpr int LastYear = 9999;

// Rounds the quotient toward minus infinity where C++ truncates toward zero: FloorDiv(-7, 2) is
// -4, not -3.
int64_t FloorDiv(int64_t a, int64_t b)
{
    int64_t q = a / b;
    if ((a % b != 0) && ((a < 0) != (b < 0)))
        --q;
    return q;
}

// Days since 1970-01-01 of a proleptic Gregorian date (H. Hinnant's civil-day algorithm).
int64_t DaysFromCivil(int64_t y, int m, int d)
{
    // Years are counted from March, so that February and its leap day end the year: January 2000
    // counts as month 10 of 1999.
    y -= m <= 2;
    const int64_t era = FloorDiv(y, 400);
    const int64_t yoe = y - era * 400;
    const int64_t doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
    const int64_t doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    return era * 146097 + doe - 719468;
}

void CivilFromDays(int64_t z, int &year, int &month, int &day)
{
    z += 719468;
    const int64_t era = FloorDiv(z, 146097);
    const int64_t doe = z - era * 146097;
    const int64_t yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    const int64_t doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    const int64_t mp = (5 * doy + 2) / 153;
    day = static_cast<int>(doy - (153 * mp + 2) / 5 + 1);
    month = static_cast<int>(mp < 10 ? mp + 3 : mp - 9);
    year = static_cast<int>(yoe + era * 400 + (month <= 2));
}

int64_t DayCount(int year, int month, int day)
{
    if (year < FirstYear || year > LastYear || month < 1 || month > 12 || day < 1
        || day > DaysInMonth(year, month))
        throw EConvertError(QStringLiteral("无效的日期: %1-%2-%3")
                                .arg(year)
                                .arg(month)
                                .arg(day));
    return DaysFromCivil(year, month, day) - DaysFrom1970To18991230;
}

} // namespace

bool IsLeapYear(int year)
{
    // Every fourth year, except centuries not divisible by 400: 1900 is no leap year, 2000 is.
    return year % 4 == 0 && (year % 100 != 0 || year % 400 == 0);
}

int DaysInMonth(int year, int month)
{
    static const int days[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    if (month < 1 || month > 12)
        return 0;
    return month == 2 && IsLeapYear(year) ? 29 : days[month - 1];
}

TDateTime EncodeDate(int year, int month, int day)
{
    return static_cast<TDateTime>(DayCount(year, month, day));
}

TDateTime EncodeDateTime(int year, int month, int day, int hour, int minute, int second, int msec)
{
    const int64_t days = DayCount(year, month, day);
    if (hour < 0 || hour > 23 || minute < 0 || minute > 59 || second < 0 || second > 59 || msec < 0
        || msec > 999)
        throw EConvertError(QStringLiteral("无效的时间: %1:%2:%3.%4")
                                .arg(hour)
                                .arg(minute)
                                .arg(second)
                                .arg(msec));
    // For example, 12:00:00.000 is 43,200,000 ms, half of 86,400,000, giving a fraction of 0.5.
    const int64_t msOfDay = hour * 3600000LL + minute * 60000LL + second * 1000LL + msec;
    const long double timeOfDay = static_cast<long double>(msOfDay) / static_cast<long double>(MSecsPerDay);
    return static_cast<TDateTime>(static_cast<long double>(days) + timeOfDay);
}

DateTimeFields DecodeDateTime(TDateTime value)
{
    // Bounds in ms from 1899-12-30: the start of year 1, inclusive, and the start of year 10000,
    // exclusive.
    static const int64_t firstMs = (DaysFromCivil(FirstYear, 1, 1) - DaysFrom1970To18991230) * MSecsPerDay;
    static const int64_t endMs = (DaysFromCivil(LastYear + 1, 1, 1) - DaysFrom1970To18991230) * MSecsPerDay;

    // The coarse bound keeps the conversion to an integer defined; the exact one follows.
    if (!std::isfinite(value) || std::fabs(value) > 1.0e7)
        throw EConvertError(QStringLiteral("无效的日期时间值: %1").arg(value, 0, 'g', 17));
    // Rounding to the nearest millisecond absorbs the binary error of the fraction, so a value
    // meant as 12:00:00.000 does not decode as 11:59:59.999.
    const int64_t ms = llrintl(static_cast<long double>(value) * static_cast<long double>(MSecsPerDay));
    if (ms < firstMs || ms >= endMs)
        throw EConvertError(QStringLiteral("无效的日期时间值: %1").arg(value, 0, 'g', 17));

    // Floor division keeps the time of day non-negative before 1899-12-30: -0.25 is -21,600,000
    // ms, day -1 (1899-12-29) at 18:00.
    const int64_t days = FloorDiv(ms, MSecsPerDay);
    int64_t msOfDay = ms - days * MSecsPerDay;

    DateTimeFields f{};
    CivilFromDays(days + DaysFrom1970To18991230, f.year, f.month, f.day);
    f.hour = static_cast<int>(msOfDay / 3600000);
    msOfDay %= 3600000;
    f.minute = static_cast<int>(msOfDay / 60000);
    msOfDay %= 60000;
    f.second = static_cast<int>(msOfDay / 1000);
    f.msec = static_cast<int>(msOfDay % 1000);
    // Day 0, 1899-12-30, was a Saturday.
    f.dayOfWeek = static_cast<int>(days + 6 - FloorDiv(days + 6, 7) * 7) + 1;
    return f;
}
