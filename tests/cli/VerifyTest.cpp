// --verify through the real command: days edited after their documents were written, unchanged
// days, days without documents, and the venue file left as it was, byte for byte.
#include "generate/GenerationFixture.h"

#include "support/CliProcess.h"

#include <QCryptographicHash>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

namespace {

// Outlets 01 (warehouse 5) and 02 (warehouse 6); three linked items. Bills on 01-14, 01-15 and
// 01-16; none on 01-17.
void FillVenue(VenueFile &v)
{
    v.Exec("INSERT INTO ZY_SysPara (SP_Name, SP_Value) VALUES ('仓库接口模式', '1')");
    v.Exec("INSERT INTO Sys_SysInfo (SI_CS_ID, SI_CS_Name) VALUES (3, '店')");
    v.Exec("INSERT INTO PrintFoodSet (PFS_No, PFS_Name, PFS_CangKuID) VALUES ('01', '吧台', 5), ('02', '厨房', 6)");
    v.Exec("INSERT INTO Food (FD_No, FD_Name, FD_WaveInterFaceMode, FD_WaveInterFaceCode) VALUES "
           "('1', '啤酒', 0, 9), ('2', '红酒', 0, 8), ('3', '可乐', 0, 7)");
    v.Exec("INSERT INTO His_Master (MT_ID, MT_Date) VALUES ('A', '2024-01-14 00:00:00.000'), "
           "('B', '2024-01-15 00:00:00.000'), ('C', '2024-01-16 00:00:00.000')");
    v.Exec("INSERT INTO His_Folio (F_ID, MT_ID, FD_No, F_OutPrintSetNo, F_Quantity, F_Flag, F_AutoFreed) VALUES "
           "(1, 'A', '1', '01', 3, 'N', 0), (2, 'A', '2', '01', 2, 'F', 1), (3, 'A', '1', '02', 4, 'N', 0), "
           "(4, 'B', '1', '01', 6, 'N', 0), (5, 'B', '2', '02', 1, 'E', 0), (6, 'C', '3', '01', 2, 'N', 0)");
}

// After 01-14 and 01-15 were written, 01-14's bills change: a corrected quantity, a voided line,
// an item added.
void EditTheFourteenth(VenueFile &v)
{
    v.Exec("UPDATE His_Folio SET F_Quantity = 5 WHERE F_ID = 1");
    v.Exec("DELETE FROM His_Folio WHERE F_ID = 2");
    v.Exec("INSERT INTO His_Folio (MT_ID, FD_No, F_OutPrintSetNo, F_Quantity, F_Flag) VALUES ('A', '3', '01', 1, 'E')");
}

QByteArray FileHash(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return QCryptographicHash::hash(file.readAll(), QCryptographicHash::Sha256);
}

QList<QJsonObject> JsonLines(const QString &out)
{
    QList<QJsonObject> objects;
    for (const QString &line : out.split(QLatin1Char('\n'), Qt::SkipEmptyParts))
        objects << QJsonDocument::fromJson(line.toUtf8()).object();
    return objects;
}

// Each difference as outlet|warehouse|item|column|stored|now, sorted: the order of the rows
// within a document is the database's.
QStringList Differences(const QJsonObject &day)
{
    QStringList lines;
    for (const QJsonValue &value : day.value("differences").toArray()) {
        const QJsonObject d = value.toObject();
        auto text = [&](const char *key) {
            const QJsonValue v = d.value(QLatin1String(key));
            return v.isNull() ? QStringLiteral("null") : v.toVariant().toString();
        };
        lines << QStringList{text("outlet"), text("warehouse"), text("item"), text("column"), text("stored"), text("now")}
                     .join(QLatin1Char('|'));
    }
    lines.sort();
    return lines;
}

class VerifyTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        FillVenue(venue);
        for (const char *day : {"2024-01-14", "2024-01-15"})
            ASSERT_EQ(RunCli(DbArgs(venue.path, QLatin1String(day))).exitCode, 0);
    }

    CommandResult Verify(const QString &from, const QString &to, bool json = false)
    {
        QStringList args{"--db", venue.path, "--from", from, "--to", to, "--verify"};
        if (json)
            args << "--json";
        const QByteArray before = FileHash(venue.path);
        CommandResult result = RunCli(args);
        EXPECT_EQ(FileHash(venue.path), before) << "--verify changed the venue file";
        return result;
    }

    VenueFile venue;
};

}

