#include "data/sqlite/SqliteDialect.h"

#include "base/Exception.h"
#include "data/SqlTokenizer.h"
#include "data/sqlite/SqliteFunctions.h"
#include "data/ValueConversion.h"

#include <QDate>
#include <QHash>
#include <QRegularExpression>
#include <QStringList>
#include <algorithm>
#include <iterator>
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
    return year < 50 ? 2000 + year : 1900 + year;
}

struct DateFields {
    int year = 0;
    int month = 0;
    int day = 0;
};

DateFields ParseDatePart(const QString &datePart, bool *isoDashed)
{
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
        return {year.size() == 2 ? TwoDigitYear(year.toInt()) : year.toInt(), m.captured(1).toInt(), m.captured(3).toInt()};
    }
    if (const auto m = unseparated.match(datePart); m.hasMatch()) {
        const QString year = m.captured(1);
        return {year.size() == 2 ? TwoDigitYear(year.toInt()) : year.toInt(), m.captured(2).toInt(), m.captured(3).toInt()};
    }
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
    TimeFields fields{m.captured(1).toInt(), m.captured(2).toInt(), m.captured(3).toInt(), 0};
    if (m.hasCaptured(4))
        fields.millisecond = m.captured(4).leftJustified(3, u'0').toInt();
    return fields;
}

// ---- token navigation ----------------------------------------------------------------------

class Rewrite {
public:
    explicit Rewrite(const QString &sql) : m_tokens(TokenizeSql(sql))
    {
        m_output.reserve(m_tokens.size());
        for (const SqlToken &token : m_tokens)
            m_output.push_back(token.text);
        m_appended.resize(m_tokens.size());
        m_rewritten.resize(m_tokens.size());
        m_eligible.resize(m_tokens.size());
    }

    bool HasUnterminatedToken() const
    {
        return std::any_of(m_tokens.cbegin(), m_tokens.cend(), [](const SqlToken &token) { return !token.terminated; });
    }

    void TopToLimit();
    void IsNullToIfNull();
    void UnicodeTextPrefix();
    void BracketsWithDoubledClosing();
    void Comparisons(const SqliteColumns &columns);
    void GroupByTerms(const SqliteColumns &columns);
    void FullJoins(const SqliteColumns &columns);

    QString Text() const
    {
        QString result;
        for (qsizetype i = 0; i < m_tokens.size(); ++i)
            result += m_output[i] + m_appended[i];
        return result;
    }

private:
    // -1 stands for "past the end" and stays there: a scan that ran off the end of an unbalanced
    // statement must not start again at its first token.
    qsizetype NextSignificant(qsizetype i) const
    {
        if (i < 0)
            return -1;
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
        QString name = token.text.mid(1, token.text.size() - (token.terminated ? 2 : 1));
        name.replace(QString(2, closing), QString(closing));
        return name.toLower();
    }

    // An operator that would make an operand next to it part of a larger expression.
    bool IsTightAt(qsizetype i) const
    {
        static const char16_t *const operators[] = {u"+", u"-", u"*", u"/", u"%", u"||", u"&", u"|", u"^", u".", u"~"};
        for (const char16_t *op : operators)
            if (IsOperatorAt(i, op))
                return true;
        return IsKeywordAt(i, u"collate") || IsKeywordAt(i, u"escape");
    }

    // Keywords that can stand where an operand starts but name no column.
    bool IsReservedName(qsizetype i) const
    {
        static const char16_t *const words[] = {u"case", u"end", u"null", u"not", u"exists", u"select", u"cast", u"all",
                                                u"any", u"some", u"when", u"then", u"else", u"and", u"or", u"is",
                                                u"in", u"like", u"between", u"on", u"where", u"from"};
        if (m_tokens[i].kind != SqlTokenKind::Identifier)
            return false;
        for (const char16_t *word : words)
            if (m_tokens[i].Is(SqlTokenKind::Identifier, word))
                return true;
        return false;
    }

    enum class OperandKind { Other, Text, Number, Column };
    struct Operand {
        OperandKind kind = OperandKind::Other;
        qsizetype first = -1;
        qsizetype last = -1;
        QString name; // a column's last part, lower case
    };

    enum class Side { Left, Right };
    // The operand on one side of the comparison operator at `op`: a literal, a known column, or
    // nothing usable (an expression, a function call, a name bound tighter than the comparison).
    Operand OperandBeside(qsizetype op, Side side, const SqliteColumns &columns) const;
    Operand ColumnAt(qsizetype first, qsizetype last, const SqliteColumns &columns) const;

    // The text of a column reference: its names and dots, without the trivia between them.
    QString ColumnText(const Operand &column) const
    {
        QString text;
        for (qsizetype i = column.first; i <= column.last; ++i)
            if (!m_tokens[i].IsTrivia())
                text += m_output[i];
        return text;
    }

    bool Untouched(qsizetype first, qsizetype last) const
    {
        for (qsizetype i = first; i <= last; ++i)
            if (m_rewritten[i])
                return false;
        return true;
    }

    // Puts text in place of tokens first..last; what was appended after the last stays after it.
    void Replace(qsizetype first, qsizetype last, const QString &text)
    {
        for (qsizetype i = first; i <= last; ++i) {
            m_output[i].clear();
            m_rewritten[i] = true;
        }
        m_output[first] = text;
    }

    void AppendCollation(qsizetype i)
    {
        m_appended[i].prepend(QStringLiteral(" COLLATE RTRIM"));
        m_rewritten[i] = true;
    }

    // What the output holds for tokens first..last, with what was appended after them.
    QString Span(qsizetype first, qsizetype last) const
    {
        QString text;
        for (qsizetype i = first; i <= last; ++i)
            text += m_output[i] + m_appended[i];
        return text;
    }

    // The parenthesis that closes (or opens) the one at i, -1 when there is none.
    qsizetype MatchingClose(qsizetype open) const;
    qsizetype MatchingOpen(qsizetype close) const;
    bool FullJoinAt(qsizetype full, const SqliteColumns &columns, int number);

