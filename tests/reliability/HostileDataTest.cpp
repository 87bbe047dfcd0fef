// Venue data that a careless or hostile hand put there: texts that look like SQL, very long
// Chinese texts, NULL in every column the run reads, text in numeric columns, huge quantities.
// Each gives the right rows or a clear error with nothing written; never SQL that does
// something else.
#include "generate/GenerationFixture.h"

#include "base/Exception.h"
#include "data/SqlScript.h"
#include "support/CaseName.h"
#include "support/RunMessages.h"

#include <QFile>
#include <QTemporaryDir>

namespace {

// The day every run in this file asks for, and the date the bills below carry; the cases that
// blank or garble MT_Date rely on the bills then missing this day to get the refusal for no data.
const TDateTime kDay = PickDay(InitialBusinessDate(), 2024, 1, 15);
using RunMessages::kDone;

// warehouse|code|no|name|XS|TCP|GSS|JLS|HYKS|HYCZS|JFDH|CJDH|total|stock, sorted
const char *const kDocuments =
    "SELECT m.CK_ID, d.CKHP_ID, d.CKYYXSMX_FoodNo, d.CKYYXSMX_FoodName, d.CKYYXSMX_XiaoShou, "
    "d.CKYYXSMX_TaoCanPei, d.CKYYXSMX_GongSiSong, d.CKYYXSMX_JingLiSong, d.CKYYXSMX_HuiYuanKaSong, "
    "d.CKYYXSMX_HuiYuanChongZhiSong, d.CKYYXSMX_JiFenDuiHuan, d.CKYYXSMX_CunJiuDuiHuan, "
    "d.CKYYXSMX_ChuKuHeJi, d.CKYYXSMX_CunJiuShu "
    "FROM CKY_YingYeXiaoShou m LEFT JOIN CKY_YingYeXiaoShouMingXi d ON m.CKYYXS_ID = d.CKYYXS_ID "
    "ORDER BY m.CK_ID, d.CKYYXSMX_FoodNo";

// Makes a SQL string literal by doubling each single quote and wrapping the result in quotes, e.g.
// A'B becomes 'A''B', so each hostile text reaches the tables exactly as written.
QString Quoted(const QString &text)
{
    return QStringLiteral("'") + QString(text).replace(QStringLiteral("'"), QStringLiteral("''")) + QStringLiteral("'");
}

TEST_F(GenerationTest, OutletNumbersAndItemNamesThatLookLikeSqlAreOnlyData)
{
    // Each outlet number tries to end a literal, open a comment, chain a statement or break a
    // bracketed name; the last repeats a text 2000 times. Outlet i is tied to warehouse i+1.
    const QStringList outletNumbers{
        QStringLiteral("A'B"),          QStringLiteral("x'; DELETE FROM Food; --"),
        QStringLiteral("/* open"),      QStringLiteral("-- line"),
        QStringLiteral("a;b"),          QStringLiteral("'"),
        QStringLiteral("N'q' OR 1=1"),  QStringLiteral("[x]] \"y\""),
        QStringLiteral("') OR ('1'='1"), QStringLiteral("出品点\\'"),
        QString(QStringLiteral("二楼吧台'--")).repeated(2000),
    };
    // Used both as the venue's name and as the second item's name, so very long Chinese text
    // passes through two different reads.
    const QString longName = QString(QStringLiteral("青岛啤酒（大瓶）")).repeated(3000);
    const QString trickyName = QStringLiteral("啤'酒\"; DROP TABLE Food; --/* */");
    // The parameter row set to 1; the case in the Nulls suite that blanks SP_Value shows the run
    // refuses without it.
    venue.Exec("INSERT INTO ZY_SysPara (SP_Name, SP_Value) VALUES ('仓库接口模式', '1')");
    venue.Exec("INSERT INTO Sys_SysInfo (SI_CS_ID, SI_CS_Name) VALUES (12, " + Quoted(longName) + ")");
    // The second item's number is stored as 9'; -- (the doubled quote is SQL escaping), so the
    // item key itself carries a quote and a comment marker.
    venue.Exec("INSERT INTO Food (FD_No, FD_Name, FD_WaveInterFaceMode, FD_WaveInterFaceCode) VALUES "
               "('1001', " + Quoted(trickyName) + ", 0, 501), "
               "('9''; --', " + Quoted(longName) + ", 0, 502)");
    venue.Exec("INSERT INTO His_Master (MT_ID, MT_Date) VALUES ('M1', '2024-01-15 00:00:00.000')");
    // Per outlet: one sold line of item 1001 with quantity i+1, and one stored record of the
    // second item with quantity 10*(i+1).
    for (int i = 0; i < outletNumbers.size(); ++i) {
        const QString no = Quoted(outletNumbers[i]);
        venue.Exec(QStringLiteral("INSERT INTO PrintFoodSet (PFS_No, PFS_CangKuID) VALUES (%1, %2)").arg(no).arg(i + 1));
        venue.Exec(QStringLiteral("INSERT INTO His_Folio (MT_ID, FD_No, F_OutPrintSetNo, F_Quantity, F_Flag) "
                                  "VALUES ('M1', '1001', %1, %2, 'N')").arg(no).arg(i + 1));
        venue.Exec(QStringLiteral("INSERT INTO StoredWine (FD_No, SW_Quantity, SW_StorePrintSetNo, SW_StoreDate) "
                                  "VALUES ('9''; --', %1, %2, '2024-01-01 00:00:00.000')").arg(10 * (i + 1)).arg(no));
    }

    // The run must write and report nothing but the done message: no hostile text may turn into an
    // error.
    RecordingRunHost host(kDay);
    ASSERT_EQ(Run(host), RunOutcome::Written);
    EXPECT_EQ(host.messages, QStringList{kDone});

    // For outlet i with n = i+1: item 1001 has sales n and total n, the second item only stock
    // 10n; e.g. i = 0 gives 1|501|1001|…|1|…|1|0 and 1|502|9'; --|…|10. The order follows
    // kDocuments' ORDER BY, where 1001 sorts before 9'; --.
    QStringList expected;
    for (int i = 0; i < outletNumbers.size(); ++i) {
        const int n = i + 1;
        expected << QStringLiteral("%1|501|1001|%2|%3|0|0|0|0|0|0|0|%3|0").arg(n).arg(trickyName).arg(n);
        expected << QStringLiteral("%1|502|9'; --|%2|0|0|0|0|0|0|0|0|0|%3").arg(n).arg(longName).arg(10 * n);
    }
    EXPECT_EQ(venue.Rows(kDocuments), expected);
    // Still two items and every outlet: none of the DELETE or DROP texts ran as SQL.
    EXPECT_EQ(venue.Count("Food"), 2);
    EXPECT_EQ(venue.Count("PrintFoodSet"), outletNumbers.size());
}

// One outlet, two items, one line each and some stored liquor: small enough that the effect of
// each hostile value can be worked out by hand.
void FillSmallVenue(TVenueDb &v)
{
    // The parameter row with value 1; the SP_Value cases show the run refuses when it is NULL or
    // not an integer.
    v.Exec("INSERT INTO ZY_SysPara (SP_Name, SP_Value) VALUES ('仓库接口模式', '1')");
    v.Exec("INSERT INTO Sys_SysInfo (SI_CS_ID, SI_CS_Name) VALUES (12, '店')");
    v.Exec("INSERT INTO PrintFoodSet (PFS_No, PFS_CangKuID) VALUES ('A', 7)");
    v.Exec("INSERT INTO Food (FD_No, FD_Name, FD_WaveInterFaceMode, FD_WaveInterFaceCode) VALUES "
           "('1001', '啤酒', 0, 501), ('1002', '红酒', 0, 502)");
    v.Exec("INSERT INTO His_Master (MT_ID, MT_Date) VALUES ('M1', '2024-01-15 00:00:00.000')");
    // Beer: 2 sold with flag N. Wine: 3 with flag F and free type 2, which lands in the ninth
    // field of kWine; with F_AutoFreed or F_FreeType NULL the 3 shows only in the total.
    v.Exec("INSERT INTO His_Folio (MT_ID, FD_No, F_OutPrintSetNo, F_Quantity, F_Flag, F_IfPackChild, F_AutoFreed, "
           "F_FreeType) VALUES ('M1', '1001', 'A', 2, 'N', 0, 0, 0), ('M1', '1002', 'A', 3, 'F', 0, 0, 2)");
    // Four bottles of beer stored at outlet A before the day and in no way opened, turned,
    // canceled or resumed: this is the 4 in kBeer's last field.
    v.Exec("INSERT INTO StoredWine (FD_No, SW_Quantity, SW_StorePrintSetNo, SW_StoreDate, SW_OpenedFlag, "
           "SW_TurnedStore, SW_CanceledFlag, SW_Resumed, SW_ResumeDate) VALUES "
           "('1001', 4, 'A', '2024-01-10 00:00:00.000', 0, 0, 0, 0, NULL)");
}

// Expected rows of the small venue in kDocuments' field order: kBeer with sales 2, total 2, stock
// 4; kBeerStockOnly when the sold line no longer counts; kBeerNoStock when the stored record no
// longer counts.
const QString kBeer = QStringLiteral("7|501|1001|啤酒|2|0|0|0|0|0|0|0|2|4");
const QString kBeerStockOnly = QStringLiteral("7|501|1001|啤酒|0|0|0|0|0|0|0|0|0|4");
const QString kBeerNoStock = QStringLiteral("7|501|1001|啤酒|2|0|0|0|0|0|0|0|2|0");
const QString kWine = QStringLiteral("7|502|1002|红酒|0|0|0|0|3|0|0|0|3|0");
// A document header for warehouse 7 with no detail row: the LEFT JOIN leaves every detail field
// NULL, shown empty.
const QString kMasterOnly = QStringLiteral("7|||||||||||||");

// One parameterized case; change is applied to the small venue before the run, split by
// SplitSqlScript.
struct HostileCase : NamedCase {
    const char *change;   // statements separated by ";"
    QStringList documents; // the documents written; empty: the run must fail or refuse, writing nothing
    QString failure;       // part of the error or refusal message
};

// The venue schema without NOT NULL, as a database made by someone else may be.
QString SchemaWithoutNotNull(const QTemporaryDir &dir)
{
    // Returns an empty path when the schema cannot be read or the copy cannot be written.
    QFile in(QStringLiteral(SALESDOCS_SOURCE_DIR "/db/sqlite/venue.sql"));
    if (!in.open(QIODevice::ReadOnly))
        return {};
    QString schema = QString::fromUtf8(in.readAll());
    // Dropping every NOT NULL lets the Nulls cases store NULL in any column.
    schema.replace(QStringLiteral(" NOT NULL"), QString());
    // Written into the test's temporary directory, so it lives only as long as that directory.
    const QString path = dir.filePath(QStringLiteral("loose.sql"));
    QFile out(path);
    if (!out.open(QIODevice::WriteOnly))
        return {};
    out.write(schema.toUtf8());
    return path;
}

// Runs each case under the zh_CN regional settings and puts the previous settings back afterwards,
// so no case leaves them changed for other tests.
class HostileValueTest : public ::testing::TestWithParam<HostileCase> {
protected:
    void SetUp() override
    {
        saved = *FormatSettings();
        SetFormatSettings(RegionalSettingsForLocale(QStringLiteral("zh_CN")));
    }
    void TearDown() override { SetFormatSettings(saved); }
    TFormatSettings saved;
};

TEST_P(HostileValueTest, GivesTheRightRowsOrAClearErrorWithNothingWritten)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    TVenueDb venue(SchemaWithoutNotNull(dir));
    FillSmallVenue(venue);
    // Each case's change runs after the venue is filled, so it rewrites rows already present.
    for (const QString &statement : SplitSqlScript(QString::fromUtf8(GetParam().change)))
        venue.Exec(statement);

