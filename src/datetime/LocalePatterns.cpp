/*
 * Translates Qt date and time patterns into the formatter's letters and derives the separator and
 * time-pattern items from them. ConvertQtPattern scans a Qt pattern once, handing quoted text to
 * WriteQuoted and letter runs to WriteLetterRun, while PatternWriter collects the output and wraps
 * literal ASCII that the formatter would misread in double quotes. FirstSeparator and
 * ReadTimePatternTraits only inspect a Qt pattern, and BuildTimePattern writes a new time pattern
 * from the traits instead of converting one. TranslateEras works on a pattern already in formatter
 * letters, so it runs after ConvertQtPattern.
 */
#include "datetime/LocalePatterns.h"

#include "datetime/Utf8.h"

namespace {

bool IsAsciiLetter(QChar c)
{
    return (c >= QLatin1Char('a') && c <= QLatin1Char('z')) || (c >= QLatin1Char('A') && c <= QLatin1Char('Z'));
}

bool IsAsciiLetter(char c)
{
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}

char LowerAscii(char c)
{
    return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
}

// Counts the characters equal to the one at from, so the result is at least 1 for a valid index.
int RunLength(const QString &text, int from)
{
    int end = from;
    while (end < text.size() && text[end] == text[from])
        ++end;
    return end - from;
}

// Collects the formatter pattern; literal ASCII that the formatter would interpret is
// gathered into one double-quoted run.
class PatternWriter {
public:
    void Element(const QByteArray &letters)
    {
        // Any pending quoted run is closed first, so literals stay in order ahead of the element.
        Flush();
        m_out += letters;
    }
    void Raw(const QString &text)
    {
        Flush();
        m_out += text.toUtf8();
    }
    void Literal(char c)
    {
        // A double quote cannot sit inside a double-quoted run, so it closes the run and is
        // written between single quotes.
        if (c == '"') {
            Flush();
            m_out += "'\"'";
        } else {
            // Other literals wait in m_quoted until an element or raw text ends the run: the
            // letters d and e give one quoted "de".
            m_quoted += c;
        }
    }
    // Literal text from the locale: only what the formatter could read as an element is quoted.
    void LiteralText(QChar c, QChar low)
    {
        // Non-ASCII means nothing to the formatter and goes unquoted, together with its low
        // surrogate when there is one.
        if (c.unicode() >= 0x80) {
            Raw(low.isNull() ? QString(c) : QString(c) + low);
            return;
        }
        const char ascii = static_cast<char>(c.unicode());
        // Letters, separators and quotes would be read by the formatter and so are quoted; spaces,
        // digits and other punctuation go bare. Qt's "d 'de' MMMM" ends up as d "de" mmmm.
        if (IsAsciiLetter(ascii) || ascii == '/' || ascii == ':' || ascii == '"' || ascii == '\'')
            Literal(ascii);
        else
            Raw(QString(c));
    }
    QByteArray Take()
    {
        Flush();
        return m_out;
    }

private:
    void Flush()
    {
        if (m_quoted.isEmpty())
            return;
        m_out += '"' + m_quoted + '"';
        m_quoted.clear();
    }

