// Reading the regional settings from Windows' own locale data: the user's locale, with the
// overrides of the regional settings in the Control Panel.
#include "datetime/FormatSettings.h"
#include "datetime/LocalePatterns.h"

#include <QRegularExpression>

#include <windows.h>

#include <optional>

namespace {

constexpr int GregorianCalendarType = 1;

// One locale's items: the user's own (an empty name) or a named locale's without overrides.
class LocaleItems {
public:
    explicit LocaleItems(const QString &name) : m_name(name) {}

    std::optional<QString> Text(LCTYPE item) const
    {
        const LCTYPE type = m_name.isEmpty() ? item : (item | LOCALE_NOUSEROVERRIDE);
        const LPCWSTR name = m_name.isEmpty() ? LOCALE_NAME_USER_DEFAULT : reinterpret_cast<LPCWSTR>(m_name.utf16());
        const int size = GetLocaleInfoEx(name, type, nullptr, 0);
        if (size <= 0)
            return std::nullopt;
        std::wstring buffer(static_cast<size_t>(size), L'\0');
        const int length = GetLocaleInfoEx(name, type, buffer.data(), size);
        if (length <= 0)
            return std::nullopt;
        return QString::fromWCharArray(buffer.data(), length - 1); // without the closing NUL
    }

    // Numeric items are decimal text; text that is no number counts as `unreadable`.
    std::optional<int> Number(LCTYPE item, int unreadable) const
    {
        const std::optional<QString> text = Text(item);
        if (!text)
            return std::nullopt;
        bool ok = false;
        const int value = text->trimmed().toInt(&ok);
        return ok ? value : unreadable;
    }

private:
    QString m_name;
};

// The system 8-bit code page of this program is UTF-8, as on Linux.
void TakeItem(QByteArray &item, const std::optional<QString> &text)
{
    if (text)
        item = text->toUtf8();
}

// The first character of the item; one outside ASCII cannot be a separator of the formatter's.
void TakeSeparator(char &separator, const std::optional<QString> &text)
{
    if (text && !text->isEmpty() && text->at(0).unicode() < 0x80)
        separator = static_cast<char>(text->at(0).unicode());
}

bool IsCjk(const std::optional<QString> &language)
{
    return language && (*language == QLatin1String("zh") || *language == QLatin1String("ja")
                        || *language == QLatin1String("ko"));
}

void ReadTimePatterns(const LocaleItems &locale, TFormatSettings &settings)
{
    const bool leadingZero = locale.Number(LOCALE_ITLZERO, 0).value_or(0) != 0;
    const std::optional<int> clock = locale.Number(LOCALE_ITIME, 0);
    const bool twentyFourHours = clock.value_or(0) != 0;
    const bool markInFront = locale.Number(LOCALE_ITIMEMARKPOSN, 0).value_or(0) != 0;
    const QByteArray hour = leadingZero ? "hh" : "h";
    QByteArray front;
    QByteArray behind = " AMPM";
    if (twentyFourHours) {
        behind.clear();
    } else if (markInFront) {
        front = "AMPM ";
        behind.clear();
    }
    settings.shortTimeFormat = front + hour + ":mm" + behind;
    settings.longTimeFormat = front + hour + ":mm:ss" + behind;
}

void ReadNames(const LocaleItems &locale, TFormatSettings &settings)
{
    for (int month = 0; month < 12; ++month) {
        TakeItem(settings.shortMonthNames[month], locale.Text(LOCALE_SABBREVMONTHNAME1 + month));
        TakeItem(settings.longMonthNames[month], locale.Text(LOCALE_SMONTHNAME1 + month));
    }
    // Windows counts the days from Monday (…NAME1) to Sunday (…NAME7); the settings start on Sunday.
    for (int day = 0; day < 7; ++day) {
        const int windowsDay = day == 0 ? 6 : day - 1;
        TakeItem(settings.shortDayNames[day], locale.Text(LOCALE_SABBREVDAYNAME1 + windowsDay));
        TakeItem(settings.longDayNames[day], locale.Text(LOCALE_SDAYNAME1 + windowsDay));
    }
}

TFormatSettings ReadLocale(const LocaleItems &locale)
{
    TFormatSettings settings;
    const bool cjk = IsCjk(locale.Text(LOCALE_SISO639LANGNAME));
    const int calendar = locale.Number(LOCALE_ICALENDARTYPE, GregorianCalendarType).value_or(GregorianCalendarType);
    if (const std::optional<QString> shortDate = locale.Text(LOCALE_SSHORTDATE))
        settings.shortDateFormat = TranslateEras(shortDate->toUtf8(), calendar, cjk);
    if (const std::optional<QString> longDate = locale.Text(LOCALE_SLONGDATE))
        settings.longDateFormat = TranslateEras(longDate->toUtf8(), calendar, cjk);
    TakeSeparator(settings.dateSeparator, locale.Text(LOCALE_SDATE));
    TakeSeparator(settings.timeSeparator, locale.Text(LOCALE_STIME));
    TakeItem(settings.timeAMString, locale.Text(LOCALE_S1159));
    TakeItem(settings.timePMString, locale.Text(LOCALE_S2359));
    ReadTimePatterns(locale, settings);
    ReadNames(locale, settings);
    return settings;
}

// "zh_CN.UTF-8@euro" -> "zh-CN", the form of Windows' locale names.
QString WindowsLocaleName(const QString &localeName)
{
    QString name = localeName.trimmed();
    const qsizetype cut = name.indexOf(QRegularExpression(QStringLiteral("[.@]")));
    if (cut >= 0)
        name.truncate(cut);
    return name.replace(QLatin1Char('_'), QLatin1Char('-'));
}

} // namespace

TFormatSettings RegionalSettingsForLocale(const QString &localeName)
{
    const QString name = WindowsLocaleName(localeName);
    if (name.isEmpty() || name == QLatin1String("C") || name == QLatin1String("POSIX"))
        return {};
    if (!IsValidLocaleName(reinterpret_cast<LPCWSTR>(name.utf16())))
        return {};
    return ReadLocale(LocaleItems(name));
}

TFormatSettings ReadRegionalSettings()
{
    return ReadLocale(LocaleItems(QString()));
}
