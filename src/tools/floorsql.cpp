// Prints, for a venue file and a business date, the SQL that the database itself needs for the
// work of one generation run: the run's checks and reads, then per linked outlet the master row
// and its detail rows as one INSERT ... SELECT over the outlet's aggregation query, all in one
// transaction. The texts come from the generation code and the SQLite dialect rewrite, so the
// benchmark's floor runs exactly the statements that the program runs, minus the program.
//
// Two floors: "literal" runs the outlet query as its text is written (SQLite's own FULL JOIN of
// the two halves, which SQLite 3.40 runs as a loop over every pair of rows); "best" runs the same
// two halves, as the dialect rewrites them, joined by hand in the form SQLite plans best: the
// stock rows that match no sales row (NOT IN, one look-up each), then the sales rows left-joined
// to the stock rows through an index on the trailing-blank-free item number. The benchmark checks
// that both write the same rows.
//
// A third form, "rewritten", runs the outlet query as the program sends it (the dialect's own
// rewrite of the FULL JOIN): the program's query cost without its row-by-row posting.
//
//   salesdocs-floorsql --db FILE --date YYYY-MM-DD [--floor literal|best|rewritten]
//   (the SQL on standard output, for sqlite3)
//   salesdocs-floorsql --translate --db FILE <statement.sql    (see TranslateMode.h)
//
// The script starts by loading the program's own SQL functions into the shell (the library
// salesdocs-sqlfunctions.so, built next to this program): the rewritten joins call one of them,
// and the strict SUM adds as the program adds.
#include "base/ExecutableDirectory.h"
#include "data/sqlite/SqliteBlankBound.h"
#include "data/sqlite/SqliteConnection.h"
#include "data/sqlite/SqliteDialect.h"
#include "data/sqlite/SqliteStatement.h"
#include "data/sqlite/SqliteStrictSum.h"
#include "data/Tables.h"
#include "data/sqlite/SqliteSchema.h"
#include "data/ValueConversion.h"
#include "datetime/Clock.h"
#include "generate/BusinessDate.h"
#include "generate/DocumentRows.h"
#include "generate/ProcessStart.h"
#include "generate/RunStatements.h"
#include "tools/TranslateMode.h"

#include <QCoreApplication>
#include <QDate>
#include <QSet>
#include <QStringList>
#include <cstdio>
#include <stdexcept>

namespace {

const char kFunctionsLibrary[] = "salesdocs-sqlfunctions.so";

enum class Floor { Literal, Best, Rewritten };

struct Options {
    QString database;
    QDate day;
    Floor floor = Floor::Literal;
};

Options Parse(const QStringList &args)
{
    Options o;
    for (qsizetype i = 1; i + 1 < args.size(); i += 2) {
        if (args[i] == QLatin1String("--db"))
            o.database = args[i + 1];
        else if (args[i] == QLatin1String("--date"))
            o.day = QDate::fromString(args[i + 1], Qt::ISODate);
        else if (args[i] == QLatin1String("--floor") && args[i + 1] == QLatin1String("literal"))
            o.floor = Floor::Literal;
        else if (args[i] == QLatin1String("--floor") && args[i + 1] == QLatin1String("best"))
            o.floor = Floor::Best;
        else if (args[i] == QLatin1String("--floor") && args[i + 1] == QLatin1String("rewritten"))
            o.floor = Floor::Rewritten;
        else
            throw std::runtime_error("unknown argument " + args[i].toStdString());
    }
    if (args.size() % 2 == 0 || o.database.isEmpty() || !o.day.isValid())
        throw std::runtime_error("usage: salesdocs-floorsql --db FILE --date YYYY-MM-DD [--floor literal|best|rewritten]");
    return o;
}

// An integer read of a quantity: whole numbers as they are, a fraction to nearest, halves to even.
QString HalfEvenInteger(const QString &column)
{
    return QStringLiteral("CASE WHEN %1-floor(%1)=0.5 THEN CAST(floor(%1) AS INTEGER)+(CAST(floor(%1) AS INTEGER)%2<>0)"
                          " ELSE CAST(round(%1) AS INTEGER) END")
        .arg(column);
}

struct Outlet {
    QString number;
    QString warehouseId;
};

class FloorScript {
public:
    FloorScript(const TSqliteConnection &db, SqliteColumns columns) : m_db(db), m_columns(std::move(columns)) {}