    QByteArray m_out;
    QByteArray m_quoted;
};

// The QChar after a high surrogate, so that a character outside the BMP travels whole.
QChar LowSurrogateAfter(const QString &text, int &i)
{
    // Advances i onto the low surrogate so the caller's ++i lands after the pair; without a pair
    // the result is a null QChar.
    if (text[i].isHighSurrogate() && i + 1 < text.size() && text[i + 1].isLowSurrogate())
        return text[++i];
    return QChar();
}

// The quoted text that starts after the opening quote at `i`; returns the index after it.
int WriteQuoted(PatternWriter &writer, const QString &qtPattern, int i)
{
    const int size = static_cast<int>(qtPattern.size());
    // Qt's '' right after the opening quote is one quote character, not empty quoted text.
    if (i < size && qtPattern[i] == QLatin1Char('\'')) { // '' is a quote character
        writer.Literal('\'');
        return i + 1;
    }
    while (i < size) {
        if (qtPattern[i] == QLatin1Char('\'')) {
            // Inside quoted text '' is an escaped quote and the text goes on: Qt's 'o''clock'
            // gives "o'clock".
            if (i + 1 < size && qtPattern[i + 1] == QLatin1Char('\'')) {
                writer.Literal('\'');
                i += 2;
                continue;
            }
            return i + 1;
        }
        const QChar ch = qtPattern[i];
        const QChar low = LowSurrogateAfter(qtPattern, i);
        writer.LiteralText(ch, low);
        ++i;
    }
    // An unclosed quote takes the rest of the pattern.
    return i;
}

// The run of one letter that starts at `i`, as the formatter's element; returns the index after it.
int WriteLetterRun(PatternWriter &writer, const QString &qtPattern, int i)
{
    const int size = static_cast<int>(qtPattern.size());
    const QChar c = qtPattern[i];
    const int count = RunLength(qtPattern, i);
    const int capped4 = count > 4 ? 4 : count;
    const int capped2 = count > 2 ? 2 : count;
    const int capped3 = count > 3 ? 3 : count;
    // toLatin1 is exact here, since only ASCII letters reach this function.
    switch (c.toLatin1()) {
    case 'd':
        // Runs of d and M keep their length up to 4, so dddd stays the long day name and MMMM
        // becomes mmmm, the long month name.
        writer.Element(QByteArray(capped4, 'd'));
        break;
    case 'M':
        writer.Element(QByteArray(capped4, 'm'));
        break;
    case 'y':
        // Only exactly yy is two-digit; y, yyy and longer runs all become yyyy.
        writer.Element(count == 2 ? "yy" : "yyyy");
        break;
    case 'h':
    case 'H':
        // Both h and H become h; whether the hour reads on a 12-hour clock is left to the am/pm
        // marker the formatter finds.
        writer.Element(QByteArray(capped2, 'h'));
        break;
    case 'm':
        writer.Element(QByteArray(capped2, 'n'));
        break;
    case 's':
        writer.Element(QByteArray(capped2, 's'));
        break;
    case 'z':
        writer.Element(QByteArray(capped3, 'z'));
        break;
    case 'a':
    case 'A':
        writer.Element("ampm");
        // Qt's AP or ap marker: i moves on by one so that i + count also skips the p.
        if (i + count < size && (qtPattern[i + count] == QLatin1Char('p') || qtPattern[i + count] == QLatin1Char('P')))
            ++i;
        break;
    case 't': // time zone: the formatter has no such element
        break;
    default:
        // Any other letter stays a quoted literal, once per letter of the run.
        for (int k = 0; k < count; ++k)
            writer.Literal(c.toLatin1());
        break;
    }
    return i + count;
}

} // namespace

QByteArray ConvertQtPattern(const QString &qtPattern, char dateSeparator)
{
    PatternWriter writer;
    const int size = static_cast<int>(qtPattern.size());
    int i = 0;
    while (i < size) {
        const QChar c = qtPattern[i];
        if (c == QLatin1Char('\'')) {
            i = WriteQuoted(writer, qtPattern, i + 1);
        } else if (IsAsciiLetter(c)) {
            i = WriteLetterRun(writer, qtPattern, i);
        } else if (c == QLatin1Char('/') && dateSeparator == '/') {
            writer.Element("/");
            ++i;
        } else {
            // A : lands here too and is quoted, not turned into the time separator element.
            const QChar low = LowSurrogateAfter(qtPattern, i);
            writer.LiteralText(c, low);
            ++i;
        }
    }
    return writer.Take();
}

