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
#include "data/sqlite/SqliteRewritePasses.h"

namespace SqliteRewrite {

namespace {

// The tokens of a FULL JOIN of that shape.
struct FullJoinShape {
    qsizetype select = -1; // the SELECT that owns the join
    qsizetype from = -1;
    qsizetype leftOpen = -1; // ( X ) a
    qsizetype leftClose = -1;
    qsizetype leftAlias = -1;
    qsizetype rightOpen = -1; // ( Y ) b
    qsizetype rightClose = -1;
    qsizetype rightAlias = -1;
    qsizetype on = -1;
    qsizetype conditionLast = -1; // the ON test's last token, the last of the SELECT
    qsizetype leftColumn = -1;    // c of a.c
    qsizetype rightColumn = -1;   // d of b.d
};

class FullJoinReader {
public:
    explicit FullJoinReader(const Statement &statement) : s(statement) {}

    // Reads the join whose FULL is at `full`; false when it has any other shape.
    bool Read(qsizetype full, FullJoinShape *shape) const
    {
        qsizetype join = s.NextSignificant(full);
        if (s.IsKeywordAt(join, u"outer"))
            join = s.NextSignificant(join);
        if (!s.IsKeywordAt(join, u"join") || s.IsOperatorAt(s.PreviousSignificant(full), u"."))
            return false;
        return ReadLeftHalf(full, shape) && ReadOwningSelect(shape) && ReadRightHalf(join, shape)
               && s.NameOf(shape->leftAlias) != s.NameOf(shape->rightAlias) && ReadCondition(shape);
    }

private:
    // FROM ( SELECT ... ) [AS] alias, before the FULL.
    bool ReadLeftHalf(qsizetype full, FullJoinShape *shape) const
    {
        const qsizetype alias = s.PreviousSignificant(full);
        if (!s.IsName(alias) || s.IsReservedName(alias))
            return false;
        qsizetype close = s.PreviousSignificant(alias);
        if (s.IsKeywordAt(close, u"as"))
            close = s.PreviousSignificant(close);
        if (!s.IsOperatorAt(close, u")"))
            return false;
        const qsizetype open = s.MatchingOpen(close);
        const qsizetype from = s.PreviousSignificant(open);
        if (open < 0 || !s.IsKeywordAt(s.NextSignificant(open), u"select") || !s.IsKeywordAt(from, u"from"))
            return false;
        *shape = {};
        shape->from = from;
        shape->leftOpen = open;
        shape->leftClose = close;
        shape->leftAlias = alias;
        return true;
    }

    // The SELECT that owns that FROM, at the same level: it must start the statement or its
    // parentheses and select neither * (the markers and keys would become result columns) nor
    // DISTINCT, ALL or TOP.
    bool ReadOwningSelect(FullJoinShape *shape) const
    {
        const qsizetype select = OwningSelect(shape->from);
        const qsizetype beforeSelect = s.PreviousSignificant(select);
        const qsizetype afterSelect = s.NextSignificant(select);
        if (select < 0 || (beforeSelect >= 0 && !s.IsOperatorAt(beforeSelect, u"(") && !s.IsOperatorAt(beforeSelect, u";"))
            || s.IsAnyKeywordAt(afterSelect, {u"distinct", u"all", u"top"}) || afterSelect == shape->from)
            return false;
        shape->select = select;
        return true;
    }

    qsizetype OwningSelect(qsizetype from) const
    {
        int depth = 0;
        for (qsizetype i = s.PreviousSignificant(from); i >= 0; i = s.PreviousSignificant(i)) {
            if (s.IsOperatorAt(i, u")")) {
                ++depth;
            } else if (s.IsOperatorAt(i, u"(")) {
                if (depth-- == 0)
                    return -1;
            } else if (depth == 0) {
                if (s.IsOperatorAt(i, u";"))
                    return -1;
                if (s.IsOperatorAt(i, u"*")) {
                    const qsizetype before = s.PreviousSignificant(i);
                    if (s.IsOperatorAt(before, u",") || s.IsOperatorAt(before, u".") || s.IsKeywordAt(before, u"select"))
                        return -1;
                }
                if (s.IsKeywordAt(i, u"select"))
                    return i;
            }
        }
        return -1;
    }

    // ( SELECT ... ) [AS] alias ON, after the JOIN.
    bool ReadRightHalf(qsizetype join, FullJoinShape *shape) const
    {
        const qsizetype open = s.NextSignificant(join);
        if (!s.IsOperatorAt(open, u"(") || !s.IsKeywordAt(s.NextSignificant(open), u"select"))
            return false;
        const qsizetype close = s.MatchingClose(open);
        if (close < 0)
            return false;
        qsizetype alias = s.NextSignificant(close);
        if (s.IsKeywordAt(alias, u"as"))
            alias = s.NextSignificant(alias);
        const qsizetype on = s.NextSignificant(alias);
        if (!s.IsName(alias) || s.IsReservedName(alias) || !s.IsKeywordAt(on, u"on"))
            return false;
        shape->rightOpen = open;
        shape->rightClose = close;
        shape->rightAlias = alias;
        shape->on = on;
        return true;
    }