    void MarkEligibleClauses();
    void ReadTableAliases();
    // The table whose column a qualified reference names: "" for a subquery, null when unknown.
    QString TableOf(const Operand &column) const;
    bool MayUseAnIndex(const Operand &column, const SqliteColumns &columns) const;

    void Comparison(qsizetype op, const SqliteColumns &columns);
    void DateComparison(const Operand &column, QString op, const Operand &text, qsizetype first, qsizetype last);
    void TextComparison(qsizetype op, const Operand &left, const Operand &right, const SqliteColumns &columns);
    void Between(qsizetype between, const SqliteColumns &columns);
    void InList(qsizetype in, const SqliteColumns &columns);

    QList<SqlToken> m_tokens;
    std::vector<QString> m_output;   // what each token becomes
    std::vector<QString> m_appended; // text inserted after each token
    std::vector<bool> m_rewritten;   // part of a comparison rewritten already
    std::vector<bool> m_eligible;    // in a WHERE or ON clause, outside CASE: an index may serve
    QHash<QString, QString> m_tables; // alias or table name -> table name, "" for a subquery
    QSet<QString> m_ambiguousAliases;
};

void Rewrite::TopToLimit()
{
    for (qsizetype select = 0; select < m_tokens.size(); ++select) {
        if (!IsKeywordAt(select, u"select"))
            continue;
        qsizetype beforeTop = select;
        qsizetype top = NextSignificant(select);
        if (IsKeywordAt(top, u"distinct") || IsKeywordAt(top, u"all")) {
            beforeTop = top;
            top = NextSignificant(top);
        }
        if (!IsKeywordAt(top, u"top"))
            continue;

        qsizetype last = NextSignificant(top);
        QString count;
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
        if (IsKeywordAt(afterCount, u"percent") || IsKeywordAt(afterCount, u"with"))
            continue;

        for (qsizetype i = top; i <= last; ++i)
            m_output[i].clear();
        if (last + 1 < m_tokens.size() && m_tokens[last + 1].kind == SqlTokenKind::Whitespace)
            m_output[last + 1].clear();

        // The SELECT ends at the closing parenthesis of its level, a semicolon, the next member
        // of a compound select, or the end of the text. LIMIT goes after its last token, so that
        // a trailing comment does not swallow it.
        qsizetype lastOfSelect = beforeTop;
        int depth = 0;
        for (qsizetype i = last + 1; i < m_tokens.size(); ++i) {
            if (m_tokens[i].IsTrivia())
                continue;
            if (IsOperatorAt(i, u"(")) {
                ++depth;
            } else if (IsOperatorAt(i, u")")) {
                if (depth == 0)
                    break;
                --depth;
            } else if (depth == 0
                       && (IsOperatorAt(i, u";") || IsKeywordAt(i, u"union") || IsKeywordAt(i, u"except") || IsKeywordAt(i, u"intersect"))) {
                break;
            }
            lastOfSelect = i;
        }
        m_appended[lastOfSelect] += QStringLiteral(" LIMIT ") + count;
    }
}

void Rewrite::IsNullToIfNull()
{
    for (qsizetype i = 0; i < m_tokens.size(); ++i) {
        if (IsKeywordAt(i, u"isnull") && IsOperatorAt(NextSignificant(i), u"(") && !IsOperatorAt(PreviousSignificant(i), u"."))
            m_output[i] = QStringLiteral("IFNULL");
    }
}

// ---- operands -------------------------------------------------------------------------------

Rewrite::Operand Rewrite::ColumnAt(qsizetype first, qsizetype last, const SqliteColumns &columns) const
{
    Operand operand;
    if (IsReservedName(first))
        return operand;
    const QString name = NameOf(last);
    if (!columns.all.contains(name))
        return operand;
    operand.kind = OperandKind::Column;
    operand.first = first;
    operand.last = last;
    operand.name = name;
    return operand;
}

Rewrite::Operand Rewrite::OperandBeside(qsizetype op, Side side, const SqliteColumns &columns) const
{
    // Away from the operator: backwards for the left operand, forwards for the right one.
    const auto away = [&](qsizetype i) { return side == Side::Left ? PreviousSignificant(i) : NextSignificant(i); };
    Operand operand;
    const qsizetype nearest = away(op);
    if (nearest < 0)
        return operand;
    const SqlToken &token = m_tokens[nearest];
    if (token.kind == SqlTokenKind::Text || token.kind == SqlTokenKind::Number) {
        if (IsTightAt(away(nearest)))
            return operand;
        operand.kind = token.kind == SqlTokenKind::Text ? OperandKind::Text : OperandKind::Number;
        operand.first = operand.last = nearest;
        return operand;
    }
    if (!IsName(nearest))
        return operand;
    // A dotted name, followed to its far end.
    qsizetype farthest = nearest;
    for (;;) {
        const qsizetype dot = away(farthest);
        if (!IsOperatorAt(dot, u".") || !IsName(away(dot)))
            break;
        farthest = away(dot);
    }
    const qsizetype beyond = away(farthest);
    // A name followed by "(" is a function, not a column.
    if (IsTightAt(beyond) || (side == Side::Right && IsOperatorAt(beyond, u"(")))
        return operand;
    return side == Side::Left ? ColumnAt(farthest, nearest, columns) : ColumnAt(nearest, farthest, columns);
}

// ---- clauses in which an index may serve a comparison ----------------------------------------

