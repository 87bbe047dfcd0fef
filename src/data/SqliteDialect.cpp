/*
 * Rewrites a SQL Server statement into SQLite's dialect over its token list. Rewrite keeps one
 * output text per token and one text appended after it; each pass edits only these, and Text joins
 * them. The passes read the original tokens, except UnicodeTextPrefix, which reads m_output. Date
 * texts compared with known date columns are normalized by ParseSqlServerDateText, which throws
 * EOleException with SQL Server's conversion messages for unreadable or out-of-range dates.
 */
#include "data/SqliteDialect.h"

#include "base/Exception.h"
#include "data/SqlTokenizer.h"

#include <QDate>
#include <QRegularExpression>
#include <algorithm>
#include <vector>

namespace {

// ---- date texts ----------------------------------------------------------------------------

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

int TwoDigitYear(int year)
{
    // Two-digit years pivot at 50: 49 gives 2049, 50 gives 1950.
    return year < 50 ? 2000 + year : 1900 + year;
}

struct DateFields {
    int year = 0;
    int month = 0;
    int day = 0;
};

// *isoDashed tells the caller whether a T time part may follow.
DateFields ParseDatePart(const QString &datePart, bool *isoDashed)
{
    // The backreference \2 requires the same separator twice, so yyyy/mm-dd matches none of the
    // forms and is unreadable.
    static const QRegularExpression yearFirst(QStringLiteral(R"(^(\d{4})([/.-])(\d{1,2})\2(\d{1,2})$)"));
    // The first field is taken as the month and the second as the day, with a two- or four-digit
    // year last.
    static const QRegularExpression monthFirst(QStringLiteral(R"(^(\d{1,2})([/.-])(\d{1,2})\2(\d{4}|\d{2})$)"));
    // Six or eight digits without separators, read as yymmdd or yyyymmdd.
    static const QRegularExpression unseparated(QStringLiteral(R"(^(\d{2}|\d{4})(\d{2})(\d{2})$)"));

    *isoDashed = false;
    if (const auto m = yearFirst.match(datePart); m.hasMatch()) {
        *isoDashed = m.captured(2) == QLatin1String("-");
        return {m.captured(1).toInt(), m.captured(3).toInt(), m.captured(4).toInt()};
    }
    if (const auto m = monthFirst.match(datePart); m.hasMatch()) {
        const QString year = m.captured(4);
        return {year.size() == 2 ? TwoDigitYear(year.toInt()) : year.toInt(), m.captured(1).toInt(), m.captured(3).toInt()};
    }
    if (const auto m = unseparated.match(datePart); m.hasMatch()) {
        const QString year = m.captured(1);
        return {year.size() == 2 ? TwoDigitYear(year.toInt()) : year.toInt(), m.captured(2).toInt(), m.captured(3).toInt()};
    }
    // No form matched, so the text is not a date.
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
    // Hours and minutes are required; seconds are optional, and a fraction is allowed only after
    // seconds.
    static const QRegularExpression time(QStringLiteral(R"(^(\d{1,2}):(\d{1,2})(?::(\d{1,2})(?:\.(\d{1,3}))?)?$)"));
    const auto m = time.match(timePart);
    if (!m.hasMatch())
        ThrowUnreadableDate();
    TimeFields fields{m.captured(1).toInt(), m.captured(2).toInt(), m.captured(3).toInt(), 0};
    if (m.hasCaptured(4))
        fields.millisecond = m.captured(4).leftJustified(3, u'0').toInt();
    return fields;
}

// ---- token navigation ----------------------------------------------------------------------

class Rewrite {
public:
    // m_output starts as each token's own text and m_appended as empty texts, so Text gives the
    // input back until a pass edits them.
    explicit Rewrite(const QString &sql) : m_tokens(TokenizeSql(sql))
    {
        m_output.reserve(m_tokens.size());
        for (const SqlToken &token : m_tokens)
            m_output.push_back(token.text);
        m_appended.resize(m_tokens.size());
    }

