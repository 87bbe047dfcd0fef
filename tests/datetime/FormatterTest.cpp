/*
 * Checks FormatDateTime against tables of pattern, value and expected bytes. Each TEST builds an
 * array of FormatCase rows and hands it to ExpectFormats, which formats every row with one
 * TFormatSettings, either default-constructed or adjusted by the test. The shared values are built
 * with EncodeDateTime or EncodeDate, so each expectation can be read off their calendar fields.
 * The cases cover letters whose meaning depends on context, separators and names taken from the
 * settings, quoted and multi-byte text, nested patterns, rounding near midnight, eras, the
 * 256-byte output limit and rejected values.
 */
#include "base/Exception.h"
#include "datetime/Formatter.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

// Milliseconds in one day, 24*60*60*1000; a millisecond count divided by it is the fraction of a
// day added to a date value, as in Midnight + 500 / MsPerDay.
constexpr double MsPerDay = 86400000.0;

// Afternoon has two-digit fields and a three-digit millisecond; Morning has single-digit hour,
// minute, second and millisecond so padding shows; Evening is past 13:00 for the 12-hour clock;
// Midnight has no time part; January has a single-digit month and day.
const double Afternoon = EncodeDateTime(2018, 12, 3, 12, 58, 30, 475); // a Monday
const double Morning = EncodeDateTime(2018, 12, 3, 9, 5, 7, 8);
const double Evening = EncodeDateTime(2018, 12, 3, 13, 5, 0, 0);
const double Midnight = EncodeDate(2018, 12, 3);
const double January = EncodeDateTime(2018, 1, 5, 0, 30, 0, 0);

// One table row: the pattern, the date value to format, and the exact bytes expected.
struct FormatCase {
    const char *pattern;
    double value;
    const char *expected;
};

// The settings of a locale that delivers no item.
void ExpectFormats(const FormatCase *begin, const FormatCase *end, const TFormatSettings &settings = {})
{
    // Walks the half-open range [begin, end); an empty range checks nothing.
    for (const FormatCase *c = begin; c != end; ++c) {
        // Tags any failure with its pattern so the failing row of the table can be found.
        SCOPED_TRACE(testing::Message() << "pattern \"" << c->pattern << "\"");
        // Wrapping the expected text in a QByteArray makes the comparison byte for byte,
        // multi-byte UTF-8 included.
        EXPECT_EQ(FormatDateTime(c->pattern, c->value, settings), QByteArray(c->expected));
    }
}

// One or two y give the two-digit year, three or more give four digits with leading zeros (year 5
// is 0005). One or two m or d give the number, three the short name, four the long name. ddddd is
// the short date and six or more d the long date; upper case reads the same.
TEST(FormatDateTime, DateElements)
{
    const FormatCase cases[] = {
        {"y", Afternoon, "18"},       {"yy", Afternoon, "18"},       {"yyy", Afternoon, "2018"},
        {"yyyyy", Afternoon, "2018"}, {"yyyy", EncodeDate(5, 3, 1), "0005"},
        {"yy", EncodeDate(2005, 3, 1), "05"},
        {"m", January, "1"},          {"mm", January, "01"},         {"mmm", Afternoon, "Dec"},
        {"mmmm", Afternoon, "December"}, {"MMMMMM", January, "January"},
        {"d", January, "5"},          {"dd", January, "05"},         {"ddd", Afternoon, "Mon"},
        {"dddd", Afternoon, "Monday"},
        {"ddddd", Afternoon, "12/3/18"},
        {"dddddd", Afternoon, "December 3, 2018"},
        {"ddddddddd", Afternoon, "December 3, 2018"},
        {"yyyy-mm-dd", Afternoon, "2018-12-03"},
        {"YYYY-MM-DD", Afternoon, "2018-12-03"},
    };
    ExpectFormats(std::begin(cases), std::end(cases));
}

