#include "data/sqlite/SqliteDialect.h"

#include "data/sqlite/SqliteRewritePasses.h"

QString TranslateToSqlite(const QString &sql, const SqliteColumns &columns, FullJoinForm fullJoin)
{
    SqliteRewrite::Statement statement(sql);
    // An unterminated text, name or comment would swallow whatever is added after it; the
    // statement goes as it is, and the database reports it.
    if (statement.HasUnterminatedToken())
        return sql;
    SqliteRewrite::TopToLimit(statement);
    SqliteRewrite::IsNullToIfNull(statement);
    SqliteRewrite::UnicodeTextPrefix(statement);
    SqliteRewrite::BracketsWithDoubledClosing(statement);
    SqliteRewrite::Comparisons(statement, columns);
    SqliteRewrite::GroupByTerms(statement, columns);
    if (fullJoin == FullJoinForm::Rewritten)
        SqliteRewrite::FullJoins(statement, columns);
    return statement.Text();
}