    // The ON test: a.c = b.d (or b.d = a.c) in any number of parentheses, the last thing of the
    // SELECT.
    bool ReadCondition(FullJoinShape *shape) const
    {
        qsizetype first = s.NextSignificant(shape->on);
        int parens = 0;
        while (s.IsOperatorAt(first, u"(")) {
            ++parens;
            first = s.NextSignificant(first);
        }
        QString firstAlias;
        QString secondAlias;
        qsizetype firstColumn = -1;
        qsizetype secondColumn = -1;
        if (!Qualified(first, &firstAlias, &firstColumn))
            return false;
        const qsizetype equals = s.NextSignificant(firstColumn);
        if (!s.IsOperatorAt(equals, u"=") || !Qualified(s.NextSignificant(equals), &secondAlias, &secondColumn))
            return false;
        qsizetype last = secondColumn;
        for (; parens > 0; --parens) {
            last = s.NextSignificant(last);
            if (!s.IsOperatorAt(last, u")"))
                return false;
        }
        if (!EndsTheSelect(shape->select, s.NextSignificant(last)))
            return false;
        const QString leftName = s.NameOf(shape->leftAlias);
        const QString rightName = s.NameOf(shape->rightAlias);
        if (!(firstAlias == leftName && secondAlias == rightName) && !(firstAlias == rightName && secondAlias == leftName))
            return false;
        shape->leftColumn = firstAlias == leftName ? firstColumn : secondColumn;
        shape->rightColumn = firstAlias == leftName ? secondColumn : firstColumn;
        shape->conditionLast = last;
        return true;
    }

    // alias.name at i, with nothing more to the name.
    bool Qualified(qsizetype i, QString *alias, qsizetype *name) const
    {
        const qsizetype dot = s.NextSignificant(i);
        *name = s.NextSignificant(dot);
        if (!s.IsName(i) || !s.IsOperatorAt(dot, u".") || !s.IsName(*name) || s.IsOperatorAt(s.NextSignificant(*name), u"."))
            return false;
        *alias = s.NameOf(i);
        return true;
    }

    // What follows the ON test ends the SELECT: nothing, a semicolon, or the parenthesis that
    // closes the one the SELECT opens.
    bool EndsTheSelect(qsizetype select, qsizetype end) const
    {
        if (end < 0)
            return true;
        if (s.IsOperatorAt(end, u";"))
            return true;
        const qsizetype beforeSelect = s.PreviousSignificant(select);
        return s.IsOperatorAt(end, u")") && beforeSelect >= 0 && s.IsOperatorAt(beforeSelect, u"(");
    }

    const Statement &s;
};

// ", rtrim("column") AS key": the comparison rewrite may have taken the column's own token, so
// its name is given quoted.
QString KeyColumn(const Statement &statement, qsizetype column, const QString &key)
{
    QString name = statement.NameOf(column);
    name.replace(QLatin1Char('"'), QLatin1String("\"\""));
    return QStringLiteral(", rtrim(\"") + name + QStringLiteral("\") AS ") + key;
}

QString JoinedByHand(const Statement &s, const FullJoinShape &shape, const SqliteColumns &columns, int number)
{
    const bool texts = columns.texts.contains(s.NameOf(shape.leftColumn)) && columns.texts.contains(s.NameOf(shape.rightColumn));
    const QString x = QStringLiteral("\"left half %1\"").arg(number);
    const QString y = QStringLiteral("\"right half %1\"").arg(number);
    const QString marker = QStringLiteral("\"left row\"");
    const QString key = QStringLiteral("\"join key\"");
    const QString a = s.Span(shape.leftAlias, shape.leftAlias);
    const QString b = s.Span(shape.rightAlias, shape.rightAlias);
    const QString list = s.Span(shape.select, s.PreviousSignificant(shape.from));
    QString condition = s.Span(s.NextSignificant(shape.on), shape.conditionLast);
    if (texts)
        condition = a + QLatin1Char('.') + key + QStringLiteral(" = ") + b + QLatin1Char('.') + key + QStringLiteral(" AND ") + condition;
    const QString leftKey = texts ? KeyColumn(s, shape.leftColumn, key) : QString();
    const QString rightKey = texts ? KeyColumn(s, shape.rightColumn, key) : QString();

    // Put together by concatenation: a %1 in a subquery's text is no placeholder.
    const QString sp = QStringLiteral(" ");
    return QStringLiteral("WITH ") + x + QStringLiteral(" AS (SELECT *, 1 AS ") + marker + leftKey + QStringLiteral(" FROM ")
           + s.Span(shape.leftOpen, shape.leftClose) + QStringLiteral("), ") + y + QStringLiteral(" AS (SELECT *") + rightKey
           + QStringLiteral(" FROM ") + s.Span(shape.rightOpen, shape.rightClose) + QStringLiteral(") ") + list
           + QStringLiteral(" FROM ") + x + sp + a + QStringLiteral(", ") + y + sp + b + QStringLiteral(" WHERE 0 UNION ALL ") + list
           + QStringLiteral(" FROM ") + x + sp + a + QStringLiteral(" LEFT JOIN ") + y + sp + b + QStringLiteral(" ON ") + condition
           + QStringLiteral(" UNION ALL ") + list + QStringLiteral(" FROM ") + y + sp + b + QStringLiteral(" LEFT JOIN ") + x + sp + a
           + QStringLiteral(" ON ") + condition + QStringLiteral(" WHERE ") + a + QLatin1Char('.') + marker + QStringLiteral(" IS NULL");
}

bool FullJoinAt(Statement &statement, qsizetype full, const SqliteColumns &columns, int number)
{
    FullJoinShape shape;
    if (!FullJoinReader(statement).Read(full, &shape))
        return false;
    const QString text = JoinedByHand(statement, shape, columns, number);
    statement.Replace(shape.select, shape.conditionLast, text);
    statement.DropAppended(shape.select, shape.conditionLast);
    return true;
}

} // namespace

void FullJoins(Statement &statement, const SqliteColumns &columns)
{
    int number = 0;
    for (qsizetype i = 0; i < statement.Size(); ++i) {
        if (statement.IsKeywordAt(i, u"full") && !statement.IsRewritten(i) && FullJoinAt(statement, i, columns, number + 1))
            ++number;
    }
}

} // namespace SqliteRewrite