// More than two h, n or s still pad to two. z, zz and zzz pad the milliseconds to at least one,
// two or three digits, so 8 ms gives 8, 08 and 008 while 475 stays whole under z. t and tt are the
// default short and long time patterns.
TEST(FormatDateTime, TimeElements)
{
    const FormatCase cases[] = {
        {"h:n:s", Morning, "9:5:7"},        {"hh:nn:ss", Morning, "09:05:07"},
        {"hhh:nnn:sss", Morning, "09:05:07"},
        {"z", Morning, "8"},                {"zz", Morning, "08"},
        {"zzz", Morning, "008"},            {"zzzz", Morning, "008"},
        {"z", Afternoon, "475"},
        {"t", Afternoon, "12:58 pm"},       {"tt", Afternoon, "12:58:30 pm"},
        {"T", Morning, "9:05 am"},
        // Milliseconds appear only when asked for.
        {"yyyy-mm-dd hh:MM:ss\t", Afternoon, "2018-12-03 12:58:30\t"},
    };
    ExpectFormats(std::begin(cases), std::end(cases));
}

// After an hour letter the next m means minutes, 5 for Morning rather than month 12. Blanks,
// separators and quoted text in between keep the hour as the last letter, while another letter, an
// earlier m or a multi-byte character ends that.
TEST(FormatDateTime, MonthLetterAfterAnHourMeansMinutes)
{
    const FormatCase cases[] = {
        {"h:m", Morning, "9:5"},
        {"hh:MM", Morning, "09:05"},
        {"h m", Morning, "9 5"},          // a blank keeps the hour as the last letter
        {"h'x'm", Morning, "9x5"},        // so does quoted text
        {"hxm", Morning, "9x12"},         // another letter does not
        {"hh:mm:mm", Afternoon, "12:58:12"}, // only the first m after the hour
        {"mm hh", Afternoon, "12 12"},
        {"h年m", Afternoon, "12年12"},    // a multi-byte character forgets the hour
    };
    ExpectFormats(std::begin(cases), std::end(cases));
}

// am/pm, a/p and ampm in any case switch hours to the 12-hour clock, hour 0 and hour 12 both
// showing as 12. am/pm and a/p print the half in the case they are written, ampm prints the
// settings' strings. A marker counts before or after the hour, up to the next hour letter.
TEST(FormatDateTime, TwelveHourClock)
{
    // Hour 0, which the 12-hour clock shows as 12 am.
    const double atZero = EncodeDateTime(2018, 12, 3, 0, 7, 0, 0);
    const FormatCase cases[] = {
        {"h am/pm", Morning, "9 am"},      {"h am/pm", Evening, "1 pm"},
        {"h AM/pm", Morning, "9 AM"},      {"h AM/pm", Evening, "1 pm"},
        {"h a/p", Morning, "9 a"},         {"h A/P", Evening, "1 P"},
        {"h ampm", Morning, "9 am"},       {"hh:nn AMPM", Evening, "01:05 pm"},
        {"h am/pm", atZero, "12 am"},      {"h am/pm", Afternoon, "12 pm"},
        {"h", Evening, "13"},
        {"h 'am/pm'", Evening, "13 am/pm"},   // a quoted marker does not count
        {"h aaa", Evening, "13 Mon"},         // nor does another a
        {"h h am/pm", Evening, "13 1 pm"},    // the next hour letter ends the search
        {"am/pm h", Evening, "pm 1"},         // a marker chooses it for later hours
        {"h:nn a/p h", Evening, "1:05 p 1"},
        {"aaaa", Afternoon, "Monday"},     {"AAA", Afternoon, "Mon"},
        {"a", Afternoon, "a"},             {"Ab", Afternoon, "Ab"},
        {"am/p", Afternoon, "a12/p"}, // an a that starts no marker is a letter: m reads as the month
    };
    ExpectFormats(std::begin(cases), std::end(cases));

    // Localized marker strings take the place of ampm, before an hour and with no blank between
    // them.
    TFormatSettings chinese;
    chinese.timeAMString = "上午";
    chinese.timePMString = "下午";
    const FormatCase localized[] = {{"ampm h:nn", Evening, "下午 1:05"}, {"ampmh", Morning, "上午9"}};
    ExpectFormats(std::begin(localized), std::end(localized), chinese);
}

// c is the short date followed by the long time; the time is left out when hours, minutes and
// seconds are all zero, even with milliseconds. An empty pattern behaves as c.
TEST(FormatDateTime, CombinedDateAndTime)
{
    const FormatCase cases[] = {
        {"c", Afternoon, "12/3/18 12:58:30 pm"},
        {"ccc", Afternoon, "12/3/18 12:58:30 pm"},
        {"c", Midnight, "12/3/18"},
        {"c", Midnight + 500 / MsPerDay, "12/3/18"}, // milliseconds do not count as a time
        {"", Afternoon, "12/3/18 12:58:30 pm"},
        {"", Midnight, "12/3/18"},
    };
    ExpectFormats(std::begin(cases), std::end(cases));
}

