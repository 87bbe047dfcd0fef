#pragma once
// Splits a statement in SQL Server's dialect into tokens. Every character of the input belongs to
// exactly one token and each token keeps its exact source text, so joining the texts of all
// tokens gives the input back; rewrites built on it can leave quoted texts and comments alone.
#include <QList>
#include <QString>

enum class SqlTokenKind {
    Whitespace,
    LineComment,      // -- up to, not including, the line break
    BlockComment,     // /* ... */, nested as SQL Server nests them
    Identifier,       // a keyword or a regular identifier; also @variables and #temporary names
    QuotedIdentifier, // [bracketed] or "double-quoted"
    Text,             // 'text' or N'text', inner quotes doubled
    Number,           // 12, 1.5, .5, 1e-3, 0x1F
    Operator,         // punctuation and operators: ( ) , ; . = <> != <= >= ...
};

struct SqlToken {
    SqlTokenKind kind;
    QString text;
    // False for a text, quoted identifier or block comment that reaches the end of the input
    // without its closing mark.
    bool terminated = true;

    bool IsTrivia() const { return kind == SqlTokenKind::Whitespace || kind == SqlTokenKind::LineComment || kind == SqlTokenKind::BlockComment; }
    // Case-insensitive comparison for keywords and operators.
    bool Is(SqlTokenKind expectedKind, QStringView expectedText) const;
};

QList<SqlToken> TokenizeSql(const QString &sql);

// The value a Text token stands for: without its N prefix and quotes, doubled quotes made single.
QString SqlTextValue(const SqlToken &textToken);