void Rewrite::MarkEligibleClauses()
{
    enum class Clause { Other, Where, On };
    struct Frame {
        Clause clause;
        int caseDepth;
    };
    std::vector<Frame> frames{{Clause::Other, 0}};
    for (qsizetype i = 0; i < m_tokens.size(); ++i) {
        const SqlToken &token = m_tokens[i];
        Frame &frame = frames.back();
        if (token.kind == SqlTokenKind::Operator) {
            if (token.text == QLatin1String("(")) {
                frames.push_back({frame.caseDepth == 0 ? frame.clause : Clause::Other, 0});
            } else if (token.text == QLatin1String(")")) {
                if (frames.size() > 1)
                    frames.pop_back();
            } else if (token.text == QLatin1String(";")) {
                frames.assign(1, {Clause::Other, 0});
            }
        } else if (token.kind == SqlTokenKind::Identifier && !IsOperatorAt(PreviousSignificant(i), u".")) {
            if (token.Is(SqlTokenKind::Identifier, u"where")) {
                frame = {Clause::Where, 0};
            } else if (token.Is(SqlTokenKind::Identifier, u"on")) {
                frame = {Clause::On, 0};
            } else if (token.Is(SqlTokenKind::Identifier, u"case")) {
                ++frame.caseDepth;
            } else if (token.Is(SqlTokenKind::Identifier, u"end")) {
                if (frame.caseDepth > 0)
                    --frame.caseDepth;
            } else {
                static const char16_t *const others[] = {u"select", u"from", u"join", u"group", u"having", u"order",
                                                         u"limit", u"union", u"except", u"intersect", u"window"};
                for (const char16_t *word : others)
                    if (token.Is(SqlTokenKind::Identifier, word)) {
                        frame = {Clause::Other, 0};
                        break;
                    }
            }
        }
        m_eligible[i] = frames.back().clause != Clause::Other && frames.back().caseDepth == 0;
    }
}

// ---- the tables that aliases name -----------------------------------------------------------

void Rewrite::ReadTableAliases()
{
    static const char16_t *const itemEnds[] = {u"where", u"group", u"having", u"order", u"limit", u"union", u"except",
                                               u"intersect", u"window"};
    static const char16_t *const joinWords[] = {u"join", u"inner", u"left", u"right", u"full", u"cross", u"outer",
                                                u"natural", u"on", u"using"};
    const auto isWord = [&](qsizetype i, const char16_t *const *words, size_t count) {
        for (size_t w = 0; w < count; ++w)
            if (IsKeywordAt(i, words[w]))
                return true;
        return false;
    };
    const auto remember = [&](const QString &alias, const QString &table) {
        const auto found = m_tables.constFind(alias);
        if (found != m_tables.constEnd() && found.value() != table)
            m_ambiguousAliases.insert(alias);
        m_tables.insert(alias, table);
    };
    for (qsizetype from = 0; from < m_tokens.size(); ++from) {
        if (!IsKeywordAt(from, u"from") || IsOperatorAt(PreviousSignificant(from), u"."))
            continue;
        qsizetype i = NextSignificant(from);
        while (i >= 0) {
            // One item: a table name or a parenthesised subquery, then its alias.
            QString table;
            if (IsOperatorAt(i, u"(")) {
                i = MatchingClose(i);
            } else if (IsName(i)) {
                while (IsOperatorAt(NextSignificant(i), u".") && IsName(NextSignificant(NextSignificant(i))))
                    i = NextSignificant(NextSignificant(i));
                table = NameOf(i);
                remember(table, table);
            } else {
                break;
            }
            i = NextSignificant(i);
            if (IsKeywordAt(i, u"as"))
                i = NextSignificant(i);
            if (IsName(i) && !isWord(i, itemEnds, std::size(itemEnds)) && !isWord(i, joinWords, std::size(joinWords))) {
                remember(NameOf(i), table);
                i = NextSignificant(i);
            }
            // Past an ON or USING condition to the next item, or out at the end of the clause.
            int depth = 0;
            for (; i >= 0; i = NextSignificant(i)) {
                if (IsOperatorAt(i, u"(")) {
                    ++depth;
                } else if (IsOperatorAt(i, u")")) {
                    if (depth-- == 0)
                        break;
                } else if (depth == 0) {
                    if (IsOperatorAt(i, u";") || isWord(i, itemEnds, std::size(itemEnds)))
                        break;
                    if (IsOperatorAt(i, u",") || IsKeywordAt(i, u"join")) {
                        i = NextSignificant(i);
                        break;
                    }
                }
            }
            if (i < 0 || IsOperatorAt(i, u")") || IsOperatorAt(i, u";") || isWord(i, itemEnds, std::size(itemEnds)))
                break;
        }
    }
}

QString Rewrite::TableOf(const Operand &column) const
{
    // The part before the column's name: t in t.col, the table in db.t.col.
    const qsizetype dot = PreviousSignificant(column.last);
    if (dot < column.first || !IsOperatorAt(dot, u"."))
        return QString();
    const QString alias = NameOf(PreviousSignificant(dot));
    if (m_ambiguousAliases.contains(alias))
        return QString();
    const auto found = m_tables.constFind(alias);
    return found == m_tables.constEnd() ? QString() : (found.value().isEmpty() ? QStringLiteral("") : found.value());
}

bool Rewrite::MayUseAnIndex(const Operand &column, const SqliteColumns &columns) const
{
    const QString table = TableOf(column);
    if (table.isNull())
        return true; // not known: the range stays, so that no index is lost
    return !table.isEmpty() && columns.indexed.contains(table + QLatin1Char('.') + column.name);
}

// ---- dates ----------------------------------------------------------------------------------

QString Quoted(const QString &text)
{
    QString doubled = text;
    doubled.replace(QLatin1Char('\''), QLatin1String("''"));
    return QLatin1Char('\'') + doubled + QLatin1Char('\'');
}

