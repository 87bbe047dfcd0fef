// A date column compares as the datetime its text denotes. Each comparison becomes a test that
// the stored text is in one of SQLite's date forms and of the datetime it writes, led where it can
// be by a range on the stored text itself, which keeps an index on the column usable.
#include "data/sqlite/SqliteRewriteComparison.h"

#include <QStringList>
#include <algorithm>

namespace SqliteRewrite {

namespace {

// Every text in which SQLite's date forms write the datetime 'YYYY-MM-DD HH:MM:SS.SSS'.
QStringList StoredForms(const QString &datetime)
{
    const QString day = datetime.left(10);
    const QString minutes = datetime.mid(11, 5);
    const QString seconds = datetime.mid(17, 2);
    const QString fraction = datetime.mid(20, 3);
    QStringList forms;
    if (datetime.mid(11) == QLatin1String("00:00:00.000"))
        forms << day;
    for (const QLatin1Char separator : {QLatin1Char(' '), QLatin1Char('T')}) {
        const QString hm = day + separator + minutes;
        const QString hms = hm + QLatin1Char(':') + seconds;
        if (seconds == QLatin1String("00") && fraction == QLatin1String("000"))
            forms << hm;
        if (fraction == QLatin1String("000"))
            forms << hms;
        if (fraction.endsWith(QLatin1String("00")))
            forms << hms + QLatin1Char('.') + fraction.left(1);
        if (fraction.endsWith(QLatin1Char('0')))
            forms << hms + QLatin1Char('.') + fraction.left(2);
        forms << hms + QLatin1Char('.') + fraction;
    }
    return forms;
}

// A test that the column holds a text (a blob of the same bytes is none) in one of the date
// forms, and the expression of its datetime as 'YYYY-MM-DD HH:MM:SS.SSS': T made a blank, the
// missing tail of the time added.
QString DateFormTest(const QString &column, QString *datetime)
{
    *datetime = QStringLiteral("(replace(%1,'T',' ')||substr(' 00:00:00.000',length(%1)-9))").arg(column);
    return QStringLiteral("typeof(%1)='text' AND length(%1) IN (10,16,19,21,22,23) AND %2 GLOB "
                          "'[0-9][0-9][0-9][0-9]-[01][0-9]-[0-3][0-9] [0-2][0-9]:[0-5][0-9]:[0-5][0-9].[0-9][0-9][0-9]'")
        .arg(column, *datetime);
}

// The operator as SQLite spells it, with the column on its left.
QString ColumnFirstOperator(QString op, bool textFirst)
{
    if (op == QLatin1String("!<"))
        op = QStringLiteral(">=");
    else if (op == QLatin1String("!>"))
        op = QStringLiteral("<=");
    else if (op == QLatin1String("!="))
        op = QStringLiteral("<>");
    if (!textFirst)
        return op;
    if (op == QLatin1String("<"))
        return QStringLiteral(">");
    if (op == QLatin1String(">"))
        return QStringLiteral("<");
    if (op == QLatin1String("<="))
        return QStringLiteral(">=");
    if (op == QLatin1String(">="))
        return QStringLiteral("<=");
    return op;
}

QString DateValue(const Statement &statement, qsizetype text)
{
    return ParseSqlServerDateText(SqlTextValue(statement.Token(text)));
}

// Every date form of the days from..to starts with its day and goes on with a blank or T, both
// before ~: the stored texts of those days lie in [from, to~).
QString DayRange(const QString &name, const QString &from, const QString &to)
{
    return QStringLiteral("%1 >= %2 AND %1 < %3").arg(name, Quoted(from.left(10)), Quoted(to.left(10) + QLatin1Char('~')));
}

} // namespace

void DateComparison(Statement &statement, const Operand &column, QString op, const Operand &text, qsizetype first, qsizetype last)
{
    const QString datetime = DateValue(statement, text.first);
    const QString day = datetime.left(10);
    const QString name = ColumnText(statement, column);
    op = ColumnFirstOperator(op, text.first < column.first);

    // The planner takes a range for cheaper than a list of equalities, each of which it reckons
    // as many rows as the day holds.
    if (op == QLatin1String("=")) {
        statement.Replace(first, last,
                          QStringLiteral("(%1 >= %2 AND %1 < %3 AND %1 IN (%4))")
                              .arg(name, Quoted(day), Quoted(day + QLatin1Char('~')), QuotedList(StoredForms(datetime))));
        return;
    }
    QString range;
    if (op == QLatin1String("<") || op == QLatin1String("<="))
        range = QStringLiteral("%1 < %2 AND ").arg(name, Quoted(day + QLatin1Char('~')));
    else if (op == QLatin1String(">") || op == QLatin1String(">="))
        range = QStringLiteral("%1 >= %2 AND ").arg(name, Quoted(day));
    QString value;
    const QString form = DateFormTest(name, &value);
    statement.Replace(first, last, QStringLiteral("(%1%2 AND %3 %4 %5)").arg(range, form, value, op, Quoted(datetime)));
}

void DateBetween(Statement &statement, const Operand &column, bool negated, qsizetype low, qsizetype high)
{
    const QString from = DateValue(statement, low);
    const QString to = DateValue(statement, high);
    const QString name = ColumnText(statement, column);
    QString value;
    const QString form = DateFormTest(name, &value);
    const QString range = negated ? QString() : DayRange(name, from, to) + QStringLiteral(" AND ");
    statement.Replace(column.first, high,
                      QStringLiteral("(%1%2 AND %3 %4BETWEEN %5 AND %6)")
                          .arg(range, form, value, negated ? QStringLiteral("NOT ") : QString(), Quoted(from), Quoted(to)));
}

void DateInList(Statement &statement, const Operand &column, bool negated, const std::vector<qsizetype> &texts, qsizetype closing)
{
    const QString name = ColumnText(statement, column);
    QStringList datetimes;
    for (const qsizetype text : texts)
        datetimes << DateValue(statement, text);
    if (negated) {
        QString value;
        const QString form = DateFormTest(name, &value);
        statement.Replace(column.first, closing, QStringLiteral("(%1 AND %2 NOT IN (%3))").arg(form, value, QuotedList(datetimes)));
        return;
    }
    QStringList forms;
    QString lowest = datetimes.first();
    QString highest = datetimes.first();
    for (const QString &datetime : datetimes) {
        forms << StoredForms(datetime);
        lowest = std::min(lowest, datetime);
        highest = std::max(highest, datetime);
    }
    statement.Replace(column.first, closing, QStringLiteral("(%1 AND %2 IN (%3))").arg(DayRange(name, lowest, highest), name, QuotedList(forms)));
}

} // namespace SqliteRewrite
