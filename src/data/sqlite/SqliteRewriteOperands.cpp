/*
 * Finds the operands of a comparison or keyword test and turns them into Operand values, which
 * stay empty (no column kind) unless a plain literal or a known column is found. OperandBeside and
 * ColumnBefore walk over significant tokens and collect a dotted name, then pass it to ColumnAt,
 * which checks the name against the known columns. ColumnText and IsNumberColumn then serve the
 * passes that rewrite what was found.
 */
#include "data/sqlite/SqliteRewriteComparison.h"

namespace SqliteRewrite {

// Only the last part of a dotted name is looked up, so for a.b.c the name is "c", lowercased by
// NameOf. A reserved word at first, such as NULL or CASE, yields an empty operand.
Operand ColumnAt(const Statement &statement, qsizetype first, qsizetype last, const SqliteColumns &columns)
{
    Operand operand;
    if (statement.IsReservedName(first))
        return operand;
    const QString name = statement.NameOf(last);
    if (!columns.all.contains(name))
        return operand;
    operand.kind = OperandKind::Column;
    operand.first = first;
    operand.last = last;
    operand.name = name;
    return operand;
}

// side is where the operand lies relative to op, so a Left operand is read backwards and its far
// end is its first token.
Operand OperandBeside(const Statement &statement, qsizetype op, Side side, const SqliteColumns &columns)
{
    // Away from the operator: backwards for the left operand, forwards for the right one.
    const auto away = [&](qsizetype i) { return side == Side::Left ? statement.PreviousSignificant(i) : statement.NextSignificant(i); };
    Operand operand;
    const qsizetype nearest = away(op);
    if (nearest < 0)
        return operand;
    const SqlToken &token = statement.Token(nearest);
    if (token.kind == SqlTokenKind::Text || token.kind == SqlTokenKind::Number) {
        // A literal next to an operator that binds tighter than a comparison belongs to a larger
        // expression, so it is no operand of its own.
        if (statement.IsTightAt(away(nearest)))
            return operand;
        operand.kind = token.kind == SqlTokenKind::Text ? OperandKind::Text : OperandKind::Number;
        operand.first = operand.last = nearest;
        return operand;
    }
    if (!statement.IsName(nearest))
        return operand;
    // A dotted name, followed to its far end.
    qsizetype farthest = nearest;
    for (;;) {
        const qsizetype dot = away(farthest);
        if (!statement.IsOperatorAt(dot, u".") || !statement.IsName(away(dot)))
            break;
        farthest = away(dot);
    }
    const qsizetype beyond = away(farthest);
    // A name followed by "(" is a function, not a column.
    if (statement.IsTightAt(beyond) || (side == Side::Right && statement.IsOperatorAt(beyond, u"(")))
        return operand;
    // Reading leftwards leaves nearest as the name's last token, so the bounds are swapped to keep
    // first before last.
    return side == Side::Left ? ColumnAt(statement, farthest, nearest, columns) : ColumnAt(statement, nearest, farthest, columns);
}

Operand ColumnBefore(const Statement &statement, qsizetype keyword, const SqliteColumns &columns, bool *negated)
{
    qsizetype before = statement.PreviousSignificant(keyword);
    *negated = statement.IsKeywordAt(before, u"not");
    if (*negated)
        before = statement.PreviousSignificant(before);
    if (!statement.IsName(before))
        return {};
    qsizetype first = before;
    while (statement.IsOperatorAt(statement.PreviousSignificant(first), u".")
           && statement.IsName(statement.PreviousSignificant(statement.PreviousSignificant(first))))
        first = statement.PreviousSignificant(statement.PreviousSignificant(first));
    // As in OperandBeside, a name bound by a tight operator on its left is part of an expression.
    if (statement.IsTightAt(statement.PreviousSignificant(first)))
        return {};
    return ColumnAt(statement, first, before, columns);
}

// Trivia inside a dotted name, such as "a . b", is dropped, giving "a.b"; the tokens' current
// output is used, so earlier rewrites show.
QString ColumnText(const Statement &statement, const Operand &column)
{
    QString text;
    for (qsizetype i = column.first; i <= column.last; ++i)
        if (!statement.Token(i).IsTrivia())
            text += statement.Output(i);
    return text;
}

bool IsNumberColumn(const QString &name, const SqliteColumns &columns)
{
    // Dates are grouped with numbers here, so the RTRIM collation is never added to a date column.
    return columns.numbers.contains(name) || columns.dates.contains(name);
}

} // namespace SqliteRewrite
