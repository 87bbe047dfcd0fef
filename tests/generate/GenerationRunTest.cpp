#include "GenerationFixture.h"

#include "data/ADOQuery.h"
#include "base/Exception.h"
#include "data/SqlScript.h"
#include "support/CaseName.h"
#include "support/RunMessages.h"
#include "support/WorkedOutVenue.h"
#include "datetime/Clock.h"

#include <thread>

namespace {

const TDateTime kDay = PickDay(InitialBusinessDate(), 2024, 1, 15);
const QString kDayStamp = QStringLiteral("1705294710");  // 2024-01-15 04:58:30 UTC

using namespace RunMessages;

using namespace WorkedOutVenue;

TEST_F(GenerationTest, FullRunWritesTheDocumentsWorkedOutByHand)
{
    FillVenue(venue);
    RecordingRunHost host(kDay);
    const uint32_t before = DateTimeToUnixTime(Now());
    EXPECT_EQ(Run(host), RunOutcome::Written);
    const uint32_t after = DateTimeToUnixTime(Now());

    EXPECT_EQ(host.messages, QStringList{kDone});
    EXPECT_EQ(host.statusTexts, QStringList{QStringLiteral("生成营业销售单(新版云仓库)......")});

    // One master row per linked outlet, the one with no lines and no stock included.
    EXPECT_EQ(venue.Rows("SELECT CS_ID, CK_ID, CKYYXS_Date FROM CKY_YingYeXiaoShou ORDER BY CK_ID"),
              (QStringList{"12|7|" + kDayStamp, "12|8|" + kDayStamp, "12|9|" + kDayStamp}));

    EXPECT_EQ(venue.Rows(kDetailColumns), kWorkedOutDetails);

    // Every detail row points to the key its master row got, and all carry one created time.
    const QStringList created = venue.Rows("SELECT DISTINCT CKYYXSMX_CreateTime FROM CKY_YingYeXiaoShouMingXi");
    ASSERT_EQ(created.size(), 1);
    EXPECT_GE(created[0].toLongLong(), qint64(before));
    EXPECT_LE(created[0].toLongLong(), qint64(after));
    EXPECT_EQ(venue.Count("CKY_YingYeXiaoShouMingXi d WHERE NOT EXISTS (SELECT 1 FROM CKY_YingYeXiaoShou m "
                          "WHERE m.CKYYXS_ID = d.CKYYXS_ID)"),
              0);
}

TEST_F(GenerationTest, AnItemWithoutANameGetsEmptyTextNotNull)
{
    FillVenue(venue);
    venue.Exec("UPDATE Food SET FD_Name = NULL WHERE FD_No = '1002'");
    RecordingRunHost host(kDay);
    ASSERT_EQ(Run(host), RunOutcome::Written);
    EXPECT_EQ(venue.Rows("SELECT CKYYXSMX_FoodNo, quote(CKYYXSMX_FoodName) FROM CKY_YingYeXiaoShouMingXi "
                         "WHERE CKYYXSMX_FoodNo = '1002'"),
              QStringList{QStringLiteral("1002|''")});
}

// The regional settings decide how the picker shows the business date, never which day the
// database reads: under a day-first pattern 05/01/2024 would be 1 May to SQL Server's default
// language, and 15/01/2024 no date at all.
class GenerationLocaleTest : public GenerationTest, public ::testing::WithParamInterface<const char *> {};

TEST_P(GenerationLocaleTest, EveryLocaleWritesTheSameDocuments)
{
    SetFormatSettings(RegionalSettingsForLocale(QString::fromLatin1(GetParam())));
    FillVenue(venue);

    // 5 January, whose day and month read the other way round give 1 May, which has bills too.
    venue.Exec("INSERT INTO His_Master (MT_ID, MT_Date) VALUES ('J5', '2024-01-05 00:00:00.000'), "
               "('MY1', '2024-05-01 00:00:00.000')");
    venue.Exec("INSERT INTO His_Folio (MT_ID, FD_No, F_OutPrintSetNo, F_Quantity, F_Flag) VALUES "
               "('J5', '1001', 'A01', 3, 'N'), ('MY1', '1001', 'A01', 50, 'N')");
    RecordingRunHost fifth(PickDay(kDay, 2024, 1, 5));
    ASSERT_EQ(Run(fifth), RunOutcome::Written) << fifth.messages.join(QLatin1Char('\n')).toStdString();
    EXPECT_EQ(venue.Rows(kDetailColumns), QStringList{"7|12|501|1001|啤酒|3|0|0|0|0|0|0|0|3|0"});
    EXPECT_EQ(venue.Rows("SELECT DISTINCT CKYYXS_Date FROM CKY_YingYeXiaoShou"), QStringList{"1704430710"});

    // 15 January, which no login reads as a month first.
    venue.Exec("DELETE FROM CKY_YingYeXiaoShouMingXi");
    venue.Exec("DELETE FROM CKY_YingYeXiaoShou");
    RecordingRunHost host(kDay);
    ASSERT_EQ(Run(host), RunOutcome::Written) << host.messages.join(QLatin1Char('\n')).toStdString();
    EXPECT_EQ(venue.Rows(kDetailColumns), kWorkedOutDetails);
}

INSTANTIATE_TEST_SUITE_P(Locales, GenerationLocaleTest, ::testing::Values("en_GB", "de_DE", "en_US", "zh_CN", "C"),
                         [](const auto &info) { return std::string(info.param); });

TEST_F(GenerationTest, SecondRunForTheSameDateIsRefused)
{
    FillVenue(venue);
    RecordingRunHost first(kDay);
    ASSERT_EQ(Run(first), RunOutcome::Written);
    RecordingRunHost second(kDay);
    EXPECT_EQ(Run(second), RunOutcome::Refused);
    EXPECT_EQ(second.messages, QStringList{kDocumentsExist});
    EXPECT_EQ(venue.Count("CKY_YingYeXiaoShou"), 3);
}

TEST_F(GenerationTest, MasterRowsWithoutDetailRowsDoNotCountAsDocuments)
{
    FillVenue(venue);
    venue.Exec("INSERT INTO CKY_YingYeXiaoShou (CS_ID, CK_ID, CKYYXS_Date) VALUES (12, 7, " + kDayStamp + ")");
    // A document of the same day under another stamp is not found either.
    venue.Exec("INSERT INTO CKY_YingYeXiaoShou (CKYYXS_ID, CS_ID, CK_ID, CKYYXS_Date) VALUES (900, 12, 7, 1705276800)");
    venue.Exec("INSERT INTO CKY_YingYeXiaoShouMingXi (CKYYXS_ID, CS_ID) VALUES (900, 12)");
    RecordingRunHost host(kDay);
    EXPECT_EQ(Run(host), RunOutcome::Written);
    EXPECT_EQ(venue.Count("CKY_YingYeXiaoShou"), 5);
}

struct CheckCase : NamedCase {
    const char *setup;
    QString message;
};

class GenerationCheckTest : public GenerationTest, public ::testing::WithParamInterface<CheckCase> {};

TEST_P(GenerationCheckTest, RefusesWithItsMessageAndWritesNothing)
{
    FillVenue(venue);
    for (const QString &statement : SplitSqlScript(QString::fromUtf8(GetParam().setup)))
        venue.Exec(statement);
    RecordingRunHost host(kDay);
    EXPECT_EQ(Run(host), RunOutcome::Refused);
    EXPECT_EQ(host.messages, QStringList{GetParam().message});
    EXPECT_TRUE(host.statusTexts.isEmpty());
    EXPECT_EQ(venue.Count("CKY_YingYeXiaoShou"), 0);
    EXPECT_EQ(venue.Count("CKY_YingYeXiaoShouMingXi"), 0);
}

INSTANTIATE_TEST_SUITE_P(
    Checks, GenerationCheckTest,
    ::testing::Values(
        CheckCase{"NoModeRow", "DELETE FROM ZY_SysPara", kNoModeSetting},
        CheckCase{"ModeZero", "UPDATE ZY_SysPara SET SP_Value = '0'", kNotCloudWarehouse},
        CheckCase{"ModeTwo", "UPDATE ZY_SysPara SET SP_Value = '2'", kNotCloudWarehouse},
        CheckCase{"ModeNull", "UPDATE ZY_SysPara SET SP_Value = NULL", kNotCloudWarehouse},
        CheckCase{"FirstModeRowCounts",
                  "UPDATE ZY_SysPara SET SP_Value = '0'; "
                  "INSERT INTO ZY_SysPara (SP_Name, SP_Value) VALUES ('仓库接口模式', '1')",
                  kNotCloudWarehouse},
        CheckCase{"NoBillsThatDay", "UPDATE His_Master SET MT_Date = '2024-01-14 00:00:00.000'", kNoBusinessData},
        CheckCase{"BillsOnADayInNoDateForm", "UPDATE His_Master SET MT_Date = '15/01/2024'", kNoBusinessData},
        CheckCase{"ParameterNameWithLeadingBlank", "UPDATE ZY_SysPara SET SP_Name = ' ' || SP_Name", kNoModeSetting},
        CheckCase{"NoLinkedOutlet", "UPDATE PrintFoodSet SET PFS_CangKuID = 0", kNoLinkedOutlet}),
    CaseName());

struct FailureCase : NamedCase {
    const char *setup;
};

class GenerationFailureTest : public GenerationTest, public ::testing::WithParamInterface<FailureCase> {};

TEST_P(GenerationFailureTest, FailurePartWayLeavesNothingOfTheRun)
{
    FillVenue(venue);
    venue.Exec(QString::fromUtf8(GetParam().setup));
    RecordingRunHost host(kDay);
    EXPECT_THROW(Run(host), Exception);
    EXPECT_TRUE(host.messages.isEmpty());
    EXPECT_EQ(venue.Count("CKY_YingYeXiaoShou"), 0);
    EXPECT_EQ(venue.Count("CKY_YingYeXiaoShouMingXi"), 0);

    // Mended, the same date runs through: nothing of the failed run is in the way.
    venue.Exec("DROP TRIGGER IF EXISTS refuse_detail");
    venue.Exec("DELETE FROM Sys_SysInfo");
    venue.Exec("INSERT INTO Sys_SysInfo (SI_CS_ID, SI_CS_Name) VALUES (12, '测试店')");
    RecordingRunHost again(kDay);
    EXPECT_EQ(Run(again), RunOutcome::Written);
    EXPECT_EQ(venue.Count("CKY_YingYeXiaoShou"), 3);
}

INSTANTIATE_TEST_SUITE_P(
    Failures, GenerationFailureTest,
    ::testing::Values(
        FailureCase{"EmptySiteId", "DELETE FROM Sys_SysInfo"},
        FailureCase{"RefusedDetailRow",
                    "CREATE TRIGGER refuse_detail BEFORE INSERT ON CKY_YingYeXiaoShouMingXi "
                    "WHEN NEW.CKYYXSMX_FoodNo = '1007' AND NEW.CS_ID = 12 AND "
                    "(SELECT CK_ID FROM CKY_YingYeXiaoShou WHERE CKYYXS_ID = NEW.CKYYXS_ID) = 8 "
                    "BEGIN SELECT RAISE(ABORT, 'refused'); END"}),
    CaseName());

// Venue data that SQL Server reads the same as the hand-worked venue: char padding on texts,
// dates in another of SQLite's text forms, decimal quantities whose exact sum is 0.
struct SameDataCase : NamedCase {
    QString change; // statements separated by ";"
};

class GenerationSameDataTest : public GenerationTest, public ::testing::WithParamInterface<SameDataCase> {};

TEST_P(GenerationSameDataTest, WritesTheSameDocuments)
{
    FillVenue(venue);
    for (const QString &statement : SplitSqlScript(GetParam().change))
        venue.Exec(statement);
    RecordingRunHost host(kDay);
    ASSERT_EQ(Run(host), RunOutcome::Written) << host.messages.join(QLatin1Char('\n')).toStdString();
    EXPECT_EQ(venue.Rows(kDetailColumns), kWorkedOutDetails);
}

std::vector<SameDataCase> SameDataCases()
{
    std::vector<SameDataCase> cases = {
        // 'N ' is a sale, 'P ' stays out of the total: every flag padded.
        {"PaddedFlags", "UPDATE His_Folio SET F_Flag = F_Flag || ' '"},
        {"PaddedOutletNumbers", "UPDATE His_Folio SET F_OutPrintSetNo = F_OutPrintSetNo || '  ';"
                                "UPDATE StoredWine SET SW_StorePrintSetNo = SW_StorePrintSetNo || '  '"},
        {"PaddedOutletTable", "UPDATE PrintFoodSet SET PFS_No = PFS_No || '  '"},
        {"PaddedItemNumbers", "UPDATE His_Folio SET FD_No = FD_No || ' ';"
                              "UPDATE StoredWine SET FD_No = FD_No || '    '"},
        {"PaddedBillNumbers", "UPDATE His_Folio SET MT_ID = MT_ID || ' '"},
        {"PaddedParameterName", "UPDATE ZY_SysPara SET SP_Name = SP_Name || ' '"},
        {"DecimalLinesSummingToZero",
         "DELETE FROM His_Folio WHERE FD_No = '1005';"
         "INSERT INTO His_Folio (MT_ID, FD_No, F_OutPrintSetNo, F_Quantity, F_Flag) VALUES "
         "('M1', '1005', 'A01', 0.2, 'N'), ('M1', '1005', 'A01', 2.7, 'N'), ('M1', '1005', 'A01', -2.9, 'N')"},
    };
    // Each of SQLite's text forms of the stored midnight, for the bill, store and resume dates.
    const char *const forms[][2] = {
        {"Day", "substr(%1,1,10)"},
        {"Minutes", "substr(%1,1,16)"},
        {"Seconds", "substr(%1,1,19)"},
        {"TSeconds", "replace(substr(%1,1,19),' ','T')"},
        {"TMilliseconds", "replace(%1,' ','T')"},
    };
    const char *const columns[][2] = {{"His_Master", "MT_Date"}, {"StoredWine", "SW_StoreDate"}, {"StoredWine", "SW_ResumeDate"}};
    for (const auto &column : columns)
        for (const auto &form : forms)
            cases.push_back({std::string(column[1]) + "As" + form[0],
                             QStringLiteral("UPDATE %1 SET %2 = %3")
                                 .arg(QString::fromLatin1(column[0]), QString::fromLatin1(column[1]),
                                      QString::fromLatin1(form[1]).arg(QString::fromLatin1(column[1])))});
    return cases;
}

INSTANTIATE_TEST_SUITE_P(SqlServerReadsItAlike, GenerationSameDataTest, ::testing::ValuesIn(SameDataCases()),
                         CaseName());

TEST_F(GenerationTest, DecimalQuantitiesAddUpAsSqlServerAddsThem)
{
    FillVenue(venue);
    // Sales 1.2 + 2.2 - 2.9 = 0.5, read half to even as 0 (as doubles 0.5000000000000002, read 1);
    // exchanges 0.2 + 4.6 + 5.1 + 5.6 = 15.5, read 16 (as doubles 15.499999999999998, read 15).
    venue.Exec("DELETE FROM His_Folio WHERE FD_No = '1002'");
    venue.Exec("INSERT INTO His_Folio (MT_ID, FD_No, F_OutPrintSetNo, F_Quantity, F_Flag) VALUES "
               "('M1', '1002', 'A01', 1.2, 'N'), ('M1', '1002', 'A01', 2.2, 'N'), ('M1', '1002', 'A01', -2.9, 'N'),"
               "('M1', '1002', 'A01', 0.2, 'E'), ('M1', '1002', 'A01', 4.6, 'E'), ('M1', '1002', 'A01', 5.1, 'E'),"
               "('M1', '1002', 'A01', 5.6, 'E')");
    RecordingRunHost host(kDay);
    ASSERT_EQ(Run(host), RunOutcome::Written);
    QStringList expected = kWorkedOutDetails;
    expected[1] = QStringLiteral("7|12|502|1002|红酒|0|0|0|0|0|0|16|0|16|0");
    EXPECT_EQ(venue.Rows(kDetailColumns), expected);
}

TEST_F(GenerationTest, AMasterTableThatGeneratesNoKeyStopsTheRun)
{
    FillVenue(venue);
    // Made by someone else: the key is a plain column that the database leaves NULL.
    venue.Exec("DROP TABLE CKY_YingYeXiaoShou");
    venue.Exec("CREATE TABLE CKY_YingYeXiaoShou (CKYYXS_ID INT PRIMARY KEY, CS_ID INTEGER, CK_ID INTEGER, "
               "CKYYXS_Date INTEGER)");
    RecordingRunHost host(kDay);
    EXPECT_THROW(Run(host), EDatabaseError);
    EXPECT_EQ(venue.Count("CKY_YingYeXiaoShou"), 0);
    EXPECT_EQ(venue.Count("CKY_YingYeXiaoShouMingXi"), 0);
}

// Tries a write from another connection each time the run reports, so a test sees whether the
// run still held the database's write lock while the operator would be reading.
class ProbingRunHost : public RecordingRunHost {
public:
    ProbingRunHost(TDateTime businessDate, const QString &connectionString)
        : RecordingRunHost(businessDate), m_other(connectionString) {}
    void ShowMessage(const QString &text) override
    {
        Probe();
        RecordingRunHost::ShowMessage(text);
    }
    void ShowNotOpened() override
    {
        Probe();
        ++notOpened;
    }

