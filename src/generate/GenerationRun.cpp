#include "generate/GenerationRun.h"

#include "data/ADOConnection.h"
#include "data/ADOQuery.h"
#include "base/Exception.h"
#include "data/Field.h"
#include "data/SafeOpen.h"
#include "data/Tables.h"
#include "data/Transaction.h"
#include "datetime/Clock.h"
#include "generate/BusinessDate.h"
#include "generate/DocumentRows.h"
#include "generate/RunStatements.h"
#include "data/uSafeObj.h"

#include <optional>

namespace {

const QString kNoModeSetting = QStringLiteral("没有设置仓库接口模式，不能生成营业销售单！");
const QString kNotCloudWarehouse = QStringLiteral("仓库接口模式不是云仓库，不能生成营业销售单！");
const QString kNoBusinessData = QStringLiteral("没有此日期的营业数据，不能生成营业销售单！");
const QString kDocumentsExist = QStringLiteral("已经有此日期的营业销售单数据了，不能再次生成营业销售单！");
const QString kNoLinkedOutlet = QStringLiteral("出品点没有关联云端仓库，不能生成营业销售单！");
const QString kGenerating = QStringLiteral("生成营业销售单(新版云仓库)......");
const QString kDone = QStringLiteral("数据生成完成！");

void Reopen(TADOQuery &query, const QString &sql)
{
    query.Close();
    query.SetSQLText(sql);
    query.Open();
}

struct Refusal {
    RunRefusal reason;
    QString message;
};

// The check of the interface mode compares a text literal without N, which SQL Server reads in the
// code page of the database's collation: in a database whose code page is not 936 the Chinese name
// cannot match, and the check finds no row however the venue is set up. The operator's message
// stays what it is; SQLError.log and the host's note name the likely cause.
void NoteForeignCollation(TADOConnection &connection, IRunHost &host)
{
    std::optional<TextCollation> collation;
    try {
        collation = connection.Provider().DatabaseCollation();
    } catch (const Exception &) {
        return; // the note is a help, not a condition of the refusal
    }
    if (!collation || collation->codePage == 936)
        return;
    const QString note = QStringLiteral("检查仓库接口模式的语句没有找到参数行。场所数据库的排序规则 %1 使用代码页 %2，不是 936："
                                        "语句中不带 N 的中文文字在这个代码页里无法表示，所以找不到这一行。"
                                        "场所数据库应使用代码页 936 的排序规则，如 Chinese_PRC_CI_AS。")
                             .arg(collation->name)
                             .arg(collation->codePage);
    WriteSqlErrorFile(RunStatements::kParameterCheck + QStringLiteral("\r\n-- ") + note + QStringLiteral("\r\n"));
    host.ShowNote(note);
}

// The checks before anything is written, in the run's transaction: the interface mode, closed
// bills on the day, no documents yet. The first that fails, or nothing.
std::optional<Refusal> FailedCheck(TADOConnection &connection, TADOQuery &check, IRunHost &host)
{
    Reopen(check, RunStatements::kParameterCheck);
    if (check.Eof()) {
        NoteForeignCollation(connection, host);
        return Refusal{RunRefusal::NoModeSetting, kNoModeSetting};
    }
    if (check.FieldByName(QLatin1String(Tables::ZY_SysPara::SP_Value)).AsInteger() != 1)
        return Refusal{RunRefusal::NotCloudWarehouse, kNotCloudWarehouse};

    Reopen(check, RunStatements::BusinessDataCheck(SqlDateText(host.BusinessDate())));
    if (check.Eof())
        return Refusal{RunRefusal::NoBusinessData, kNoBusinessData};

    Reopen(check, RunStatements::ExistingDocumentCheck(DateTimeToUnixTime(host.BusinessDate())));
    if (!check.Eof())
        return Refusal{RunRefusal::DocumentsExist, kDocumentsExist};
    return std::nullopt;
}

struct RunQueries {
    TADOQuery &outlets;
    TADOQuery &document;
    TADOQuery &detail;
};

// Every linked outlet's master row and detail rows.
void WriteOutlets(const RunQueries &q, const QString &siteId, uint32_t createdTime, IRunHost &host, RunReport &report)
{
    const int outletCount = q.outlets.RecordCount();
    for (int index = 0; !q.outlets.Eof(); ++index) {
        host.OutletStarted(index, outletCount);
        const QString outletNo = TrimControlAndBlank(q.outlets.FieldByName(QLatin1String(Tables::PrintFoodSet::PFS_No)).AsString());
        const QString warehouseId =
            TrimControlAndBlank(q.outlets.FieldByName(QLatin1String(Tables::PrintFoodSet::PFS_CangKuID)).AsString());

        const MasterRow master{siteId, warehouseId, DateTimeToUnixTime(host.BusinessDate())};
        const int32_t documentId = WriteMasterRow(q.document, master);
        ++report.documents;
        host.MasterRowWritten(documentId, outletNo, master);

        Reopen(q.document, RunStatements::OutletSalesQuery(SqlDateText(host.BusinessDate()), outletNo));
        const DetailContext context{siteId, documentId, createdTime};
        for (; !q.document.Eof(); q.document.Next()) {
            host.DetailRowWritten(WriteDetailRow(q.detail, q.document, context));
            ++report.detailRows;
        }
        q.outlets.Next();
    }
}

}

