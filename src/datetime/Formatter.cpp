/*
 * Renders a decoded date-time value as text by walking a pattern byte by byte and sending each
 * element to a date, time or other handler. DateTimeFormatter decodes the value once in its
 * constructor and keeps a reference to the settings, which must outlive it. All output goes
 * through one BoundedOutput, which stops taking text at MaxFormattedLength bytes. The c, t, ddddd
 * and dddddd elements format a settings pattern in place by re-entering AppendFormat, and m_level
 * allows only one such extra level, so a settings pattern that refers to itself cannot recurse.
 * Hour and am/pm elements share a 12-hour flag that belongs to one pattern level.
 */
#include "datetime/Formatter.h"

#include "datetime/Utf8.h"

#include <cstdio>
#include <cstring>

namespace {

// Accumulates the result up to the length limit; the first thing that does not fit ends the
// output, cut at a character boundary, so the result is always a prefix of the full text.
class BoundedOutput {
public:
    void Append(const char *text, qsizetype length)
    {
        // Once anything has been cut, later pieces are dropped even when they would fit, which
        // keeps the result a prefix.
        if (m_full)
            return;
        const qsizetype room = MaxFormattedLength - m_bytes.size();
        // A piece that exactly fills the room does not set the flag; the next non-empty piece
        // finds room 0, appends nothing and sets it.
        if (length <= room) {
            m_bytes.append(text, length);
            return;
        }
        // Takes whole UTF-8 characters while they fit: with room 4 and the text "ab" followed by a
        // 3-byte character, fits stops at 2 and the character is left out.
        qsizetype fits = 0;
        while (fits < length) {
            const int charLength = Utf8CharLength(text + fits, text + length);
            if (fits + charLength > room)
                break;
            fits += charLength;
        }
        m_bytes.append(text, fits);
        m_full = true;
    }
    void Append(const QByteArray &text) { Append(text.constData(), text.size()); }
    void Append(char c) { Append(&c, 1); }
    void AppendNumber(int value, int minDigits)
    {
        char digits[16];
        // %0*d pads with zeros up to minDigits: 7 with 2 gives "07", while 2024 with 2 stays
        // "2024". The length that snprintf returns is what gets appended.
        const int length = std::snprintf(digits, sizeof digits, "%0*d", minDigits, value);
        Append(digits, length);
    }
    bool Full() const { return m_full; }
    // Format calls this once, after the whole pattern has been written.
    QByteArray Take() { return std::move(m_bytes); }

private:
    QByteArray m_bytes;
    bool m_full = false;
};

char UpperAscii(char c)
{
    return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c;
}

// word must be in upper case, since only the pattern byte is folded; '/' compares unchanged. False
// when the pattern ends before the word does.
bool StartsWithNoCase(const char *p, const char *end, const char *word)
{
    for (; *word; ++word, ++p) {
        if (p >= end || UpperAscii(*p) != *word)
            return false;
    }
    return true;
}

// Whether an hour element reads on a 12-hour clock: the first a/A outside quoted text after
// it, ahead of any further hour letter, must start one of the am/pm markers.
bool MarkerFollowsHour(const char *p, const char *end)
{
    // Examples: "hh:nn am/pm" gives true; "h 'am' aaaa" skips the quoted am and finds aaaa, which
    // is no marker, so false; "h:nn h am/pm" stops at the second h with false.
    char quote = 0;
    while (p < end && *p) {
        const int length = Utf8CharLength(p, end);
        const char c = *p;
        p += length;
        // Multibyte characters and non-ASCII bytes are stepped over, so they are never taken for
        // quotes or letters.
        if (length > 1 || !IsAsciiByte(c))
            continue;
        if (quote) {
            if (c == quote)
                quote = 0;
        } else if (c == '\'' || c == '"') {
            quote = c;
        } else if (c == 'a' || c == 'A') {
            const char *marker = p - 1;
            return StartsWithNoCase(marker, end, "AM/PM") || StartsWithNoCase(marker, end, "A/P")
                || StartsWithNoCase(marker, end, "AMPM");
        } else if (c == 'h' || c == 'H') {
            return false;
        }
    }
    return false;
}

class DateTimeFormatter {
public:
    // DecodeDateTime runs here, so a value it rejects throws before any output is built.
    DateTimeFormatter(const TFormatSettings &settings, TDateTime value)
        : m_settings(settings), m_fields(DecodeDateTime(value))
    {
    }

    QByteArray Format(const QByteArray &pattern)
    {
        AppendFormat(pattern.isEmpty() ? QByteArray("c") : pattern);
        return m_output.Take();
    }

private:
    // The top-level pattern runs at level 1; a pattern formatted in place runs at level 2,
    // where a further reference writes nothing.
    bool MayFormatInPlace() const { return m_level < 2; }

