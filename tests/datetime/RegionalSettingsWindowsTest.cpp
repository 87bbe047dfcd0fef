// The regional settings from Windows' own locale data (GetLocaleInfoEx).
#include "datetime/FormatSettings.h"
#include "datetime/Formatter.h"

#include "support/CaseName.h"
#include "support/UserLocaleItem.h"

#include <QRegularExpression>
#include <gtest/gtest.h>

namespace {

const double BusinessDay = EncodeDateTime(2018, 12, 3, 12, 58, 30, 475);

struct LocaleCase : NamedCase {
    const char *locale;
    const char *shortDate; // ddddd, as a regular expression: Windows' and Wine's data differ in zeros
    const char *longTime;  // tt
    char dateSeparator;
};

// A pattern item is taken whole: Windows' letters (M for the month) are the formatter's too.
const LocaleCase kLocaleCases[] = {
    {"Simplified Chinese", "zh-CN", "^2018/12/3$", "12:58:30", '/'},
    {"the same by its Linux name", "zh_CN.UTF-8", "^2018/12/3$", "12:58:30", '/'},
    {"American English", "en-US", "^12/3/2018$", "12:58:30 PM", '/'},
    {"German", "de-DE", "^0?3\\.12\\.2018$", "12:58:30", '.'},
};

class WindowsLocale : public testing::TestWithParam<LocaleCase> {};

TEST_P(WindowsLocale, PatternsAndSeparatorsAreTheLocalesOwn)
{
    const LocaleCase &c = GetParam();
    const TFormatSettings s = RegionalSettingsForLocale(QString::fromLatin1(c.locale));
    EXPECT_EQ(s.dateSeparator, c.dateSeparator);
    EXPECT_EQ(s.timeSeparator, ':');
    const QString date = QString::fromUtf8(FormatDateTime("ddddd", BusinessDay, s));
    EXPECT_TRUE(QRegularExpression(QString::fromLatin1(c.shortDate)).match(date).hasMatch())
        << date.toStdString() << " from " << s.shortDateFormat.constData();
    EXPECT_EQ(FormatDateTime("tt", BusinessDay, s), c.longTime) << s.longTimeFormat.constData();
}

INSTANTIATE_TEST_SUITE_P(RegionalSettings, WindowsLocale, testing::ValuesIn(kLocaleCases), CaseName());

TEST(RegionalSettingsWindows, NamesOfMonthsAndDaysStartTheWeekOnSunday)
{
    const TFormatSettings s = RegionalSettingsForLocale(QStringLiteral("zh-CN"));
    EXPECT_EQ(s.longDayNames[0], "星期日");
    EXPECT_EQ(s.longDayNames[1], "星期一");
    EXPECT_EQ(s.longMonthNames[11], "十二月");
    EXPECT_EQ(s.timeAMString, "上午");
    EXPECT_EQ(s.timePMString, "下午");
    const TFormatSettings english = RegionalSettingsForLocale(QStringLiteral("en-US"));
    EXPECT_EQ(english.shortDayNames[0], "Sun");
    EXPECT_EQ(english.longDayNames[6], "Saturday");
    EXPECT_EQ(english.shortMonthNames[0], "Jan");
    EXPECT_EQ(FormatDateTime("dddd, mmmm d", BusinessDay, english), "Monday, December 3");
}

TEST(RegionalSettingsWindows, ALocaleWithoutItemsGivesEveryDefault)
{
    for (const char *name : {"C", "POSIX", "", "xx-YY"}) {
        SCOPED_TRACE(name);
        const TFormatSettings s = RegionalSettingsForLocale(QString::fromLatin1(name));
        EXPECT_EQ(s.shortDateFormat, "m/d/yy");
        EXPECT_EQ(s.shortTimeFormat, "h:mm AMPM");
        EXPECT_EQ(s.longTimeFormat, "h:mm:ss AMPM");
        EXPECT_EQ(FormatDateTime(s.shortDateFormat, BusinessDay, s), "12/3/18");
    }
}

// The user's own settings, as the Control Panel keeps them in the registry, are what the program
// reads, and a reload sees a change.
TEST(RegionalSettingsWindows, TheUsersShortDatePatternFromTheRegistry)
{
    const TUserLocaleItem pattern(LOCALE_SSHORTDATE, QStringLiteral("dd-MM-yyyy"));
    const TUserLocaleItem separator(LOCALE_SDATE, QStringLiteral("-"));
    ASSERT_TRUE(pattern.Set() && separator.Set());
    EXPECT_EQ(TUserLocaleItem::RegistryValue(L"sShortDate"), QStringLiteral("dd-MM-yyyy"));

    const TFormatSettings s = ReadRegionalSettings();
    EXPECT_EQ(s.shortDateFormat, "dd-MM-yyyy");
    EXPECT_EQ(s.dateSeparator, '-');
    EXPECT_EQ(FormatDateTime("ddddd", BusinessDay, s), "03-12-2018");
    // The / of a pattern is the separator of the settings.
    EXPECT_EQ(FormatDateTime("yyyy/m/d", BusinessDay, s), "2018-12-3");

    const auto saved = FormatSettings();
    ReloadRegionalSettings();
    EXPECT_EQ(FormatSettings()->shortDateFormat, "dd-MM-yyyy");
    SetFormatSettings(*saved);
}

// Windows derives the clock items (24-hour clock, leading zero, where the mark goes) from the
// user's time pattern, which is what the Control Panel sets.
TEST(RegionalSettingsWindows, TimePatternsFollowTheClockItems)
{
    struct Case {
        const char *userPattern, *shortTime, *longTime;
    } cases[] = {
        {"h:mm:ss tt", "h:mm AMPM", "h:mm:ss AMPM"},
        {"hh:mm:ss tt", "hh:mm AMPM", "hh:mm:ss AMPM"},
        {"tt h:mm:ss", "AMPM h:mm", "AMPM h:mm:ss"},
        {"HH:mm:ss", "hh:mm", "hh:mm:ss"},
        {"H:mm:ss", "h:mm", "h:mm:ss"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.userPattern);
        const TUserLocaleItem pattern(LOCALE_STIMEFORMAT, QString::fromLatin1(c.userPattern));
        ASSERT_TRUE(pattern.Set());
        const TFormatSettings s = ReadRegionalSettings();
        EXPECT_EQ(s.shortTimeFormat, c.shortTime);
        EXPECT_EQ(s.longTimeFormat, c.longTime);
    }
}

} // namespace
