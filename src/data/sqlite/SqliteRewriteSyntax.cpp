// The spellings that SQL Server has and SQLite lacks, each rewritten to SQLite's own: TOP n,
// ISNULL, the N prefix of texts, and bracketed names holding a ].
#include "data/sqlite/SqliteRewritePasses.h"

namespace SqliteRewrite {

namespace {

// The count of the TOP at `top`: a number, or a number in parentheses. *last is the count's last
// token. False for any other count (an expression, a variable).
bool ReadTopCount(const Statement &statement, qsizetype top, qsizetype *last, QString *count)
{
    *last = statement.NextSignificant(top);
    if (*last >= 0 && statement.Token(*last).kind == SqlTokenKind::Number) {
        *count = statement.Token(*last).text;
        return true;
    }
    if (!statement.IsOperatorAt(*last, u"("))
        return false;
    const qsizetype number = statement.NextSignificant(*last);
    const qsizetype closing = statement.NextSignificant(number);
    if (number < 0 || statement.Token(number).kind != SqlTokenKind::Number || !statement.IsOperatorAt(closing, u")"))
        return false;
    *count = statement.Token(number).text;
    *last = closing;
    return true;
}

// The SELECT ends at the closing parenthesis of its level, a semicolon, the next member of a
// compound select, or the end of the text. Its last token after `after`, `none` when there is none.
qsizetype LastOfSelect(const Statement &statement, qsizetype after, qsizetype none)
{
    qsizetype lastOfSelect = none;
    int depth = 0;
    for (qsizetype i = after + 1; i < statement.Size(); ++i) {
        if (statement.Token(i).IsTrivia())
            continue;
        if (statement.IsOperatorAt(i, u"(")) {
            ++depth;
        } else if (statement.IsOperatorAt(i, u")")) {
            if (depth == 0)
                break;
            --depth;
        } else if (depth == 0 && (statement.IsOperatorAt(i, u";") || statement.IsAnyKeywordAt(i, {u"union", u"except", u"intersect"}))) {
            break;
        }
        lastOfSelect = i;
    }
    return lastOfSelect;
}

} // namespace

void TopToLimit(Statement &statement)
{
    for (qsizetype select = 0; select < statement.Size(); ++select) {
        if (!statement.IsKeywordAt(select, u"select"))
            continue;
        qsizetype beforeTop = select;
        qsizetype top = statement.NextSignificant(select);
        if (statement.IsKeywordAt(top, u"distinct") || statement.IsKeywordAt(top, u"all")) {
            beforeTop = top;
            top = statement.NextSignificant(top);
        }
        qsizetype last = -1;
        QString count;
        if (!statement.IsKeywordAt(top, u"top") || !ReadTopCount(statement, top, &last, &count))
            continue;
        const qsizetype afterCount = statement.NextSignificant(last);
        if (statement.IsKeywordAt(afterCount, u"percent") || statement.IsKeywordAt(afterCount, u"with"))
            continue;

        for (qsizetype i = top; i <= last; ++i)
            statement.SetOutput(i, QString());
        if (last + 1 < statement.Size() && statement.Token(last + 1).kind == SqlTokenKind::Whitespace)
            statement.SetOutput(last + 1, QString());
        // LIMIT goes after the SELECT's last token, so that a trailing comment does not swallow it.
        statement.AppendAfter(LastOfSelect(statement, last, beforeTop), QStringLiteral(" LIMIT ") + count);
    }
}

void IsNullToIfNull(Statement &statement)
{
    for (qsizetype i = 0; i < statement.Size(); ++i) {
        if (statement.IsKeywordAt(i, u"isnull") && statement.IsOperatorAt(statement.NextSignificant(i), u"(")
            && !statement.IsOperatorAt(statement.PreviousSignificant(i), u"."))
            statement.SetOutput(i, QStringLiteral("IFNULL"));
    }
}

void UnicodeTextPrefix(Statement &statement)
{
    // SQLite texts are Unicode already and it does not know the N prefix.
    for (qsizetype i = 0; i < statement.Size(); ++i) {
        if (statement.Token(i).kind == SqlTokenKind::Text && !statement.Output(i).startsWith(u'\''))
            statement.SetOutput(i, statement.Output(i).mid(1));
    }
}

void BracketsWithDoubledClosing(Statement &statement)
{
    // SQLite ends a [bracketed] name at its first ], so such a name is given in double quotes.
    for (qsizetype i = 0; i < statement.Size(); ++i) {
        const SqlToken &token = statement.Token(i);
        if (token.kind != SqlTokenKind::QuotedIdentifier || !token.terminated || !token.text.startsWith(u'[')
            || !token.text.contains(QLatin1String("]]")))
            continue;
        QString name = token.text.mid(1, token.text.size() - 2);
        name.replace(QLatin1String("]]"), QLatin1String("]"));
        name.replace(QLatin1String("\""), QLatin1String("\"\""));
        statement.SetOutput(i, QLatin1Char('"') + name + QLatin1Char('"'));
    }
}

} // namespace SqliteRewrite