    TADOConnection connection;
    connection.SetConnectionString(venue.ConnectionString(5000));
    RecordingRunHost host(kDay);
    QString failure;
    // Either a run that ends without writing or a thrown Exception counts as the failure; its text
    // is later matched against the case's failure.
    try {
        if (RunGeneration(connection, host) != RunOutcome::Written)
            failure = host.messages.join(QLatin1Char('\n'));
    } catch (const Exception &error) {
        failure = error.Message();
    }
    // Closes the run's connection before a separate TVenueLook reads the documents from the file.
    connection.SetConnected(false);

    const QStringList documents = TVenueLook(venue.Path()).Rows(QString::fromLatin1(kDocuments));

    // An empty expectation means the run must fail or refuse and leave both document tables empty.
    if (GetParam().documents.isEmpty()) {
        EXPECT_TRUE(documents.isEmpty()) << documents.join(QLatin1Char('\n')).toStdString();
        EXPECT_FALSE(failure.isEmpty());
        EXPECT_TRUE(failure.contains(GetParam().failure)) << failure.toStdString();
    } else {
        EXPECT_TRUE(failure.isEmpty()) << failure.toStdString();
        EXPECT_EQ(documents, GetParam().documents);
    }
}

// Parts of the messages for a text that is not a valid integer and for a value beyond the integer
// range, shared by several cases.
const QString kNotInteger = QStringLiteral("不是有效的整数值");
const QString kOutOfRange = QStringLiteral("位整数的范围");