// Every text in which SQLite's date forms write the datetime 'YYYY-MM-DD HH:MM:SS.SSS'.
QStringList StoredForms(const QString &datetime)
{
    const QString day = datetime.left(10);
    const QString minutes = datetime.mid(11, 5);
    const QString seconds = datetime.mid(17, 2);
    const QString fraction = datetime.mid(20, 3);
    QStringList forms;
    if (datetime.mid(11) == QLatin1String("00:00:00.000"))
        forms << day;
    for (const QLatin1Char separator : {QLatin1Char(' '), QLatin1Char('T')}) {
        const QString hm = day + separator + minutes;
        const QString hms = hm + QLatin1Char(':') + seconds;
        if (seconds == QLatin1String("00") && fraction == QLatin1String("000"))
            forms << hm;
        if (fraction == QLatin1String("000"))
            forms << hms;
        if (fraction.endsWith(QLatin1String("00")))
            forms << hms + QLatin1Char('.') + fraction.left(1);
        if (fraction.endsWith(QLatin1Char('0')))
            forms << hms + QLatin1Char('.') + fraction.left(2);
        forms << hms + QLatin1Char('.') + fraction;
    }
    return forms;
}

QString QuotedList(const QStringList &texts)
{
    QStringList quoted;
    for (const QString &text : texts)
        quoted << Quoted(text);
    return quoted.join(QLatin1Char(','));
}

// A test that the column holds a text (a blob of the same bytes is none) in one of the date
// forms, and the expression of its datetime as 'YYYY-MM-DD HH:MM:SS.SSS': T made a blank, the
// missing tail of the time added.
QString DateFormTest(const QString &column, QString *datetime)
{
    *datetime = QStringLiteral("(replace(%1,'T',' ')||substr(' 00:00:00.000',length(%1)-9))").arg(column);
    return QStringLiteral("typeof(%1)='text' AND length(%1) IN (10,16,19,21,22,23) AND %2 GLOB "
                          "'[0-9][0-9][0-9][0-9]-[01][0-9]-[0-3][0-9] [0-2][0-9]:[0-5][0-9]:[0-5][0-9].[0-9][0-9][0-9]'")
        .arg(column, *datetime);
}

QString MirroredOperator(const QString &op)
{
    if (op == QLatin1String("<"))
        return QStringLiteral(">");
    if (op == QLatin1String(">"))
        return QStringLiteral("<");
    if (op == QLatin1String("<="))
        return QStringLiteral(">=");
    if (op == QLatin1String(">="))
        return QStringLiteral("<=");
    return op;
}

void Rewrite::DateComparison(const Operand &column, QString op, const Operand &text, qsizetype first, qsizetype last)
{
    const QString datetime = ParseSqlServerDateText(SqlTextValue(m_tokens[text.first]));
    const QString day = datetime.left(10);
    const QString name = ColumnText(column);
    if (op == QLatin1String("!<"))
        op = QStringLiteral(">=");
    else if (op == QLatin1String("!>"))
        op = QStringLiteral("<=");
    else if (op == QLatin1String("!="))
        op = QStringLiteral("<>");
    if (text.first < column.first)
        op = MirroredOperator(op);

    // Every date form of a day starts with the day and goes on with a blank or T, both before ~.
    // The planner takes a range for cheaper than a list of equalities, each of which it reckons
    // as many rows as the day holds.
    if (op == QLatin1String("=")) {
        Replace(first, last,
                QStringLiteral("(%1 >= %2 AND %1 < %3 AND %1 IN (%4))")
                    .arg(name, Quoted(day), Quoted(day + QLatin1Char('~')), QuotedList(StoredForms(datetime))));
        return;
    }
    QString range;
    if (op == QLatin1String("<") || op == QLatin1String("<="))
        range = QStringLiteral("%1 < %2 AND ").arg(name, Quoted(day + QLatin1Char('~')));
    else if (op == QLatin1String(">") || op == QLatin1String(">="))
        range = QStringLiteral("%1 >= %2 AND ").arg(name, Quoted(day));
    QString value;
    const QString form = DateFormTest(name, &value);
    Replace(first, last, QStringLiteral("(%1%2 AND %3 %4 %5)").arg(range, form, value, op, Quoted(datetime)));
}

// ---- comparisons ----------------------------------------------------------------------------

bool IsNumberColumn(const QString &name, const SqliteColumns &columns)
{
    return columns.numbers.contains(name) || columns.dates.contains(name);
}

// An equality that the planner may serve from an index is written as NOT (a <> b COLLATE RTRIM):
// the same truth, NULL included, but no term it could build an automatic index for. SQLite
// builds such an index (3.40 does) without the RTRIM collation and then misses the rows that
// differ in trailing blanks.
QString ExactTest(const QString &a, const QString &b)
{
    return QStringLiteral("NOT (%1 <> %2 COLLATE RTRIM)").arg(a, b);
}

void Rewrite::TextComparison(qsizetype op, const Operand &left, const Operand &right, const SqliteColumns &columns)
{
    const bool equality = m_tokens[op].text == QLatin1String("=") && m_eligible[op];
    const bool leftText = left.kind == OperandKind::Text;
    const bool rightText = right.kind == OperandKind::Text;
    if (leftText && rightText) {
        AppendCollation(right.last);
        return;
    }
    if (leftText || rightText) {
        const Operand &text = leftText ? left : right;
        const Operand &other = leftText ? right : left;
        if (other.kind == OperandKind::Column && IsNumberColumn(other.name, columns))
            return;
        if (other.kind != OperandKind::Column || !equality) {
            AppendCollation(text.last);
            return;
        }
        // Every text equal to x but for trailing blanks lies in [x, x!): a blank sorts before !.
        QString value = SqlTextValue(m_tokens[text.first]);
        while (value.endsWith(QLatin1Char(' ')))
            value.chop(1);
        const QString name = ColumnText(other);
        Replace(left.first, right.last,
                QStringLiteral("(%1 >= %2 AND %1 < %3 AND %4)")
                    .arg(name, Quoted(value), Quoted(value + QLatin1Char('!')), ExactTest(name, Quoted(value))));
        return;
    }
    if (left.kind != OperandKind::Column || right.kind != OperandKind::Column || IsNumberColumn(left.name, columns)
        || IsNumberColumn(right.name, columns))
        return;
    if (!equality) {
        AppendCollation(right.last);
        return;
    }
    // The ranges hold only what is equal but for trailing blanks: told so, the planner takes them
    // for the near-equality they are and looks up the venue's index on that side. A range needs
    // text on both sides: a number compared with a text column would be converted, and its text
    // need not lie in the range. The upper end is blank_bound(b), b||'!' without the new buffer
    // that a concatenation allocates at every row: an unused pair is still tested at every row.
    const QString a = ColumnText(left);
    const QString bound = QLatin1String(kBlankBoundFunction);
    const QString b = ColumnText(right);
    QString text = ExactTest(a, b);
    const bool texts = columns.texts.contains(left.name) && columns.texts.contains(right.name);
    if (texts && MayUseAnIndex(left, columns))
        text += QStringLiteral(" AND likelihood(%1 >= rtrim(%2),0.01) AND likelihood(%1 < %3(%2),0.01)").arg(a, b, bound);
    if (texts && MayUseAnIndex(right, columns))
        text += QStringLiteral(" AND likelihood(%2 >= rtrim(%1),0.01) AND likelihood(%2 < %3(%1),0.01)").arg(a, b, bound);
    Replace(left.first, right.last, QLatin1Char('(') + text + QLatin1Char(')'));
}

