// Date texts read as SQL Server reads them into a datetime under its default language.
#include "data/sqlite/SqliteDialect.h"

#include "base/Exception.h"

#include <QDate>
#include <QRegularExpression>

namespace {

[[noreturn]] void ThrowUnreadableDate()
{
    throw EOleException(QStringLiteral("Conversion failed when converting date and/or time from character string."),
                        ResultCode::Conversion, 241);
}

[[noreturn]] void ThrowDateOutOfRange()
{
    throw EOleException(QStringLiteral("The conversion of a varchar data type to a datetime data type resulted in an out-of-range value."),
                        ResultCode::Conversion, 242);
}

// 49 gives 2049; 50 gives 1950.
int TwoDigitYear(int year)
{
    return year < 50 ? 2000 + year : 1900 + year;
}

struct DateFields {
    int year = 0;
    int month = 0;
    int day = 0;
};

DateFields ParseDatePart(const QString &datePart, bool *isoDashed)
{
    // The backreference \2 demands the same separator twice, so 2018-12/03 matches none of the
    // forms.
    static const QRegularExpression yearFirst(QStringLiteral(R"(^(\d{4})([/.-])(\d{1,2})\2(\d{1,2})$)"));
    static const QRegularExpression monthFirst(QStringLiteral(R"(^(\d{1,2})([/.-])(\d{1,2})\2(\d{4}|\d{2})$)"));
    static const QRegularExpression unseparated(QStringLiteral(R"(^(\d{2}|\d{4})(\d{2})(\d{2})$)"));

    *isoDashed = false;
    if (const auto m = yearFirst.match(datePart); m.hasMatch()) {
        *isoDashed = m.captured(2) == QLatin1String("-");
        return {m.captured(1).toInt(), m.captured(3).toInt(), m.captured(4).toInt()};
    }
    if (const auto m = monthFirst.match(datePart); m.hasMatch()) {
        const QString year = m.captured(4);
        // Month first: 12/3/18 gives 2018-12-03.
        return {year.size() == 2 ? TwoDigitYear(year.toInt()) : year.toInt(), m.captured(1).toInt(), m.captured(3).toInt()};
    }
    // Six or eight digits: 181203 and 20181203 both give 2018-12-03; for eight digits the regex
    // backtracks from the two-digit year.
    if (const auto m = unseparated.match(datePart); m.hasMatch()) {
        const QString year = m.captured(1);
        return {year.size() == 2 ? TwoDigitYear(year.toInt()) : year.toInt(), m.captured(2).toInt(), m.captured(3).toInt()};
    }
    // Any other shape throws, an empty date part included.
    ThrowUnreadableDate();
}

struct TimeFields {
    int hour = 0;
    int minute = 0;
    int second = 0;
    int millisecond = 0;
};

TimeFields ParseTimePart(const QString &timePart)
{
    static const QRegularExpression time(QStringLiteral(R"(^(\d{1,2}):(\d{1,2})(?::(\d{1,2})(?:\.(\d{1,3}))?)?$)"));
    const auto m = time.match(timePart);
    if (!m.hasMatch())
        ThrowUnreadableDate();
    // An absent seconds group captures empty text, which toInt reads as 0.
    TimeFields fields{m.captured(1).toInt(), m.captured(2).toInt(), m.captured(3).toInt(), 0};
    if (m.hasCaptured(4))
        fields.millisecond = m.captured(4).leftJustified(3, u'0').toInt();
    return fields;
}

} // namespace

QString ParseSqlServerDateText(const QString &text)
{
    const QString trimmed = text.trimmed();
    if (trimmed.isEmpty())
        ThrowUnreadableDate();

    QString datePart = trimmed;
    QString timePart;
    bool timeAfterT = false;
    // A blank splits date from time first; only a text without blanks is split at a T, in either
    // case.
    if (const qsizetype blank = trimmed.indexOf(QRegularExpression(QStringLiteral(R"(\s)"))); blank >= 0) {
        datePart = trimmed.left(blank);
        timePart = trimmed.mid(blank).trimmed();
    } else if (const qsizetype t = trimmed.indexOf(u'T', 0, Qt::CaseInsensitive); t >= 0) {
        datePart = trimmed.left(t);
        timePart = trimmed.mid(t + 1);
        timeAfterT = true;
    }

    bool isoDashed = false;
    const DateFields date = ParseDatePart(datePart, &isoDashed);
    // "20181203T10:00" and "2018-12-03T" both throw error 241.
    if (timeAfterT && (!isoDashed || timePart.isEmpty()))
        ThrowUnreadableDate();
    const TimeFields time = timePart.isEmpty() ? TimeFields{} : ParseTimePart(timePart);

    // QDate rejects February 30 and month 13, which throw error 242 rather than 241.
    if (date.year < 1753 || date.year > 9999 || !QDate(date.year, date.month, date.day).isValid())
        ThrowDateOutOfRange();
    if (time.hour > 23 || time.minute > 59 || time.second > 59)
        ThrowDateOutOfRange();

    // Fixed widths give one text per datetime.
    return QString::asprintf("%04d-%02d-%02d %02d:%02d:%02d.%03d", date.year, date.month, date.day, time.hour, time.minute,
                             time.second, time.millisecond);
}
