/*
 * These tests check the clock functions against Qt's local time. Now() is decoded through
 * DecodeDateTime and must fall between two readings of the system clock. Today() must equal the
 * whole-day part of Now().
 */
#include "datetime/Clock.h"

#include <gtest/gtest.h>

#include <QDateTime>
#include <cmath>

namespace {

// Decodes the value into its fields and builds a local QDateTime from them.
QDateTime ToQDateTime(double value)
{
    const DateTimeFields f = DecodeDateTime(value);
    return QDateTime(QDate(f.year, f.month, f.day), QTime(f.hour, f.minute, f.second, f.msec));
}

TEST(Clock, NowIsTheLocalTimeToTheMillisecond)
{
    const QDateTime before = QDateTime::currentDateTime();
    const double now = Now();
    const QDateTime after = QDateTime::currentDateTime();
    const QDateTime read = ToQDateTime(now);
    // Allows one millisecond either side, since decoding rounds to the nearest millisecond.
    EXPECT_GE(read.msecsTo(after), -1);
    EXPECT_GE(before.msecsTo(read), -1);
}

TEST(Clock, TodayIsTheDateOfNowAtMidnight)
{
    for (int attempt = 0; attempt < 2; ++attempt) { // once more if midnight passes in between
        const double today = Today();
        const double now = Now();
        // Both values are whole day numbers, so an exact comparison holds.
        if (today == std::floor(now)) {
            SUCCEED();
            return;
        }
    }
    FAIL() << "Today() is not the date of Now()";
}

} // namespace