void Rewrite::Comparison(qsizetype op, const SqliteColumns &columns)
{
    const Operand left = OperandBeside(op, Side::Left, columns);
    const Operand right = OperandBeside(op, Side::Right, columns);
    if (left.kind == OperandKind::Other && right.kind == OperandKind::Other)
        return;
    const qsizetype first = left.kind == OperandKind::Other ? op : left.first;
    const qsizetype last = right.kind == OperandKind::Other ? op : right.last;
    if (!Untouched(first, last))
        return;

    if (left.kind == OperandKind::Column && right.kind == OperandKind::Text && columns.dates.contains(left.name)) {
        DateComparison(left, m_tokens[op].text, right, left.first, right.last);
        return;
    }
    if (left.kind == OperandKind::Text && right.kind == OperandKind::Column && columns.dates.contains(right.name)) {
        DateComparison(right, m_tokens[op].text, left, left.first, right.last);
        return;
    }
    if (m_tokens[op].text == QLatin1String("!<") || m_tokens[op].text == QLatin1String("!>"))
        return;
    if (left.kind == OperandKind::Number || right.kind == OperandKind::Number)
        return;
    TextComparison(op, left, right, columns);
}

void Rewrite::Between(qsizetype between, const SqliteColumns &columns)
{
    qsizetype before = PreviousSignificant(between);
    const bool negated = IsKeywordAt(before, u"not");
    if (negated)
        before = PreviousSignificant(before);
    if (!IsName(before))
        return;
    qsizetype first = before;
    while (IsOperatorAt(PreviousSignificant(first), u".") && IsName(PreviousSignificant(PreviousSignificant(first))))
        first = PreviousSignificant(PreviousSignificant(first));
    if (IsTightAt(PreviousSignificant(first)))
        return;
    const Operand column = ColumnAt(first, before, columns);
    const qsizetype low = NextSignificant(between);
    const qsizetype conjunction = NextSignificant(low);
    const qsizetype high = NextSignificant(conjunction);
    if (column.kind != OperandKind::Column || !IsKeywordAt(conjunction, u"and") || low < 0 || high < 0
        || m_tokens[low].kind != SqlTokenKind::Text || m_tokens[high].kind != SqlTokenKind::Text
        || IsTightAt(NextSignificant(high)) || !Untouched(first, high))
        return;

    if (columns.dates.contains(column.name)) {
        const QString from = ParseSqlServerDateText(SqlTextValue(m_tokens[low]));
        const QString to = ParseSqlServerDateText(SqlTextValue(m_tokens[high]));
        const QString name = ColumnText(column);
        QString value;
        const QString form = DateFormTest(name, &value);
        const QString range = negated ? QString()
                                      : QStringLiteral("%1 >= %2 AND %1 < %3 AND ")
                                            .arg(name, Quoted(from.left(10)), Quoted(to.left(10) + QLatin1Char('~')));
        Replace(first, high,
                QStringLiteral("(%1%2 AND %3 %4BETWEEN %5 AND %6)")
                    .arg(range, form, value, negated ? QStringLiteral("NOT ") : QString(), Quoted(from), Quoted(to)));
        return;
    }
    if (!IsNumberColumn(column.name, columns))
        AppendCollation(before);
}

void Rewrite::InList(qsizetype in, const SqliteColumns &columns)
{
    qsizetype before = PreviousSignificant(in);
    const bool negated = IsKeywordAt(before, u"not");
    if (negated)
        before = PreviousSignificant(before);
    if (!IsName(before))
        return;
    qsizetype first = before;
    while (IsOperatorAt(PreviousSignificant(first), u".") && IsName(PreviousSignificant(PreviousSignificant(first))))
        first = PreviousSignificant(PreviousSignificant(first));
    if (IsTightAt(PreviousSignificant(first)))
        return;
    const Operand column = ColumnAt(first, before, columns);
    const qsizetype opening = NextSignificant(in);
    if (column.kind != OperandKind::Column || !IsOperatorAt(opening, u"("))
        return;
    // Only a plain list of texts: a subquery or an expression is left alone.
    std::vector<qsizetype> texts;
    qsizetype closing = -1;
    for (qsizetype i = NextSignificant(opening);; i = NextSignificant(i)) {
        if (i < 0 || m_tokens[i].kind != SqlTokenKind::Text || !m_tokens[i].terminated)
            return;
        texts.push_back(i);
        i = NextSignificant(i);
        if (IsOperatorAt(i, u")")) {
            closing = i;
            break;
        }
        if (!IsOperatorAt(i, u","))
            return;
    }
    if (!Untouched(first, closing))
        return;

    if (columns.dates.contains(column.name)) {
        const QString name = ColumnText(column);
        QStringList datetimes;
        for (const qsizetype text : texts)
            datetimes << ParseSqlServerDateText(SqlTextValue(m_tokens[text]));
        if (!negated) {
            QStringList forms;
            QString lowest = datetimes.first();
            QString highest = datetimes.first();
            for (const QString &datetime : datetimes) {
                forms << StoredForms(datetime);
                lowest = std::min(lowest, datetime);
                highest = std::max(highest, datetime);
            }
            Replace(first, closing,
                    QStringLiteral("(%1 >= %2 AND %1 < %3 AND %1 IN (%4))")
                        .arg(name, Quoted(lowest.left(10)), Quoted(highest.left(10) + QLatin1Char('~')), QuotedList(forms)));
        } else {
            QString value;
            const QString form = DateFormTest(name, &value);
            Replace(first, closing, QStringLiteral("(%1 AND %2 NOT IN (%3))").arg(form, value, QuotedList(datetimes)));
        }
        return;
    }
    if (IsNumberColumn(column.name, columns))
        return;
    if (negated || !m_eligible[in]) {
        AppendCollation(before);
        return;
    }
    QStringList values;
    for (const qsizetype text : texts)
        values << Quoted(SqlTextValue(m_tokens[text]));
    Replace(first, closing, QStringLiteral("NOT (%1 COLLATE RTRIM NOT IN (%2))").arg(ColumnText(column), values.join(QLatin1Char(','))));
}

