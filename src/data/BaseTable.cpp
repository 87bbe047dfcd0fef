/*
 * Finds, by tokens rather than by matching text, the one table that a plain SELECT reads. Comments
 * and blanks are dropped, trailing semicolons removed, and the top level is scanned for keywords
 * that rule out a single table and for the first FROM. The name after FROM, with any qualifiers
 * and an optional alias, must be followed by nothing or by WHERE, ORDER or WITH. An empty result
 * means "no single table".
 */
#include "data/BaseTable.h"

#include "data/SqlTokenizer.h"

namespace {

bool IsKeyword(const SqlToken &token, const char *keyword)
{
    return token.Is(SqlTokenKind::Identifier, QString::fromLatin1(keyword));
}

bool IsName(const SqlToken &token)
{
    // An unterminated quoted identifier is not taken as a name.
    return token.kind == SqlTokenKind::Identifier || (token.kind == SqlTokenKind::QuotedIdentifier && token.terminated);
}

// Strips the brackets or double quotes and undoes doubling: [a]]b] gives a]b.
QString NameText(const SqlToken &token)
{
    if (token.kind != SqlTokenKind::QuotedIdentifier)
        return token.text;
    const QChar close = token.text.front() == QLatin1Char('[') ? QLatin1Char(']') : QLatin1Char('"');
    QString inner = token.text.mid(1, token.text.size() - 2);
    inner.replace(QString(2, close), QString(close));
    return inner;
}

} // namespace

QString SingleBaseTable(const QString &sql)
{
    QList<SqlToken> tokens;
    for (const SqlToken &token : TokenizeSql(sql)) {
        if (!token.IsTrivia())
            tokens << token;
    }
    // "select * from T;;" is read as if it ended at T.
    while (!tokens.isEmpty() && tokens.back().Is(SqlTokenKind::Operator, u";"))
        tokens.pop_back();
    if (tokens.isEmpty() || !IsKeyword(tokens.front(), "SELECT"))
        return QString();

    // Parenthesis depth keeps keywords, FROM and commas inside subqueries from counting.
    int depth = 0;
    qsizetype from = -1;
    for (qsizetype i = 0; i < tokens.size(); ++i) {
        const SqlToken &token = tokens[i];
        if (token.Is(SqlTokenKind::Operator, u"("))
            ++depth;
        else if (token.Is(SqlTokenKind::Operator, u")"))
            --depth;
        else if (depth == 0) {
            for (const char *keyword : {"DISTINCT", "UNION", "INTERSECT", "EXCEPT", "GROUP", "JOIN", "INTO"}) {
                if (IsKeyword(token, keyword))
                    return QString();
            }
            // Only the first top-level FROM counts; a top-level comma after it means several
            // tables.
            if (from < 0 && IsKeyword(token, "FROM"))
                from = i;
            else if (from >= 0 && token.Is(SqlTokenKind::Operator, u","))
                return QString();
        }
    }
    // No FROM, or FROM followed by something other than a name, such as the "(" of a subquery,
    // gives no table.
    if (from < 0 || from + 1 >= tokens.size() || !IsName(tokens[from + 1]))
        return QString();

    // A table name of up to three parts (database.schema.table); the last part names the table.
    qsizetype pos = from + 1;
    QString table = NameText(tokens[pos]);
    // For db.dbo.T the loop ends on T.
    while (pos + 2 < tokens.size() && tokens[pos + 1].Is(SqlTokenKind::Operator, u".") && IsName(tokens[pos + 2])) {
        pos += 2;
        table = NameText(tokens[pos]);
    }
    ++pos;
    // What may follow: an alias (with or without AS), then the end or a clause.
    if (pos < tokens.size() && IsKeyword(tokens[pos], "AS"))
        ++pos;
    // An alias is consumed unless it is a clause keyword.
    if (pos < tokens.size() && IsName(tokens[pos]) && !IsKeyword(tokens[pos], "WHERE") && !IsKeyword(tokens[pos], "ORDER")
        && !IsKeyword(tokens[pos], "WITH"))
        ++pos;
    // Anything else left over rejects the statement, such as "from T a b".
    if (pos < tokens.size() && !IsKeyword(tokens[pos], "WHERE") && !IsKeyword(tokens[pos], "ORDER")
        && !IsKeyword(tokens[pos], "WITH"))
        return QString();
    return table;
}
