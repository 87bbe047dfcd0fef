#pragma once
// The statement that the dialect's rewrites edit together, and the walks over its tokens that they
// share. Internal to the SQLite dialect: its public face is SqliteDialect.h.
//
// Every token keeps its place; a rewrite changes what a token becomes (its output) or appends
// text after it, so that the rewrites can run one after the other over the same token positions
// and the parts that no rewrite touched (texts, comments) come out as they went in.
#include "data/SqlTokenizer.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <initializer_list>
#include <vector>

namespace SqliteRewrite {

class Statement {
public:
    explicit Statement(const QString &sql);

    qsizetype Size() const { return m_tokens.size(); }
    const SqlToken &Token(qsizetype i) const { return m_tokens[i]; }
    bool HasUnterminatedToken() const;
    // The statement with every rewrite made so far.
    QString Text() const;

    // -1 stands for "past the end" and stays there: a scan that ran off the end of an unbalanced
    // statement must not start again at its first token.
    qsizetype NextSignificant(qsizetype i) const;
    qsizetype PreviousSignificant(qsizetype i) const;

    bool IsAt(qsizetype i, SqlTokenKind kind, QStringView text) const { return i >= 0 && m_tokens[i].Is(kind, text); }
    bool IsOperatorAt(qsizetype i, QStringView text) const { return IsAt(i, SqlTokenKind::Operator, text); }
    bool IsKeywordAt(qsizetype i, QStringView text) const { return IsAt(i, SqlTokenKind::Identifier, text); }
    bool IsAnyKeywordAt(qsizetype i, std::initializer_list<const char16_t *> words) const;
    bool IsName(qsizetype i) const;
    // A name as the database matches it: lower case, without its quotes.
    QString NameOf(qsizetype i) const;
    // An operator that would make an operand next to it part of a larger expression.
    bool IsTightAt(qsizetype i) const;
    // Keywords that can stand where an operand starts but name no column.
    bool IsReservedName(qsizetype i) const;

    // The parenthesis that closes (or opens) the one at i, -1 when there is none.
    qsizetype MatchingClose(qsizetype open) const;
    qsizetype MatchingOpen(qsizetype close) const;

    // What token i has become so far.
    const QString &Output(qsizetype i) const { return m_output[i]; }
    // Changes what token i becomes without claiming it for a comparison.
    void SetOutput(qsizetype i, const QString &text) { m_output[i] = text; }
    void AppendAfter(qsizetype i, const QString &text) { m_appended[i] += text; }
    // Whether token i is part of a comparison rewritten already.
    bool IsRewritten(qsizetype i) const { return m_rewritten[i]; }
    bool Untouched(qsizetype first, qsizetype last) const;
    // Puts text in place of tokens first..last; what was appended after the last stays after it.
    void Replace(qsizetype first, qsizetype last, const QString &text);
    // Compares the operand that ends at token i ignoring trailing blanks.
    void AppendCollation(qsizetype i);
    void DropAppended(qsizetype first, qsizetype last);
    // What the output holds for tokens first..last, with what was appended after them.
    QString Span(qsizetype first, qsizetype last) const;

private:
    QList<SqlToken> m_tokens;
    std::vector<QString> m_output;   // what each token becomes
    std::vector<QString> m_appended; // text inserted after each token
    std::vector<bool> m_rewritten;   // part of a comparison rewritten already
};

// One SQL string literal: the text in single quotes, inner quotes doubled.
QString Quoted(const QString &text);
// The literals of texts, separated by commas.
QString QuotedList(const QStringList &texts);

} // namespace SqliteRewrite
