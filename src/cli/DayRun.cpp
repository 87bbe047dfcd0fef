/*
 * Runs one business day in one of three modes and turns whatever happens into a DayResult. RunDay
 * creates a console host and a connection for the day, then hands off either to Generate, which
 * writes or dry-runs the documents, or to Verify, which compares the stored documents with a fresh
 * computation. Every exception is caught and becomes an Error result, and the elapsed time is
 * recorded. The rest of the file reports results: exit codes for one day or many, a compact JSON
 * line per day, and the summary table at the end of a range. The same DayOutcome gets a stable
 * English name in the JSON and a Chinese label in the table.
 */
#include "cli/DayRun.h"

#include "cli/ConsoleRunHost.h"
#include "cli/Listings.h"
#include "cli/TextTable.h"
#include "data/ADOConnection.h"
#include "base/Exception.h"
#include "generate/BusinessDate.h"
#include "generate/GenerationRun.h"
#include "generate/Verification.h"

#include <QElapsedTimer>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <algorithm>
#include <cmath>

namespace {

// Always eight upper-case hex digits: 0x80004005 gives "0x80004005", and 5 gives "0x00000005".
QString ResultCodeText(uint32_t code)
{
    return QStringLiteral("0x") + QStringLiteral("%1").arg(code, 8, 16, QLatin1Char('0')).toUpper();
}

// These names are the "outcome" values in the JSON lines; scripts read them, so they must stay
// stable.
const char *OutcomeName(DayOutcome outcome)
{
    switch (outcome) {
    case DayOutcome::Written: return "written";
    case DayOutcome::Skipped: return "skipped";
    case DayOutcome::Refused: return "refused";
    case DayOutcome::Error: return "error";
    case DayOutcome::Match: return "match";
    case DayOutcome::Differs: return "differs";
    case DayOutcome::Missing: return "missing";
    }
    // Reached only for a value outside the enum.
    return "error";
}

QString OutcomeLabel(DayOutcome outcome, DayMode mode)
{
    switch (outcome) {
    // A dry run's Written means the documents were computed and rolled back, so its label differs
    // from a real write.
    case DayOutcome::Written: return mode == DayMode::DryRun ? QStringLiteral("可生成(试运行)") : QStringLiteral("已生成");
    case DayOutcome::Skipped: return QStringLiteral("跳过");
    case DayOutcome::Refused: return QStringLiteral("未通过");
    case DayOutcome::Error: return QStringLiteral("出错");
    case DayOutcome::Match: return QStringLiteral("一致");
    case DayOutcome::Differs: return QStringLiteral("不一致");
    case DayOutcome::Missing: return QStringLiteral("缺少销售单");
    }
    return {};
}

// The two refusals that say the day needs no run, rather than that the venue needs attention.
bool NeedsNothing(RunRefusal refusal)
{
    return refusal == RunRefusal::DocumentsExist || refusal == RunRefusal::NoBusinessData;
}

// By default the day's message is every message the host showed, joined with line feeds. In a dry
// run it is replaced by the rollback summary; the listing of the kept rows is printed first and
// the summary after it.
void Generate(TADOConnection &connection, TConsoleRunHost &host, DayMode mode, DayResult &result)
{
    const RunReport report = RunGeneration(connection, host, RunOptions{mode == DayMode::DryRun, false});
    result.message = host.Messages().join(QLatin1Char('\n'));
    switch (report.outcome) {
    case RunOutcome::Written:
        result.outcome = DayOutcome::Written;
        result.documents = report.documents;
        result.detailRows = report.detailRows;
        if (mode == DayMode::DryRun) {
            result.message = QStringLiteral("试运行完成: 以上 %1 张营业销售单、%2 行明细未写入，已回滚。")
                                 .arg(report.documents)
                                 .arg(report.detailRows);
            host.Say(DocumentListing(host.Documents()) + QLatin1Char('\n'));
            host.ShowCompletion(result.message);
        }
        break;
    case RunOutcome::Refused:
        // A refusal because the documents exist or there was no business exits 0 as Skipped; any
        // other refusal means a person must set the venue up.
        result.outcome = NeedsNothing(report.refusal) ? DayOutcome::Skipped : DayOutcome::Refused;
        break;
    // The host has already printed and recorded the not-opened line, so it is the day's message.
    case RunOutcome::NotOpened:
        result.outcome = DayOutcome::Error;
        break;
    }
}

// Used only for Match, Differs and Missing. A Match with nothing stored means there was no
// business and no documents, which gets its own wording.
QString VerificationMessage(const DayResult &r)
{
    switch (r.outcome) {
    case DayOutcome::Match:
        if (r.storedDocuments == 0)
            return QStringLiteral("没有此日期的营业数据，也没有营业销售单。");
        return QStringLiteral("营业销售单与现算一致: %1 张销售单、%2 行明细。").arg(r.storedDocuments).arg(r.storedDetailRows);
    case DayOutcome::Differs:
        return QStringLiteral("营业销售单与现算不一致: %1 处不同。").arg(r.differences.size());
    case DayOutcome::Missing:
        return QStringLiteral("没有此日期的营业销售单: 现算有 %1 张销售单、%2 行明细。").arg(r.documents).arg(r.detailRows);
    default: return {};
    }
}

// Counts are filled from both sides before the outcome is known, so the JSON carries them even for
// Refused or Error.
void Verify(const QDate &day, TADOConnection &connection, TConsoleRunHost &host, DayResult &result)
{
    VerifyReport report = VerifyDocuments(connection, host);
    result.documents = int(report.now.size());
    result.detailRows = DetailRowCount(report.now);
    result.storedDocuments = int(report.stored.size());
    result.storedDetailRows = DetailRowCount(report.stored);
    result.differences = std::move(report.differences);
    switch (report.outcome) {
    case VerifyOutcome::Match: result.outcome = DayOutcome::Match; break;
    case VerifyOutcome::Differs: result.outcome = DayOutcome::Differs; break;
    case VerifyOutcome::Missing: result.outcome = DayOutcome::Missing; break;
    case VerifyOutcome::Refused: result.outcome = DayOutcome::Refused; break;
    case VerifyOutcome::NotOpened: result.outcome = DayOutcome::Error; break;
    }
    // For a refusal or an error the host has already shown its lines, so only the joined messages
    // become the result and nothing more is printed.
    if (result.outcome == DayOutcome::Refused || result.outcome == DayOutcome::Error) {
        result.message = host.Messages().join(QLatin1Char('\n'));
        return;
    }
    result.message = VerificationMessage(result);
    host.ShowCompletion(result.message);
    // The per-cell listing follows the summary on the completion stream.
    if (!result.differences.empty())
        host.Say(DifferenceListing(day, result.differences));
}

}

