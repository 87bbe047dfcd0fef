/*
 * These tests check conversions between a double and calendar fields. The whole part of the double
 * counts days from 1899-12-30 on the proleptic Gregorian calendar, and the fraction is the time of
 * day. The valid range runs from 0001-01-01 to 9999-12-31, with every bad field or value refused
 * with EConvertError. Decoding rounds to the nearest millisecond, and the last test round-trips
 * every day in the range.
 */
#include "base/Exception.h"
#include "datetime/DateTime.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

// Dividing by this gives a fraction of a millisecond as a fraction of a day.
constexpr double MsPerDay = 86400000.0;

struct DateCase {
    int year, month, day;
    double expected;
};

TEST(EncodeDate, CountsDaysFromTheEpochOnTheProlepticGregorianCalendar)
{
    // For example, 1900-01-01 is 2 because the epoch is 1899-12-30. 1900-03-01 is 61, with no 29
    // February in 1900. The earliest date, 1600-02-29, shows that a year divisible by 400 is a
    // leap year.
    const DateCase cases[] = {
        {1899, 12, 30, 0},      {1899, 12, 29, -1},     {1900, 1, 1, 2},        {1900, 3, 1, 61},
        {1970, 1, 1, 25569},    {2000, 2, 29, 36585},   {2018, 12, 3, 43437},   {2024, 1, 15, 45306},
        {1, 1, 1, -693593},     {9999, 12, 31, 2958465}, {1600, 2, 29, -109512},
    };
    for (const DateCase &c : cases) {
        SCOPED_TRACE(testing::Message() << c.year << '-' << c.month << '-' << c.day);
        EXPECT_EQ(EncodeDate(c.year, c.month, c.day), c.expected);
    }
}

struct BadFields {
    int year, month, day, hour, minute, second, msec;
};

TEST(EncodeDateTime, RejectsEveryFieldOutOfRange)
{
    // Each field is tried just past both ends of its range. The cases include 31 April, and 29
    // February in 1900 and in 2019, neither of which is a leap year.
    const BadFields cases[] = {
        {0, 1, 1, 0, 0, 0, 0},      {10000, 1, 1, 0, 0, 0, 0},  {2018, 0, 1, 0, 0, 0, 0},
        {2018, 13, 1, 0, 0, 0, 0},  {2018, 1, 0, 0, 0, 0, 0},   {2018, 1, 32, 0, 0, 0, 0},
        {2018, 4, 31, 0, 0, 0, 0},  {1900, 2, 29, 0, 0, 0, 0},  {2019, 2, 29, 0, 0, 0, 0},
        {2018, 1, 1, 24, 0, 0, 0},  {2018, 1, 1, -1, 0, 0, 0},  {2018, 1, 1, 0, 60, 0, 0},
        {2018, 1, 1, 0, 0, 60, 0},  {2018, 1, 1, 0, 0, 0, 1000}, {2018, 1, 1, 0, 0, 0, -1},
    };
    for (const BadFields &c : cases) {
        SCOPED_TRACE(testing::Message() << c.year << '-' << c.month << '-' << c.day << ' ' << c.hour << ':'
                                        << c.minute << ':' << c.second << '.' << c.msec);
        EXPECT_THROW(EncodeDateTime(c.year, c.month, c.day, c.hour, c.minute, c.second, c.msec), EConvertError);
    }
    // EncodeDate checks the day too, not only EncodeDateTime.
    EXPECT_THROW(EncodeDate(2023, 2, 29), EConvertError);
}

TEST(EncodeDateTime, AddsTheTimeOfDayRoundedOnce)
{
    // Noon adds exactly half a day.
    EXPECT_EQ(EncodeDateTime(2018, 12, 3, 12, 0, 0, 0), 43437.5);
    EXPECT_EQ(EncodeDateTime(1899, 12, 30, 6, 0, 0, 0), 0.25);
    // Before the epoch the time of day is still added: 18:00 on day -1 is -0.25.
    EXPECT_EQ(EncodeDateTime(1899, 12, 29, 18, 0, 0, 0), -0.25);
    // The exact sum 43437.5406304976851851... rounds to the nearest double.
    EXPECT_EQ(EncodeDateTime(2018, 12, 3, 12, 58, 30, 475), 43437.540630497686);
}

