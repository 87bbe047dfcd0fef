// What a run reports to the caller that asked for a report: its counts, which check refused, the
// rows it wrote, and a dry run that rolls back.
#include "GenerationFixture.h"

#include "support/CaseName.h"
#include "support/RunMessages.h"

namespace {

// FillVenue's only bill is dated this day. Running for any other day finds no business data.
const TDateTime kDay = PickDay(InitialBusinessDate(), 2024, 1, 15);

// Two linked outlets: A01 sells two items, B02 one; C03 is not linked.
void FillVenue(VenueFile &v)
{
    // Mode '1' is the setting the mode check accepts. Deleting it or setting '2' gives the two
    // mode refusals below.
    v.Exec("INSERT INTO ZY_SysPara (SP_Name, SP_Value) VALUES ('仓库接口模式', '1')");
    // Site 12 becomes CS_ID on every master and detail row the run writes.
    v.Exec("INSERT INTO Sys_SysInfo (SI_CS_ID, SI_CS_Name) VALUES (12, '测试店')");
    // C03 carries warehouse 0 and counts as not linked. Only A01 and B02 become documents, which
    // makes report.documents 2.
    v.Exec("INSERT INTO PrintFoodSet (PFS_No, PFS_CangKuID) VALUES ('A01', 7), ('B02', 8), ('C03', 0)");
    // The interface codes 501 and 502 are what the detail rows carry as CKHP_ID.
    v.Exec("INSERT INTO Food (FD_No, FD_Name, FD_WaveInterFaceMode, FD_WaveInterFaceCode) VALUES "
           "('1001', '啤酒', 0, 501), ('1002', '红酒', 0, 502)");
    v.Exec("INSERT INTO His_Master (MT_ID, MT_Date) VALUES ('M1', '2024-01-15 00:00:00.000')");
    // A01 gets item 1001 sold ('N') and 1002 with flag 'F', and B02 gets 1001 with flag 'E'. That
    // gives three detail rows over two documents. C03's line of nine falls away with its unlinked
    // outlet.
    v.Exec("INSERT INTO His_Folio (MT_ID, FD_No, F_OutPrintSetNo, F_Quantity, F_Flag, F_IfPackChild, F_AutoFreed, "
           "F_FreeType) VALUES ('M1', '1001', 'A01', 3, 'N', 0, 0, 0), ('M1', '1002', 'A01', 1, 'F', 0, 0, 1), "
           "('M1', '1001', 'B02', 2, 'E', 0, 0, 0), ('M1', '1002', 'C03', 9, 'N', 0, 0, 0)");
}

// Keeps every row the run hands on, each as the database shows it after a commit.
class RowRecordingHost : public RecordingRunHost {
public:
    using RecordingRunHost::RecordingRunHost;
    // Fields are laid out as kMasters selects them: key, site, warehouse, date stamp, outlet
    // number. The recorded list can then be compared with the table directly.
    void MasterRowWritten(int32_t documentId, const Outlet &outlet, const MasterRow &row) override
    {
        masters << QStringLiteral("%1|%2|%3|%4|%5").arg(documentId).arg(row.siteId, row.warehouseId).arg(row.businessDateStamp).arg(outlet.number);
    }
    // Cells follow kDetails' column order, with the ten quantities in array order, so each
    // recorded line matches one selected row.
    void DetailRowWritten(const DetailRow &row) override
    {
        QStringList cells{QString::number(row.siteId), QString::number(row.documentId), QString::number(row.itemCode),
                          row.itemNo, row.itemName};
        for (const int32_t q : row.quantities)
            cells << QString::number(q);
        cells << QString::number(row.createdTime);
        details << cells.join(QLatin1Char('|'));
    }
    QStringList masters;
    QStringList details;
};

// The outlet number comes back through the warehouse id. Ordering by key means the comparison
// holds only if the run hands master rows on in ascending key order.
const char kMasters[] = "SELECT m.CKYYXS_ID, m.CS_ID, m.CK_ID, m.CKYYXS_Date, p.PFS_No FROM CKY_YingYeXiaoShou m "
                        "JOIN PrintFoodSet p ON p.PFS_CangKuID = m.CK_ID ORDER BY m.CKYYXS_ID";
const char kDetails[] =
    "SELECT CS_ID, CKYYXS_ID, CKHP_ID, CKYYXSMX_FoodNo, CKYYXSMX_FoodName, CKYYXSMX_XiaoShou, CKYYXSMX_TaoCanPei, "
    "CKYYXSMX_GongSiSong, CKYYXSMX_JingLiSong, CKYYXSMX_HuiYuanKaSong, CKYYXSMX_HuiYuanChongZhiSong, "
    "CKYYXSMX_JiFenDuiHuan, CKYYXSMX_CunJiuDuiHuan, CKYYXSMX_ChuKuHeJi, CKYYXSMX_CunJiuShu, CKYYXSMX_CreateTime "
    "FROM CKY_YingYeXiaoShouMingXi ORDER BY CKYYXSMX_ID";

class RunReportTest : public GenerationTest {};

TEST_F(RunReportTest, TheRowsHandedOnAreTheRowsWrittenAndTheCountsCountThem)
{
    FillVenue(venue);
    RowRecordingHost host(kDay);
    // Default options make a real run; RunOptions{true} below makes the dry one.
    const RunReport report = RunGeneration(connection, host, RunOptions{});
    EXPECT_EQ(report.outcome, RunOutcome::Written);
    EXPECT_EQ(report.refusal, RunRefusal::None);
    EXPECT_EQ(host.masters, venue.Rows(kMasters));
    EXPECT_EQ(host.details, venue.Rows(kDetails));
    EXPECT_EQ(report.documents, 2);
    EXPECT_EQ(report.detailRows, 3);
    EXPECT_EQ(host.messages, QStringList{RunMessages::kDone});
}

TEST_F(RunReportTest, ADryRunWritesTheSameRowsThenLeavesNothingAndSaysNothing)
{
    FillVenue(venue);
    RowRecordingHost dry(kDay);
    // The dry run reports Written and hands every row on as a real run would. It shows no message,
    // leaves no transaction open and leaves both tables empty.
    const RunReport dryReport = RunGeneration(connection, dry, RunOptions{true});
    EXPECT_EQ(dryReport.outcome, RunOutcome::Written);
    EXPECT_TRUE(dry.messages.isEmpty());
    EXPECT_FALSE(connection.InTransaction());
    EXPECT_EQ(venue.Count("CKY_YingYeXiaoShou"), 0);
    EXPECT_EQ(venue.Count("CKY_YingYeXiaoShouMingXi"), 0);

    // The real run afterwards writes what the dry run showed, keys included (a rolled-back
    // AUTOINCREMENT leaves no gap), created time apart.
    RowRecordingHost real(kDay);
    // Reuses the connection the dry run rolled back on, so any state left behind would show here.
    const RunReport realReport = RunGeneration(connection, real, RunOptions{});
    EXPECT_EQ(realReport.documents, dryReport.documents);
    EXPECT_EQ(realReport.detailRows, dryReport.detailRows);
    EXPECT_EQ(dry.masters, real.masters);
    // Drops the last field, the created time. It is read from the clock at write time and can
    // differ between the two runs.
    auto withoutCreatedTime = [](QStringList rows) {
        for (QString &row : rows)
            row = row.section(QLatin1Char('|'), 0, -2);
        return rows;
    };
    EXPECT_EQ(withoutCreatedTime(dry.details), withoutCreatedTime(real.details));
}

struct RefusalCase : NamedCase {
    QStringList setup;
    TDateTime day;
    RunRefusal refusal;
};

class RunRefusalTest : public GenerationTest, public ::testing::WithParamInterface<RefusalCase> {};

TEST_P(RunRefusalTest, TheReportNamesTheCheckThatRefused)
{
    const RefusalCase &c = GetParam();
    FillVenue(venue);
    for (const QString &statement : c.setup)
        venue.Exec(statement);
    // The business date comes from each case, so a refusal can be produced by a day without bills
    // as well as by venue data.
    RecordingRunHost host(c.day);
    const RunReport report = RunGeneration(connection, host, RunOptions{});
    EXPECT_EQ(report.outcome, RunOutcome::Refused);
    EXPECT_EQ(report.refusal, c.refusal);
    EXPECT_EQ(report.documents, 0);
    EXPECT_EQ(report.detailRows, 0);
    // Each refusing check reports exactly one message, whichever check it is.
    EXPECT_EQ(host.messages.size(), 1);
}

// NoBusinessData asks for 16 January, which has no bills. DocumentsExist stores a master row with
// the day's stamp and a detail row pointing at it.
INSTANTIATE_TEST_SUITE_P(
    Checks, RunRefusalTest,
    ::testing::Values(RefusalCase{"NoModeSetting", {"DELETE FROM ZY_SysPara"}, kDay, RunRefusal::NoModeSetting},
                      RefusalCase{"NotCloudWarehouse", {"UPDATE ZY_SysPara SET SP_Value = '2'"}, kDay,
                                  RunRefusal::NotCloudWarehouse},
                      RefusalCase{"NoBusinessData", {}, PickDay(kDay, 2024, 1, 16), RunRefusal::NoBusinessData},
                      RefusalCase{"DocumentsExist",
                                  {"INSERT INTO CKY_YingYeXiaoShou (CKYYXS_ID, CKYYXS_Date) VALUES (1, 1705294710)",
                                   "INSERT INTO CKY_YingYeXiaoShouMingXi (CKYYXS_ID) VALUES (1)"},
                                  kDay, RunRefusal::DocumentsExist},
                      RefusalCase{"NoLinkedOutlet", {"UPDATE PrintFoodSet SET PFS_CangKuID = 0"}, kDay,
                                  RunRefusal::NoLinkedOutlet}),
    CaseName());

}
