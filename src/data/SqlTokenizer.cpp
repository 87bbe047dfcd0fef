/*
 * Scans the input once from left to right. Each call to Next looks at the character under the
 * cursor, picks the token kind by it, moves m_pos past the token and returns its exact source
 * slice. Every branch moves at least one character, so Run always ends and the slices cover the
 * input without gaps. Unterminated texts, names and block comments run to the end of the input and
 * are flagged instead of rejected. SqlTextValue undoes the quoting of a Text token.
 */
#include "data/SqlTokenizer.h"

namespace {

bool IsIdentifierStart(QChar c)
{
    return c.isLetter() || c == u'_' || c == u'@' || c == u'#';
}

bool IsIdentifierPart(QChar c)
{
    return c.isLetterOrNumber() || c == u'_' || c == u'@' || c == u'#' || c == u'$';
}

bool IsDigit(QChar c)
{
    return c >= u'0' && c <= u'9';
}

bool IsHexDigit(QChar c)
{
    return IsDigit(c) || (c >= u'a' && c <= u'f') || (c >= u'A' && c <= u'F');
}

class Scanner {
public:
    explicit Scanner(const QString &sql) : m_sql(sql) {}

    QList<SqlToken> Run()
    {
        while (m_pos < m_sql.size())
            m_tokens.append(Next());
        // TokenizeSql builds a new Scanner for each call, so moving the list out leaves nothing to
        // reuse.
        return std::move(m_tokens);
    }

private:
    // Returns a null QChar past the end, so lookaheads such as At(m_pos + 1) need no bounds check;
    // a null character fails every test in Next.
    QChar At(qsizetype pos) const { return pos < m_sql.size() ? m_sql.at(pos) : QChar(); }

    SqlToken Make(SqlTokenKind kind, qsizetype start, bool terminated = true)
    {
        return SqlToken{kind, m_sql.mid(start, m_pos - start), terminated};
    }

    SqlToken Next()
    {
        const qsizetype start = m_pos;
        const QChar c = At(m_pos);
        if (c.isSpace()) {
            while (m_pos < m_sql.size() && At(m_pos).isSpace())
                ++m_pos;
            return Make(SqlTokenKind::Whitespace, start);
        }
        // The comment stops before \r or \n, leaving the break to the following Whitespace token.
        if (c == u'-' && At(m_pos + 1) == u'-') {
            while (m_pos < m_sql.size() && At(m_pos) != u'\n' && At(m_pos) != u'\r')
                ++m_pos;
            return Make(SqlTokenKind::LineComment, start);
        }
        if (c == u'/' && At(m_pos + 1) == u'*')
            return BlockComment(start);
        // The N is consumed here so Quoted finds the quote under m_pos, while start keeps the N in
        // the token text. An N without a quote after it falls through to the identifier branch.
        if ((c == u'N' || c == u'n') && At(m_pos + 1) == u'\'') {
            ++m_pos;
            return Quoted(SqlTokenKind::Text, start, u'\'');
        }
        if (c == u'\'')
            return Quoted(SqlTokenKind::Text, start, u'\'');
        if (c == u'"')
            return Quoted(SqlTokenKind::QuotedIdentifier, start, u'"');
        if (c == u'[')
            return Quoted(SqlTokenKind::QuotedIdentifier, start, u']');
        // A leading dot counts as a number only when a digit follows: .5 is a Number, a lone dot
        // is an Operator.
        if (IsDigit(c) || (c == u'.' && IsDigit(At(m_pos + 1))))
            return Number(start);
        if (IsIdentifierStart(c)) {
            while (m_pos < m_sql.size() && IsIdentifierPart(At(m_pos)))
                ++m_pos;
            return Make(SqlTokenKind::Identifier, start);
        }
        return Operator(start);
    }

    SqlToken BlockComment(qsizetype start)
    {
        m_pos += 2;
        int depth = 1;
        while (m_pos < m_sql.size()) {
            if (At(m_pos) == u'/' && At(m_pos + 1) == u'*') {
                ++depth;
                m_pos += 2;
            } else if (At(m_pos) == u'*' && At(m_pos + 1) == u'/') {
                m_pos += 2;
                if (--depth == 0)
                    return Make(SqlTokenKind::BlockComment, start);
            } else {
                ++m_pos;
            }
        }
        return Make(SqlTokenKind::BlockComment, start, false);
    }

