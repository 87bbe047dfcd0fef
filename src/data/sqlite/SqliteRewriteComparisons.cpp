// The comparisons of a statement: a date column with a date text goes to the date forms; texts
// compare ignoring trailing blanks, as SQL Server compares them, through SQLite's RTRIM
// collation; numbers and numeric columns are left as they are.
#include "data/sqlite/SqliteFunctions.h"
#include "data/sqlite/SqliteRewriteComparison.h"
#include "data/sqlite/SqliteRewritePasses.h"

namespace SqliteRewrite {

namespace {

// An equality that the planner may serve from an index is written as NOT (a <> b COLLATE RTRIM):
// the same truth, NULL included, but no term it could build an automatic index for. SQLite
// builds such an index (3.40 does) without the RTRIM collation and then misses the rows that
// differ in trailing blanks.
QString ExactTest(const QString &a, const QString &b)
{
    return QStringLiteral("NOT (%1 <> %2 COLLATE RTRIM)").arg(a, b);
}

class ComparisonRewrite {
public:
    ComparisonRewrite(Statement &statement, const SqliteColumns &columns)
        : m_statement(statement), m_columns(columns), m_clauses(statement)
    {
    }

    void Comparison(qsizetype op);
    void Between(qsizetype between);
    void InList(qsizetype in);

private:
    void TextComparison(qsizetype op, const Operand &left, const Operand &right);
    void TextWithOther(const Operand &text, const Operand &other, bool equality, qsizetype first, qsizetype last);
    void ColumnEquality(const Operand &left, const Operand &right);
    qsizetype ListOfTexts(qsizetype opening, std::vector<qsizetype> *texts) const;

