#pragma once
// The regional settings behind the date-time formatter. Texts are bytes in the system 8-bit
// code page (UTF-8 here). A default-constructed TFormatSettings is what a locale that
// delivers no item gives.
#include "datetime/DateTime.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <memory>

// One era of an alternative calendar: from `start` on, the era year is year - yearOffset.
struct TEra {
    QByteArray name;
    TDateTime start = 0;
    int yearOffset = 0;
};

struct TFormatSettings {
    QByteArray shortDateFormat = "m/d/yy";
    QByteArray longDateFormat = "mmmm d, yyyy";
    QByteArray shortTimeFormat = "h:mm AMPM";
    QByteArray longTimeFormat = "h:mm:ss AMPM";
    QByteArray timeAMString = "am";
    QByteArray timePMString = "pm";
    char dateSeparator = '/'; // 0: the / element writes nothing
    char timeSeparator = ':'; // 0: the : element writes nothing
    QList<QByteArray> shortMonthNames{"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                      "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
    QList<QByteArray> longMonthNames{"January", "February", "March",     "April",   "May",      "June",
                                     "July",    "August",   "September", "October", "November", "December"};
    QList<QByteArray> shortDayNames{"Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"}; // [0] = Sunday
    QList<QByteArray> longDayNames{"Sunday", "Monday", "Tuesday", "Wednesday", "Thursday", "Friday", "Saturday"};
    QList<TEra> eras; // ascending by start; empty on the Gregorian calendar
};

// The settings in force. Safe from any thread; the snapshot stays valid after a reload.
// The first call reads them from the process locale.
std::shared_ptr<const TFormatSettings> FormatSettings();
void SetFormatSettings(TFormatSettings settings);

// The settings of the process locale: LC_ALL, else LC_TIME, else LANG. "C", "POSIX", an
// unset or an unknown locale delivers no item, so every default applies.
TFormatSettings ReadRegionalSettings();
// The settings of a named locale such as "zh_CN", "en_US.UTF-8" or "C".
TFormatSettings RegionalSettingsForLocale(const QString &localeName);
// Reads the process locale again and makes the result current (on a locale change).
void ReloadRegionalSettings();