    // m_pos is on the opening mark; a doubled closing mark inside stands for one.
    SqlToken Quoted(SqlTokenKind kind, qsizetype start, QChar closing)
    {
        ++m_pos;
        while (m_pos < m_sql.size()) {
            if (At(m_pos) == closing) {
                // A doubled closing mark is skipped as a pair: 'it''s' ends at the last quote, not
                // the second.
                if (At(m_pos + 1) == closing) {
                    m_pos += 2;
                    continue;
                }
                ++m_pos;
                return Make(kind, start);
            }
            ++m_pos;
        }
        return Make(kind, start, false);
    }

    SqlToken Number(qsizetype start)
    {
        // After 0x the scan takes hex digits only, so 0x1F is one token and no decimal point or
        // exponent is looked for.
        if (At(m_pos) == u'0' && (At(m_pos + 1) == u'x' || At(m_pos + 1) == u'X')) {
            m_pos += 2;
            while (IsHexDigit(At(m_pos)))
                ++m_pos;
            return Make(SqlTokenKind::Number, start);
        }
        while (IsDigit(At(m_pos)))
            ++m_pos;
        if (At(m_pos) == u'.') {
            ++m_pos;
            while (IsDigit(At(m_pos)))
                ++m_pos;
        }
        // The exponent is taken only when digits follow the e and its optional sign: 1e-3 is one
        // Number, while in 2e the e is left and begins an identifier.
        if (At(m_pos) == u'e' || At(m_pos) == u'E') {
            qsizetype exponent = m_pos + 1;
            if (At(exponent) == u'+' || At(exponent) == u'-')
                ++exponent;
            if (IsDigit(At(exponent))) {
                m_pos = exponent;
                while (IsDigit(At(m_pos)))
                    ++m_pos;
            }
        }
        return Make(SqlTokenKind::Number, start);
    }

    SqlToken Operator(qsizetype start)
    {
        // Two-character operators are tried first, so <> is one token rather than < and >; any
        // other character becomes a one-character Operator.
        static const char *const twoCharOperators[] = {"<>", "!=", "<=", ">=", "!<", "!>", "||", "::", "+=", "-=", "*=", "/=", "%=", "&=", "|=", "^="};
        // mid clips at the end of the string, so on the last character rest holds one character
        // and matches none of the pairs.
        const QStringView rest = QStringView(m_sql).mid(m_pos, 2);
        for (const char *op : twoCharOperators) {
            if (rest == QLatin1String(op)) {
                m_pos += 2;
                return Make(SqlTokenKind::Operator, start);
            }
        }
        ++m_pos;
        return Make(SqlTokenKind::Operator, start);
    }

    // Refers to the caller's string, so the Scanner must not outlive it; TokenizeSql runs it at
    // once.
    const QString &m_sql;
    qsizetype m_pos = 0;
    QList<SqlToken> m_tokens;
};

} // namespace

bool SqlToken::Is(SqlTokenKind expectedKind, QStringView expectedText) const
{
    // The whole text is compared, so Is(Identifier, u"in") matches in and IN but not int.
    return kind == expectedKind && QStringView(text).compare(expectedText, Qt::CaseInsensitive) == 0;
}

QList<SqlToken> TokenizeSql(const QString &sql)
{
    return Scanner(sql).Run();
}

QString SqlTextValue(const SqlToken &textToken)
{
    // Strips an optional N, the opening quote and, when terminated, the closing quote, then halves
    // doubled quotes: N'it''s' gives it's.
    QStringView body(textToken.text);
    if (body.startsWith(u'N') || body.startsWith(u'n'))
        body = body.mid(1);
    body = body.mid(1); // opening quote
    // An unterminated text has no closing quote to remove.
    if (textToken.terminated && body.endsWith(u'\''))
        body.chop(1);
    QString value = body.toString();
    value.replace(QStringLiteral("''"), QStringLiteral("'"));
    return value;
}
