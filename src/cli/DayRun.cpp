#include "cli/DayRun.h"

#include "cli/ConsoleRunHost.h"
#include "cli/TextTable.h"
#include "data/ADOConnection.h"
#include "base/Exception.h"
#include "generate/BusinessDate.h"
#include "generate/GenerationRun.h"

#include <QDateTime>
#include <QElapsedTimer>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTimeZone>
#include <algorithm>
#include <cmath>

namespace {

QString ResultCodeText(uint32_t code)
{
    return QStringLiteral("0x") + QStringLiteral("%1").arg(code, 8, 16, QLatin1Char('0')).toUpper();
}

const char *OutcomeName(DayOutcome outcome)
{
    switch (outcome) {
    case DayOutcome::Written: return "written";
    case DayOutcome::Skipped: return "skipped";
    case DayOutcome::Refused: return "refused";
    case DayOutcome::Error: return "error";
    }
    return "error";
}

QString OutcomeLabel(DayOutcome outcome, bool dryRun)
{
    switch (outcome) {
    case DayOutcome::Written: return dryRun ? QStringLiteral("可生成(试运行)") : QStringLiteral("已生成");
    case DayOutcome::Skipped: return QStringLiteral("跳过");
    case DayOutcome::Refused: return QStringLiteral("未通过");
    case DayOutcome::Error: return QStringLiteral("出错");
    }
    return {};
}

// The two refusals that say the day needs no run, rather than that the venue needs attention.
bool NeedsNothing(RunRefusal refusal)
{
    return refusal == RunRefusal::DocumentsExist || refusal == RunRefusal::NoBusinessData;
}

QString StampAsLocalTime(uint32_t stamp)
{
    return QDateTime::fromSecsSinceEpoch(qint64(stamp) + kStampUtcOffsetSeconds, QTimeZone::utc())
        .toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
}

}

DayResult RunDay(const QDate &day, const DaySettings &settings)
{
    QElapsedTimer timer;
    timer.start();
    DayResult result;
    result.date = day;
    const QString prefix = settings.range ? day.toString(Qt::ISODate) + QLatin1Char(' ') : QString();
    TConsoleRunHost host(0, settings.json ? stderr : stdout, prefix, settings.dryRun);
    try {
        host.SetBusinessDate(PickDay(InitialBusinessDate(), day.year(), day.month(), day.day()));
        TADOConnection connection;
        connection.SetConnectionString(settings.connectionString);
        const RunReport report = RunGeneration(connection, host, RunOptions{settings.dryRun});
        result.message = host.Messages().join(QLatin1Char('\n'));
        switch (report.outcome) {
        case RunOutcome::Written:
            result.outcome = DayOutcome::Written;
            result.documents = report.documents;
            result.detailRows = report.detailRows;
            if (settings.dryRun) {
                result.message = QStringLiteral("试运行完成: 以上 %1 张营业销售单、%2 行明细未写入，已回滚。")
                                     .arg(report.documents)
                                     .arg(report.detailRows);
                host.Say(DocumentListing(host.Documents()) + QLatin1Char('\n') + prefix + result.message
                         + QLatin1Char('\n'));
            }
            break;
        case RunOutcome::Refused:
            result.outcome = NeedsNothing(report.refusal) ? DayOutcome::Skipped : DayOutcome::Refused;
            break;
        case RunOutcome::NotOpened:
            result.outcome = DayOutcome::Error;
            break;
        }
    } catch (const EOleException &error) {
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
    result.seconds = std::round(double(timer.nsecsElapsed()) / 1e6) / 1e3;
    return result;
}

int ExitCode(const DayResult &result, bool range)
{
    switch (result.outcome) {
    case DayOutcome::Written: return 0;
    case DayOutcome::Skipped: return range ? 0 : 2;
    case DayOutcome::Refused: return 2;
    case DayOutcome::Error: return 1;
    }
    return 1;
}

int ExitCode(const std::vector<DayResult> &results, bool range)
{
    int code = 0;
    for (const DayResult &result : results)
        code = std::max(code, ExitCode(result, range));
    return code;
}

QByteArray DayJson(const DayResult &result, bool dryRun)
{
    const QJsonObject object{
        {QStringLiteral("date"), result.date.toString(Qt::ISODate)},
        {QStringLiteral("outcome"), QLatin1String(OutcomeName(result.outcome))},
        {QStringLiteral("message"), result.message},
        {QStringLiteral("result_code"),
         result.resultCode ? QJsonValue(ResultCodeText(*result.resultCode)) : QJsonValue(QJsonValue::Null)},
        {QStringLiteral("documents"), result.documents},
        {QStringLiteral("detail_rows"), result.detailRows},
        {QStringLiteral("seconds"), result.seconds},
        {QStringLiteral("dry_run"), dryRun},
    };
    return QJsonDocument(object).toJson(QJsonDocument::Compact);
}

QString ResultTable(const std::vector<DayResult> &results, bool dryRun)
{
    QList<QStringList> rows;
    for (const DayResult &r : results)
        rows << QStringList{r.date.toString(Qt::ISODate), OutcomeLabel(r.outcome, dryRun), QString::number(r.documents),
                            QString::number(r.detailRows), QString::number(r.seconds, 'f', 3)};
    return FormatTable({QStringLiteral("日期"), QStringLiteral("结果"), QStringLiteral("销售单"),
                        QStringLiteral("明细行"), QStringLiteral("秒")},
                       rows, {2, 3, 4});
}

QString DocumentListing(const std::vector<WrittenDocument> &documents)
{
    QList<QStringList> masters;
    QList<QStringList> details;
    for (const WrittenDocument &d : documents) {
        masters << QStringList{QString::number(d.documentId), d.master.siteId, d.master.warehouseId, d.outletNo,
                               QString::number(d.master.businessDateStamp),
                               StampAsLocalTime(d.master.businessDateStamp)};
        for (const DetailRow &row : d.details) {
            QStringList cells{QString::number(row.documentId), QString::number(row.itemCode), row.itemNo, row.itemName};
            for (const int32_t quantity : row.quantities)
                cells << QString::number(quantity);
            details << cells;
        }
    }
    QList<int> quantityColumns;
    for (int i = 4; i < 14; ++i)
        quantityColumns << i;
    return QStringLiteral("营业销售单(主表)\n")
        + FormatTable({QStringLiteral("单号"), QStringLiteral("场所"), QStringLiteral("仓库"), QStringLiteral("出品点"),
                       QStringLiteral("营业日期戳"), QStringLiteral("营业日期")},
                      masters)
        + QStringLiteral("\n营业销售单(明细)\n")
        + FormatTable({QStringLiteral("单号"), QStringLiteral("货品"), QStringLiteral("编号"), QStringLiteral("品名"),
                       QStringLiteral("销售"), QStringLiteral("套餐"), QStringLiteral("公司送"), QStringLiteral("经理送"),
                       QStringLiteral("会员卡送"), QStringLiteral("充值送"), QStringLiteral("积分兑"),
                       QStringLiteral("存酒兑"), QStringLiteral("出库合计"), QStringLiteral("存酒数")},
                      details, quantityColumns);
}
