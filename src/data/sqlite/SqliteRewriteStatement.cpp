/*
 * Tokenizes a statement once and keeps, for each token, its current output text, text appended
 * after it and a flag for whether a rewrite has touched it. Passes navigate by token index with
 * NextSignificant and PreviousSignificant, which skip trivia and return -1 past either end.
 * Replace and AppendCollation change the output, and Span and Text rebuild SQL from output plus
 * appended text. Quoted and QuotedList build SQL string literals for the rewrites.
 */
#include "data/sqlite/SqliteRewriteStatement.h"

#include <algorithm>

namespace SqliteRewrite {

Statement::Statement(const QString &sql) : m_tokens(TokenizeSql(sql))
{
    m_output.reserve(m_tokens.size());
    for (const SqlToken &token : m_tokens)
        m_output.push_back(token.text);
    // The three vectors are indexed by token position and must stay as long as m_tokens.
    m_appended.resize(m_tokens.size());
    m_rewritten.resize(m_tokens.size());
}

bool Statement::HasUnterminatedToken() const
{
    return std::any_of(m_tokens.cbegin(), m_tokens.cend(), [](const SqlToken &token) { return !token.terminated; });
}

QString Statement::Text() const
{
    return Span(0, m_tokens.size() - 1);
}

qsizetype Statement::NextSignificant(qsizetype i) const
{
    // A negative index, the "not found" result of the other helpers, keeps giving -1 so chained
    // calls stay at -1.
    if (i < 0)
        return -1;
    for (++i; i < m_tokens.size(); ++i)
        if (!m_tokens[i].IsTrivia())
            return i;
    return -1;
}

qsizetype Statement::PreviousSignificant(qsizetype i) const
{
    for (--i; i >= 0; --i)
        if (!m_tokens[i].IsTrivia())
            return i;
    return -1;
}

bool Statement::IsAnyKeywordAt(qsizetype i, std::initializer_list<const char16_t *> words) const
{
    return std::any_of(words.begin(), words.end(), [&](const char16_t *word) { return IsKeywordAt(i, word); });
}

bool Statement::IsName(qsizetype i) const
{
    return i >= 0 && (m_tokens[i].kind == SqlTokenKind::Identifier || m_tokens[i].kind == SqlTokenKind::QuotedIdentifier);
}

QString Statement::NameOf(qsizetype i) const
{
    const SqlToken &token = m_tokens[i];
    if (token.kind != SqlTokenKind::QuotedIdentifier)
        return token.text.toLower();
    const QChar closing = token.text.startsWith(u'[') ? QChar(u']') : QChar(u'"');
    // An unterminated quoted name has no closing delimiter, so only the opening one is dropped.
    // For [a]]b] the inner text a]]b becomes a]b.
    QString name = token.text.mid(1, token.text.size() - (token.terminated ? 2 : 1));
    name.replace(QString(2, closing), QString(closing));
    return name.toLower();
}

bool Statement::IsTightAt(qsizetype i) const
{
    // Operators and keywords that bind tighter than a comparison: an operand beside one of them is
    // part of a larger expression.
    static const char16_t *const operators[] = {u"+", u"-", u"*", u"/", u"%", u"||", u"&", u"|", u"^", u".", u"~"};
    for (const char16_t *op : operators)
        if (IsOperatorAt(i, op))
            return true;
    return IsKeywordAt(i, u"collate") || IsKeywordAt(i, u"escape");
}

bool Statement::IsReservedName(qsizetype i) const
{
    if (m_tokens[i].kind != SqlTokenKind::Identifier)
        return false;
    return IsAnyKeywordAt(i, {u"case", u"end", u"null", u"not", u"exists", u"select", u"cast", u"all", u"any", u"some", u"when",
                              u"then", u"else", u"and", u"or", u"is", u"in", u"like", u"between", u"on", u"where", u"from"});
}

qsizetype Statement::MatchingClose(qsizetype open) const
{
    int depth = 0;
    // The scan counts "(" from open itself, so open should be the opening parenthesis; -1 means no
    // match before the end.
    for (qsizetype i = open; i >= 0 && i < m_tokens.size(); i = NextSignificant(i)) {
        if (IsOperatorAt(i, u"("))
            ++depth;
        else if (IsOperatorAt(i, u")") && --depth == 0)
            return i;
    }
    return -1;
}

qsizetype Statement::MatchingOpen(qsizetype close) const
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

bool Statement::Untouched(qsizetype first, qsizetype last) const
{
    for (qsizetype i = first; i <= last; ++i)
        if (m_rewritten[i])
            return false;
    return true;
}

void Statement::Replace(qsizetype first, qsizetype last, const QString &text)
{
    // Every token of the span is emptied and marked rewritten and the whole text goes into the
    // first token, so later spans over these tokens give the new text once. Appended text is kept;
    // DropAppended clears it.
    for (qsizetype i = first; i <= last; ++i) {
        m_output[i].clear();
        m_rewritten[i] = true;
    }
    m_output[first] = text;
}

void Statement::AppendCollation(qsizetype i)
{
    // Prepending places this collation before any text already appended to the token.
    m_appended[i].prepend(QStringLiteral(" COLLATE RTRIM"));
    m_rewritten[i] = true;
}

void Statement::DropAppended(qsizetype first, qsizetype last)
{
    for (qsizetype i = first; i <= last; ++i)
        m_appended[i].clear();
}

QString Statement::Span(qsizetype first, qsizetype last) const
{
    QString text;
    for (qsizetype i = first; i <= last; ++i)
        text += m_output[i] + m_appended[i];
    return text;
}

// Single quotes are doubled, so it's becomes 'it''s'.
QString Quoted(const QString &text)
{
    QString doubled = text;
    doubled.replace(QLatin1Char('\''), QLatin1String("''"));
    return QLatin1Char('\'') + doubled + QLatin1Char('\'');
}

QString QuotedList(const QStringList &texts)
{
    QStringList quoted;
    for (const QString &text : texts)
        quoted << Quoted(text);
    // Gives 'a','b' for a and b, and an empty string for an empty list.
    return quoted.join(QLatin1Char(','));
}

} // namespace SqliteRewrite