// Each case sets one column to NULL in every row. Missing parameter, warehouse or bill date
// refuse; a missing outlet number or item key writes only the header; a missing bill or line field
// drops the sold line; a missing stored field drops the stock.
INSTANTIATE_TEST_SUITE_P(
    Nulls, HostileValueTest,
    ::testing::Values(
        HostileCase{"Untouched", "SELECT 1", {kBeer, kWine}, {}},
        HostileCase{"SP_Value", "UPDATE ZY_SysPara SET SP_Value = NULL", {}, QStringLiteral("仓库接口模式不是云仓库")},
        HostileCase{"SI_CS_ID", "UPDATE Sys_SysInfo SET SI_CS_ID = NULL", {}, kNotInteger},
        HostileCase{"PFS_No", "UPDATE PrintFoodSet SET PFS_No = NULL", {kMasterOnly}, {}},
        HostileCase{"PFS_CangKuID", "UPDATE PrintFoodSet SET PFS_CangKuID = NULL", {}, QStringLiteral("出品点没有关联云端仓库")},
        HostileCase{"MT_ID", "UPDATE His_Master SET MT_ID = NULL", {kBeerStockOnly}, {}},
        HostileCase{"MT_Date", "UPDATE His_Master SET MT_Date = NULL", {}, QStringLiteral("没有此日期的营业数据")},
        HostileCase{"F_Quantity", "UPDATE His_Folio SET F_Quantity = NULL", {kBeerStockOnly}, {}},
        HostileCase{"F_Flag", "UPDATE His_Folio SET F_Flag = NULL", {kBeerStockOnly}, {}},
        HostileCase{"F_IfPackChild", "UPDATE His_Folio SET F_IfPackChild = NULL",
                    {QStringLiteral("7|501|1001|啤酒|0|0|0|0|0|0|0|0|2|4"), kWine}, {}},
        HostileCase{"F_AutoFreed", "UPDATE His_Folio SET F_AutoFreed = NULL",
                    {kBeer, QStringLiteral("7|502|1002|红酒|0|0|0|0|0|0|0|0|3|0")}, {}},
        HostileCase{"F_FreeType", "UPDATE His_Folio SET F_FreeType = NULL",
                    {kBeer, QStringLiteral("7|502|1002|红酒|0|0|0|0|0|0|0|0|3|0")}, {}},
        HostileCase{"F_OutPrintSetNo", "UPDATE His_Folio SET F_OutPrintSetNo = NULL", {kBeerStockOnly}, {}},
        HostileCase{"F_FD_No", "UPDATE His_Folio SET FD_No = NULL", {kBeerStockOnly}, {}},
        HostileCase{"F_MT_ID", "UPDATE His_Folio SET MT_ID = NULL", {kBeerStockOnly}, {}},
        HostileCase{"FD_No", "UPDATE Food SET FD_No = NULL", {kMasterOnly}, {}},
        HostileCase{"FD_Name", "UPDATE Food SET FD_Name = NULL",
                    {QStringLiteral("7|501|1001||2|0|0|0|0|0|0|0|2|4"), QStringLiteral("7|502|1002||0|0|0|0|3|0|0|0|3|0")}, {}},
        HostileCase{"FD_WaveInterFaceCode", "UPDATE Food SET FD_WaveInterFaceCode = NULL", {kMasterOnly}, {}},
        HostileCase{"FD_WaveInterFaceMode", "UPDATE Food SET FD_WaveInterFaceMode = NULL", {kMasterOnly}, {}},
        HostileCase{"SW_FD_No", "UPDATE StoredWine SET FD_No = NULL", {kBeerNoStock, kWine}, {}},
        HostileCase{"SW_Quantity", "UPDATE StoredWine SET SW_Quantity = NULL", {kBeerNoStock, kWine}, {}},
        HostileCase{"SW_StorePrintSetNo", "UPDATE StoredWine SET SW_StorePrintSetNo = NULL", {kBeerNoStock, kWine}, {}},
        HostileCase{"SW_StoreDate", "UPDATE StoredWine SET SW_StoreDate = NULL", {kBeerNoStock, kWine}, {}},
        HostileCase{"SW_OpenedFlag", "UPDATE StoredWine SET SW_OpenedFlag = NULL", {kBeerNoStock, kWine}, {}},
        HostileCase{"SW_TurnedStore", "UPDATE StoredWine SET SW_TurnedStore = NULL", {kBeerNoStock, kWine}, {}},
        HostileCase{"SW_CanceledFlag", "UPDATE StoredWine SET SW_CanceledFlag = NULL", {kBeerNoStock, kWine}, {}},
        HostileCase{"SW_Resumed", "UPDATE StoredWine SET SW_Resumed = NULL", {kBeerNoStock, kWine}, {}},
        HostileCase{"SW_ResumeDate", "UPDATE StoredWine SET SW_ResumeDate = NULL", {kBeer, kWine}, {}}),
    CaseName());

