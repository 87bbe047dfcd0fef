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
#include "generate/StoredDocuments.h"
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
    const QString &message;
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

// The checks before anything is written, in their order; the first that fails refuses. Without
// the check for existing documents when those are what the run is compared with.
std::optional<Refusal> FailedCheck(TADOQuery &check, const IRunHost &host, bool documentsMayExist)
{
    Reopen(check, RunStatements::kParameterCheck);
    if (check.Eof())
        return Refusal{RunRefusal::NoModeSetting, kNoModeSetting};
    if (check.FieldByName(QLatin1String(Tables::ZY_SysPara::SP_Value)).AsInteger() != 1)
        return Refusal{RunRefusal::NotCloudWarehouse, kNotCloudWarehouse};

    Reopen(check, RunStatements::BusinessDataCheck(SqlDateText(host.BusinessDate())));
    if (check.Eof())
        return Refusal{RunRefusal::NoBusinessData, kNoBusinessData};

    if (documentsMayExist)
        return std::nullopt;
    Reopen(check, RunStatements::ExistingDocumentCheck(DateTimeToUnixTime(host.BusinessDate())));
    if (!check.Eof())
        return Refusal{RunRefusal::DocumentsExist, kDocumentsExist};
    return std::nullopt;
}

// SI_CS_ID of the first site row; empty without one, which the first detail row then refuses.
QString ReadSiteId(TADOQuery &document)
{
    Reopen(document, RunStatements::kSiteQuery);
    if (document.RecordCount() == 0)
        return QString();
    return document.FieldByName(QLatin1String(Tables::Sys_SysInfo::SI_CS_ID)).AsString();
}

// The outlet query through the guarded open. When it cannot be opened, the transaction ends
// before the host is told, so that nothing stays locked while a message waits.
bool OpenOutlets(TADOQuery &outlets, TTransaction &transaction, IRunHost &host)
{
    outlets.Close();
    outlets.SetSQLText(RunStatements::kOutletQuery);
    std::optional<QString> componentError;
    try {
        if (OpenGuarded(outlets))
            return true;
    } catch (const Exception &error) {
        componentError = error.Message();
    }
    transaction.Rollback();
    if (componentError)
        host.ShowMessage(*componentError);
    host.ShowNotOpened();
    return false;
}

// The outlet's name where the venue keeps one: the listings show it, the documents do not hold it.
QString OutletName(TADOQuery &outlets)
{
    const std::optional<TField> name = outlets.FindField(QLatin1String(Tables::PrintFoodSet::PFS_Name));
    return name ? name->AsString().trimmed() : QString();
}

struct DocumentQueries {
    TADOQuery &outlets;
    TADOQuery &document;  // master rows, then each outlet's aggregation query
    TADOQuery &detail;    // the empty detail result, open for the whole run
};

// Every linked outlet's document: its master row, then a detail row per row of its aggregation.
// `run` carries the run's site id and created time; each document's key is its own.
void WriteDocuments(const DocumentQueries &q, IRunHost &host, const DetailContext &run, RunReport &report)
{
    const int outletCount = q.outlets.RecordCount();
    for (int index = 0; !q.outlets.Eof(); ++index) {
        host.OutletStarted(index, outletCount);
        const Outlet outlet{
            TrimControlAndBlank(q.outlets.FieldByName(QLatin1String(Tables::PrintFoodSet::PFS_No)).AsString()),
            OutletName(q.outlets)};
        const QString warehouseId =
            TrimControlAndBlank(q.outlets.FieldByName(QLatin1String(Tables::PrintFoodSet::PFS_CangKuID)).AsString());

        const MasterRow master{run.siteId, warehouseId, DateTimeToUnixTime(host.BusinessDate())};
        const int32_t documentId = WriteMasterRow(q.document, master);
        ++report.documents;
        host.MasterRowWritten(documentId, outlet, master);

        Reopen(q.document, RunStatements::OutletSalesQuery(SqlDateText(host.BusinessDate()), outlet.number));
        const DetailContext context{run.siteId, documentId, run.createdTime};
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
    if (options.readStored)
        report.stored = ReadStoredDocuments(connection, DateTimeToUnixTime(host.BusinessDate()));
    auto refuse = [&](const Refusal &refusal) {
        transaction.Rollback();
        host.ShowMessage(refusal.message);
        report.outcome = RunOutcome::Refused;
        report.refusal = refusal.reason;
        return report;
    };

    if (const std::optional<Refusal> refusal = FailedCheck(check, host, options.readStored)) {
        if (refusal->reason == RunRefusal::NoModeSetting)
            NoteForeignCollation(connection, host);
        return refuse(*refusal);
    }

    const uint32_t createdTime = DateTimeToUnixTime(Now());

    SafeQueryRef detailHandle = NewSafeQuery(&connection);
    SafeQueryRef outletHandle = NewSafeQuery(&connection);
    SafeQueryRef documentHandle = NewSafeQuery(&connection);
    const DocumentQueries queries{*outletHandle->GetQuery(), *documentHandle->GetQuery(), *detailHandle->GetQuery()};

    const QString siteId = ReadSiteId(queries.document);

    queries.detail.SetSQLText(RunStatements::kDetailTableQuery);
    queries.detail.Open();

    if (!OpenOutlets(queries.outlets, transaction, host)) {
        report.outcome = RunOutcome::NotOpened;
        return report;
    }
    if (queries.outlets.RecordCount() == 0)
        return refuse(Refusal{RunRefusal::NoLinkedOutlet, kNoLinkedOutlet});

    host.SetStatusText(kGenerating);
    WriteDocuments(queries, host, DetailContext{siteId, 0, createdTime}, report);

    report.outcome = RunOutcome::Written;
    if (options.dryRun || options.readStored) {
        transaction.Rollback();
        return report;
    }
    transaction.Commit();
    host.ShowCompletion(kDone);
    return report;
}