    void AppendFormat(const QByteArray &pattern)
    {
        if (!MayFormatInPlace())
            return;
        ++m_level;
        FormatLevel(pattern.constData(), pattern.constData() + pattern.size());
        --m_level;
    }

    void FormatLevel(const char *p, const char *end)
    {
        // Holds the last ASCII letter token, which decides whether m means minutes. Non-letters
        // such as ':' or a space leave it unchanged, so the m run in "h:mm" and in "h mm" is
        // minutes; a non-ASCII character resets it.
        char lastLetter = ' ';
        // Local to each level, so a pattern formatted in place decides its own clock.
        bool twelveHourClock = false;
        // Stopping at a NUL byte also means token is never 0 below, where strchr would match the
        // terminator of its string.
        while (p < end && *p && !m_output.Full()) {
            const int charLength = Utf8CharLength(p, end);
            if (charLength > 1 || !IsAsciiByte(*p)) {
                m_output.Append(p, charLength);
                p += charLength;
                lastLetter = ' ';
                continue;
            }
            const char starter = *p++;
            char token = UpperAscii(starter);
            if (token >= 'A' && token <= 'Z') {
                // An m right after an hour is the minute.
                if (token == 'M' && lastLetter == 'H')
                    token = 'N';
                lastLetter = token;
            }
            if (std::strchr("YGEMDHNSZTC", token)) {
                int count = 1;
                // The run counts bytes equal to starter in its own case, so "Mm" is two one-letter
                // elements; an m run after an hour keeps starter m but carries token N.
                for (; p < end && *p == starter; ++p)
                    ++count;
                // Letters that are no date element are the time elements H, N, S, Z, T and C.
                if (!AppendDateElement(token, count))
                    AppendTimeElement(token, count, p, end, twelveHourClock);
            } else {
                p = AppendOther(token, starter, p, end, twelveHourClock);
            }
        }
    }

    // The date elements (years, eras, months, days); false for any other letter.
    bool AppendDateElement(char token, int count)
    {
        const DateTimeFields &f = m_fields;
        switch (token) {
        case 'Y':
            // y and yy give the two-digit year (2024 gives 24, 2005 gives 05); three or more
            // letters give at least four digits (year 5 gives 0005).
            if (count <= 2)
                m_output.AppendNumber(f.year % 100, 2);
            else
                m_output.AppendNumber(f.year, 4);
            return true;
        case 'G':
            if (const TEra *era = EraOfValue())
                m_output.Append(era->name);
            return true;
        case 'E': {
            const TEra *era = EraOfValue();
            // Without an era the plain year is written.
            m_output.AppendNumber(era ? f.year - era->yearOffset : f.year, count >= 2 ? 2 : 1);
            return true;
        }
        case 'M':
            if (count <= 2)
                m_output.AppendNumber(f.month, count);
            else if (count == 3)
                m_output.Append(m_settings.shortMonthNames.value(f.month - 1));
            else
                m_output.Append(m_settings.longMonthNames.value(f.month - 1));
            return true;
        case 'D':
            if (count <= 2)
                m_output.AppendNumber(f.day, count);
            else if (count == 3)
                m_output.Append(m_settings.shortDayNames.value(f.dayOfWeek - 1));
            else if (count == 4)
                m_output.Append(m_settings.longDayNames.value(f.dayOfWeek - 1));
            else if (count == 5)
                AppendFormat(m_settings.shortDateFormat);
            else
                AppendFormat(m_settings.longDateFormat);
            return true;
        default:
            return false;
        }
    }

    // The time elements (hours, minutes, seconds, milliseconds, the time and the whole value);
    // `p` is where the pattern reads on, for the hour's look at a following am/pm marker.
    void AppendTimeElement(char token, int count, const char *p, const char *end, bool &twelveHourClock)
    {
        const DateTimeFields &f = m_fields;
        switch (token) {
        case 'H': {
            // Once set, by this hour or by an earlier marker at the same level, the flag stays on
            // for later hours.
            if (!twelveHourClock)
                twelveHourClock = MarkerFollowsHour(p, end);
            int hour = f.hour;
            if (twelveHourClock) {
                // 0 becomes 12, 13 becomes 1, 12 stays 12.
                if (hour == 0)
                    hour = 12;
                else if (hour > 12)
                    hour -= 12;
            }
            // hhh and longer still give two digits minimum.
            m_output.AppendNumber(hour, count > 2 ? 2 : count);
            break;
        }
        case 'N':
            m_output.AppendNumber(f.minute, count > 2 ? 2 : count);
            break;
        case 'S':
            m_output.AppendNumber(f.second, count > 2 ? 2 : count);
            break;
        case 'Z':
            // With 5 ms, z gives "5" and zzz gives "005".
            m_output.AppendNumber(f.msec, count > 3 ? 3 : count);
            break;
        case 'T':
            // t is the short time pattern, tt and longer the long one.
            AppendFormat(count == 1 ? m_settings.shortTimeFormat : m_settings.longTimeFormat);
            break;
        case 'C':
            // Checked here as well as in AppendFormat so that at level 2 the joining space is not
            // written on its own.
            if (MayFormatInPlace()) {
                AppendFormat(m_settings.shortDateFormat);
                // Milliseconds are not checked, so 00:00:00.500 writes the date alone.
                if (f.hour != 0 || f.minute != 0 || f.second != 0) {
                    m_output.Append(' ');
                    AppendFormat(m_settings.longTimeFormat);
                }
            }
            break;
        default:
            break;
        }
    }

