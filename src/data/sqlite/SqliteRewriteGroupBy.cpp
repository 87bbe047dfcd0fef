// Rows group as SQL Server groups them: texts that differ only in trailing blanks fall into one
// group, so every text column that a GROUP BY names is grouped under the RTRIM collation.
#include "data/sqlite/SqliteRewriteComparison.h"
#include "data/sqlite/SqliteRewritePasses.h"

namespace SqliteRewrite {

namespace {

// Only a plain column reference (a name, or names joined by dots) over first..last is taken.
void GroupByTerm(Statement &statement, qsizetype first, qsizetype last, const SqliteColumns &columns)
{
    if (first < 0 || last < first || !statement.IsName(first) || !statement.IsName(last))
        return;
    bool expectName = true;
    for (qsizetype i = first; i <= last; ++i) {
        if (statement.Token(i).IsTrivia())
            continue;
        if (expectName ? !statement.IsName(i) : !statement.IsOperatorAt(i, u"."))
            return;
        expectName = !expectName;
    }
    const Operand column = ColumnAt(statement, first, last, columns);
    if (column.kind == OperandKind::Column && !IsNumberColumn(column.name, columns))
        statement.AppendCollation(last);
}

bool EndsGroupBy(const Statement &statement, qsizetype i)
{
    return statement.IsOperatorAt(i, u";")
           || statement.IsAnyKeywordAt(i, {u"having", u"order", u"limit", u"union", u"except", u"intersect", u"window"});
}

// The terms from `first` to the end of the clause at this level of parentheses.
void GroupByClause(Statement &statement, qsizetype first, const SqliteColumns &columns)
{
    qsizetype termFirst = first;
    qsizetype termLast = -1;
    int depth = 0;
    for (qsizetype i = termFirst; i >= 0 && i < statement.Size(); i = statement.NextSignificant(i)) {
        if (statement.IsOperatorAt(i, u"(")) {
            ++depth;
        } else if (statement.IsOperatorAt(i, u")")) {
            if (depth == 0)
                break;
            --depth;
        } else if (depth == 0) {
            if (statement.IsOperatorAt(i, u",")) {
                GroupByTerm(statement, termFirst, termLast, columns);
                termFirst = statement.NextSignificant(i);
                termLast = -1;
                continue;
            }
            if (EndsGroupBy(statement, i))
                break;
        }
        termLast = i;
    }
    GroupByTerm(statement, termFirst, termLast, columns);
}

} // namespace

void GroupByTerms(Statement &statement, const SqliteColumns &columns)
{
    for (qsizetype group = 0; group < statement.Size(); ++group) {
        const qsizetype by = statement.NextSignificant(group);
        if (statement.IsKeywordAt(group, u"group") && statement.IsKeywordAt(by, u"by"))
            GroupByClause(statement, statement.NextSignificant(by), columns);
    }
}

} // namespace SqliteRewrite
