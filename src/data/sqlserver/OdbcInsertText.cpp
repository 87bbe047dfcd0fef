/*
 * Builds an insert's SQL text with a parallel list that tells which row and column each marker
 * takes. Checks goes first, then the insert, then the key query, so that the list follows the
 * markers in the order they appear in the text. For example, 2 rows of columns a and b, with b a
 * code-page column, give the markers (0,1), (1,1) for the check and then (0,0), (0,1), (1,0),
 * (1,1) for the insert. RowsPerInsert counts the same markers to size a batch.
 */
#include "data/sqlserver/OdbcInsertText.h"

#include "data/SqlIdentifiers.h"

namespace {

constexpr int MostRowsPerInsert = 100;
constexpr int MostMarkers = 2000;

QString Quoted(const QString &text)
{
    // Makes a string literal by doubling each single quote: O'Neil becomes 'O''Neil'.
    return QLatin1Char('\'') + QString(text).replace(QLatin1Char('\''), QLatin1String("''")) + QLatin1Char('\'');
}

// The checks of the code-page columns, each over every row's value: "IF EXISTS (...) SELECT N'c'
// ELSE IF ... ELSE ", or nothing when no column needs one.
QString Checks(const InsertShape &shape, std::vector<std::pair<int, int>> &markers)
{
    QString checks;
    for (int c = 0; c < shape.columns.size(); ++c) {
        // Columns are looked up in lower case, which is how codePageColumns is keyed; a column
        // without a collation gets no check and no markers.
        const QString collation = shape.codePageColumns.value(shape.columns.at(c).toLower());
        if (collation.isEmpty())
            continue;
        QStringList values;
        for (int row = 0; row < shape.rows; ++row) {
            values << QStringLiteral("(?)");
            markers.emplace_back(row, c);
        }
        // The text as the column would keep it, read back, against the text itself.
        checks += QStringLiteral("IF EXISTS (SELECT 1 FROM (VALUES %1) v(t) WHERE t IS NOT NULL AND "
                                 "CAST(CAST(t COLLATE %2 AS varchar(max)) AS nvarchar(max)) COLLATE Latin1_General_BIN2 "
                                 "<> t COLLATE Latin1_General_BIN2) SELECT N%3 AS %4 ELSE ")
                      .arg(values.join(QLatin1Char(',')), collation, Quoted(shape.columns.at(c)),
                           QLatin1String(RefusedColumnColumn));
    }
    // Each check ends in ELSE, so the next check, or the insert that follows, runs only when no
    // earlier column failed.
    return checks;
}

QString Insert(const InsertShape &shape, std::vector<std::pair<int, int>> &markers)
{
    // With no columns, the text comes from InsertStatementText and adds no markers.
    if (shape.columns.isEmpty())
        return InsertStatementText(shape.table, shape.columns, QuoteIdentifierBracket);
    QStringList quoted;
    for (const QString &column : shape.columns)
        quoted << QuoteIdentifierBracket(column);
    QStringList rows;
    for (int row = 0; row < shape.rows; ++row) {
        QStringList values;
        for (int c = 0; c < shape.columns.size(); ++c) {
            values << QStringLiteral("?");
            markers.emplace_back(row, c);
        }
        rows << QLatin1Char('(') + values.join(QLatin1Char(',')) + QLatin1Char(')');
    }
    return QStringLiteral("INSERT INTO %1 (%2) VALUES %3")
        .arg(QuoteIdentifierBracket(shape.table), quoted.join(QLatin1Char(',')), rows.join(QLatin1Char(',')));
}

} // namespace

InsertText InsertTextFor(const InsertShape &given)
{
    InsertShape shape = given;
    // A row of defaults has no values to vary, so it is forced to a single row.
    if (shape.columns.isEmpty())
        shape.rows = 1;
    InsertText text;
    const QString checks = Checks(shape, text.markers);
    QString insert = Insert(shape, text.markers);
    // bigint: an identity beyond the 32-bit range must not fail the cast after the rows are stored.
    if (shape.wantKey)
        insert += QStringLiteral("; SELECT CAST(SCOPE_IDENTITY() AS bigint) AS %1").arg(QLatin1String(InsertedKeyColumn));
    // SET NOCOUNT ON leaves only the result sets in the response. With checks, the insert and its
    // key query run in a BEGIN … END block that forms the last ELSE branch.
    text.sql = QStringLiteral("SET NOCOUNT ON; ") + (checks.isEmpty() ? insert : checks + QStringLiteral("BEGIN ") + insert + QStringLiteral(" END"));
    return text;
}

int RowsPerInsert(const InsertShape &shape)
{
    // Without columns, one row per statement, which matches InsertTextFor.
    if (shape.columns.isEmpty())
        return 1;
    // A row takes one marker per column and one more per code-page column. Five columns with one
    // code-page column take 6, and 2000 / 6 = 333 is capped at 100. Forty markers per row allow 50
    // rows, and more than 2000 markers per row still give 1.
    int perRow = int(shape.columns.size());
    for (const QString &column : shape.columns)
        perRow += shape.codePageColumns.contains(column.toLower()) ? 1 : 0;
    return qBound(1, MostMarkers / perRow, MostRowsPerInsert);
}
