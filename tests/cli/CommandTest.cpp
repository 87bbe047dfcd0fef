/*
 * Runs the built command-line program as a child process against throwaway SQLite venue files,
 * then checks its exit codes, its standard output and error, and the rows it leaves in the venue.
 * FillSmallVenue sets up one day, 2024-01-15, with one bill line for one outlet linked to
 * warehouse 5, and FillVenueOfSeveralDays adds bills on nearby days, one of them too large to
 * store. Each test builds its own VenueFile, so no state passes between tests, while later runs
 * within a test see what earlier runs wrote. Exit code 0 means a day written or skipped, 2 a venue
 * refused until a person changes it, and 1 an error or a mistaken option. With --json each day's
 * object goes to standard output and the human text moves to standard error.
 */
#include "generate/GenerationFixture.h"

#include "support/CliProcess.h"

#include <QCryptographicHash>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <algorithm>

namespace {

// Gives one day all a document needs: the mode parameter set to '1', site 3, outlet '01' linked to
// warehouse 5, food '1', and bill M1 on 2024-01-15 with two of that food and flag 'N'. Tests break
// one of these at a time to reach each refusal or error.
void FillSmallVenue(VenueFile &v)
{
    v.Exec("INSERT INTO ZY_SysPara (SP_Name, SP_Value) VALUES ('仓库接口模式', '1')");
    v.Exec("INSERT INTO Sys_SysInfo (SI_CS_ID, SI_CS_Name) VALUES (3, '店')");
    v.Exec("INSERT INTO PrintFoodSet (PFS_No, PFS_CangKuID) VALUES ('01', 5)");
    v.Exec("INSERT INTO Food (FD_No, FD_Name, FD_WaveInterFaceMode, FD_WaveInterFaceCode) VALUES ('1', '啤酒', 0, 9)");
    v.Exec("INSERT INTO His_Master (MT_ID, MT_Date) VALUES ('M1', '2024-01-15 00:00:00.000')");
    v.Exec("INSERT INTO His_Folio (MT_ID, FD_No, F_OutPrintSetNo, F_Quantity, F_Flag) VALUES ('M1', '1', '01', 2, 'N')");
}

// The first run writes one document with kStamp15's value, which shows that DbArgs without a date
// runs 2024-01-15. The second run finds that document and writes nothing.
TEST(CommandTest, WritesOnceThenSkipsTheSameDate)
{
    VenueFile venue;
    FillSmallVenue(venue);
    const QStringList args = DbArgs(venue.path);

    const CommandResult first = RunCli(args);
    EXPECT_EQ(first.exitCode, 0) << first.err.toStdString();
    EXPECT_EQ(first.out, QStringLiteral("数据生成完成！\n"));
    EXPECT_EQ(venue.Rows("SELECT CKYYXS_Date FROM CKY_YingYeXiaoShou"), QStringList{"1705294710"});

    // Nothing to do is no failure: the check's message on standard error, exit 0, nothing written.
    const CommandResult second = RunCli(args);
    EXPECT_EQ(second.exitCode, 0);
    EXPECT_TRUE(second.out.isEmpty());
    EXPECT_EQ(second.err, QStringLiteral("已经有此日期的营业销售单数据了，不能再次生成营业销售单！\n"));
    EXPECT_EQ(venue.Count("CKY_YingYeXiaoShou"), 1);
}

// One day's exit code by why the run stopped: a day that needs nothing succeeds, a venue that
// needs a person's attention fails with 2, whichever way the connection is given.
TEST(CommandTest, ADayThatNeedsNothingSucceedsAVenueThatNeedsAPersonExitsWithTwo)
{
    // writtenBefore makes a real run first so that the check for existing documents finds one.
    // outcome is the JSON field expected for the same day.
    struct Case {
        const char *name;
        const char *change;  // applied to the small venue, whose 2024-01-15 has bills
        const char *date;
        bool writtenBefore;
        int exitCode;
        QString err;
        const char *outcome;
    } cases[] = {
        {"no bills", "", "2024-01-16", false, 0, "没有此日期的营业数据，不能生成营业销售单！", "skipped"},
        {"documents there", "", "2024-01-15", true, 0, "已经有此日期的营业销售单数据了，不能再次生成营业销售单！",
         "skipped"},
        {"mode not cloud", "UPDATE ZY_SysPara SET SP_Value = '2'", "2024-01-15", false, 2,
         "仓库接口模式不是云仓库，不能生成营业销售单！", "refused"},
        {"no mode", "DELETE FROM ZY_SysPara", "2024-01-15", false, 2, "没有设置仓库接口模式，不能生成营业销售单！",
         "refused"},
        {"no linked outlet", "UPDATE PrintFoodSet SET PFS_CangKuID = 0", "2024-01-15", false, 2,
         "出品点没有关联云端仓库，不能生成营业销售单！", "refused"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        VenueFile venue;
        FillSmallVenue(venue);
        // An empty change leaves the small venue as filled.
        if (*c.change)
            venue.Exec(c.change);
        const QString date = QString::fromLatin1(c.date);
        if (c.writtenBefore) {
            ASSERT_EQ(RunCli(DbArgs(venue.path, date)).exitCode, 0);
        }
        const int documentsBefore = venue.Count("CKY_YingYeXiaoShou");
        // In text mode the message goes only to standard error with a trailing newline and
        // standard output stays empty. The JSON run of the same day must give the same exit code.
        const CommandResult text = RunCli({"--connection", venue.ConnectionString(), "--date", date});
        EXPECT_EQ(text.exitCode, c.exitCode);
        EXPECT_TRUE(text.out.isEmpty()) << text.out.toStdString();
        EXPECT_EQ(text.err, c.err + QLatin1Char('\n'));
        const CommandResult json = RunCli(DbArgs(venue.path, date) << "--json");
        EXPECT_EQ(json.exitCode, c.exitCode);
        EXPECT_EQ(QJsonDocument::fromJson(json.out.toUtf8()).object().value("outcome").toString(),
                  QLatin1String(c.outcome))
            << json.out.toStdString();
        // No case adds a document, whether the day was skipped or refused.
        EXPECT_EQ(venue.Count("CKY_YingYeXiaoShou"), documentsBefore);
    }
}

TEST(CommandTest, ErrorsExitWithOneAndSayWhy)
{
    VenueFile venue;
    FillSmallVenue(venue);
    venue.Exec("DELETE FROM Sys_SysInfo");  // the detail rows cannot take an empty site id

    // Each case fails at a different stage: a data error while writing, a provider error on a
    // missing file, an impossible date, no date, no connection at all and an unknown option. All
    // of them share exit code 1.
    struct Case {
        QStringList args;
        QString errContains;
    } cases[] = {
        {{"--db", venue.path, "--date", "2024-01-15"}, "'' 不是有效的整数值"},
        {{"--db", venue.dir.filePath("missing.db"), "--date", "2024-01-15"}, "(0x80004005)"},
        {{"--db", venue.path, "--date", "2024-02-30"}, "--date"},
        {{"--db", venue.path}, "必须给出 --date"},
        {{"--date", "2024-01-15"}, "--connection 或 --db"},
        {{"--frobnicate"}, "未知参数"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.args.join(' ').toStdString());
        const CommandResult result = RunCli(c.args);
        EXPECT_EQ(result.exitCode, 1);
        EXPECT_TRUE(result.err.contains(c.errContains)) << result.err.toStdString();
    }
    // Even the case that reached the writing stage left no document.
    EXPECT_EQ(venue.Count("CKY_YingYeXiaoShou"), 0);
}

TEST(CommandTest, AnOutletQueryThatCannotBeOpenedExitsWithOneAndALine)
{
    VenueFile venue;
    FillSmallVenue(venue);
    // Without the outlet table the outlet query cannot open, so nothing is written and the message
    // points to SQLError.log in the working directory.
    venue.Exec("DROP TABLE PrintFoodSet");
    const CommandResult result = RunCli(DbArgs(venue.path));
    EXPECT_EQ(result.exitCode, 1);
    EXPECT_TRUE(result.out.isEmpty());
    EXPECT_EQ(result.err, QStringLiteral("出品点查询无法打开，未写入任何数据。若为数据库的一般错误 (0x80004005)，"
                                         "该语句已写入当前目录的 SQLError.log\n"));
    EXPECT_EQ(venue.Count("CKY_YingYeXiaoShou"), 0);
}

TEST(CommandTest, HelpPrintsTheUsage)
{
    const CommandResult result = RunCli({QStringLiteral("--help")});
    EXPECT_EQ(result.exitCode, 0);
    // The usage must show the date syntax.
    EXPECT_TRUE(result.out.contains(QStringLiteral("--date YYYY-MM-DD")));
}

}

namespace {

// The small venue with bills on more days: 01-14 and 01-17 as 01-15; 01-16 with a quantity that
// no detail row can hold, so that its run fails; none on 01-13.
void FillVenueOfSeveralDays(VenueFile &v)
{
    FillSmallVenue(v);
    v.Exec("INSERT INTO His_Master (MT_ID, MT_Date) VALUES ('M2', '2024-01-14 00:00:00.000'), "
           "('M3', '2024-01-16 00:00:00.000'), ('M4', '2024-01-17 00:00:00.000')");
    // 1000000000000 is more than 2147483647, the largest 32-bit integer, so the detail row for
    // 01-16 cannot hold it and that day's run fails.
    v.Exec("INSERT INTO His_Folio (MT_ID, FD_No, F_OutPrintSetNo, F_Quantity, F_Flag) VALUES "
           "('M2', '1', '01', 3, 'N'), ('M3', '1', '01', 1000000000000, 'N'), ('M4', '1', '01', 4, 'N')");
}

// Hashes the whole file with SHA-256 so a test can tell whether a run changed any byte. A file
// that cannot be opened gives an empty array, which callers assert against.
QByteArray FileHash(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return QCryptographicHash::hash(file.readAll(), QCryptographicHash::Sha256);
}

// The rows of the end table, each as its cells.
QList<QStringList> TableRows(const QString &text)
{
    // A table row starts with an ISO date and two spaces. Splitting it on runs of spaces gives
    // date, result, documents, detail rows and seconds.
    QList<QStringList> rows;
    for (const QString &line : text.split(QLatin1Char('\n')))
        if (QRegularExpression(QStringLiteral("^\\d{4}-\\d\\d-\\d\\d  ")).match(line).hasMatch())
            rows << line.split(QLatin1Char(' '), Qt::SkipEmptyParts);
    return rows;
}

// The documents written, as "date stamp|detail rows" per document.
QStringList DocumentsByDay(VenueFile &v)
{
    // The correlated subquery counts each document's detail rows, and ordering by the stamp keeps
    // the days in calendar order.
    return v.Rows("SELECT m.CKYYXS_Date || '|' || (SELECT count(*) FROM CKY_YingYeXiaoShouMingXi d "
                  "WHERE d.CKYYXS_ID = m.CKYYXS_ID) FROM CKY_YingYeXiaoShou m ORDER BY m.CKYYXS_Date");
}

// Stamps of the documents for 2024-01-14, 15 and 17. Consecutive days differ by 86400: 15 minus 14
// gives 86400, and 17 minus 15 gives 172800.
const QString kStamp14 = QStringLiteral("1705208310");
const QString kStamp15 = QStringLiteral("1705294710");
const QString kStamp17 = QStringLiteral("1705467510");

// Parses each non-empty line as a JSON object. A line that is not one records a failure without
// stopping and still adds an empty object, so the count stays one per line.
QList<QJsonObject> JsonLines(const QString &out)
{
    QList<QJsonObject> objects;
    for (const QString &line : out.split(QLatin1Char('\n'), Qt::SkipEmptyParts)) {
        QJsonParseError error;
        const QJsonDocument document = QJsonDocument::fromJson(line.toUtf8(), &error);
        EXPECT_EQ(error.error, QJsonParseError::NoError) << line.toStdString();
        EXPECT_TRUE(document.isObject()) << line.toStdString();
        objects << document.object();
    }
    return objects;
}

// Starts the program with one variable added to a copy of the inherited environment. It waits up
// to 120 seconds, then reads the exit code and both streams as UTF-8.
CommandResult RunCliWithEnvironment(const QStringList &arguments, const QString &name, const QString &value)
{
    QProcess process;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(name, value);
    process.setProcessEnvironment(environment);
    process.start(CliPath(), arguments);
    process.waitForFinished(120000);
    CommandResult result;
    result.exitCode = process.exitCode();
    result.exitStatus = process.exitStatus();
    result.out = QString::fromUtf8(process.readAllStandardOutput());
    result.err = QString::fromUtf8(process.readAllStandardError());
    return result;
}

}

// 01-13 has no bills, 01-15 is written beforehand, 01-16 fails on its quantity, and 01-14 and
// 01-17 get written. So the run exits 1 but still adds two documents.
TEST(CommandTest, ARangeRunsEveryDayOnItsOwnSkipsWhatNeedsNothingAndEndsWithATable)
{
    VenueFile venue;
    FillVenueOfSeveralDays(venue);
    ASSERT_EQ(RunCli(DbArgs(venue.path)).exitCode, 0);  // 01-15 has its documents already

    const CommandResult result = RunCli({"--db", venue.path, "--from", "2024-01-13", "--to", "2024-01-17"});
    EXPECT_EQ(result.exitCode, 1) << result.err.toStdString();
    // Each day's messages carry its date; the error of 01-16 did not stop 01-17.
    EXPECT_TRUE(result.err.contains(QStringLiteral("2024-01-13 没有此日期的营业数据，不能生成营业销售单！\n")));
    EXPECT_TRUE(result.err.contains(QStringLiteral("2024-01-15 已经有此日期的营业销售单数据了，不能再次生成营业销售单！\n")));
    EXPECT_TRUE(result.err.contains(QStringLiteral("2024-01-16 数值 1000000000000 超出 32 位整数的范围\n")))
        << result.err.toStdString();
    // Successes go to standard output in date order, and a blank line comes before the end table.
    EXPECT_TRUE(result.out.startsWith(QStringLiteral("2024-01-14 数据生成完成！\n2024-01-17 数据生成完成！\n\n")))
        << result.out.toStdString();
    EXPECT_TRUE(result.out.contains(QRegularExpression(QStringLiteral("\n日期 +结果 +销售单 +明细行 +秒\n"))));

    const QList<QStringList> rows = TableRows(result.out);
    // One row for each day of the inclusive range 01-13 to 01-17, five in all.
    ASSERT_EQ(rows.size(), 5) << result.out.toStdString();
    const QStringList expected[] = {
        {"2024-01-13", "跳过", "0", "0"}, {"2024-01-14", "已生成", "1", "1"}, {"2024-01-15", "跳过", "0", "0"},
        {"2024-01-16", "出错", "0", "0"}, {"2024-01-17", "已生成", "1", "1"},
    };
    for (int i = 0; i < 5; ++i) {
        EXPECT_EQ(rows[i].mid(0, 4), expected[i]);
        // The fifth cell is the day's time in seconds, with three decimals.
        EXPECT_TRUE(QRegularExpression(QStringLiteral("^\\d+\\.\\d{3}$")).match(rows[i].value(4)).hasMatch());
    }
    // Each stamp has one detail row, matching one bill line per day, and 01-16 has no document.
    EXPECT_EQ(DocumentsByDay(venue), (QStringList{kStamp14 + "|1", kStamp15 + "|1", kStamp17 + "|1"}));

    // Again: every day but the failing one needs nothing now; a range of those alone exits 0.
    const CommandResult again = RunCli({"--db", venue.path, "--from", "2024-01-13", "--to", "2024-01-15"});
    EXPECT_EQ(again.exitCode, 0) << again.err.toStdString();
    for (const QStringList &row : TableRows(again.out))
        EXPECT_EQ(row.value(1), QStringLiteral("跳过"));
    EXPECT_EQ(venue.Count("CKY_YingYeXiaoShou"), 3);
}

// Days 01-14 and 01-15 are written and 01-16 fails, so there are three JSON lines and exit code 1.
TEST(CommandTest, JsonLinesAloneOnStandardOutputForAParser)
{
    VenueFile venue;
    FillVenueOfSeveralDays(venue);
    const CommandResult result =
        RunCli({"--db", venue.path, "--from", "2024-01-14", "--to", "2024-01-16", "--json"});
    EXPECT_EQ(result.exitCode, 1);
    const QList<QJsonObject> days = JsonLines(result.out);
    ASSERT_EQ(days.size(), 3) << result.out.toStdString();
    struct Expected {
        const char *date;
        const char *outcome;
        QString message;
        int documents;
        int detailRows;
    } expected[] = {
        {"2024-01-14", "written", "数据生成完成！", 1, 1},
        {"2024-01-15", "written", "数据生成完成！", 1, 1},
        {"2024-01-16", "error", "数值 1000000000000 超出 32 位整数的范围", 0, 0},
    };
    for (int i = 0; i < 3; ++i) {
        SCOPED_TRACE(expected[i].date);
        const QJsonObject &day = days[i];
        EXPECT_EQ(day.value("date").toString(), QString::fromLatin1(expected[i].date));
        EXPECT_EQ(day.value("outcome").toString(), QString::fromLatin1(expected[i].outcome));
        EXPECT_EQ(day.value("message").toString(), expected[i].message);
        // result_code stays null for errors that do not come from the provider, such as the range
        // error on 01-16.
        EXPECT_TRUE(day.value("result_code").isNull());
        EXPECT_EQ(day.value("documents").toInt(-1), expected[i].documents);
        EXPECT_EQ(day.value("detail_rows").toInt(-1), expected[i].detailRows);
        // seconds is present and not negative. The -1 default would fail if the field were
        // missing.
        EXPECT_GE(day.value("seconds").toDouble(-1), 0.0);
    }
    // The human texts, the end table included, went to standard error.
    EXPECT_TRUE(result.err.contains(QStringLiteral("2024-01-14 数据生成完成！\n")));
    // In JSON mode the end table moves to standard error, with one row for each of the three days.
    EXPECT_EQ(TableRows(result.err).size(), 3);

    // An error of the provider carries its result code.
    const CommandResult missing = RunCli(
        {"--db", venue.dir.filePath("missing.db"), "--from", "2024-01-14", "--to", "2024-01-15", "--json"});
    EXPECT_EQ(missing.exitCode, 1);
    // A missing file fails each day separately, so both days get a line with the provider's result
    // code.
    const QList<QJsonObject> failed = JsonLines(missing.out);
    ASSERT_EQ(failed.size(), 2);
    for (const QJsonObject &day : failed) {
        EXPECT_EQ(day.value("outcome").toString(), QStringLiteral("error"));
        EXPECT_EQ(day.value("result_code").toString(), QStringLiteral("0x80004005"));
        EXPECT_FALSE(day.value("message").toString().isEmpty());
    }
}

TEST(CommandTest, ADryRunShowsTheDocumentsAndLeavesTheFileByteForByte)
{
    VenueFile venue;
    FillSmallVenue(venue);
    // Food 2 on the same bill, with flag 'E', makes a second detail row. The outlet's name fills
    // the listing's name column.
    venue.Exec("INSERT INTO Food (FD_No, FD_Name, FD_WaveInterFaceMode, FD_WaveInterFaceCode) VALUES ('2', '红酒', 0, 8)");
    venue.Exec("INSERT INTO His_Folio (MT_ID, FD_No, F_OutPrintSetNo, F_Quantity, F_Flag) VALUES ('M1', '2', '01', 5, 'E')");
    venue.Exec("UPDATE PrintFoodSet SET PFS_Name = '一楼吧台'");
    const QByteArray before = FileHash(venue.path);
    ASSERT_FALSE(before.isEmpty());

    const CommandResult dry = RunCli(DbArgs(venue.path) << "--dry-run");
    EXPECT_EQ(dry.exitCode, 0) << dry.err.toStdString();
    EXPECT_EQ(FileHash(venue.path), before);
    EXPECT_EQ(venue.Count("CKY_YingYeXiaoShou"), 0);
    // One document and two detail rows, one row for each bill line, are reported as rolled back.
    EXPECT_TRUE(dry.out.contains(QStringLiteral("试运行完成: 以上 1 张营业销售单、2 行明细未写入，已回滚。\n")));
    EXPECT_FALSE(dry.out.contains(QStringLiteral("数据生成完成")));

    // What it showed is what the real run writes: each row of the database, its cells in the
    // order of the listing, is a line of it.
    ASSERT_EQ(RunCli(DbArgs(venue.path)).exitCode, 0);
    QStringList lines;
    // Collapsing each listing line's runs of spaces into '|' makes it comparable to the database
    // rows, which the detail check below matches directly.
    for (const QString &line : dry.out.split(QLatin1Char('\n')))
        lines << line.split(QLatin1Char(' '), Qt::SkipEmptyParts).join(QLatin1Char('|'));
    // The demo's columns, the outlet's name among them.
    EXPECT_TRUE(dry.out.contains(
        QRegularExpression(QStringLiteral("\n单号 +场所 +仓库 +出品点 +名称 +营业日期戳 +营业日期\n"))));
    // The date column is SQLite's unixepoch reading of the stamp plus 8 hours, as the listing
    // shows it.
    const QStringList master = venue.Rows(
        "SELECT m.CKYYXS_ID, m.CS_ID, m.CK_ID, p.PFS_No, p.PFS_Name, m.CKYYXS_Date, "
        "datetime(m.CKYYXS_Date, 'unixepoch', '+8 hours') "
        "FROM CKY_YingYeXiaoShou m JOIN PrintFoodSet p ON p.PFS_CangKuID = m.CK_ID");
    ASSERT_EQ(master.size(), 1);
    // The date cell holds a space between date and time, which the split above turned into a
    // separator, so the row's spaces become '|' as well.
    EXPECT_TRUE(lines.contains(QString(master[0]).replace(QLatin1Char(' '), QLatin1Char('|'))))
        << master[0].toStdString() << "\n" << dry.out.toStdString();
    const QStringList details = venue.Rows(
        "SELECT CKYYXS_ID, CKHP_ID, CKYYXSMX_FoodNo, CKYYXSMX_FoodName, CKYYXSMX_XiaoShou, CKYYXSMX_TaoCanPei, "
        "CKYYXSMX_GongSiSong, CKYYXSMX_JingLiSong, CKYYXSMX_HuiYuanKaSong, CKYYXSMX_HuiYuanChongZhiSong, "
        "CKYYXSMX_JiFenDuiHuan, CKYYXSMX_CunJiuDuiHuan, CKYYXSMX_ChuKuHeJi, CKYYXSMX_CunJiuShu "
        "FROM CKY_YingYeXiaoShouMingXi ORDER BY CKYYXSMX_ID");
    ASSERT_EQ(details.size(), 2);
    for (const QString &row : details)
        EXPECT_TRUE(lines.contains(row)) << row.toStdString() << "\n" << dry.out.toStdString();
    EXPECT_TRUE(dry.out.startsWith(QStringLiteral("营业销售单(主表)\n")));
    EXPECT_TRUE(dry.out.contains(QStringLiteral("\n营业销售单(明细)\n")));

    // A dry run of a day whose documents are there exits as the real run would, and with the
    // listing and the JSON line apart.
    const QByteArray written = FileHash(venue.path);
    const CommandResult skipped = RunCli(DbArgs(venue.path) << "--dry-run");
    EXPECT_EQ(skipped.exitCode, 0);
    EXPECT_TRUE(skipped.out.isEmpty());
    EXPECT_EQ(skipped.err, QStringLiteral("已经有此日期的营业销售单数据了，不能再次生成营业销售单！\n"));
    // In the range 01-14 to 01-15 the second day already has its documents, so it is skipped and
    // marked as a dry run. The file's hash must not move.
    const CommandResult json = RunCli({"--db", venue.path, "--from", "2024-01-14", "--to", "2024-01-15",
                                       "--dry-run", "--json"});
    EXPECT_EQ(json.exitCode, 0);
    const QList<QJsonObject> days = JsonLines(json.out);
    ASSERT_EQ(days.size(), 2);
    EXPECT_EQ(days[1].value("outcome").toString(), QStringLiteral("skipped"));
    EXPECT_TRUE(days[1].value("dry_run").toBool());
    EXPECT_EQ(FileHash(venue.path), written);
}

TEST(CommandTest, ADryRunOfAVenueWithoutOutletNamesListsTheOutletsWithoutThem)
{
    VenueFile venue;
    FillSmallVenue(venue);
    // Dropping the name column makes the listing leave out the outlet name.
    venue.Exec("ALTER TABLE PrintFoodSet DROP COLUMN PFS_Name");
    const CommandResult dry = RunCli(DbArgs(venue.path) << "--dry-run");
    EXPECT_EQ(dry.exitCode, 0) << dry.err.toStdString();
    // Document 1, site 3, warehouse 5, outlet 01, the stamp, and the date and time it gives at 8
    // hours past UTC.
    EXPECT_TRUE(dry.out.contains(QRegularExpression(QStringLiteral("\n1 +3 +5 +01 +1705294710 +2024-01-15 12:58:30\n"))))
        << dry.out.toStdString();
}

TEST(CommandTest, MistakenOptionsExitWithOneBeforeTheDatabase)
{
    VenueFile venue;
    FillSmallVenue(venue);
    const QByteArray before = FileHash(venue.path);
    const QDateTime modified = QFileInfo(venue.path).lastModified();
    // Each case is wrong before any database work: an impossible date, a time on a date, a
    // reversed range, a range with no end, --date mixed with --to, a misspelt --dry-run, two
    // sources, --date with no value, a value on a flag, and --verify together with --dry-run.
    const QStringList cases[] = {
        {"--db", venue.path, "--date", "2024-02-30"},
        {"--db", venue.path, "--date", "2024-01-15T10:00"},
        {"--db", venue.path, "--from", "2024-01-16", "--to", "2024-01-15"},
        {"--db", venue.path, "--from", "2024-01-15"},
        {"--db", venue.path, "--date", "2024-01-15", "--to", "2024-01-16"},
        {"--db", venue.path, "--date", "2024-01-15", "--dryrun"},
        {"--db", venue.path, "--connection", venue.ConnectionString(), "--date", "2024-01-15"},
        {"--db", venue.path, "--date"},
        {"--db", venue.path, "--json=1", "--date", "2024-01-15"},
        {"--db", venue.path, "--date", "2024-01-15", "--verify", "--dry-run"},
    };
    for (const QStringList &args : cases) {
        SCOPED_TRACE(args.join(' ').toStdString());
        const CommandResult result = RunCli(args);
        EXPECT_EQ(result.exitCode, 1);
        EXPECT_TRUE(result.out.isEmpty());
        EXPECT_TRUE(result.err.endsWith(QStringLiteral("\n用 --help 查看全部选项和示例。\n"))) << result.err.toStdString();
    }
    // The same hash, the same modification time and no SQLite rollback journal together show that
    // the run left the file untouched.
    EXPECT_EQ(FileHash(venue.path), before);
    EXPECT_EQ(QFileInfo(venue.path).lastModified(), modified);
    EXPECT_FALSE(QFileInfo::exists(venue.path + "-journal"));
}

TEST(CommandTest, TodayAndYesterdayAreTheLocalCalendarsDays)
{
    VenueFile venue;
    FillSmallVenue(venue);
    // Reading the date both before and after the run lets the test pass when the run crosses
    // midnight.
    const QDate before = QDate::currentDate();
    const CommandResult result = RunCli({"--db", venue.path, "--from", "yesterday", "--to", "today", "--json"});
    const QDate after = QDate::currentDate();
    EXPECT_EQ(result.exitCode, 0) << result.err.toStdString();
    const QList<QJsonObject> days = JsonLines(result.out);
    ASSERT_EQ(days.size(), 2);
    const QString today = days[1].value("date").toString();
    EXPECT_TRUE(today == before.toString(Qt::ISODate) || today == after.toString(Qt::ISODate)) << today.toStdString();
    EXPECT_EQ(days[0].value("date").toString(),
              QDate::fromString(today, Qt::ISODate).addDays(-1).toString(Qt::ISODate));
    // The small venue has bills only on 2024-01-15, so both relative days are expected to be
    // skipped.
    for (const QJsonObject &day : days)
        EXPECT_EQ(day.value("outcome").toString(), QStringLiteral("skipped"));
}

TEST(CommandTest, TheConnectionStringCanComeFromTheEnvironment)
{
    VenueFile venue;
    FillSmallVenue(venue);
    // With neither --connection nor --db given, SALESDOCS_CONNECTION supplies the connection
    // string.
    const CommandResult result =
        RunCliWithEnvironment({"--date", "2024-01-15"}, QStringLiteral("SALESDOCS_CONNECTION"), venue.ConnectionString());
    EXPECT_EQ(result.exitCode, 0) << result.err.toStdString();
    EXPECT_EQ(venue.Count("CKY_YingYeXiaoShou"), 1);
}

TEST(CommandTest, AMachineWithoutTheFreeTdsDriverIsToldWhichPackageToInstall)
{
    // unixODBC reads its driver list from ODBCSYSINI: here an empty folder.
    VenueFile venue;
    // The message must name the tdsodbc package and also carry the provider's general error code.
    const CommandResult result = RunCliWithEnvironment(
        {"--connection", "Provider=SQLOLEDB;Data Source=127.0.0.1,1;User ID=sa;Password=x", "--date", "2024-01-15"},
        QStringLiteral("ODBCSYSINI"), venue.dir.path());
    EXPECT_EQ(result.exitCode, 1);
    EXPECT_TRUE(result.err.contains(QStringLiteral("tdsodbc"))) << result.err.toStdString();
    EXPECT_TRUE(result.err.contains(QStringLiteral("0x80004005"))) << result.err.toStdString();
}

TEST(CommandTest, HelpGivesEveryOptionAnExampleAndVersionAnswers)
{
    const CommandResult help = RunCli({QStringLiteral("--help")});
    EXPECT_EQ(help.exitCode, 0);
    QStringList exampleLines;
    for (const QString &line : help.out.split(QLatin1Char('\n')))
        if (line.trimmed().startsWith(QStringLiteral("例:")))
            exampleLines << line;
    // Every option must appear on a usage line that starts with two spaces, possibly after a short
    // form such as '-h, '. It must also appear in at least one line that starts with '例:'.
    for (const char *option : {"--connection", "--connection-file", "--db", "--date", "--from", "--to", "--dry-run",
                               "--verify", "--json", "--help", "--version"}) {
        SCOPED_TRACE(option);
        EXPECT_TRUE(help.out.contains(QRegularExpression(QStringLiteral("\n  (-\\w, )?%1 ").arg(QLatin1String(option)))));
        // The escaped option must be followed by a word boundary, '=', a space or the end of the
        // line.
        const QRegularExpression named(QStringLiteral("%1(\\b|=| |$)").arg(QRegularExpression::escape(QLatin1String(option))));
        EXPECT_TRUE(std::any_of(exampleLines.begin(), exampleLines.end(),
                                [&](const QString &line) { return named.match(line).hasMatch(); }));
    }
    const CommandResult version = RunCli({QStringLiteral("--version")});
    EXPECT_EQ(version.exitCode, 0);
    EXPECT_TRUE(version.out.startsWith(QStringLiteral("salesdocs-cli "))) << version.out.toStdString();
}

TEST(CommandTest, TheVenueGeneratorAnswersHelpAndRefusesANumberThatIsNone)
{
    QProcess process;
    // SALESDOCS_BIN_DIR is fixed at build time and names the folder that holds the generator.
    process.start(QStringLiteral(SALESDOCS_BIN_DIR "/salesdocs-venuegen"), {QStringLiteral("--help")});
    ASSERT_TRUE(process.waitForFinished(60000));
    EXPECT_EQ(process.exitCode(), 0);
    const QString out = QString::fromUtf8(process.readAllStandardOutput());
    for (const char *option : {"--out <FILE>", "--seed <N>", "--outlets <N>", "--items <N>", "--date <YYYY-MM-DD>"})
        EXPECT_TRUE(out.contains(QLatin1String(option))) << option << "\n" << out.toStdString();

    // A non-numeric --items value must exit 1, name the option on standard error and leave no
    // output file.
    QTemporaryDir dir;
    process.start(QStringLiteral(SALESDOCS_BIN_DIR "/salesdocs-venuegen"),
                  {QStringLiteral("--out"), dir.filePath(QStringLiteral("v.db")), QStringLiteral("--items"),
                   QStringLiteral("many")});
    ASSERT_TRUE(process.waitForFinished(60000));
    EXPECT_EQ(process.exitCode(), 1);
    EXPECT_TRUE(QString::fromUtf8(process.readAllStandardError()).contains(QStringLiteral("--items")));
    EXPECT_FALSE(QFileInfo::exists(dir.filePath(QStringLiteral("v.db"))));
}