void Rewrite::Comparisons(const SqliteColumns &columns)
{
    MarkEligibleClauses();
    ReadTableAliases();
    static const char *const comparisons[] = {"=", "<>", "!=", "<", "<=", ">", ">=", "!<", "!>"};
    for (qsizetype i = 0; i < m_tokens.size(); ++i) {
        const SqlToken &token = m_tokens[i];
        if (token.kind == SqlTokenKind::Operator) {
            for (const char *op : comparisons) {
                if (token.text == QLatin1String(op)) {
                    Comparison(i, columns);
                    break;
                }
            }
        } else if (token.Is(SqlTokenKind::Identifier, u"between")) {
            Between(i, columns);
        } else if (token.Is(SqlTokenKind::Identifier, u"in")) {
            InList(i, columns);
        }
    }
}

void Rewrite::GroupByTerms(const SqliteColumns &columns)
{
    for (qsizetype group = 0; group < m_tokens.size(); ++group) {
        const qsizetype by = NextSignificant(group);
        if (!IsKeywordAt(group, u"group") || !IsKeywordAt(by, u"by"))
            continue;
        // The terms run to the end of the clause at this level of parentheses.
        qsizetype termFirst = NextSignificant(by);
        qsizetype termLast = -1;
        int depth = 0;
        auto closeTerm = [&] {
            if (termFirst < 0 || termLast < termFirst || !IsName(termFirst) || !IsName(termLast))
                return;
            // Only a plain column reference: name, or names joined by dots.
            bool expectName = true;
            for (qsizetype i = termFirst; i <= termLast; ++i) {
                if (m_tokens[i].IsTrivia())
                    continue;
                if (expectName ? !IsName(i) : !IsOperatorAt(i, u"."))
                    return;
                expectName = !expectName;
            }
            const Operand column = ColumnAt(termFirst, termLast, columns);
            if (column.kind == OperandKind::Column && !IsNumberColumn(column.name, columns))
                AppendCollation(termLast);
        };
        for (qsizetype i = termFirst; i >= 0 && i < m_tokens.size(); i = NextSignificant(i)) {
            if (IsOperatorAt(i, u"(")) {
                ++depth;
            } else if (IsOperatorAt(i, u")")) {
                if (depth == 0)
                    break;
                --depth;
            } else if (depth == 0) {
                if (IsOperatorAt(i, u",")) {
                    closeTerm();
                    termFirst = NextSignificant(i);
                    termLast = -1;
                    continue;
                }
                static const char16_t *const ends[] = {u"having", u"order", u"limit", u"union", u"except",
                                                       u"intersect", u"window"};
                bool end = IsOperatorAt(i, u";");
                for (const char16_t *word : ends)
                    end = end || IsKeywordAt(i, word);
                if (end)
                    break;
            }
            termLast = i;
        }
        closeTerm();
    }
}

void Rewrite::UnicodeTextPrefix()
{
    // SQLite texts are Unicode already and it does not know the N prefix.
    for (qsizetype i = 0; i < m_tokens.size(); ++i) {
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
        QString name = token.text.mid(1, token.text.size() - 2);
        name.replace(QLatin1String("]]"), QLatin1String("]"));
        name.replace(QLatin1String("\""), QLatin1String("\"\""));
        m_output[i] = QLatin1Char('"') + name + QLatin1Char('"');
    }
}

// ---- FULL JOIN ---------------------------------------------------------------------------

qsizetype Rewrite::MatchingClose(qsizetype open) const
{
    int depth = 0;
    for (qsizetype i = open; i >= 0 && i < m_tokens.size(); i = NextSignificant(i)) {
        if (IsOperatorAt(i, u"("))
            ++depth;
        else if (IsOperatorAt(i, u")") && --depth == 0)
            return i;
    }
    return -1;
}

qsizetype Rewrite::MatchingOpen(qsizetype close) const
{
    int depth = 0;
    for (qsizetype i = close; i >= 0; i = PreviousSignificant(i)) {
        if (IsOperatorAt(i, u")"))
            ++depth;
        else if (IsOperatorAt(i, u"(") && --depth == 0)
            return i;
    }
    return -1;
}

