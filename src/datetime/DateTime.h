#pragma once
// The date-time value: a day count since 1899-12-30 00:00 local time whose fraction is the
// time of day. Calendar fields follow the proleptic Gregorian calendar, years 1 to 9999.

using TDateTime = double;

struct DateTimeFields {
    int year;
    int month;
    int day;
    int hour;
    int minute;
    int second;
    int msec;
    int dayOfWeek; // 1 = Sunday ... 7 = Saturday
};

bool IsLeapYear(int year);
int DaysInMonth(int year, int month); // 0 for a month outside 1..12

// Throws EConvertError when a field is out of range.
TDateTime EncodeDate(int year, int month, int day);

// The time of day is taken in extended precision and added to the day count, so the sum is
// rounded to a double only once. Throws EConvertError when a field is out of range.
TDateTime EncodeDateTime(int year, int month, int day, int hour, int minute, int second, int msec);

// Rounds to the nearest whole millisecond first, so a value less than half a millisecond
// before midnight reads as 00:00:00.000 of the next day. Throws EConvertError for a value
// that is not finite or lies outside 0001-01-01 .. 9999-12-31 23:59:59.999.
DateTimeFields DecodeDateTime(TDateTime value);
