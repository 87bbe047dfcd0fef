/*
 * Reads a statement's tokens once, at construction. It marks each token that lies in a WHERE or ON
 * clause outside any CASE, and it maps each FROM alias to the table it names. Clause marking keeps
 * a stack of frames, one per parenthesis level, and alias reading walks every FROM clause item by
 * item. MayUseAnIndex then checks the resolved table against the index catalog to decide whether a
 * range on a column could be served by an index.
 */
#include "data/sqlite/SqliteRewriteComparison.h"

namespace SqliteRewrite {

StatementClauses::StatementClauses(const Statement &statement) : m_statement(statement), m_eligible(size_t(statement.Size()))
{
    MarkEligibleClauses();
    ReadTableAliases();
}

// ---- clauses in which an index may serve a comparison ----------------------------------------

void StatementClauses::MarkEligibleClauses()
{
    const Statement &s = m_statement;
    enum class Clause { Other, Where, On };
    struct Frame {
        Clause clause;
        int caseDepth;
    };
    std::vector<Frame> frames{{Clause::Other, 0}};
    for (qsizetype i = 0; i < s.Size(); ++i) {
        const SqlToken &token = s.Token(i);
        Frame &frame = frames.back();
        if (token.kind == SqlTokenKind::Operator) {
            if (token.text == QLatin1String("(")) {
                // A parenthesis inherits its enclosing frame's clause, so the tokens in WHERE (a =
                // b) stay eligible. Opened inside a CASE, it starts an ineligible frame instead.
                frames.push_back({frame.caseDepth == 0 ? frame.clause : Clause::Other, 0});
            } else if (token.text == QLatin1String(")")) {
                if (frames.size() > 1)
                    frames.pop_back();
            } else if (token.text == QLatin1String(";")) {
                frames.assign(1, {Clause::Other, 0});
            }
        } else if (token.kind == SqlTokenKind::Identifier && !s.IsOperatorAt(s.PreviousSignificant(i), u".")) {
            if (s.IsKeywordAt(i, u"where")) {
                frame = {Clause::Where, 0};
            } else if (s.IsKeywordAt(i, u"on")) {
                frame = {Clause::On, 0};
            } else if (s.IsKeywordAt(i, u"case")) {
                ++frame.caseDepth;
            } else if (s.IsKeywordAt(i, u"end")) {
                if (frame.caseDepth > 0)
                    --frame.caseDepth;
            } else if (s.IsAnyKeywordAt(i, {u"select", u"from", u"join", u"group", u"having", u"order", u"limit", u"union",
                                            u"except", u"intersect", u"window"})) {
                frame = {Clause::Other, 0};
            }
        }
        // Recorded after the token has updated the frames: the WHERE keyword itself is eligible,
        // and a ')' takes the outer frame's state.
        m_eligible[size_t(i)] = frames.back().clause != Clause::Other && frames.back().caseDepth == 0;
    }
}

// ---- the tables that aliases name -----------------------------------------------------------

void StatementClauses::ReadTableAliases()
{
    const Statement &s = m_statement;
    for (qsizetype from = 0; from < s.Size(); ++from) {
        if (!s.IsKeywordAt(from, u"from") || s.IsOperatorAt(s.PreviousSignificant(from), u"."))
            continue;
        for (qsizetype item = s.NextSignificant(from); item >= 0;)
            item = ReadFromItem(item);
    }
}

bool StatementClauses::IsFromItemEnd(qsizetype i) const
{
    return m_statement.IsAnyKeywordAt(i, {u"where", u"group", u"having", u"order", u"limit", u"union", u"except", u"intersect",
                                          u"window"});
}

// One item of a FROM clause: a table name or a parenthesised subquery, then its alias. Returns
// where the next item starts, -1 at the end of the clause.
qsizetype StatementClauses::ReadFromItem(qsizetype i)
{
    const Statement &s = m_statement;
    QString table;
    if (s.IsOperatorAt(i, u"(")) {
        // A subquery is skipped to its closing parenthesis. Its table stays a null string, so its
        // alias maps to an empty name.
        i = s.MatchingClose(i);
    } else if (s.IsName(i)) {
        while (s.IsOperatorAt(s.NextSignificant(i), u".") && s.IsName(s.NextSignificant(s.NextSignificant(i))))
            i = s.NextSignificant(s.NextSignificant(i));
        table = s.NameOf(i);
        Remember(table, table);
    } else {
        return -1;
    }
    i = s.NextSignificant(i);
    if (s.IsKeywordAt(i, u"as"))
        i = s.NextSignificant(i);
    // Example: FROM a x JOIN b remembers a and x -> a, while FROM a JOIN b remembers only a,
    // because JOIN is excluded as an alias.
    if (s.IsName(i) && !IsFromItemEnd(i)
        && !s.IsAnyKeywordAt(i, {u"join", u"inner", u"left", u"right", u"full", u"cross", u"outer", u"natural", u"on", u"using"})) {
        Remember(s.NameOf(i), table);
        i = s.NextSignificant(i);
    }
    i = PastJoinCondition(i);
    // The clause ends at the end of the tokens, at a ')' closing an enclosing subquery, at ';' or
    // at a clause keyword.
    if (i < 0 || s.IsOperatorAt(i, u")") || s.IsOperatorAt(i, u";") || IsFromItemEnd(i))
        return -1;
    return i;
}

// Past an ON or USING condition to the next item, or to where the clause ends.
qsizetype StatementClauses::PastJoinCondition(qsizetype i) const
{
    const Statement &s = m_statement;
    int depth = 0;
    for (; i >= 0; i = s.NextSignificant(i)) {
        if (s.IsOperatorAt(i, u"(")) {
            ++depth;
        } else if (s.IsOperatorAt(i, u")")) {
            // A ')' at depth zero closes an enclosing subquery: the loop stops on it, and
            // ReadFromItem takes that as the end of the clause.
            if (depth-- == 0)
                break;
        } else if (depth == 0) {
            if (s.IsOperatorAt(i, u";") || IsFromItemEnd(i))
                break;
            // A comma or JOIN starts the next item. Words such as LEFT before JOIN are walked past
            // like the rest of the condition.
            if (s.IsOperatorAt(i, u",") || s.IsKeywordAt(i, u"join"))
                return s.NextSignificant(i);
        }
    }
    return i;
}

void StatementClauses::Remember(const QString &alias, const QString &table)
{
    const auto found = m_tables.constFind(alias);
    // An alias bound to two different tables, such as x for a in one subquery and for b in
    // another, is marked ambiguous and later counts as unknown.
    if (found != m_tables.constEnd() && found.value() != table)
        m_ambiguousAliases.insert(alias);
    m_tables.insert(alias, table);
}

QString StatementClauses::TableOf(const Operand &column) const
{
    // The part before the column's name: t in t.col, the table in db.t.col.
    const qsizetype dot = m_statement.PreviousSignificant(column.last);
    if (dot < column.first || !m_statement.IsOperatorAt(dot, u"."))
        return QString();
    const QString alias = m_statement.NameOf(m_statement.PreviousSignificant(dot));
    if (m_ambiguousAliases.contains(alias))
        return QString();
    const auto found = m_tables.constFind(alias);
    // A subquery's null name is returned as a non-null empty string, which callers tell apart from
    // the null of an unknown alias.
    return found == m_tables.constEnd() ? QString() : (found.value().isEmpty() ? QStringLiteral("") : found.value());
}

bool StatementClauses::MayUseAnIndex(const Operand &column, const SqliteColumns &columns) const
{
    const QString table = TableOf(column);
    if (table.isNull())
        return true; // not known: the range stays, so that no index is lost
    // A subquery's column never counts as indexed. A known table's column counts only when the
    // catalog lists "table.column", for example "orders.id".
    return !table.isEmpty() && columns.indexed.contains(table + QLatin1Char('.') + column.name);
}

} // namespace SqliteRewrite