// Text where a number is read: integer columns refuse with kNotInteger, quantities with a message
// quoting the text; a number padded with blanks (' 2 ') still counts as 2.
INSTANTIATE_TEST_SUITE_P(
    TextInNumbers, HostileValueTest,
    ::testing::Values(
        HostileCase{"SP_Value", "UPDATE ZY_SysPara SET SP_Value = 'one'", {}, kNotInteger},
        HostileCase{"SI_CS_ID", "UPDATE Sys_SysInfo SET SI_CS_ID = '12 OR 1=1'", {}, kNotInteger},
        HostileCase{"PFS_CangKuID", "UPDATE PrintFoodSet SET PFS_CangKuID = 'seven'", {}, kNotInteger},
        HostileCase{"FD_WaveInterFaceCode", "UPDATE Food SET FD_WaveInterFaceCode = 'x501' WHERE FD_No = '1001'", {}, kNotInteger},
        HostileCase{"F_Quantity", "UPDATE His_Folio SET F_Quantity = 'two' WHERE FD_No = '1001'", {}, QStringLiteral("two")},
        HostileCase{"SW_Quantity", "UPDATE StoredWine SET SW_Quantity = 'four'", {}, QStringLiteral("four")},
        HostileCase{"NumberAsText", "UPDATE His_Folio SET F_Quantity = ' 2 ' WHERE FD_No = '1001'", {kBeer, kWine}, {}}),
    CaseName());