RunOutcome RunGeneration(TADOConnection &connection, IRunHost &host)
{
    return RunGeneration(connection, host, RunOptions{}).outcome;
}

RunReport RunGeneration(TADOConnection &connection, IRunHost &host, const RunOptions &options)
{
    RunReport report;
    SafeQueryRef checkHandle = NewSafeQuery(&connection);
    TADOQuery &check = *checkHandle->GetQuery();

    // The checks and the writes form one transaction that holds the database's write lock from
    // before the first check: a second run for the same date waits, then finds this run's
    // documents. Nothing is held while a message box waits for the operator.
    if (!connection.Connected())
        connection.SetConnected(true);
    TTransaction transaction(connection, TTransaction::Mode::Immediate);
    transaction.LockResource(QStringLiteral("salesdocs-") + QString::number(DateTimeToUnixTime(host.BusinessDate())));
    auto refuse = [&](RunRefusal reason, const QString &message) {
        transaction.Rollback();
        host.ShowMessage(message);
        report.outcome = RunOutcome::Refused;
        report.refusal = reason;
        return report;
    };

    if (const std::optional<Refusal> refusal = FailedCheck(connection, check, host))
        return refuse(refusal->reason, refusal->message);

    const uint32_t createdTime = DateTimeToUnixTime(Now());

    SafeQueryRef detailHandle = NewSafeQuery(&connection);
    SafeQueryRef outletHandle = NewSafeQuery(&connection);
    SafeQueryRef documentHandle = NewSafeQuery(&connection);
    TADOQuery &detail = *detailHandle->GetQuery();
    TADOQuery &outlets = *outletHandle->GetQuery();
    TADOQuery &document = *documentHandle->GetQuery();

    QString siteId;
    Reopen(document, RunStatements::kSiteQuery);
    if (document.RecordCount() > 0)
        siteId = document.FieldByName(QLatin1String(Tables::Sys_SysInfo::SI_CS_ID)).AsString();

    detail.SetSQLText(RunStatements::kDetailTableQuery);
    detail.Open();

    outlets.Close();
    outlets.SetSQLText(RunStatements::kOutletQuery);
    std::optional<QString> componentError;
    bool opened = false;
    try {
        opened = OpenGuarded(outlets);
    } catch (const Exception &error) {
        componentError = error.Message();
    }
    if (!opened) {
        transaction.Rollback();
        if (componentError)
            host.ShowMessage(*componentError);
        host.ShowNotOpened();
        report.outcome = RunOutcome::NotOpened;
        return report;
    }
    const int outletCount = outlets.RecordCount();
    if (outletCount == 0)
        return refuse(RunRefusal::NoLinkedOutlet, kNoLinkedOutlet);

    host.SetStatusText(kGenerating);
    WriteOutlets(RunQueries{outlets, document, detail}, siteId, createdTime, host, report);

    report.outcome = RunOutcome::Written;
    if (options.dryRun) {
        transaction.Rollback();
        return report;
    }
    transaction.Commit();
    host.ShowCompletion(kDone);
    return report;
}