// The timer starts before anything else, so the seconds include connecting and any error.
DayResult RunDay(const QDate &day, const DaySettings &settings)
{
    QElapsedTimer timer;
    timer.start();
    DayResult result;
    result.date = day;
    const QString prefix = settings.range ? day.toString(Qt::ISODate) + QLatin1Char(' ') : QString();
    // The host starts with business date 0. The real date is set inside the try, so a failure in
    // PickDay becomes the day's error rather than escaping. With JSON the completion stream is
    // standard error, which leaves standard output to the JSON lines alone. Rows are kept only for
    // a dry run's listing.
    TConsoleRunHost host(0, settings.json ? stderr : stdout, prefix, settings.mode == DayMode::DryRun);
    try {
        host.SetBusinessDate(PickDay(InitialBusinessDate(), day.year(), day.month(), day.day()));
        // A fresh connection for each day, released when the try block is left, so each day has
        // its own transaction.
        TADOConnection connection;
        connection.SetConnectionString(settings.connectionString);
        if (settings.mode == DayMode::Verify)
            Verify(day, connection, host, result);
        else
            Generate(connection, host, settings.mode, result);
    } catch (const EOleException &error) {
        // Handled first so that the provider's result code reaches both the JSON and the printed
        // line.
        result.outcome = DayOutcome::Error;
        result.message = error.Message();
        result.resultCode = error.ErrorCode();
        host.ReportError(QStringLiteral("%1 (%2)").arg(error.Message(), ResultCodeText(error.ErrorCode())));
    } catch (const Exception &error) {
        result.outcome = DayOutcome::Error;
        result.message = error.Message();
        host.ReportError(error.Message());
    } catch (const std::exception &error) {
        result.outcome = DayOutcome::Error;
        result.message = QString::fromLocal8Bit(error.what());
        host.ReportError(result.message);
    }
    // Rounded to whole milliseconds and kept in seconds: 1,234,567,890 ns is 1234.57 ms, rounds to
    // 1235, and gives 1.235.
    result.seconds = std::round(double(timer.nsecsElapsed()) / 1e6) / 1e3;
    return result;
}