// A bill date without a time still matches the day, a non-date refuses; an unreadable store or
// resume date drops the stock, a resume later than the day keeps it. Trailing blanks on line
// fields still match, a leading blank on the outlet does not.
INSTANTIATE_TEST_SUITE_P(
    DatesAndPadding, HostileValueTest,
    ::testing::Values(
        HostileCase{"BillDateAsDay", "UPDATE His_Master SET MT_Date = '2024-01-15'", {kBeer, kWine}, {}},
        HostileCase{"BillDateNoDate", "UPDATE His_Master SET MT_Date = 'today'", {}, QStringLiteral("没有此日期的营业数据")},
        HostileCase{"BillDateAsNumber", "UPDATE His_Master SET MT_Date = 20240115", {}, QStringLiteral("没有此日期的营业数据")},
        HostileCase{"StoreDateNoDate", "UPDATE StoredWine SET SW_StoreDate = 'long ago'", {kBeerNoStock, kWine}, {}},
        HostileCase{"ResumeDateNoDate", "UPDATE StoredWine SET SW_Resumed = 1, SW_ResumeDate = 'never'", {kBeerNoStock, kWine}, {}},
        HostileCase{"ResumeDateLaterAsT", "UPDATE StoredWine SET SW_Resumed = 1, SW_ResumeDate = '2024-01-15T00:00:01'", {kBeer, kWine}, {}},
        HostileCase{"PaddedFlagsAndNumbers",
                    "UPDATE His_Folio SET F_Flag = F_Flag || '  ', FD_No = FD_No || ' ', F_OutPrintSetNo = F_OutPrintSetNo || ' ', "
                    "MT_ID = MT_ID || ' '",
                    {kBeer, kWine}, {}},
        HostileCase{"LeadingBlankOutlet", "UPDATE His_Folio SET F_OutPrintSetNo = ' A'", {kBeerStockOnly}, {}}),
    CaseName());

