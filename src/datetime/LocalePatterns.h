#pragma once
// Turning a locale's own date and time patterns (Qt's letters, from CLDR) into the
// formatter's letters and into the items of the regional settings.
#include <QByteArray>
#include <QString>

// Qt's d/M/y date letters become the formatter's d/m/y, minutes become n, hours h, a marker
// ampm; literal text that the formatter would read as an element is quoted. A literal / is
// kept as the separator element only when the date separator is /.
QByteArray ConvertQtPattern(const QString &qtPattern, char dateSeparator);

// The first punctuation character outside quoted text, or the fallback when there is none.
char FirstSeparator(const QString &qtPattern, char fallback);

// How a Qt time pattern shows the hour: with a leading zero, on a 12-hour clock, and with
// the am/pm marker in front of the hour.
struct TimePatternTraits {
    bool hourLeadingZero = false;
    bool twelveHourClock = false;
    bool markerInFront = false;
};
TimePatternTraits ReadTimePatternTraits(const QString &qtPattern);

// The time patterns of the regional settings, built from the hour element and the marker.
QByteArray BuildTimePattern(const TimePatternTraits &traits, bool withSeconds);

// Era letters of a date pattern by calendar type: 3, 4 and 5 (era calendars) turn years into
// era years; on any other calendar a Chinese, Japanese or Korean locale loses its g/G letters.
QByteArray TranslateEras(const QByteArray &pattern, int calendarType, bool cjkLanguage);