    bool HasUnterminatedToken() const
    {
        return std::any_of(m_tokens.cbegin(), m_tokens.cend(), [](const SqlToken &token) { return !token.terminated; });
    }

    void TopToLimit();
    void IsNullToIfNull();
    void DateTexts(const QSet<QString> &dateColumns);
    void UnicodeTextPrefix();
    void BracketsWithDoubledClosing();

    QString Text() const
    {
        QString result;
        for (qsizetype i = 0; i < m_tokens.size(); ++i)
            result += m_output[i] + m_appended[i];
        return result;
    }

private:
    // Returns -1 when only trivia remains; IsAt, IsName and IsDateTextCandidate treat -1 as no
    // match.
    qsizetype NextSignificant(qsizetype i) const
    {
        for (++i; i < m_tokens.size(); ++i)
            if (!m_tokens[i].IsTrivia())
                return i;
        return -1;
    }

    qsizetype PreviousSignificant(qsizetype i) const
    {
        for (--i; i >= 0; --i)
            if (!m_tokens[i].IsTrivia())
                return i;
        return -1;
    }

    bool IsAt(qsizetype i, SqlTokenKind kind, QStringView text) const { return i >= 0 && m_tokens[i].Is(kind, text); }
    bool IsOperatorAt(qsizetype i, QStringView text) const { return IsAt(i, SqlTokenKind::Operator, text); }
    bool IsKeywordAt(qsizetype i, QStringView text) const { return IsAt(i, SqlTokenKind::Identifier, text); }

    bool IsName(qsizetype i) const
    {
        return i >= 0 && (m_tokens[i].kind == SqlTokenKind::Identifier || m_tokens[i].kind == SqlTokenKind::QuotedIdentifier);
    }

    QString NameOf(qsizetype i) const
    {
        const SqlToken &token = m_tokens[i];
        if (token.kind != SqlTokenKind::QuotedIdentifier)
            return token.text.toLower();
        const QChar closing = token.text.startsWith(u'[') ? QChar(u']') : QChar(u'"');
        // An unterminated quoted name has no closing mark to drop.
        QString name = token.text.mid(1, token.text.size() - (token.terminated ? 2 : 1));
        // Doubled closing marks are halved and the result lowered, so [Paid]]At] gives paid]at.
        name.replace(QString(2, closing), QString(closing));
        return name.toLower();
    }

    bool IsDateTextCandidate(qsizetype i) const
    {
        return i >= 0 && m_tokens[i].kind == SqlTokenKind::Text && m_tokens[i].terminated;
    }

    // An operator that would make a literal next to it part of a larger expression.
    bool IsArithmeticAt(qsizetype i) const
    {
        static const char16_t *const operators[] = {u"+", u"-", u"*", u"/", u"%", u"||", u"&", u"|", u"^"};
        for (const char16_t *op : operators)
            if (IsOperatorAt(i, op))
                return true;
        return IsKeywordAt(i, u"collate");
    }

    // Is the name ending at token i (the last part of a possibly qualified name) a date column?
    bool IsDateColumnEndingAt(qsizetype i, const QSet<QString> &dateColumns) const
    {
        // A name followed by ( is a function call, not a column.
        if (!IsName(i) || IsOperatorAt(NextSignificant(i), u"("))
            return false;
        // NameOf lowers the name, so dateColumns must hold lowercase names to match.
        return dateColumns.contains(NameOf(i));
    }

    // Is the name starting at token i a date column? Returns the index of its last part in *end.
    bool IsDateColumnStartingAt(qsizetype i, const QSet<QString> &dateColumns, qsizetype *end) const
    {
        if (!IsName(i))
            return false;
        qsizetype last = i;
        // Walks a.b.c forward across dot operators so the last name is the column; a dot followed
        // by anything but a name means no column.
        for (;;) {
            const qsizetype dot = NextSignificant(last);
            if (!IsOperatorAt(dot, u"."))
                break;
            const qsizetype part = NextSignificant(dot);
            if (!IsName(part))
                return false;
            last = part;
        }
        *end = last;
        return IsDateColumnEndingAt(last, dateColumns);
    }