// SQLite 3.40 runs a FULL JOIN of two subqueries as a nested loop over both materialised
// halves: rows(X) x rows(Y) ON tests. Of the shape
//   SELECT list FROM (X) a FULL [OUTER] JOIN (Y) b ON a.c = b.d        (ends the SELECT)
// the same rows come from X left-joined to Y plus the rows of Y that no row of X matches:
//   WITH x AS (SELECT *, 1 AS marker, key FROM (X)), y AS (SELECT *, key FROM (Y))
//   SELECT list FROM x a, y b WHERE 0
//   UNION ALL SELECT list FROM x a LEFT JOIN y b ON a.key = b.key AND <ON>
//   UNION ALL SELECT list FROM y b LEFT JOIN x a ON a.key = b.key AND <ON> WHERE a.marker IS NULL
// The marker, never NULL in a row of X, tells a missing match from a row whose columns are NULL.
// For texts the ON test compares with the RTRIM collation, which no automatic index serves
// correctly, so each half gets rtrim() of its column as a key of the binary collation: equal
// under RTRIM means equal keys, and the ON test stays to decide. The first, empty member
// materialises both halves: SQLite plans a later use of a materialised half with no row estimate
// of its own and then indexes it, where a first use keeps the subquery's (small) estimate and
// loops. Anything else (other ON tests, a select list with *, DISTINCT, a clause after ON) is
// left as it is.
bool Rewrite::FullJoinAt(qsizetype full, const SqliteColumns &columns, int number)
{
    qsizetype join = NextSignificant(full);
    if (IsKeywordAt(join, u"outer"))
        join = NextSignificant(join);
    if (!IsKeywordAt(join, u"join") || IsOperatorAt(PreviousSignificant(full), u"."))
        return false;

    // Left: FROM ( SELECT ... ) [AS] alias
    const qsizetype leftAlias = PreviousSignificant(full);
    if (!IsName(leftAlias) || IsReservedName(leftAlias))
        return false;
    qsizetype leftClose = PreviousSignificant(leftAlias);
    if (IsKeywordAt(leftClose, u"as"))
        leftClose = PreviousSignificant(leftClose);
    if (!IsOperatorAt(leftClose, u")"))
        return false;
    const qsizetype leftOpen = MatchingOpen(leftClose);
    const qsizetype from = PreviousSignificant(leftOpen);
    if (leftOpen < 0 || !IsKeywordAt(NextSignificant(leftOpen), u"select") || !IsKeywordAt(from, u"from"))
        return false;

    // The SELECT that owns that FROM, at the same level, and what stands before it.
    qsizetype select = -1;
    int depth = 0;
    for (qsizetype i = PreviousSignificant(from); i >= 0; i = PreviousSignificant(i)) {
        if (IsOperatorAt(i, u")")) {
            ++depth;
        } else if (IsOperatorAt(i, u"(")) {
            if (depth-- == 0)
                return false;
        } else if (depth == 0) {
            if (IsOperatorAt(i, u";"))
                return false;
            if (IsOperatorAt(i, u"*")) {
                const qsizetype before = PreviousSignificant(i);
                if (IsOperatorAt(before, u",") || IsOperatorAt(before, u".") || IsKeywordAt(before, u"select"))
                    return false; // the markers and keys would become result columns
            }
            if (IsKeywordAt(i, u"select")) {
                select = i;
                break;
            }
        }
    }
    const qsizetype beforeSelect = PreviousSignificant(select);
    const qsizetype afterSelect = NextSignificant(select);
    if (select < 0 || (beforeSelect >= 0 && !IsOperatorAt(beforeSelect, u"(") && !IsOperatorAt(beforeSelect, u";"))
        || IsKeywordAt(afterSelect, u"distinct") || IsKeywordAt(afterSelect, u"all") || IsKeywordAt(afterSelect, u"top")
        || afterSelect == from)
        return false;

    // Right: ( SELECT ... ) [AS] alias ON a.c = b.d
    const qsizetype rightOpen = NextSignificant(join);
    if (!IsOperatorAt(rightOpen, u"(") || !IsKeywordAt(NextSignificant(rightOpen), u"select"))
        return false;
    const qsizetype rightClose = MatchingClose(rightOpen);
    if (rightClose < 0)
        return false;
    qsizetype rightAlias = NextSignificant(rightClose);
    if (IsKeywordAt(rightAlias, u"as"))
        rightAlias = NextSignificant(rightAlias);
    const qsizetype on = NextSignificant(rightAlias);
    if (!IsName(rightAlias) || IsReservedName(rightAlias) || !IsKeywordAt(on, u"on"))
        return false;
    const QString leftName = NameOf(leftAlias);
    const QString rightName = NameOf(rightAlias);
    if (leftName == rightName)
        return false;

    // The ON test: a.c = b.d in any number of parentheses, the last thing of the SELECT.
    qsizetype condFirst = NextSignificant(on);
    int parens = 0;
    while (IsOperatorAt(condFirst, u"(")) {
        ++parens;
        condFirst = NextSignificant(condFirst);
    }
    auto qualified = [&](qsizetype i, QString *alias, qsizetype *name) {
        const qsizetype dot = NextSignificant(i);
        *name = NextSignificant(dot);
        if (!IsName(i) || !IsOperatorAt(dot, u".") || !IsName(*name) || IsOperatorAt(NextSignificant(*name), u"."))
            return false;
        *alias = NameOf(i);
        return true;
    };
    QString firstAlias;
    QString secondAlias;
    qsizetype firstColumn = -1;
    qsizetype secondColumn = -1;
    if (!qualified(condFirst, &firstAlias, &firstColumn))
        return false;
    const qsizetype equals = NextSignificant(firstColumn);
    if (!IsOperatorAt(equals, u"=") || !qualified(NextSignificant(equals), &secondAlias, &secondColumn))
        return false;
    qsizetype condLast = secondColumn;
    for (; parens > 0; --parens) {
        condLast = NextSignificant(condLast);
        if (!IsOperatorAt(condLast, u")"))
            return false;
    }
    const qsizetype end = NextSignificant(condLast);
    if (end >= 0 && !IsOperatorAt(end, u";") && !IsOperatorAt(end, u")"))
        return false;
    if (end >= 0 && IsOperatorAt(end, u")") && (beforeSelect < 0 || !IsOperatorAt(beforeSelect, u"(")))
        return false;
    if (!(firstAlias == leftName && secondAlias == rightName) && !(firstAlias == rightName && secondAlias == leftName))
        return false;
    const qsizetype leftColumn = firstAlias == leftName ? firstColumn : secondColumn;
    const qsizetype rightColumn = firstAlias == leftName ? secondColumn : firstColumn;

    const bool texts = columns.texts.contains(NameOf(leftColumn)) && columns.texts.contains(NameOf(rightColumn));
    const QString x = QStringLiteral("\"left half %1\"").arg(number);
    const QString y = QStringLiteral("\"right half %1\"").arg(number);
    const QString marker = QStringLiteral("\"left row\"");
    const QString key = QStringLiteral("\"join key\"");
    const QString a = Span(leftAlias, leftAlias);
    const QString b = Span(rightAlias, rightAlias);
    const QString list = Span(select, PreviousSignificant(from));
    QString condition = Span(NextSignificant(on), condLast);
    if (texts)
        condition = a + QLatin1Char('.') + key + QStringLiteral(" = ") + b + QLatin1Char('.') + key + QStringLiteral(" AND ") + condition;
    // The comparison rewrite may have taken the column's own token: its name is given quoted.
    auto quotedName = [&](qsizetype i) {
        QString name = NameOf(i);
        name.replace(QLatin1Char('"'), QLatin1String("\"\""));
        return QLatin1Char('"') + name + QLatin1Char('"');
    };
    const QString leftKey = texts ? QStringLiteral(", rtrim(") + quotedName(leftColumn) + QStringLiteral(") AS ") + key : QString();
    const QString rightKey = texts ? QStringLiteral(", rtrim(") + quotedName(rightColumn) + QStringLiteral(") AS ") + key : QString();

    // Put together by concatenation: a %1 in a subquery's text is no placeholder.
    const QString sp = QStringLiteral(" ");
    const QString text = QStringLiteral("WITH ") + x + QStringLiteral(" AS (SELECT *, 1 AS ") + marker + leftKey
                         + QStringLiteral(" FROM ") + Span(leftOpen, leftClose) + QStringLiteral("), ") + y
                         + QStringLiteral(" AS (SELECT *") + rightKey + QStringLiteral(" FROM ") + Span(rightOpen, rightClose)
                         + QStringLiteral(") ") + list + QStringLiteral(" FROM ") + x + sp + a + QStringLiteral(", ") + y + sp + b
                         + QStringLiteral(" WHERE 0 UNION ALL ") + list + QStringLiteral(" FROM ") + x + sp + a
                         + QStringLiteral(" LEFT JOIN ") + y + sp + b + QStringLiteral(" ON ") + condition
                         + QStringLiteral(" UNION ALL ") + list + QStringLiteral(" FROM ") + y + sp + b + QStringLiteral(" LEFT JOIN ")
                         + x + sp + a + QStringLiteral(" ON ") + condition + QStringLiteral(" WHERE ") + a + QLatin1Char('.') + marker
                         + QStringLiteral(" IS NULL");
    Replace(select, condLast, text);
    for (qsizetype i = select; i <= condLast; ++i)
        m_appended[i].clear();
    return true;
}