    Statement &m_statement;
    const SqliteColumns &m_columns;
    const StatementClauses m_clauses;
};

void ComparisonRewrite::Comparison(qsizetype op)
{
    const Operand left = OperandBeside(m_statement, op, Side::Left, m_columns);
    const Operand right = OperandBeside(m_statement, op, Side::Right, m_columns);
    if (left.kind == OperandKind::Other && right.kind == OperandKind::Other)
        return;
    const qsizetype first = left.kind == OperandKind::Other ? op : left.first;
    const qsizetype last = right.kind == OperandKind::Other ? op : right.last;
    if (!m_statement.Untouched(first, last))
        return;

    const QString &opText = m_statement.Token(op).text;
    if (left.kind == OperandKind::Column && right.kind == OperandKind::Text && m_columns.dates.contains(left.name)) {
        DateComparison(m_statement, left, opText, right, left.first, right.last);
        return;
    }
    if (left.kind == OperandKind::Text && right.kind == OperandKind::Column && m_columns.dates.contains(right.name)) {
        DateComparison(m_statement, right, opText, left, left.first, right.last);
        return;
    }
    if (opText == QLatin1String("!<") || opText == QLatin1String("!>"))
        return;
    if (left.kind == OperandKind::Number || right.kind == OperandKind::Number)
        return;
    TextComparison(op, left, right);
}

void ComparisonRewrite::TextComparison(qsizetype op, const Operand &left, const Operand &right)
{
    const bool equality = m_statement.Token(op).text == QLatin1String("=") && m_clauses.IndexMayServe(op);
    const bool leftText = left.kind == OperandKind::Text;
    const bool rightText = right.kind == OperandKind::Text;
    if (leftText && rightText) {
        m_statement.AppendCollation(right.last);
        return;
    }
    if (leftText || rightText) {
        TextWithOther(leftText ? left : right, leftText ? right : left, equality, left.first, right.last);
        return;
    }
    if (left.kind != OperandKind::Column || right.kind != OperandKind::Column || IsNumberColumn(left.name, m_columns)
        || IsNumberColumn(right.name, m_columns))
        return;
    if (!equality) {
        m_statement.AppendCollation(right.last);
        return;
    }
    ColumnEquality(left, right);
}

// A text compared with a column or an expression, over tokens first..last.
void ComparisonRewrite::TextWithOther(const Operand &text, const Operand &other, bool equality, qsizetype first, qsizetype last)
{
    if (other.kind == OperandKind::Column && IsNumberColumn(other.name, m_columns))
        return;
    if (other.kind != OperandKind::Column || !equality) {
        m_statement.AppendCollation(text.last);
        return;
    }
    // Every text equal to x but for trailing blanks lies in [x, x!): a blank sorts before !.
    QString value = SqlTextValue(m_statement.Token(text.first));
    while (value.endsWith(QLatin1Char(' ')))
        value.chop(1);
    const QString name = ColumnText(m_statement, other);
    m_statement.Replace(first, last,
                        QStringLiteral("(%1 >= %2 AND %1 < %3 AND %4)")
                            .arg(name, Quoted(value), Quoted(value + QLatin1Char('!')), ExactTest(name, Quoted(value))));
}

// The ranges hold only what is equal but for trailing blanks: told so, the planner takes them
// for the near-equality they are and looks up the venue's index on that side. A range needs
// text on both sides: a number compared with a text column would be converted, and its text
// need not lie in the range. The upper end is blank_bound(b), b||'!' without the new buffer
// that a concatenation allocates at every row: an unused pair is still tested at every row.
void ComparisonRewrite::ColumnEquality(const Operand &left, const Operand &right)
{
    const QString a = ColumnText(m_statement, left);
    const QString bound = QLatin1String(kBlankBoundFunction);
    const QString b = ColumnText(m_statement, right);
    QString text = ExactTest(a, b);
    const bool texts = m_columns.texts.contains(left.name) && m_columns.texts.contains(right.name);
    if (texts && m_clauses.MayUseAnIndex(left, m_columns))
        text += QStringLiteral(" AND likelihood(%1 >= rtrim(%2),0.01) AND likelihood(%1 < %3(%2),0.01)").arg(a, b, bound);
    if (texts && m_clauses.MayUseAnIndex(right, m_columns))
        text += QStringLiteral(" AND likelihood(%2 >= rtrim(%1),0.01) AND likelihood(%2 < %3(%1),0.01)").arg(a, b, bound);
    m_statement.Replace(left.first, right.last, QLatin1Char('(') + text + QLatin1Char(')'));
}

void ComparisonRewrite::Between(qsizetype between)
{
    bool negated = false;
    const Operand column = ColumnBefore(m_statement, between, m_columns, &negated);
    const qsizetype low = m_statement.NextSignificant(between);
    const qsizetype conjunction = m_statement.NextSignificant(low);
    const qsizetype high = m_statement.NextSignificant(conjunction);
    if (column.kind != OperandKind::Column || !m_statement.IsKeywordAt(conjunction, u"and") || low < 0 || high < 0
        || m_statement.Token(low).kind != SqlTokenKind::Text || m_statement.Token(high).kind != SqlTokenKind::Text
        || m_statement.IsTightAt(m_statement.NextSignificant(high)) || !m_statement.Untouched(column.first, high))
        return;

    if (m_columns.dates.contains(column.name))
        DateBetween(m_statement, column, negated, low, high);
    else if (!IsNumberColumn(column.name, m_columns))
        m_statement.AppendCollation(column.last);
}

// A plain list of texts that opens at `opening`: its texts, and where it closes; -1 for anything
// else (a subquery, an expression).
qsizetype ComparisonRewrite::ListOfTexts(qsizetype opening, std::vector<qsizetype> *texts) const
{
    for (qsizetype i = m_statement.NextSignificant(opening);; i = m_statement.NextSignificant(i)) {
        if (i < 0 || m_statement.Token(i).kind != SqlTokenKind::Text || !m_statement.Token(i).terminated)
            return -1;
        texts->push_back(i);
        i = m_statement.NextSignificant(i);
        if (m_statement.IsOperatorAt(i, u")"))
            return i;
        if (!m_statement.IsOperatorAt(i, u","))
            return -1;
    }
}

void ComparisonRewrite::InList(qsizetype in)
{
    bool negated = false;
    const Operand column = ColumnBefore(m_statement, in, m_columns, &negated);
    const qsizetype opening = m_statement.NextSignificant(in);
    if (column.kind != OperandKind::Column || !m_statement.IsOperatorAt(opening, u"("))
        return;
    std::vector<qsizetype> texts;
    const qsizetype closing = ListOfTexts(opening, &texts);
    if (closing < 0 || !m_statement.Untouched(column.first, closing))
        return;

    if (m_columns.dates.contains(column.name)) {
        DateInList(m_statement, column, negated, texts, closing);
        return;
    }
    if (IsNumberColumn(column.name, m_columns))
        return;
    if (negated || !m_clauses.IndexMayServe(in)) {
        m_statement.AppendCollation(column.last);
        return;
    }
    QStringList values;
    for (const qsizetype text : texts)
        values << Quoted(SqlTextValue(m_statement.Token(text)));
    m_statement.Replace(column.first, closing,
                        QStringLiteral("NOT (%1 COLLATE RTRIM NOT IN (%2))").arg(ColumnText(m_statement, column), values.join(QLatin1Char(','))));
}

bool IsComparisonOperator(const SqlToken &token)
{
    static const char *const comparisons[] = {"=", "<>", "!=", "<", "<=", ">", ">=", "!<", "!>"};
    if (token.kind != SqlTokenKind::Operator)
        return false;
    for (const char *op : comparisons)
        if (token.text == QLatin1String(op))
            return true;
    return false;
}

} // namespace

void Comparisons(Statement &statement, const SqliteColumns &columns)
{
    ComparisonRewrite rewrite(statement, columns);
    for (qsizetype i = 0; i < statement.Size(); ++i) {
        const SqlToken &token = statement.Token(i);
        if (IsComparisonOperator(token))
            rewrite.Comparison(i);
        else if (token.Is(SqlTokenKind::Identifier, u"between"))
            rewrite.Between(i);
        else if (token.Is(SqlTokenKind::Identifier, u"in"))
            rewrite.InList(i);
    }
}

} // namespace SqliteRewrite
