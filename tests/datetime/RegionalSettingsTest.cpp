/*
 * Checks how format settings are built from a locale name and from the locale environment
 * variables, how Qt date patterns and era years are translated into the formatter's letters, and
 * how the settings in force are swapped while another thread formats. RegionalSettingsForLocale is
 * tested on named locales, ConvertQtPattern and TranslateEras with tables, and
 * ReadRegionalSettings and ReloadRegionalSettings under the LocaleEnvironment fixture, which
 * clears LC_ALL, LC_TIME and LANG per test and restores them. ScopedFormatSettings keeps a test
 * that changes the settings in force from affecting the tests after it.
 */
#include "datetime/FormatSettings.h"
#include "datetime/Formatter.h"
#include "datetime/LocalePatterns.h"
#include "ScopedFormatSettings.h"

#include <gtest/gtest.h>

#include <QtGlobal>
#include <atomic>
#include <thread>

namespace {

// Monday 2018-12-03 12:58:30.475, from which every formatted expectation here is worked out.
const double BusinessDay = EncodeDateTime(2018, 12, 3, 12, 58, 30, 475);

// The name tables and the era list are compared against a default-constructed TFormatSettings
// instead of being spelled out.
void ExpectDefaults(const TFormatSettings &s)
{
    const TFormatSettings defaults;
    EXPECT_EQ(s.shortDateFormat, "m/d/yy");
    EXPECT_EQ(s.longDateFormat, "mmmm d, yyyy");
    EXPECT_EQ(s.shortTimeFormat, "h:mm AMPM");
    EXPECT_EQ(s.longTimeFormat, "h:mm:ss AMPM");
    EXPECT_EQ(s.timeAMString, "am");
    EXPECT_EQ(s.timePMString, "pm");
    EXPECT_EQ(s.dateSeparator, '/');
    EXPECT_EQ(s.timeSeparator, ':');
    EXPECT_EQ(s.longMonthNames, defaults.longMonthNames);
    EXPECT_EQ(s.shortDayNames, defaults.shortDayNames);
    EXPECT_TRUE(s.eras.isEmpty());
}

// The C and POSIX locales, an empty name, C.UTF-8 and an unknown name all fall back to the
// defaults, whose short date formats as 12/3/18.
TEST(RegionalSettings, ALocaleWithoutItemsGivesEveryDefault)
{
    for (const char *name : {"C", "POSIX", "", "C.UTF-8", "xx_YY"}) {
        SCOPED_TRACE(name);
        const TFormatSettings s = RegionalSettingsForLocale(QString::fromLatin1(name));
        ExpectDefaults(s);
        EXPECT_EQ(FormatDateTime(s.shortDateFormat, BusinessDay, s), "12/3/18");
    }
}

// The encoding suffix of the name is accepted; the 24-hour time patterns have no marker, so c ends
// in 12:58:30 alone.
TEST(RegionalSettings, SimplifiedChinese)
{
    const TFormatSettings s = RegionalSettingsForLocale(QStringLiteral("zh_CN.UTF-8"));
    EXPECT_EQ(s.shortDateFormat, "yyyy/m/d");
    EXPECT_EQ(s.dateSeparator, '/');
    EXPECT_EQ(s.longDateFormat, "yyyy年m月d日dddd");
    EXPECT_EQ(s.shortTimeFormat, "hh:mm");
    EXPECT_EQ(s.longTimeFormat, "hh:mm:ss");
    EXPECT_EQ(s.timeSeparator, ':');
    EXPECT_EQ(s.timeAMString, "上午");
    EXPECT_EQ(s.timePMString, "下午");
    EXPECT_EQ(s.longDayNames[0], "星期日");
    EXPECT_EQ(s.longDayNames[1], "星期一");
    EXPECT_EQ(s.longMonthNames[11], "十二月");
    EXPECT_EQ(FormatDateTime("ddddd", BusinessDay, s), "2018/12/3");
    EXPECT_EQ(FormatDateTime("dddddd", BusinessDay, s), "2018年12月3日星期一");
    EXPECT_EQ(FormatDateTime("c", BusinessDay, s), "2018/12/3 12:58:30");
}

TEST(RegionalSettings, AmericanEnglish)
{
    const TFormatSettings s = RegionalSettingsForLocale(QStringLiteral("en_US"));
    EXPECT_EQ(s.shortDateFormat, "m/d/yy");
    EXPECT_EQ(s.longDateFormat, "dddd, mmmm d, yyyy");
    EXPECT_EQ(s.shortTimeFormat, "h:mm AMPM");
    EXPECT_EQ(s.longTimeFormat, "h:mm:ss AMPM");
    EXPECT_EQ(s.timeAMString, "AM");
    EXPECT_EQ(FormatDateTime("c", BusinessDay, s), "12/3/18 12:58:30 PM");
    EXPECT_EQ(FormatDateTime("dddddd", BusinessDay, s), "Monday, December 3, 2018");
}

// Separators other than / and :, and a marker placed before the hour, carry over from the locale
// into the settings.
TEST(RegionalSettings, OtherLocalesKeepTheirSeparatorsAndMarkers)
{
    const TFormatSettings german = RegionalSettingsForLocale(QStringLiteral("de_DE"));
    EXPECT_EQ(german.shortDateFormat, "dd.mm.yy");
    EXPECT_EQ(german.dateSeparator, '.');
    EXPECT_EQ(FormatDateTime("ddddd", BusinessDay, german), "03.12.18");

    const TFormatSettings korean = RegionalSettingsForLocale(QStringLiteral("ko_KR"));
    EXPECT_EQ(korean.shortTimeFormat, "AMPM h:mm");
    EXPECT_EQ(korean.dateSeparator, '.');

    const TFormatSettings spanish = RegionalSettingsForLocale(QStringLiteral("es_ES"));
    EXPECT_EQ(FormatDateTime("dddddd", BusinessDay, spanish), "lunes, 3 de diciembre de 2018");

    const TFormatSettings finnish = RegionalSettingsForLocale(QStringLiteral("fi_FI"));
    EXPECT_EQ(finnish.timeSeparator, '.');
    EXPECT_EQ(FormatDateTime("t", BusinessDay, finnish), "12.58");
}

// One conversion row: a Qt pattern, the date separator the settings will use, and the formatter
// pattern expected.
struct ConversionCase {
    const char *qtPattern;
    char dateSeparator;
    const char *expected;
};

// Qt letters map to the formatter's: M to m, H to h, mm after an hour to nn, AP to ampm and a lone
// y to yyyy, while t is dropped. A / that is not the date separator, a :, or another letter the
// formatter would read is put in double quotes, and Qt's quoted text is requoted the same way.
TEST(ConvertQtPattern, MapsLettersAndQuotesWhatTheFormatterWouldRead)
{
    const ConversionCase cases[] = {
        {"yyyy/M/d", '/', "yyyy/m/d"},
        {"yyyy/M/d", '.', "yyyy\"/\"m\"/\"d"},
        {"dd.MM.yy", '.', "dd.mm.yy"},
        {"dddd, MMMM d, yyyy", '/', "dddd, mmmm d, yyyy"},
        {"d 'de' MMMM", '/', "d \"de\" mmmm"},
        {"'o''clock' h", '/', "\"o'clock\" h"},
        {"''", '/', "\"'\""},
        {"'\"'", '/', "'\"'"},
        {"HH:mm:ss", '/', "hh\":\"nn\":\"ss"},
        {"h:mm AP", '/', "h\":\"nn ampm"},
        {"yyyy年M月d日", '/', "yyyy年m月d日"},
        {"y", '/', "yyyy"},
        {"HH:mm t", '/', "hh\":\"nn "},
        {"d x", '/', "d \"x\""},
    };
    for (const ConversionCase &c : cases) {
        SCOPED_TRACE(c.qtPattern);
        EXPECT_EQ(ConvertQtPattern(QString::fromUtf8(c.qtPattern), c.dateSeparator), QByteArray(c.expected));
    }
}

// One era row: the pattern, the calendar type number, the cjk flag and the pattern expected.
struct EraCase {
    const char *pattern;
    int calendarType;
    bool cjk;
    const char *expected;
};

// With calendar type 3, 4 or 5, each run of year letters becomes as many e and gg in any case
// becomes ggg, while a single g stays. With type 1 or 2 and cjk set the era letters are removed;
// type 1 with cjk clear keeps the pattern. Quoted text is never changed.
TEST(TranslateEras, ByCalendarAndLanguage)
{
    const EraCase cases[] = {
        {"gg yyyy/MM/dd", 3, true, "ggg eeee/MM/dd"},
        {"GG YYYY", 4, false, "ggg eeee"},
        {"yy/M/d", 5, false, "ee/M/d"},
        {"y/M/d", 3, false, "e/M/d"},
        {"yyy", 3, false, "eee"},
        {"yyyyy", 3, false, "eeeee"},
        {"g yyyy年", 4, false, "g eeee年"},
        {"gg yyyy/M/d", 1, true, " yyyy/M/d"},
        {"G'g'yyyy", 2, true, "'g'yyyy"},
        {"gg yyyy/M/d", 1, false, "gg yyyy/M/d"},
        {"yyyy'yy'", 3, false, "eeee'yy'"},
    };
    for (const EraCase &c : cases) {
        SCOPED_TRACE(c.pattern);
        EXPECT_EQ(TranslateEras(QByteArray(c.pattern), c.calendarType, c.cjk), QByteArray(c.expected));
    }
}

// Sets the locale variables for one test and puts the old values back.
class LocaleEnvironment : public testing::Test {
protected:
    // Records both each variable's value and whether it was set, so TearDown can tell an empty
    // value from an unset one, then unsets all three so each test starts from the defaults.
    void SetUp() override
    {
        for (const char *name : Names)
            m_saved.push_back({name, qEnvironmentVariableIsSet(name), qgetenv(name)});
        for (const char *name : Names)
            qunsetenv(name);
    }
    // Restores the recorded state exactly: variables that were set get their old value back, the
    // others are unset again.
    void TearDown() override
    {
        for (const Saved &s : m_saved) {
            if (s.wasSet)
                qputenv(s.name, s.value);
            else
                qunsetenv(s.name);
        }
    }

private:
    // The variables ReadRegionalSettings consults, in order of precedence.
    static constexpr const char *Names[] = {"LC_ALL", "LC_TIME", "LANG"};
    struct Saved {
        const char *name;
        bool wasSet;
        QByteArray value;
    };
    std::vector<Saved> m_saved;
};

// LANG applies only while LC_TIME is unset, and LC_ALL overrides both; an empty LC_ALL counts as
// unset, so LC_TIME is read again.
TEST_F(LocaleEnvironment, ReadsLcAllThenLcTimeThenLang)
{
    ExpectDefaults(ReadRegionalSettings());

    qputenv("LANG", "en_US.UTF-8");
    EXPECT_EQ(ReadRegionalSettings().timeAMString, "AM");
    qputenv("LC_TIME", "zh_CN.UTF-8");
    EXPECT_EQ(ReadRegionalSettings().shortDateFormat, "yyyy/m/d");
    qputenv("LC_ALL", "C");
    ExpectDefaults(ReadRegionalSettings());
    qputenv("LC_ALL", "");
    EXPECT_EQ(ReadRegionalSettings().shortDateFormat, "yyyy/m/d");
}

// A reload replaces the settings in force, while a shared_ptr taken from FormatSettings before it
// still points to the old settings.
TEST_F(LocaleEnvironment, ReloadPutsTheNewSettingsInForce)
{
    ScopedFormatSettings restore{TFormatSettings{}};
    qputenv("LC_ALL", "C");
    ReloadRegionalSettings();
    const std::shared_ptr<const TFormatSettings> before = FormatSettings();
    EXPECT_EQ(FormatDateTime("ddddd", BusinessDay), "12/3/18");

    qputenv("LC_ALL", "zh_CN.UTF-8");
    ReloadRegionalSettings();
    EXPECT_EQ(FormatDateTime("ddddd", BusinessDay), "2018/12/3");
    EXPECT_EQ(before->shortDateFormat, "m/d/yy"); // a snapshot taken earlier stays whole
}

// The log writer formats on its own thread while the window's thread replaces the settings.
TEST(FormatSettingsStore, FormattingFromAnotherThreadSeesWholeSettings)
{
    TFormatSettings dashes;
    dashes.shortDateFormat = "yyyy-m-d";
    TFormatSettings slashes;
    slashes.shortDateFormat = "m/d/yyyy";
    ScopedFormatSettings restore{dashes};

    // The reader formats until stop is set and counts any text that matches neither settings, as a
    // half-replaced set would give.
    std::atomic<bool> stop{false};
    std::atomic<int> unexpected{0};
    std::thread reader([&] {
        while (!stop) {
            const QByteArray text = FormatDateTime("ddddd", BusinessDay);
            if (text != "2018-12-3" && text != "12/3/2018")
                ++unexpected;
        }
    });
    // Alternates the two settings 2000 times while the reader runs; restore's destructor later
    // puts back the settings that were in force before the test.
    for (int i = 0; i < 2000; ++i)
        SetFormatSettings(i % 2 ? dashes : slashes);
    // Stopping and joining the reader before the check ensures every increment of unexpected is
    // counted.
    stop = true;
    reader.join();
    EXPECT_EQ(unexpected, 0);
}

} // namespace