// / and : in a pattern become the settings' date and time separators, also inside the short date
// pattern that ddddd expands, while a quoted / is written as it stands.
TEST(FormatDateTime, SeparatorsComeFromTheSettings)
{
    TFormatSettings settings;
    settings.dateSeparator = '-';
    settings.timeSeparator = '.';
    settings.shortDateFormat = "yyyy/m/d";
    const FormatCase cases[] = {
        {"yyyy/m/d", Afternoon, "2018-12-3"},
        {"ddddd", Afternoon, "2018-12-3"},
        {"hh:nn", Afternoon, "12.58"},
        {"yyyy'/'m", Afternoon, "2018/12"},
    };
    ExpectFormats(std::begin(cases), std::end(cases), settings);

    // A zero separator writes nothing, so the fields run together.
    settings.dateSeparator = 0;
    settings.timeSeparator = 0;
    const FormatCase none[] = {{"yyyy/m/d", Afternoon, "2018123"}, {"h:n", Morning, "95"}};
    ExpectFormats(std::begin(none), std::end(none), settings);
}

// Quoted text is copied without its quotes and without reading letters in it. The other quote kind
// inside is plain text, two adjacent single quotes close and reopen the quote and so write
// nothing, and an unclosed quote runs to the end of the pattern.
TEST(FormatDateTime, QuotedText)
{
    const FormatCase cases[] = {
        {"'yyyy' yyyy", Afternoon, "yyyy 2018"},
        {"\"d\"d", Afternoon, "d3"},
        {"\"it's\" d", Afternoon, "it's 3"},
        {"'say \"hh\"'", Afternoon, "say \"hh\""},
        {"'it''s'", Afternoon, "its"},
        {"d 'open", Afternoon, "3 open"},
        {"d '年'", Afternoon, "3 年"},
        {"''", Afternoon, ""},
    };
    ExpectFormats(std::begin(cases), std::end(cases));
}

// Multi-byte UTF-8 characters, in the pattern or in month and day names, come out unchanged and
// are never read as format letters, so 日 before d leaves d as the day.
TEST(FormatDateTime, MultiByteTextIsCopiedWhole)
{
    TFormatSettings settings;
    settings.longMonthNames[11] = "十二月";
    settings.longDayNames[1] = "星期一";
    const FormatCase cases[] = {
        {"yyyy年m月d日", Afternoon, "2018年12月3日"},
        {"mmmm dddd", Afternoon, "十二月 星期一"},
        {"日d", Afternoon, "日3"},
    };
    ExpectFormats(std::begin(cases), std::end(cases), settings);
}

// Inside a pattern expanded in place, ddddd, dddddd, c, t and tt write nothing instead of
// expanding again, so a short date of y[ddddd|dddddd|c|t|tt] gives 18[||||]; c then adds the long
// time h, giving 12.
TEST(FormatDateTime, PatternsFormattedInPlaceAreOneLevelDeep)
{
    TFormatSettings settings;
    settings.shortDateFormat = "y[ddddd|dddddd|c|t|tt]";
    settings.longTimeFormat = "h";
    settings.shortTimeFormat = "m";
    const FormatCase cases[] = {
        {"ddddd", Afternoon, "18[||||]"},
        {"c", Afternoon, "18[||||] 12"},
        // Each in-place pattern starts without a last letter and on the 24-hour clock.
        {"hh t", Afternoon, "12 12"},
        {"am/pm tt", Evening, "pm 13"},
    };
    ExpectFormats(std::begin(cases), std::end(cases), settings);
}

// Values are rounded to the nearest millisecond before the fields are split: 0.4 ms before
// midnight carries into the next day, even for the date of c, while 0.6 ms before stays at
// 23:59:59.999.
TEST(FormatDateTime, LessThanHalfAMillisecondBeforeMidnightIsTheNextDay)
{
    const double nextDay = EncodeDate(2018, 12, 4);
    const FormatCase cases[] = {
        {"yyyy-mm-dd hh:nn:ss.zzz", nextDay - 0.4 / MsPerDay, "2018-12-04 00:00:00.000"},
        {"yyyy-mm-dd hh:nn:ss.zzz", nextDay - 0.6 / MsPerDay, "2018-12-03 23:59:59.999"},
        {"c", nextDay - 0.4 / MsPerDay, "12/4/18"},
    };
    ExpectFormats(std::begin(cases), std::end(cases));
}