    // Markers, separators, quoted text and every other character; returns where the pattern
    // reads on.
    const char *AppendOther(char token, char starter, const char *p, const char *end, bool &twelveHourClock)
    {
        switch (token) {
        case 'A':
            return AppendMarker(p - 1, end, twelveHourClock);
        case '/':
            if (m_settings.dateSeparator != 0)
                m_output.Append(m_settings.dateSeparator);
            return p;
        case ':':
            if (m_settings.timeSeparator != 0)
                m_output.Append(m_settings.timeSeparator);
            return p;
        case '\'':
        case '"': {
            const char *text = p;
            // Copies up to the same quote character that opened the text; the other quote
            // character is literal inside, and an unclosed quote runs to the end of the pattern.
            while (p < end && *p && *p != starter)
                p += Utf8CharLength(p, end);
            m_output.Append(text, p - text);
            return p < end && *p == starter ? p + 1 : p;
        }
        default:
            // Letters with no element, digits and punctuation are copied as written, in their own
            // case.
            m_output.Append(starter);
            return p;
        }
    }

    // The element that starts with a/A at `at`; returns where the pattern reads on.
    const char *AppendMarker(const char *at, const char *end, bool &twelveHourClock)
    {
        // Hours 12 to 23 are afternoon.
        const bool afternoon = m_fields.hour >= 12;
        if (StartsWithNoCase(at, end, "AM/PM")) {
            // The marker text comes from the pattern, so its case is kept: am/pm gives am or pm,
            // AM/PM gives AM or PM.
            m_output.Append(at + (afternoon ? 3 : 0), 2);
            twelveHourClock = true;
            return at + 5;
        }
        if (StartsWithNoCase(at, end, "A/P")) {
            m_output.Append(at + (afternoon ? 2 : 0), 1);
            twelveHourClock = true;
            return at + 3;
        }
        if (StartsWithNoCase(at, end, "AMPM")) {
            m_output.Append(afternoon ? m_settings.timePMString : m_settings.timeAMString);
            twelveHourClock = true;
            return at + 4;
        }
        // AAAA is tried before AAA, which would match its first three letters; aaaaa gives the
        // long day name followed by a literal a.
        if (StartsWithNoCase(at, end, "AAAA")) {
            m_output.Append(m_settings.longDayNames.value(m_fields.dayOfWeek - 1));
            return at + 4;
        }
        if (StartsWithNoCase(at, end, "AAA")) {
            m_output.Append(m_settings.shortDayNames.value(m_fields.dayOfWeek - 1));
            return at + 3;
        }
        m_output.Append(*at);
        return at + 1;
    }

    // The last era that has begun by the value's day, if the calendar has eras.
    const TEra *EraOfValue() const
    {
        const TEra *found = nullptr;
        // An era whose start has a time of day counts only from the following day, since the day
        // value is midnight.
        const TDateTime day = EncodeDate(m_fields.year, m_fields.month, m_fields.day);
        for (const TEra &era : m_settings.eras) {
            // Keeps the last match in list order, which is the latest begun era only because the
            // list is ascending by start.
            if (era.start <= day)
                found = &era;
        }
        return found;
    }

    // Only a reference: the settings must outlive the formatter.
    const TFormatSettings &m_settings;
    DateTimeFields m_fields;
    BoundedOutput m_output;
    // 0 before Format, 1 while the caller's pattern runs, 2 inside a pattern formatted in place.
    int m_level = 0;
};

} // namespace

QByteArray FormatDateTime(const QByteArray &pattern, TDateTime value, const TFormatSettings &settings)
{
    return DateTimeFormatter(settings, value).Format(pattern);
}

QByteArray FormatDateTime(const QByteArray &pattern, TDateTime value)
{
    // The shared snapshot keeps these settings alive for the whole call even if another thread
    // replaces them.
    const std::shared_ptr<const TFormatSettings> settings = FormatSettings();
    return FormatDateTime(pattern, value, *settings);
}

QString FormatDateTimeText(const QString &pattern, TDateTime value)
{
    return QString::fromUtf8(FormatDateTime(pattern.toUtf8(), value));
}