TEST_F(VerifyTest, ARangeTellsEditedUnchangedAndMissingDaysApart)
{
    EditTheFourteenth(venue);
    const QByteArray before = FileHash(venue.path);
    const CommandResult result = Verify("2024-01-14", "2024-01-17", true);
    EXPECT_EQ(result.exitCode, 3) << result.err.toStdString();
    const QList<QJsonObject> days = JsonLines(result.out);
    ASSERT_EQ(days.size(), 4) << result.out.toStdString();

    struct Expected {
        const char *date;
        const char *outcome;
        int storedDocuments, storedDetailRows, documents, detailRows;
        QStringList differences;
    } expected[] = {
        {"2024-01-14", "differs", 2, 3, 2, 3,
         {"01|5|1|CKYYXSMX_ChuKuHeJi|3|5", "01|5|1|CKYYXSMX_XiaoShou|3|5",                       // corrected
          "01|5|2|CKYYXSMX_ChuKuHeJi|2|null", "01|5|2|CKYYXSMX_FoodName|红酒|null",               // voided
          "01|5|2|CKYYXSMX_GongSiSong|2|null",
          "01|5|3|CKYYXSMX_ChuKuHeJi|null|1", "01|5|3|CKYYXSMX_FoodName|null|可乐",               // added
          "01|5|3|CKYYXSMX_JiFenDuiHuan|null|1"}},
        {"2024-01-15", "match", 2, 2, 2, 2, {}},
        {"2024-01-16", "missing", 0, 0, 2, 1, {}},
        {"2024-01-17", "match", 0, 0, 0, 0, {}},  // no bills and no documents: nothing to differ
    };
    for (int i = 0; i < 4; ++i) {
        SCOPED_TRACE(expected[i].date);
        const QJsonObject &day = days[i];
        EXPECT_EQ(day.value("date").toString(), QLatin1String(expected[i].date));
        EXPECT_EQ(day.value("outcome").toString(), QLatin1String(expected[i].outcome));
        EXPECT_EQ(day.value("stored_documents").toInt(-1), expected[i].storedDocuments);
        EXPECT_EQ(day.value("stored_detail_rows").toInt(-1), expected[i].storedDetailRows);
        EXPECT_EQ(day.value("documents").toInt(-1), expected[i].documents);
        EXPECT_EQ(day.value("detail_rows").toInt(-1), expected[i].detailRows);
        EXPECT_EQ(Differences(day), expected[i].differences);
        EXPECT_TRUE(day.value("result_code").isNull());
    }
    // The quantities are numbers in the JSON, the names texts.
    for (const QJsonValue &d : days[0].value("differences").toArray()) {
        if (d.toObject().value("column").toString() == QLatin1String("CKYYXSMX_XiaoShou")) {
            EXPECT_TRUE(d.toObject().value("stored").isDouble());
        }
    }
    EXPECT_TRUE(result.err.contains(QRegularExpression(QStringLiteral("\n日期 +结果 +已存销售单 +已存明细行 +不同 +秒\n"))))
        << result.err.toStdString();

    // Alone: the unchanged day exits 0, the edited one and the missing one 3, and nothing is written.
    EXPECT_EQ(Verify("2024-01-15", "2024-01-15").exitCode, 0);
    const CommandResult edited = RunCli({"--db", venue.path, "--date", "2024-01-14", "--verify"});
    EXPECT_EQ(edited.exitCode, 3);
    EXPECT_TRUE(edited.out.startsWith(QStringLiteral("营业销售单与现算不一致: 8 处不同。\n"))) << edited.out.toStdString();
    EXPECT_TRUE(edited.out.contains(QRegularExpression(
        QStringLiteral("\n2024-01-14  01 +5 +1 +啤酒 +销售 +3 +5\n"))))
        << edited.out.toStdString();
    EXPECT_TRUE(edited.out.contains(QRegularExpression(QStringLiteral("\n2024-01-14  01 +5 +2 +红酒 +公司送 +2 +无\n"))));
    const CommandResult missing = RunCli({"--db", venue.path, "--date", "2024-01-16", "--verify"});
    EXPECT_EQ(missing.exitCode, 3);
    EXPECT_EQ(missing.out, QStringLiteral("没有此日期的营业销售单: 现算有 2 张销售单、1 行明细。\n"));
    EXPECT_EQ(FileHash(venue.path), before);
    EXPECT_EQ(venue.Count("CKY_YingYeXiaoShou"), 4);
}