// Each era holds a name, its start date and an offset subtracted from the year: 2018 in the era
// starting 1912 with offset 1911 is year 107, and 1870 in the first era is 1870 - 1867 = 3, shown
// as 03 by ee. g, gg and ggg print the era name.
TEST(FormatDateTime, EraElements)
{
    TFormatSettings settings;
    settings.eras = {{"明治", EncodeDate(1868, 1, 25), 1867}, {"民國", EncodeDate(1912, 1, 1), 1911}};
    const FormatCase cases[] = {
        {"gg e/m/d", Afternoon, "民國 107-12-3"},
        {"ggg ee", EncodeDate(1870, 1, 1), "明治 03"},
        {"g e", EncodeDate(1800, 1, 1), " 1800"}, // before every era: no name, the plain year
    };
    // Set after the table but before formatting, so e/m/d gives 107-12-3.
    settings.dateSeparator = '-';
    ExpectFormats(std::begin(cases), std::end(cases), settings);

    // With no eras, e is the plain year and g prints nothing.
    const FormatCase gregorian[] = {{"g e", Afternoon, " 2018"}};
    ExpectFormats(std::begin(gregorian), std::end(gregorian));
}

// Output stops at 256 bytes, whether it comes from pattern text or formatted fields, so 255 dashes
// then yyyy leave room only for the 2 of 2018. A multi-byte character is written only if all its
// bytes fit, and nothing after a dropped one is written.
TEST(FormatDateTime, OutputStopsAt256BytesWithoutSplittingACharacter)
{
    const TFormatSettings settings;
    EXPECT_EQ(FormatDateTime(QByteArray(300, '-'), Afternoon, settings), QByteArray(256, '-'));
    EXPECT_EQ(FormatDateTime(QByteArray(256, '-') + "yyyy", Afternoon, settings), QByteArray(256, '-'));
    EXPECT_EQ(FormatDateTime(QByteArray(255, '-') + "yyyy", Afternoon, settings), QByteArray(255, '-') + "2");

    // A three-byte character that does not fit is dropped, and so is all that follows it.
    EXPECT_EQ(FormatDateTime(QByteArray(254, '-') + "年--", Afternoon, settings), QByteArray(254, '-'));
    EXPECT_EQ(FormatDateTime(QByteArray(253, '-') + "年--", Afternoon, settings), QByteArray(253, '-') + "年");

    TFormatSettings chinese;
    chinese.longMonthNames[11] = "十二月";
    // 251 dashes leave five bytes: the first three-byte character of the month name fits, the
    // second does not.
    EXPECT_EQ(FormatDateTime(QByteArray(251, '-') + "mmmm", Afternoon, chinese), QByteArray(251, '-') + "十");
    EXPECT_EQ(FormatDateTime(QByteArray(252, '-') + "'年年'", Afternoon, chinese), QByteArray(252, '-') + "年");

    // Thirty copies of an eleven-byte date would make 330 bytes; the result must be exactly their
    // first 256.
    const QByteArray manyDates = QByteArray("yyyy-mm-dd ").repeated(30);
    const QByteArray full = FormatDateTime(manyDates, Afternoon, settings);
    EXPECT_EQ(full.size(), 256);
    EXPECT_TRUE(QByteArray("2018-12-03 ").repeated(30).startsWith(full));
}

// Without a settings argument the settings in force are used; FormatDateTimeText takes and returns
// QString.
TEST(FormatDateTime, UsesTheSettingsInForce)
{
    EXPECT_EQ(FormatDateTime("yyyy-mm-dd", Afternoon), QByteArray("2018-12-03"));
    EXPECT_EQ(FormatDateTimeText(QStringLiteral("yyyy年m月"), Afternoon), QStringLiteral("2018年12月"));
}

// NaN and a value far beyond the last calendar day throw EConvertError instead of giving text.
TEST(FormatDateTime, RejectsAValueOutsideTheCalendar)
{
    const TFormatSettings settings;
    EXPECT_THROW(FormatDateTime("yyyy", std::nan(""), settings), EConvertError);
    EXPECT_THROW(FormatDateTime("yyyy", 1e9, settings), EConvertError);
}

} // namespace