// 2147483647 is accepted, anything past it refuses: one line of 2147483648, two of 2e9 summing to
// 4e9, 1e300, stock 5e9 and -2147483649. Int64 max plus 1 reports overflow; two 1e308 lines sum
// past the largest double.
INSTANTIATE_TEST_SUITE_P(
    HugeQuantities, HostileValueTest,
    ::testing::Values(
        HostileCase{"Int32Max", "UPDATE His_Folio SET F_Quantity = 2147483647 WHERE FD_No = '1001'",
                    {QStringLiteral("7|501|1001|啤酒|2147483647|0|0|0|0|0|0|0|2147483647|4"), kWine}, {}},
        HostileCase{"BeyondInt32", "UPDATE His_Folio SET F_Quantity = 2147483648 WHERE FD_No = '1001'", {}, kOutOfRange},
        HostileCase{"SumBeyondInt32",
                    "UPDATE His_Folio SET F_Quantity = 2000000000;"
                    "INSERT INTO His_Folio (MT_ID, FD_No, F_OutPrintSetNo, F_Quantity, F_Flag) VALUES ('M1', '1001', 'A', 2000000000, 'N')",
                    {}, kOutOfRange},
        HostileCase{"SumOverflowsInt64",
                    "UPDATE His_Folio SET F_Quantity = 9223372036854775807;"
                    "INSERT INTO His_Folio (MT_ID, FD_No, F_OutPrintSetNo, F_Quantity, F_Flag) VALUES ('M1', '1001', 'A', 1, 'N')",
                    {}, QStringLiteral("overflow")},
        HostileCase{"Huge", "UPDATE His_Folio SET F_Quantity = 1e300 WHERE FD_No = '1001'", {}, kOutOfRange},
        HostileCase{"Infinite", "UPDATE His_Folio SET F_Quantity = 1e308 WHERE FD_No = '1001';"
                                "INSERT INTO His_Folio (MT_ID, FD_No, F_OutPrintSetNo, F_Quantity, F_Flag) VALUES ('M1', '1001', 'A', 1e308, 'N')",
                    {}, QStringLiteral("不是整数")},
        HostileCase{"HugeStock", "UPDATE StoredWine SET SW_Quantity = 5e9", {}, kOutOfRange},
        HostileCase{"NegativeHuge", "UPDATE His_Folio SET F_Quantity = -2147483649 WHERE FD_No = '1001'", {}, kOutOfRange}),
    CaseName());

}
