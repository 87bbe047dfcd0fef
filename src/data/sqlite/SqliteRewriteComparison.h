#pragma once
// What the comparison rewrites share: the operands a comparison compares, the clauses of the
// statement in which an index may serve a comparison, and the forms a comparison with a date
// column takes. Internal to the SQLite dialect.
#include "data/sqlite/SqliteDialect.h"
#include "data/sqlite/SqliteRewriteStatement.h"

#include <QHash>
#include <QSet>
#include <QString>
#include <vector>

namespace SqliteRewrite {

// ---- operands (SqliteRewriteOperands.cpp) ----------------------------------------------------

enum class OperandKind { Other, Text, Number, Column };
struct Operand {
    OperandKind kind = OperandKind::Other;
    qsizetype first = -1;
    qsizetype last = -1;
    QString name; // a column's last part, lower case
};

enum class Side { Left, Right };

// The operand on one side of the comparison operator at `op`: a literal, a known column, or
// nothing usable (an expression, a function call, a name bound tighter than the comparison).
Operand OperandBeside(const Statement &statement, qsizetype op, Side side, const SqliteColumns &columns);
// The known column that tokens first..last name, or Other.
Operand ColumnAt(const Statement &statement, qsizetype first, qsizetype last, const SqliteColumns &columns);
// The known column that a BETWEEN or IN at `keyword` tests, past a NOT, which *negated tells; Other
// when the operand is no plain column reference.
Operand ColumnBefore(const Statement &statement, qsizetype keyword, const SqliteColumns &columns, bool *negated);
// The text of a column reference: its names and dots, without the trivia between them.
QString ColumnText(const Statement &statement, const Operand &column);
bool IsNumberColumn(const QString &name, const SqliteColumns &columns);

// ---- clauses (SqliteRewriteClauses.cpp) -------------------------------------------------------

// What the clauses of a statement tell its comparisons, read once from the tokens as written.
class StatementClauses {
public:
    explicit StatementClauses(const Statement &statement);

    // In a WHERE or ON clause, outside CASE: an index may serve a comparison at token i.
    bool IndexMayServe(qsizetype i) const { return m_eligible[i]; }
    // Whether a range on the column could use an index: false when the table that its alias
    // names is known and has no index led by that column.
    bool MayUseAnIndex(const Operand &column, const SqliteColumns &columns) const;

private:
    void MarkEligibleClauses();
    void ReadTableAliases();
    qsizetype ReadFromItem(qsizetype i);
    qsizetype PastJoinCondition(qsizetype i) const;
    bool IsFromItemEnd(qsizetype i) const;
    void Remember(const QString &alias, const QString &table);
    // The table whose column a qualified reference names: "" for a subquery, null when unknown.
    QString TableOf(const Operand &column) const;

    const Statement &m_statement;
    std::vector<bool> m_eligible;
    QHash<QString, QString> m_tables; // alias or table name -> table name, "" for a subquery
    QSet<QString> m_ambiguousAliases;
};

// ---- dates (SqliteRewriteDates.cpp) ------------------------------------------------------------
// Each throws EOleException(ResultCode::Conversion) when a text is no date.

// column op 'text' (or 'text' op column) over tokens first..last.
void DateComparison(Statement &statement, const Operand &column, QString op, const Operand &text, qsizetype first, qsizetype last);
// column [NOT] BETWEEN 'low' AND 'high'.
void DateBetween(Statement &statement, const Operand &column, bool negated, qsizetype low, qsizetype high);
// column [NOT] IN ('text', ...), the list closed at token `closing`.
void DateInList(Statement &statement, const Operand &column, bool negated, const std::vector<qsizetype> &texts, qsizetype closing);

} // namespace SqliteRewrite