TEST_F(VerifyTest, DocumentsOfAnOutletUnlinkedSinceAndARenamedItem)
{
    venue.Exec("UPDATE PrintFoodSet SET PFS_CangKuID = 0 WHERE PFS_No = '02'");
    venue.Exec("UPDATE Food SET FD_Name = '扎啤', FD_WaveInterFaceCode = 19 WHERE FD_No = '1'");
    const CommandResult result = Verify("2024-01-14", "2024-01-14", true);
    EXPECT_EQ(result.exitCode, 3);
    const QList<QJsonObject> days = JsonLines(result.out);
    ASSERT_EQ(days.size(), 1);
    QStringList expected{
        "01|5|1|CKHP_ID|9|19", "01|5|1|CKYYXSMX_FoodName|啤酒|扎啤",
        // Outlet 02's document is only stored; its outlet is not stored, so it shows empty.
        "|6||CKY_YingYeXiaoShou|1|null", "|6|1|CKYYXSMX_ChuKuHeJi|4|null", "|6|1|CKYYXSMX_FoodName|啤酒|null",
        "|6|1|CKYYXSMX_XiaoShou|4|null",
    };
    expected.sort();
    EXPECT_EQ(Differences(days[0]), expected);
}

TEST_F(VerifyTest, EveryCheckButTheOneForExistingDocumentsStays)
{
    // Bills deleted after the day was written: a run would write nothing, so all that is stored differs.
    venue.Exec("DELETE FROM His_Folio WHERE MT_ID = 'B'");
    venue.Exec("DELETE FROM His_Master WHERE MT_ID = 'B'");
    const CommandResult noBills = Verify("2024-01-15", "2024-01-15", true);
    EXPECT_EQ(noBills.exitCode, 3);
    const QList<QJsonObject> days = JsonLines(noBills.out);
    ASSERT_EQ(days.size(), 1);
    EXPECT_EQ(days[0].value("outcome").toString(), QStringLiteral("differs"));
    EXPECT_EQ(days[0].value("documents").toInt(-1), 0);
    EXPECT_TRUE(noBills.err.contains(QStringLiteral("没有此日期的营业数据，不能生成营业销售单！")));

    // A venue that needs a person is a refusal, as for a run: nothing was compared.
    venue.Exec("UPDATE ZY_SysPara SET SP_Value = '0'");
    const CommandResult refused = Verify("2024-01-14", "2024-01-14", true);
    EXPECT_EQ(refused.exitCode, 2);
    const QList<QJsonObject> refusedDays = JsonLines(refused.out);
    ASSERT_EQ(refusedDays.size(), 1);
    EXPECT_EQ(refusedDays[0].value("outcome").toString(), QStringLiteral("refused"));
    EXPECT_EQ(refusedDays[0].value("message").toString(), QStringLiteral("仓库接口模式不是云仓库，不能生成营业销售单！"));
    EXPECT_TRUE(refusedDays[0].value("differences").toArray().isEmpty());
}
