// Reading the regional settings from the process locale through Qt's locale data.
#include "datetime/FormatSettings.h"
#include "datetime/LocalePatterns.h"

#include <QLocale>
#include <QRegularExpression>
#include <QtGlobal>

namespace {

// Qt's locale data knows only the Gregorian calendar, so no locale selects an era calendar.
constexpr int GregorianCalendarType = 1;

QString ProcessLocaleName()
{
    // The first non-empty variable wins, so an empty one counts as unset; when none is set the
    // name is empty.
    for (const char *variable : {"LC_ALL", "LC_TIME", "LANG"}) {
        const QString value = qEnvironmentVariable(variable);
        if (!value.isEmpty())
            return value;
    }
    return {};
}

// "zh_CN.UTF-8@euro" -> "zh_CN"
QString BareLocaleName(const QString &localeName)
{
    QString name = localeName.trimmed();
    // Cuts at the first . or @, dropping what follows.
    const qsizetype cut = name.indexOf(QRegularExpression(QStringLiteral("[.@]")));
    if (cut >= 0)
        name.truncate(cut);
    return name;
}

bool IsCjk(QLocale::Language language)
{
    return language == QLocale::Chinese || language == QLocale::Japanese || language == QLocale::Korean;
}

// The system code page is UTF-8 here.
QByteArray ToCodePage(const QString &text)
{
    return text.toUtf8();
}

void TakeItem(QByteArray &item, const QString &text)
{
    // An empty text from Qt leaves the default item in place.
    if (!text.isEmpty())
        item = ToCodePage(text);
}

} // namespace

TFormatSettings RegionalSettingsForLocale(const QString &localeName)
{
    TFormatSettings settings;
    const QString name = BareLocaleName(localeName);
    if (name.isEmpty() || name == QLatin1String("C") || name == QLatin1String("POSIX"))
        return settings;
    const QLocale locale(name);
    if (locale.language() == QLocale::C) // a name that Qt does not know delivers nothing either
        return settings;

    // Only this flag changes what TranslateEras does here, since the calendar type is always the
    // Gregorian one.
    const bool cjk = IsCjk(locale.language());
    const QString shortDate = locale.dateFormat(QLocale::ShortFormat);
    const QString longDate = locale.dateFormat(QLocale::LongFormat);
    const QString shortTime = locale.timeFormat(QLocale::ShortFormat);

    // Read before the patterns are converted, because ConvertQtPattern keeps a / as the separator
    // element only when dateSeparator is /. A pattern with no separator keeps the default / or :.
    settings.dateSeparator = FirstSeparator(shortDate, settings.dateSeparator);
    settings.timeSeparator = FirstSeparator(shortTime, settings.timeSeparator);
    // An empty Qt pattern keeps the default.
    if (!shortDate.isEmpty())
        settings.shortDateFormat =
            TranslateEras(ConvertQtPattern(shortDate, settings.dateSeparator), GregorianCalendarType, cjk);
    if (!longDate.isEmpty())
        settings.longDateFormat =
            TranslateEras(ConvertQtPattern(longDate, settings.dateSeparator), GregorianCalendarType, cjk);

    if (!shortTime.isEmpty()) {
        // Both time patterns come from the traits of the short Qt time pattern; the long one only
        // adds seconds.
        const TimePatternTraits traits = ReadTimePatternTraits(shortTime);
        settings.shortTimeFormat = BuildTimePattern(traits, false);
        settings.longTimeFormat = BuildTimePattern(traits, true);
    }
    TakeItem(settings.timeAMString, locale.amText());
    TakeItem(settings.timePMString, locale.pmText());

    for (int month = 1; month <= 12; ++month) {
        // The default lists hold 12 and 7 entries, so these indexes are in range.
        TakeItem(settings.shortMonthNames[month - 1], locale.monthName(month, QLocale::ShortFormat));
        TakeItem(settings.longMonthNames[month - 1], locale.monthName(month, QLocale::LongFormat));
    }
    // Qt counts Monday as 1 and Sunday as 7; the settings start on Sunday.
    for (int day = 0; day < 7; ++day) {
        // Sunday, day 0, is Qt's 7; days 1 to 6 are Monday to Saturday in both counts.
        const int qtDay = day == 0 ? 7 : day;
        TakeItem(settings.shortDayNames[day], locale.dayName(qtDay, QLocale::ShortFormat));
        TakeItem(settings.longDayNames[day], locale.dayName(qtDay, QLocale::LongFormat));
    }
    return settings;
}

TFormatSettings ReadRegionalSettings()
{
    return RegionalSettingsForLocale(ProcessLocaleName());
}
