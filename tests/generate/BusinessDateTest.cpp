#include "base/Exception.h"
#include "base/FloatingPointMode.h"
#include "datetime/FormatSettings.h"
#include "generate/BusinessDate.h"
#include "datetime/ScopedFormatSettings.h"

#include <gtest/gtest.h>

#include <cfenv>
#include <cmath>
#include <cstdint>

#if defined(__GLIBC__) && (defined(__x86_64__) || defined(__i386__))
#include <fpu_control.h>
#define SALESDOCS_X87_CONTROL 1
#endif

namespace {

TEST(InitialBusinessDate, Is2018_12_03At12_58_30_475)
{
    const double initial = InitialBusinessDate();
    const DateTimeFields f = DecodeDateTime(initial);
    EXPECT_EQ(f.year, 2018);
    EXPECT_EQ(f.month, 12);
    EXPECT_EQ(f.day, 3);
    EXPECT_EQ(f.hour, 12);
    EXPECT_EQ(f.minute, 58);
    EXPECT_EQ(f.second, 30);
    EXPECT_EQ(f.msec, 475);
    // The documented 43437.54063049768 is this value to 16 digits: they are neighbouring doubles.
    EXPECT_EQ(initial, 43437.540630497686);
    EXPECT_EQ(std::nextafter(43437.54063049768, 1e6), initial);
}

struct StampCase {
    const char *what;
    double value;
    uint32_t expected;
};

TEST(DateTimeToUnixTime, CountsSecondsAsIfLocalTimeWereUtcPlus8)
{
    const double initial = InitialBusinessDate();
    const StampCase cases[] = {
        {"initial business date: 2018-12-03 04:58:30 UTC", initial, 1543813110u},
        {"business date 2024-01-15", PickDay(initial, 2024, 1, 15), 1705294710u},
        {"business date 1970-01-01", PickDay(initial, 1970, 1, 1), 17910u},
        {"business date 1969-12-31 wraps below zero", PickDay(initial, 1969, 12, 31), 4294898806u},
        {"business date 2106-02-08 wraps above 2^32", PickDay(initial, 2106, 2, 8), 81014u},
        {"clock 09:30:00.600 rounds up", EncodeDateTime(2024, 1, 15, 9, 30, 0, 600), 1705282201u},
        {"clock 09:30:00.400 rounds down", EncodeDateTime(2024, 1, 15, 9, 30, 0, 400), 1705282200u},
        {"1970-01-01 08:00 local is the epoch", EncodeDateTime(1970, 1, 1, 8, 0, 0, 0), 0u},
        {"1970-01-01 00:00 local", EncodeDate(1970, 1, 1), static_cast<uint32_t>(-28800)},
    };
    for (const StampCase &c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(DateTimeToUnixTime(c.value), c.expected);
    }
}

// Every business date carries 12:58:30.475 (04:58:30 UTC), so its stamp is the midnight of its
// day plus 17910 seconds, taken modulo 2^32, over the whole calendar and across successive picks.
TEST(DateTimeToUnixTime, EveryBusinessDateOfTheCalendar)
{
    double businessDate = InitialBusinessDate();
    long long daysSince1970 = static_cast<long long>(EncodeDate(1, 1, 1)) - 25569;
    int failures = 0;
    for (int year = 1; year <= 9999; ++year) {
        for (int month = 1; month <= 12; ++month) {
            for (int day = 1; day <= DaysInMonth(year, month); ++day, ++daysSince1970) {
                businessDate = PickDay(businessDate, year, month, day);
                const auto expected = static_cast<uint32_t>(86400LL * daysSince1970 + 17910);
                if (DateTimeToUnixTime(businessDate) != expected && ++failures <= 5)
                    ADD_FAILURE() << year << '-' << month << '-' << day << ": " << DateTimeToUnixTime(businessDate)
                                  << " instead of " << expected;
            }
        }
    }
    EXPECT_EQ(failures, 0);
    const DateTimeFields last = DecodeDateTime(businessDate);
    EXPECT_EQ(last.hour * 3600000 + last.minute * 60000 + last.second * 1000 + last.msec, 46710475);
}

TEST(DateTimeToUnixTime, RejectsAValueWithoutAStamp)
{
    EXPECT_THROW(DateTimeToUnixTime(std::nan("")), EConvertError);
    EXPECT_THROW(DateTimeToUnixTime(INFINITY), EConvertError);
    EXPECT_THROW(DateTimeToUnixTime(1e300), EConvertError);
}

TEST(PickDay, ReplacesTheDayAndKeepsTheTimeOfDay)
{
    const double initial = InitialBusinessDate();
    EXPECT_EQ(PickDay(initial, 2018, 12, 3), initial);
    const double picked = PickDay(initial, 2024, 1, 15);
    EXPECT_EQ(std::floor(picked), EncodeDate(2024, 1, 15));
    const DateTimeFields f = DecodeDateTime(picked);
    EXPECT_EQ(f.hour, 12);
    EXPECT_EQ(f.minute, 58);
    EXPECT_EQ(f.second, 30);
    EXPECT_EQ(f.msec, 475);

    // Before 1899-12-30 the value is negative; the time of day survives the way back and forth.
    const double early = PickDay(initial, 1800, 6, 1);
    EXPECT_EQ(DecodeDateTime(early).msec, 475);
    EXPECT_EQ(PickDay(early, 2018, 12, 3), initial);

    EXPECT_THROW(PickDay(initial, 2023, 2, 29), EConvertError);
    EXPECT_THROW(PickDay(std::nan(""), 2023, 2, 28), EConvertError);
}

TFormatSettings Pattern(const char *shortDateFormat, char dateSeparator = '/')
{
    TFormatSettings s;
    s.shortDateFormat = shortDateFormat;
    s.dateSeparator = dateSeparator;
    return s;
}

// SQL Server reads 'yyyymmdd' as the same day under every login language and date format; any
// regional form is read month first by some logins and day first by others. So the text is the
// same under every regional setting, whatever their pattern, separator, quotes or time elements.
TEST(SqlDateText, IsYearMonthDayWhateverTheRegionalSettings)
{
    const struct {
        const char *what;
        TFormatSettings settings;
    } settings[] = {
        {"zh_CN", RegionalSettingsForLocale(QStringLiteral("zh_CN"))},
        {"en_US", RegionalSettingsForLocale(QStringLiteral("en_US"))},
        {"C", RegionalSettingsForLocale(QStringLiteral("C"))},
        {"de_DE", RegionalSettingsForLocale(QStringLiteral("de_DE"))},
        {"en_GB", RegionalSettingsForLocale(QStringLiteral("en_GB"))},
        {"pattern yyyy/M/d, separator -", Pattern("yyyy/M/d", '-')},
        {"quotes in the pattern", Pattern("d\"'\"m\"''\"yy")},
        {"time in the pattern", Pattern("yyyy-mm-dd hh:nn:ss")},
    };
    const struct {
        TDateTime day;
        const char *expected;
    } days[] = {
        {InitialBusinessDate(), "'20181203'"},
        {PickDay(InitialBusinessDate(), 2024, 1, 15), "'20240115'"},
        {PickDay(InitialBusinessDate(), 2024, 1, 5), "'20240105'"},
        {PickDay(InitialBusinessDate(), 1969, 12, 31), "'19691231'"},
        {PickDay(InitialBusinessDate(), 1, 1, 1), "'00010101'"},
        {PickDay(InitialBusinessDate(), 9999, 12, 31), "'99991231'"},
    };
    for (const auto &s : settings) {
        SCOPED_TRACE(s.what);
        ScopedFormatSettings scoped{s.settings};
        for (const auto &d : days)
            EXPECT_EQ(SqlDateText(d.day), QString::fromLatin1(d.expected));
    }
}

TEST(SqlDateText, RejectsAValueWithoutADay)
{
    EXPECT_THROW(SqlDateText(std::nan("")), EConvertError);
    EXPECT_THROW(SqlDateText(1e300), EConvertError);
}

// 2024-01-15 00:01:51.500 sits so near a half second that only the extended arithmetic rounds
// it down: computed in doubles it comes out as 1705248111.5 and rounds up.
TEST(DateTimeToUnixTime, AHalfSecondStampComesOutOfTheExtendedArithmetic)
{
    const TDateTime stamp = EncodeDateTime(2024, 1, 15, 0, 1, 51, 500);
    const volatile double epoch = 25569.0 + 8.0 / 24.0;
    const double inDoubles = (stamp - epoch) * 86400.0;
    ASSERT_NE(std::llrint(inDoubles), 1705248111) << "the stamp no longer tells the arithmetic apart";
    EXPECT_EQ(DateTimeToUnixTime(stamp), 1705248111u);

#ifdef SALESDOCS_X87_CONTROL
    // A library may leave the x87 unit at 53-bit precision; the stamp must not change with it.
    fpu_control_t saved;
    _FPU_GETCW(saved);
    const fpu_control_t doublePrecision = static_cast<fpu_control_t>((saved & ~_FPU_EXTENDED) | _FPU_DOUBLE);
    _FPU_SETCW(doublePrecision);
    const uint32_t underDoublePrecision = DateTimeToUnixTime(stamp);
    _FPU_SETCW(saved);
    EXPECT_EQ(underDoublePrecision, 1705248111u);
#endif
}

TEST(EnsureFloatingPointMode, RestoresRoundToNearestEven)
{
    std::fesetround(FE_UPWARD);
    EnsureFloatingPointMode();
    EXPECT_EQ(std::fegetround(), FE_TONEAREST);
    EXPECT_EQ(DateTimeToUnixTime(InitialBusinessDate()), 1543813110u);
}

} // namespace