    int notOpened = 0;
    QList<uint32_t> probeCodes;  // 0: the other connection wrote

private:
    void Probe()
    {
        uint32_t code = 0;
        try {
            if (!m_other.Connected())
                m_other.SetConnected(true);
            m_other.Provider().Execute(QStringLiteral("update ZY_SysPara set SP_Name = SP_Name"));
        } catch (const EOleException &error) {
            code = error.ErrorCode();
        }
        probeCodes << code;
    }

    TADOConnection m_other;
};

struct ReportCase : NamedCase {
    const char *setup;
    RunOutcome outcome;
    QStringList messages;
    int notOpened;
};

class GenerationReportTest : public GenerationTest, public ::testing::WithParamInterface<ReportCase> {};

TEST_P(GenerationReportTest, TheRunEndsItsTransactionBeforeItReports)
{
    const ReportCase &c = GetParam();
    FillVenue(venue);
    venue.Exec(QString::fromUtf8(c.setup));
    ProbingRunHost host(kDay, venue.TVenueDb::ConnectionString(50));
    EXPECT_EQ(Run(host), c.outcome);
    EXPECT_EQ(host.messages, c.messages);
    EXPECT_EQ(host.notOpened, c.notOpened);
    EXPECT_EQ(host.probeCodes, QList<uint32_t>(c.messages.size() + c.notOpened, 0u));
    EXPECT_TRUE(connection.Connected());
    EXPECT_FALSE(connection.InTransaction());
    EXPECT_EQ(venue.Count("CKY_YingYeXiaoShou"), 0);
}

INSTANTIATE_TEST_SUITE_P(
    Reports, GenerationReportTest,
    ::testing::Values(
        ReportCase{"RefusedCheck", "UPDATE ZY_SysPara SET SP_Value = '0'", RunOutcome::Refused, {kNotCloudWarehouse}, 0},
        ReportCase{"RefusedAfterTheOutletQuery", "UPDATE PrintFoodSet SET PFS_CangKuID = 0", RunOutcome::Refused,
                   {kNoLinkedOutlet}, 0},
        // A provider failure other than the generic one: the guarded open says nothing itself.
        ReportCase{"OutletQueryNotOpened", "DROP TABLE PrintFoodSet", RunOutcome::NotOpened, {}, 1}),
    CaseName());

TEST_F(GenerationTest, TwoRunsStartedTogetherWriteOneSetOfDocuments)
{
#ifdef Q_OS_WIN
    // Under Wine a std::thread of MinGW-w64 crashes now and then as it ends, in the run-time's
    // thread clean-up (seen once in three runs). The program runs a generation on its main thread
    // only; the threaded run is checked on Linux, under ThreadSanitizer too.
    GTEST_SKIP() << "a std::thread's clean-up crashes now and then under Wine (MinGW-w64)";
#endif
    FillVenue(venue);
    RunOutcome outcomes[2];
    QStringList messages[2];
    auto run = [&](int i) {
        EnsureFloatingPointMode();
        TADOConnection own;
        own.SetConnectionString(venue.ConnectionString());
        RecordingRunHost host(kDay);
        outcomes[i] = RunGeneration(own, host);
        messages[i] = host.messages;
        own.SetConnected(false);
    };
    std::thread a(run, 0), b(run, 1);
    a.join();
    b.join();
    EXPECT_EQ(venue.Count("CKY_YingYeXiaoShou"), 3);
    QStringList all = messages[0] + messages[1];
    all.sort();
    QStringList expected{kDone, kDocumentsExist};
    expected.sort();
    EXPECT_EQ(all, expected);
}

}
