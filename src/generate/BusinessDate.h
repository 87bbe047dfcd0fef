#pragma once
// The business date that the picker holds and its two encodings: the Unix time stamp of
// the stored documents and the SQL date text of the queries.
#include "base/FloatingPointMode.h"
#include "datetime/DateTime.h"

#include <QString>
#include <cstdint>

// The stamps take local time as this many seconds ahead of UTC, whatever the machine's zone.
constexpr int kStampUtcOffsetSeconds = 8 * 3600;

// Seconds since 1970-01-01 00:00 UTC of a local value, local time taken as UTC+8 whatever
// the machine's zone; the low 32 bits of the rounded count, so dates before 1970 and from
// 2106-02-08 on wrap. Throws EConvertError only for a value that is not finite or whose count
// leaves the 64-bit range. Computes in the mode of EnsureFloatingPointMode whatever the caller's.
uint32_t DateTimeToUnixTime(TDateTime value);

// The day of the value as one SQL string literal 'yyyymmdd' ('20181203'), whatever the regional
// settings; the time of day is left out. Throws EConvertError for a value that is not finite or
// lies outside the years 1 to 9999.
QString SqlDateText(TDateTime value);

// 2018-12-03 12:58:30.475: the day the picker opens on and the time of day that every
// business date carries.
TDateTime InitialBusinessDate();

// The value after the operator picks a day: that day, with the time of day `current` holds.
// Throws EConvertError for an invalid day or a current value that is not finite.
TDateTime PickDay(TDateTime current, int year, int month, int day);