TEST(DecodeDateTime, SplitsAValueIntoItsFields)
{
    const DateTimeFields f = DecodeDateTime(EncodeDateTime(2018, 12, 3, 12, 58, 30, 475));
    EXPECT_EQ(f.year, 2018);
    EXPECT_EQ(f.month, 12);
    EXPECT_EQ(f.day, 3);
    EXPECT_EQ(f.hour, 12);
    EXPECT_EQ(f.minute, 58);
    EXPECT_EQ(f.second, 30);
    EXPECT_EQ(f.msec, 475);
    // Week days run from 1 for Sunday to 7 for Saturday, so Monday is 2.
    EXPECT_EQ(f.dayOfWeek, 2); // Monday

    EXPECT_EQ(DecodeDateTime(0).dayOfWeek, 7);                      // 1899-12-30, a Saturday
    EXPECT_EQ(DecodeDateTime(EncodeDate(1, 1, 1)).dayOfWeek, 2);    // a Monday
    EXPECT_EQ(DecodeDateTime(EncodeDate(1970, 1, 1)).dayOfWeek, 5); // a Thursday

    // For -0.25 the day is the floor, -1, which is 1899-12-29. The remaining 0.75 of a day is
    // 18:00.
    const DateTimeFields beforeEpoch = DecodeDateTime(-0.25);
    EXPECT_EQ(beforeEpoch.day, 29);
    EXPECT_EQ(beforeEpoch.hour, 18);
}

TEST(DecodeDateTime, RoundsToTheNearestMillisecond)
{
    const double nextDay = EncodeDate(2018, 12, 4);

    // Taking 0.4 ms off midnight rounds back to 00:00:00.000 of the 4th.
    const DateTimeFields justBefore = DecodeDateTime(nextDay - 0.4 / MsPerDay);
    EXPECT_EQ(justBefore.day, 4);
    EXPECT_EQ(justBefore.hour, 0);
    EXPECT_EQ(justBefore.minute, 0);
    EXPECT_EQ(justBefore.second, 0);
    EXPECT_EQ(justBefore.msec, 0);

    // Taking 0.6 ms off midnight rounds to one millisecond before, 23:59:59.999 on the 3rd.
    const DateTimeFields earlier = DecodeDateTime(nextDay - 0.6 / MsPerDay);
    EXPECT_EQ(earlier.day, 3);
    EXPECT_EQ(earlier.hour, 23);
    EXPECT_EQ(earlier.second, 59);
    EXPECT_EQ(earlier.msec, 999);
}

TEST(DecodeDateTime, RejectsValuesOutsideTheCalendar)
{
    // Rounding decides the edges. The first day minus 0.4 ms rounds onto day one and is accepted,
    // but minus 1 ms is refused. The end minus 0.4 ms rounds onto the end and is refused.
    const double first = EncodeDate(1, 1, 1);
    const double end = EncodeDate(9999, 12, 31) + 1;
    EXPECT_THROW(DecodeDateTime(std::nan("")), EConvertError);
    EXPECT_THROW(DecodeDateTime(INFINITY), EConvertError);
    EXPECT_THROW(DecodeDateTime(1e300), EConvertError);
    EXPECT_THROW(DecodeDateTime(end), EConvertError);
    EXPECT_THROW(DecodeDateTime(end - 0.4 / MsPerDay), EConvertError);
    EXPECT_THROW(DecodeDateTime(first - 1.0 / MsPerDay), EConvertError);
    EXPECT_EQ(DecodeDateTime(first - 0.4 / MsPerDay).year, 1);
    EXPECT_EQ(DecodeDateTime(end - 1.0 / MsPerDay).msec, 999);
}

// Every day of the calendar, at midnight, at the last millisecond and at a time that moves
// from day to day, survives encoding and decoding, and the week day runs on without a gap.
TEST(DecodeDateTime, RoundTripsEveryDayOfTheCalendar)
{
    long long index = 0;
    int expectedDayOfWeek = 2; // 0001-01-01 was a Monday
    int failures = 0;
    for (int year = 1; year <= 9999; ++year) {
        for (int month = 1; month <= 12; ++month) {
            for (int day = 1; day <= DaysInMonth(year, month); ++day, ++index) {
                // The day index times 104729, taken modulo the milliseconds in a day, gives each
                // day a different time. The product stays well within long long.
                const int moving = static_cast<int>((index * 104729) % 86400000);
                const int times[] = {0, 86399999, moving};
                for (int ms : times) {
                    // Splits the millisecond of the day into hour, minute and second. For example,
                    // 86399999 becomes 23:59:59.999.
                    const int hour = ms / 3600000, minute = ms / 60000 % 60, second = ms / 1000 % 60;
                    const DateTimeFields f =
                        DecodeDateTime(EncodeDateTime(year, month, day, hour, minute, second, ms % 1000));
                    const bool same = f.year == year && f.month == month && f.day == day && f.hour == hour
                        && f.minute == minute && f.second == second && f.msec == ms % 1000
                        && f.dayOfWeek == expectedDayOfWeek;
                    // Only the first five mismatches are reported, but failures counts all of
                    // them.
                    if (!same && ++failures <= 5)
                        ADD_FAILURE() << year << '-' << month << '-' << day << " ms " << ms;
                }
                // Steps the week day through 1 to 7, so a day lost or repeated anywhere shows up.
                expectedDayOfWeek = expectedDayOfWeek % 7 + 1;
            }
        }
    }
    EXPECT_EQ(failures, 0);
    // The day numbers run from -693593 to 2958465, which is 3652059 days.
    EXPECT_EQ(index, 2958465 + 693593 + 1);
}

} // namespace