void Rewrite::FullJoins(const SqliteColumns &columns)
{
    int number = 0;
    for (qsizetype i = 0; i < m_tokens.size(); ++i) {
        if (IsKeywordAt(i, u"full") && !m_rewritten[i] && FullJoinAt(i, columns, number + 1))
            ++number;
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
    if (timeAfterT && (!isoDashed || timePart.isEmpty()))
        ThrowUnreadableDate();
    const TimeFields time = timePart.isEmpty() ? TimeFields{} : ParseTimePart(timePart);

    if (date.year < 1753 || date.year > 9999 || !QDate(date.year, date.month, date.day).isValid())
        ThrowDateOutOfRange();
    if (time.hour > 23 || time.minute > 59 || time.second > 59)
        ThrowDateOutOfRange();

    return QString::asprintf("%04d-%02d-%02d %02d:%02d:%02d.%03d", date.year, date.month, date.day, time.hour, time.minute,
                             time.second, time.millisecond);
}

QString TranslateToSqlite(const QString &sql, const SqliteColumns &columns, FullJoinForm fullJoin)
{
    Rewrite rewrite(sql);
    // An unterminated text, name or comment would swallow whatever is added after it; the
    // statement goes as it is, and the database reports it.
    if (rewrite.HasUnterminatedToken())
        return sql;
    rewrite.TopToLimit();
    rewrite.IsNullToIfNull();
    rewrite.UnicodeTextPrefix();
    rewrite.BracketsWithDoubledClosing();
    rewrite.Comparisons(columns);
    rewrite.GroupByTerms(columns);
    if (fullJoin == FullJoinForm::Rewritten)
        rewrite.FullJoins(columns);
    return rewrite.Text();
}

void SqliteColumns::AddIndexed(const QString &table, const QString &column)
{
    indexed.insert(table.toLower() + QLatin1Char('.') + column.toLower());
}

void SqliteColumns::Add(const QString &name, const QString &declaredType)
{
    // SQLite's rules for a column's affinity, in their order.
    const QString type = declaredType.toUpper();
    const bool text = !type.contains(QLatin1String("INT"))
                      && (type.contains(QLatin1String("CHAR")) || type.contains(QLatin1String("CLOB")) || type.contains(QLatin1String("TEXT")));
    const bool blob = !type.contains(QLatin1String("INT")) && !text && (type.isEmpty() || type.contains(QLatin1String("BLOB")));
    const bool date = ClassifyDeclaredType(declaredType) == ColumnKind::DateTime;
    const bool number = !text && !blob && !date;

    const QString key = name.toLower();
    if (date)
        dates.insert(key);
    if (!all.contains(key)) {
        all.insert(key);
        if (text)
            texts.insert(key);
        if (number)
            numbers.insert(key);
        return;
    }
    if (!text)
        texts.remove(key);
    if (!number)
        numbers.remove(key);
}