int ExitCode(const DayResult &result)
{
    switch (result.outcome) {
    case DayOutcome::Written:
    case DayOutcome::Skipped:
    case DayOutcome::Match: return 0;
    case DayOutcome::Refused: return 2;
    case DayOutcome::Error: return 1;
    case DayOutcome::Differs:
    case DayOutcome::Missing: return kDiffersExitCode;
    }
    // Reached only for a value outside the enum; it is counted as an error.
    return 1;
}

// Failures outrank differences. Codes {0, 3, 2} give 2, {1, 2} give 2, {0, 3} give 3, and an empty
// list gives 0.
int ExitCode(const std::vector<DayResult> &results)
{
    int failed = 0;
    bool differs = false;
    for (const DayResult &result : results) {
        const int code = ExitCode(result);
        if (code == kDiffersExitCode)
            differs = true;
        else
            failed = std::max(failed, code);
    }
    if (failed != 0)
        return failed;
    return differs ? kDiffersExitCode : 0;
}

// result_code is JSON null unless an OLE error supplied one. Generating and dry-run lines add
// dry_run; verification lines add the stored counts and the differences instead.
QByteArray DayJson(const DayResult &result, DayMode mode)
{
    QJsonObject object{
        {QStringLiteral("date"), result.date.toString(Qt::ISODate)},
        {QStringLiteral("outcome"), QLatin1String(OutcomeName(result.outcome))},
        {QStringLiteral("message"), result.message},
        {QStringLiteral("result_code"),
         result.resultCode ? QJsonValue(ResultCodeText(*result.resultCode)) : QJsonValue(QJsonValue::Null)},
        {QStringLiteral("documents"), result.documents},
        {QStringLiteral("detail_rows"), result.detailRows},
        {QStringLiteral("seconds"), result.seconds},
    };
    if (mode != DayMode::Verify) {
        object.insert(QStringLiteral("dry_run"), mode == DayMode::DryRun);
        return QJsonDocument(object).toJson(QJsonDocument::Compact);
    }
    object.insert(QStringLiteral("stored_documents"), result.storedDocuments);
    object.insert(QStringLiteral("stored_detail_rows"), result.storedDetailRows);
    QJsonArray differences;
    for (const DocumentDifference &d : result.differences)
        differences.append(QJsonObject{
            {QStringLiteral("outlet"), d.outletNo},
            {QStringLiteral("warehouse"), d.warehouseId},
            {QStringLiteral("item"), d.itemNo},
            {QStringLiteral("name"), d.itemName},
            {QStringLiteral("column"), ColumnName(d.column)},
            {QStringLiteral("stored"), QJsonValue::fromVariant(d.stored)},
            {QStringLiteral("now"), QJsonValue::fromVariant(d.now)},
        });
    object.insert(QStringLiteral("differences"), differences);
    return QJsonDocument(object).toJson(QJsonDocument::Compact);
}

// The numeric columns are right-aligned by index. For verification these are the stored counts,
// the differences and the seconds (2 to 5); otherwise documents, detail rows and seconds (2 to 4).
QString ResultTable(const std::vector<DayResult> &results, DayMode mode)
{
    const bool verify = mode == DayMode::Verify;
    QList<QStringList> rows;
    for (const DayResult &r : results) {
        QStringList row{r.date.toString(Qt::ISODate), OutcomeLabel(r.outcome, mode)};
        if (verify)
            row << QString::number(r.storedDocuments) << QString::number(r.storedDetailRows)
                << QString::number(r.differences.size());
        else
            row << QString::number(r.documents) << QString::number(r.detailRows);
        // Seconds are always the last cell, with three decimals to match the millisecond rounding
        // in RunDay.
        rows << (row << QString::number(r.seconds, 'f', 3));
    }
    if (verify)
        return FormatTable({QStringLiteral("日期"), QStringLiteral("结果"), QStringLiteral("已存销售单"),
                            QStringLiteral("已存明细行"), QStringLiteral("不同"), QStringLiteral("秒")},
                           rows, {2, 3, 4, 5});
    return FormatTable({QStringLiteral("日期"), QStringLiteral("结果"), QStringLiteral("销售单"),
                        QStringLiteral("明细行"), QStringLiteral("秒")},
                       rows, {2, 3, 4});
}