char FirstSeparator(const QString &qtPattern, char fallback)
{
    bool quoted = false;
    for (const QChar c : qtPattern) {
        if (c == QLatin1Char('\'')) {
            // A '' pair toggles twice and so changes nothing.
            quoted = !quoted;
            continue;
        }
        // "dd.MM.yyyy" gives '.', while "d MMMM yyyy" has no such character and gives the
        // fallback.
        if (quoted || c.unicode() >= 0x80 || IsAsciiLetter(c) || c.isDigit() || c.isSpace())
            continue;
        return static_cast<char>(c.unicode());
    }
    return fallback;
}

TimePatternTraits ReadTimePatternTraits(const QString &qtPattern)
{
    TimePatternTraits traits;
    int hourAt = -1;
    int markerAt = -1;
    bool quoted = false;
    for (int i = 0; i < qtPattern.size(); ++i) {
        const QChar c = qtPattern[i];
        if (c == QLatin1Char('\'')) {
            quoted = !quoted;
        } else if (quoted) {
            continue;
        } else if ((c == QLatin1Char('h') || c == QLatin1Char('H')) && hourAt < 0) {
            hourAt = i;
            traits.hourLeadingZero = RunLength(qtPattern, i) >= 2;
        } else if ((c == QLatin1Char('a') || c == QLatin1Char('A')) && markerAt < 0) {
            markerAt = i;
        }
    }
    // A marker alone makes a 12-hour clock, even with no hour letter.
    traits.twelveHourClock = markerAt >= 0;
    // "AP h:mm" puts the marker in front; both positions must be found for this to be true.
    traits.markerInFront = markerAt >= 0 && hourAt >= 0 && markerAt < hourAt;
    return traits;
}

QByteArray BuildTimePattern(const TimePatternTraits &traits, bool withSeconds)
{
    QByteArray pattern;
    // Leading zero, 12-hour clock, marker behind, with seconds gives "hh:mm:ss AMPM"; marker in
    // front without seconds gives "AMPM h:mm". The : element writes the settings' time separator.
    if (traits.twelveHourClock && traits.markerInFront)
        pattern += "AMPM ";
    pattern += traits.hourLeadingZero ? "hh" : "h";
    pattern += withSeconds ? ":mm:ss" : ":mm";
    if (traits.twelveHourClock && !traits.markerInFront)
        pattern += " AMPM";
    return pattern;
}

QByteArray TranslateEras(const QByteArray &pattern, int calendarType, bool cjkLanguage)
{
    const bool eraCalendar = calendarType >= 3 && calendarType <= 5;
    if (!eraCalendar && !cjkLanguage)
        return pattern;

    QByteArray out;
    const char *p = pattern.constData();
    const char *end = p + pattern.size();
    char quote = 0;
    while (p < end) {
        const int length = Utf8CharLength(p, end);
        const char c = *p;
        if (length > 1 || !IsAsciiByte(c)) {
            out.append(p, length);
            p += length;
            continue;
        }
        // Quoted text is literal and keeps its letters.
        if (quote) {
            if (c == quote)
                quote = 0;
            out += c;
            ++p;
            continue;
        }
        if (c == '\'' || c == '"') {
            quote = c;
            out += c;
            ++p;
            continue;
        }
        const char lower = LowerAscii(c);
        // On a calendar without eras only g and G outside quotes are removed; every other byte is
        // copied.
        if (!eraCalendar) {
            if (lower != 'g')
                out += c;
            ++p;
            continue;
        }
        // gg becomes ggg; a single g is copied as it stands.
        if (lower == 'g' && p + 1 < end && LowerAscii(p[1]) == 'g') {
            out += "ggg";
            p += 2;
        } else if (lower == 'y') {
            int run = 0;
            // Counts at most four y: yyyy gives eeee, yy gives ee, y gives e. yyy consumes two as
            // ee and leaves its third y for the next pass, giving eee.
            while (run < 4 && p + run < end && LowerAscii(p[run]) == 'y')
                ++run;
            if (run == 4) {
                out += "eeee";
            } else if (run >= 2) {
                out += "ee";
                run = 2;
            } else {
                out += 'e';
            }
            p += run;
        } else {
            out += c;
            ++p;
        }
    }
    return out;
}