    QString Translate(const QString &sql, FullJoinForm form = FullJoinForm::AsWritten) const
    {
        return TranslateToSqlite(sql, m_columns, form);
    }

    // A read of the run, printed for the shell to execute and run here for the values it needs.
    ResultSet Read(const QString &sql)
    {
        const QString translated = Translate(sql);
        Emit(translated);
        return TSqliteStatement(m_db, translated).ReadAll();
    }

    void Emit(const QString &statement)
    {
        const QByteArray text = statement.toUtf8();
        std::fwrite(text.constData(), 1, size_t(text.size()), stdout);
        std::fputs(";\n", stdout);
    }

private:
    const TSqliteConnection &m_db;
    SqliteColumns m_columns;
};

QString Between(const QString &text, const QString &from, const QString &to)
{
    const qsizetype start = text.indexOf(from);
    const qsizetype end = start < 0 ? -1 : text.indexOf(to, start + from.size());
    if (end < 0)
        throw std::runtime_error("the outlet query no longer has the form the best floor is written for");
    return text.mid(start + from.size(), end - start - from.size());
}

// The outlet query's two halves, as the dialect rewrites them, joined by hand.
QString BestOutletQuery(const QString &literal)
{
    const QString sales = Between(literal, QStringLiteral(" From ("), QStringLiteral(" )XS Full Join"));
    const QString stock = Between(literal, QStringLiteral(" )XS Full Join ("), QStringLiteral(" )CJ ON "));
    return QStringLiteral("WITH s AS (SELECT *, rtrim(FD_No) AS k FROM (%1)), c AS (SELECT *, rtrim(FD_No) AS k FROM (%2)) "
                          "SELECT FD_No, FD_Name, FD_WaveInterFaceCode, 0 XS, 0 TCP, 0 GSS, 0 JLS, 0 HYKS, 0 HYCZS, 0 JFDH, 0 CJDH,"
                          " 0 ShuLiang, CunJiuKuCun FROM c WHERE k IS NULL OR k NOT IN (SELECT k FROM s WHERE k IS NOT NULL) "
                          "UNION ALL SELECT s.FD_No, s.FD_Name, s.FD_WaveInterFaceCode, s.XS, s.TCP, s.GSS, s.JLS, s.HYKS, s.HYCZS,"
                          " s.JFDH, s.CJDH, s.ShuLiang, IFNULL(c.CunJiuKuCun, 0) CunJiuKuCun FROM s LEFT JOIN c ON c.k = s.k")
        .arg(sales, stock);
}

// The value of the column named `column`, in any letter case, in `row`.
QVariant ValueOf(const ResultSet &result, const QVector<QVariant> &row, const char *column)
{
    for (qsizetype i = 0; i < result.columns.size(); ++i) {
        if (result.columns.at(i).compare(QLatin1String(column), Qt::CaseInsensitive) == 0)
            return row.at(i);
    }
    throw std::runtime_error(std::string("the outlet query gives no column ") + column);
}

void PrintFloor(const TSqliteConnection &db, const QDate &day, Floor floor)
{
    const TDateTime businessDate = PickDay(InitialBusinessDate(), day.year(), day.month(), day.day());
    const QString dateText = SqlDateText(businessDate);
    const QString dateStamp = QString::number(DateTimeToUnixTime(businessDate));
    const QString createdTime = QString::number(static_cast<int32_t>(DateTimeToUnixTime(Now())));
    FloorScript script(db, ReadSqliteColumns(db));

    const QString library = ExecutableDirectory() + QLatin1Char('/') + QLatin1String(kFunctionsLibrary);
    if (library.contains(QLatin1Char('\'')))
        throw std::runtime_error("the shell cannot be told to load " + library.toStdString() + ": its path holds a quote");
    std::printf(".load '%s'\n", library.toUtf8().constData());
    script.Emit(QStringLiteral("BEGIN IMMEDIATE"));
    script.Read(RunStatements::kParameterCheck);
    script.Read(RunStatements::BusinessDataCheck(dateText));
    script.Read(RunStatements::ExistingDocumentCheck(DateTimeToUnixTime(businessDate)));
    const ResultSet site = script.Read(RunStatements::kSiteQuery);
    const QString siteId = site.rows.empty() ? QString() : VariantToString(site.rows.front().value(0));
    const QString siteNumber = QString::number(SiteIdAsInteger(siteId));
    script.Read(RunStatements::kDetailTableQuery);

    QList<Outlet> outlets;
    const ResultSet outletQuery = script.Read(RunStatements::kOutletQuery);
    for (const QVector<QVariant> &row : outletQuery.rows) {
        outlets.append({TrimControlAndBlank(VariantToString(ValueOf(outletQuery, row, Tables::PrintFoodSet::PFS_No))),
                        TrimControlAndBlank(VariantToString(ValueOf(outletQuery, row, Tables::PrintFoodSet::PFS_CangKuID)))});
    }

    namespace A = RunStatements::OutletSales;
    const char *const quantities[] = {A::XS, A::TCP, A::GSS, A::JLS, A::HYKS, A::HYCZS, A::JFDH, A::CJDH, A::ShuLiang, A::CunJiuKuCun};
    QStringList detailValues = {siteNumber, QStringLiteral("(SELECT last_insert_rowid())"),
                                QLatin1String(A::FD_WaveInterFaceCode),
                                QStringLiteral("IFNULL(%1,'')").arg(QLatin1String(A::FD_No)),
                                QStringLiteral("IFNULL(%1,'')").arg(QLatin1String(A::FD_Name))};
    for (const char *quantity : quantities)
        detailValues << HalfEvenInteger(QLatin1String(quantity));
    detailValues << createdTime;
    const QString detailInsert = QStringLiteral(
        "INSERT INTO CKY_YingYeXiaoShouMingXi (CS_ID,CKYYXS_ID,CKHP_ID,CKYYXSMX_FoodNo,CKYYXSMX_FoodName,"
        "CKYYXSMX_XiaoShou,CKYYXSMX_TaoCanPei,CKYYXSMX_GongSiSong,CKYYXSMX_JingLiSong,CKYYXSMX_HuiYuanKaSong,"
        "CKYYXSMX_HuiYuanChongZhiSong,CKYYXSMX_JiFenDuiHuan,CKYYXSMX_CunJiuDuiHuan,CKYYXSMX_ChuKuHeJi,"
        "CKYYXSMX_CunJiuShu,CKYYXSMX_CreateTime) SELECT ");

    for (const Outlet &outlet : outlets) {
        // Text values, which the columns' integer affinity converts as the program's assignment does.
        script.Emit(QStringLiteral("INSERT INTO CKY_YingYeXiaoShou (CS_ID,CK_ID,CKYYXS_Date) VALUES (%1,%2,%3)")
                        .arg(QuotedSqlText(siteId), QuotedSqlText(outlet.warehouseId), dateStamp));
        const QString outletSql = RunStatements::OutletSalesQuery(dateText, outlet.number);
        const QString query = floor == Floor::Rewritten ? script.Translate(outletSql, FullJoinForm::Rewritten)
                              : floor == Floor::Best    ? BestOutletQuery(script.Translate(outletSql))
                                                        : script.Translate(outletSql);
        script.Emit(detailInsert + detailValues.join(QLatin1Char(',')) + QStringLiteral(" FROM (") + query + QStringLiteral(")"));
    }
    script.Emit(QStringLiteral("COMMIT"));
}

} // namespace

int main(int argc, char **argv)
{
    PrepareProcess();
    QCoreApplication app(argc, argv);
    try {
        QString translateVenue;
        const bool translate = IsTranslateMode(app.arguments(), &translateVenue);
        const Options options = translate ? Options{translateVenue, QDate(), Floor::Literal} : Parse(app.arguments());
        const TSqliteConnection db(options.database, TSqliteConnection::Access::ReadOnly);
        // The reads printed also run here: the connection gets the functions the provider installs.
        InstallStrictSum(db.Handle());
        InstallBlankBound(db.Handle());
        if (translate)
            PrintTranslation(ReadSqliteColumns(db));
        else
            PrintFloor(db, options.day, options.floor);
    } catch (const std::exception &error) {
        std::fprintf(stderr, "salesdocs-floorsql: %s\n", error.what());
        return 1;
    }
    return 0;
}