    void ConvertDateText(qsizetype i)
    {
        // The result starts with a quote and has no N prefix, so UnicodeTextPrefix leaves it as it
        // is.
        m_output[i] = QLatin1Char('\'') + ParseSqlServerDateText(SqlTextValue(m_tokens[i])) + QLatin1Char('\'');
    }

    void DateTextsOfComparison(qsizetype op, const QSet<QString> &dateColumns);
    void DateTextsOfBetween(qsizetype between, const QSet<QString> &dateColumns);
    void DateTextsOfInList(qsizetype in, const QSet<QString> &dateColumns);

    QList<SqlToken> m_tokens;
    std::vector<QString> m_output;   // what each token becomes
    std::vector<QString> m_appended; // text inserted after each token
};

void Rewrite::TopToLimit()
{
    // Every SELECT is examined, including those in subqueries.
    for (qsizetype select = 0; select < m_tokens.size(); ++select) {
        if (!IsKeywordAt(select, u"select"))
            continue;
        qsizetype beforeTop = select;
        qsizetype top = NextSignificant(select);
        // TOP may follow DISTINCT or ALL; the keyword stays and only the TOP clause is moved.
        if (IsKeywordAt(top, u"distinct") || IsKeywordAt(top, u"all")) {
            beforeTop = top;
            top = NextSignificant(top);
        }
        if (!IsKeywordAt(top, u"top"))
            continue;

        qsizetype last = NextSignificant(top);
        QString count;
        // Only a literal count is moved, as in TOP 5 or TOP (5); a variable or an expression
        // leaves this SELECT unchanged.
        if (last >= 0 && m_tokens[last].kind == SqlTokenKind::Number) {
            count = m_tokens[last].text;
        } else if (IsOperatorAt(last, u"(")) {
            const qsizetype number = NextSignificant(last);
            const qsizetype closing = NextSignificant(number);
            if (number < 0 || m_tokens[number].kind != SqlTokenKind::Number || !IsOperatorAt(closing, u")"))
                continue;
            count = m_tokens[number].text;
            last = closing;
        } else {
            continue;
        }
        const qsizetype afterCount = NextSignificant(last);
        // TOP with PERCENT or WITH after its count is left as written.
        if (IsKeywordAt(afterCount, u"percent") || IsKeywordAt(afterCount, u"with"))
            continue;

        // Clears TOP, the count, any parentheses and one whitespace after them: SELECT TOP 5 a
        // becomes SELECT a.
        for (qsizetype i = top; i <= last; ++i)
            m_output[i].clear();
        if (last + 1 < m_tokens.size() && m_tokens[last + 1].kind == SqlTokenKind::Whitespace)
            m_output[last + 1].clear();

        // The SELECT ends at the closing parenthesis of its level, a semicolon, the next member
        // of a compound select, or the end of the text. LIMIT goes after its last token, so that
        // a trailing comment does not swallow it.
        qsizetype lastOfSelect = beforeTop;
        // lastOfSelect starts at SELECT or DISTINCT, so a SELECT with nothing after the count
        // still gets LIMIT after that keyword.
        int depth = 0;
        for (qsizetype i = last + 1; i < m_tokens.size(); ++i) {
            if (m_tokens[i].IsTrivia())
                continue;
            if (IsOperatorAt(i, u"(")) {
                ++depth;
            } else if (IsOperatorAt(i, u")")) {
                // A ) at depth zero closes the enclosing subquery: (SELECT TOP 1 x FROM t) becomes
                // (SELECT x FROM t LIMIT 1).
                if (depth == 0)
                    break;
                --depth;
            } else if (depth == 0
                       && (IsOperatorAt(i, u";") || IsKeywordAt(i, u"union") || IsKeywordAt(i, u"except") || IsKeywordAt(i, u"intersect"))) {
                break;
            }
            lastOfSelect = i;
        }
        // Appended text follows the token's own output, so another pass that rewrites the same
        // token keeps the LIMIT.
        m_appended[lastOfSelect] += QStringLiteral(" LIMIT ") + count;
    }
}

void Rewrite::IsNullToIfNull()
{
    for (qsizetype i = 0; i < m_tokens.size(); ++i) {
        // Only a call is renamed, not a qualified name ending in isnull and not a column named
        // isnull.
        if (IsKeywordAt(i, u"isnull") && IsOperatorAt(NextSignificant(i), u"(") && !IsOperatorAt(PreviousSignificant(i), u"."))
            m_output[i] = QStringLiteral("IFNULL");
    }
}

void Rewrite::DateTextsOfComparison(qsizetype op, const QSet<QString> &dateColumns)
{
    // Either order is handled, col = 'text' or 'text' = col; a text with arithmetic on its far
    // side belongs to a larger expression and is left alone.
    const qsizetype left = PreviousSignificant(op);
    const qsizetype right = NextSignificant(op);
    if (IsDateTextCandidate(right) && IsDateColumnEndingAt(left, dateColumns) && !IsArithmeticAt(NextSignificant(right))) {
        ConvertDateText(right);
        return;
    }
    qsizetype columnEnd = -1;
    // With the text on the left, the column may be a qualified name, so it is read forward from
    // right.
    if (IsDateTextCandidate(left) && !IsArithmeticAt(PreviousSignificant(left)) && IsDateColumnStartingAt(right, dateColumns, &columnEnd))
        ConvertDateText(left);
}

void Rewrite::DateTextsOfBetween(qsizetype between, const QSet<QString> &dateColumns)
{
    qsizetype column = PreviousSignificant(between);
    // For NOT BETWEEN the column precedes NOT.
    if (IsKeywordAt(column, u"not"))
        column = PreviousSignificant(column);
    if (!IsDateColumnEndingAt(column, dateColumns))
        return;
    const qsizetype low = NextSignificant(between);
    const qsizetype conjunction = NextSignificant(low);
    const qsizetype high = NextSignificant(conjunction);
    if (!IsKeywordAt(conjunction, u"and"))
        return;
    // The low bound needs no arithmetic check because AND was found right after it; the high bound
    // may still be followed by an operator.
    if (IsDateTextCandidate(low))
        ConvertDateText(low);
    if (IsDateTextCandidate(high) && !IsArithmeticAt(NextSignificant(high)))
        ConvertDateText(high);
}

void Rewrite::DateTextsOfInList(qsizetype in, const QSet<QString> &dateColumns)
{
    qsizetype column = PreviousSignificant(in);
    if (IsKeywordAt(column, u"not"))
        column = PreviousSignificant(column);
    const qsizetype opening = NextSignificant(in);
    if (!IsDateColumnEndingAt(column, dateColumns) || !IsOperatorAt(opening, u"("))
        return;
    // Only a plain list of texts: a subquery or an expression is left alone.
    std::vector<qsizetype> texts;
    // Each item must be a text followed by a comma or the closing parenthesis; anything else
    // returns before a single item is converted, so a list is converted whole or not at all.
    for (qsizetype i = NextSignificant(opening);; i = NextSignificant(i)) {
        if (!IsDateTextCandidate(i))
            return;
        texts.push_back(i);
        i = NextSignificant(i);
        if (IsOperatorAt(i, u")"))
            break;
        if (!IsOperatorAt(i, u","))
            return;
    }
    for (const qsizetype text : texts)
        ConvertDateText(text);
}

void Rewrite::DateTexts(const QSet<QString> &dateColumns)
{
    // An empty set cannot match any column, so the scan is skipped.
    if (dateColumns.isEmpty())
        return;
    // Each comparison is a single token, since the tokenizer joins two-character operators.
    static const char *const comparisons[] = {"=", "<>", "!=", "<", "<=", ">", ">=", "!<", "!>"};
    for (qsizetype i = 0; i < m_tokens.size(); ++i) {
        const SqlToken &token = m_tokens[i];
        if (token.kind == SqlTokenKind::Operator) {
            for (const char *op : comparisons) {
                if (token.text == QLatin1String(op)) {
                    DateTextsOfComparison(i, dateColumns);
                    break;
                }
            }
        } else if (token.Is(SqlTokenKind::Identifier, u"between")) {
            DateTextsOfBetween(i, dateColumns);
        } else if (token.Is(SqlTokenKind::Identifier, u"in")) {
            DateTextsOfInList(i, dateColumns);
        }
    }
}

void Rewrite::UnicodeTextPrefix()
{
    // SQLite texts are Unicode already and it does not know the N prefix.
    for (qsizetype i = 0; i < m_tokens.size(); ++i) {
        // A Text output that does not start with a quote still has its N; a converted date text
        // already starts with a quote.
        if (m_tokens[i].kind == SqlTokenKind::Text && !m_output[i].startsWith(u'\''))
            m_output[i] = m_output[i].mid(1);
    }
}

void Rewrite::BracketsWithDoubledClosing()
{
    // SQLite ends a [bracketed] name at its first ], so such a name is given in double quotes.
    for (qsizetype i = 0; i < m_tokens.size(); ++i) {
        const SqlToken &token = m_tokens[i];
        if (token.kind != SqlTokenKind::QuotedIdentifier || !token.terminated || !token.text.startsWith(u'[')
            || !token.text.contains(QLatin1String("]]")))
            continue;
        // [a]]b] becomes "a]b"; inner double quotes are doubled for the new quoting.
        QString name = token.text.mid(1, token.text.size() - 2);
        name.replace(QLatin1String("]]"), QLatin1String("]"));
        name.replace(QLatin1String("\""), QLatin1String("\"\""));
        m_output[i] = QLatin1Char('"') + name + QLatin1Char('"');
    }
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
    // A blank separates date from time; without one, a T does, as in yyyy-mm-ddThh:mm.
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
    // A T separator is accepted only after the dashed year-first form and only with a time after
    // it.
    if (timeAfterT && (!isoDashed || timePart.isEmpty()))
        ThrowUnreadableDate();
    // A text without a time part means midnight.
    const TimeFields time = timePart.isEmpty() ? TimeFields{} : ParseTimePart(timePart);

    // Years outside 1753 to 9999 and impossible days, such as month 13 or day 31 of a 30-day
    // month, count as out of range, not unreadable.
    if (date.year < 1753 || date.year > 9999 || !QDate(date.year, date.month, date.day).isValid())
        ThrowDateOutOfRange();
    if (time.hour > 23 || time.minute > 59 || time.second > 59)
        ThrowDateOutOfRange();

    // Always the fixed width form yyyy-mm-dd hh:mm:ss.fff, whose zero padding makes text order
    // match date order.
    return QString::asprintf("%04d-%02d-%02d %02d:%02d:%02d.%03d", date.year, date.month, date.day, time.hour, time.minute,
                             time.second, time.millisecond);
}

QString TranslateToSqlite(const QString &sql, const QSet<QString> &dateColumns)
{
    Rewrite rewrite(sql);
    // An unterminated text, name or comment would swallow whatever is added after it; the
    // statement goes as it is, and the database reports it.
    if (rewrite.HasUnterminatedToken())
        return sql;
    // The passes edit different tokens: TOP clauses, ISNULL calls, date texts, N prefixes and
    // bracketed names.
    rewrite.TopToLimit();
    rewrite.IsNullToIfNull();
    rewrite.DateTexts(dateColumns);
    rewrite.UnicodeTextPrefix();
    rewrite.BracketsWithDoubledClosing();
    return rewrite.Text();
}
