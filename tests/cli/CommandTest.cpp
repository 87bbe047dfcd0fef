#include "generate/GenerationFixture.h"

#include "support/CliProcess.h"

#include <QFile>
#include <QProcessEnvironment>

namespace {

void FillSmallVenue(VenueFile &v)
{
    v.Exec("INSERT INTO ZY_SysPara (SP_Name, SP_Value) VALUES ('仓库接口模式', '1')");
    v.Exec("INSERT INTO Sys_SysInfo (SI_CS_ID, SI_CS_Name) VALUES (3, '店')");
    v.Exec("INSERT INTO PrintFoodSet (PFS_No, PFS_CangKuID) VALUES ('01', 5)");
    v.Exec("INSERT INTO Food (FD_No, FD_Name, FD_WaveInterFaceMode, FD_WaveInterFaceCode) VALUES ('1', '啤酒', 0, 9)");
    v.Exec("INSERT INTO His_Master (MT_ID, MT_Date) VALUES ('M1', '2024-01-15 00:00:00.000')");
    v.Exec("INSERT INTO His_Folio (MT_ID, FD_No, F_OutPrintSetNo, F_Quantity, F_Flag) VALUES ('M1', '1', '01', 2, 'N')");
}

TEST(CommandTest, WritesOnceThenRefusesTheSameDate)
{
    VenueFile venue;
    FillSmallVenue(venue);
    const QStringList args = DbArgs(venue.path);

    const CommandResult first = RunCli(args);
    EXPECT_EQ(first.exitCode, 0) << first.err.toStdString();
    EXPECT_EQ(first.out, QStringLiteral("数据生成完成！\n"));
    EXPECT_EQ(venue.Rows("SELECT CKYYXS_Date FROM CKY_YingYeXiaoShou"), QStringList{"1705294710"});

    const CommandResult second = RunCli(args);
    EXPECT_EQ(second.exitCode, 2);
    EXPECT_TRUE(second.out.isEmpty());
    EXPECT_EQ(second.err, QStringLiteral("已经有此日期的营业销售单数据了，不能再次生成营业销售单！\n"));
    EXPECT_EQ(venue.Count("CKY_YingYeXiaoShou"), 1);
}

TEST(CommandTest, ConnectionStringFormAndARefusingCheck)
{
    VenueFile venue;
    FillSmallVenue(venue);
    const CommandResult result = RunCli({QStringLiteral("--connection"), venue.ConnectionString(),
                                             QStringLiteral("--date"), QStringLiteral("2024-01-16")});
    EXPECT_EQ(result.exitCode, 2);
    EXPECT_EQ(result.err, QStringLiteral("没有此日期的营业数据，不能生成营业销售单！\n"));
}

TEST(CommandTest, ErrorsExitWithOneAndSayWhy)
{
    VenueFile venue;
    FillSmallVenue(venue);
    venue.Exec("DELETE FROM Sys_SysInfo");  // the detail rows cannot take an empty site id

    struct Case {
        QStringList args;
        QString errContains;
    } cases[] = {
        {{"--db", venue.path, "--date", "2024-01-15"}, "'' is not a valid integer value"},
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
    EXPECT_EQ(venue.Count("CKY_YingYeXiaoShou"), 0);
}

TEST(CommandTest, AnOutletQueryThatCannotBeOpenedExitsWithOneAndALine)
{
    VenueFile venue;
    FillSmallVenue(venue);
    venue.Exec("DROP TABLE PrintFoodSet");
    const CommandResult result = RunCli(DbArgs(venue.path));
    EXPECT_EQ(result.exitCode, 1);
    EXPECT_TRUE(result.out.isEmpty());
    EXPECT_EQ(result.err, QStringLiteral("出品点查询无法打开，未写入任何数据。若为数据库的一般错误 (0x80004005)，"
                                         "该语句已写入当前目录的 SQLError.log\n"));
    EXPECT_EQ(venue.Count("CKY_YingYeXiaoShou"), 0);
}

// The command with an environment variable set (or removed, for an empty value).
CommandResult RunCliWithVariable(const QStringList &arguments, const QString &name, const QString &value)
{
    QProcess process;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.remove(name);
    if (!value.isEmpty())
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

QString WriteConnectionFile(const VenueFile &venue, const QString &name, QFileDevice::Permissions permissions,
                            const QByteArray &firstLine)
{
    const QString path = venue.dir.filePath(name);
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) || !file.setPermissions(permissions))
        ADD_FAILURE() << "cannot write " << path.toStdString();
    file.write(firstLine + "\r\n# the second line is not read\n");
    return path;
}

TEST(CommandTest, ConnectionFromAFileThatOnlyItsOwnerReads)
{
    VenueFile venue;
    FillSmallVenue(venue);
    const QString privateFile = WriteConnectionFile(venue, QStringLiteral("private.conn"),
                                                    QFileDevice::ReadOwner | QFileDevice::WriteOwner, venue.ConnectionString().toUtf8());
    const CommandResult result = RunCli({QStringLiteral("--connection-file"), privateFile, QStringLiteral("--date"), QStringLiteral("2024-01-15")});
    EXPECT_EQ(result.exitCode, 0) << result.err.toStdString();
    EXPECT_TRUE(result.err.isEmpty()) << result.err.toStdString();
    EXPECT_EQ(venue.Count("CKY_YingYeXiaoShou"), 1);

    // A file the group or everyone may read still works, with a warning that names it.
    const QString sharedFile = WriteConnectionFile(venue, QStringLiteral("shared.conn"),
                                                   QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadOther,
                                                   venue.ConnectionString().toUtf8());
    const CommandResult shared = RunCli({QStringLiteral("--connection-file"), sharedFile, QStringLiteral("--date"), QStringLiteral("2024-01-15")});
    EXPECT_EQ(shared.exitCode, 2);
    EXPECT_TRUE(shared.err.startsWith(QStringLiteral("警告: 连接字符串文件 ") + sharedFile)) << shared.err.toStdString();
}

TEST(CommandTest, ConnectionFromTheEnvironmentWhenNoOptionGivesOne)
{
    VenueFile venue;
    FillSmallVenue(venue);
    const CommandResult result = RunCliWithVariable({QStringLiteral("--date"), QStringLiteral("2024-01-15")}, QStringLiteral("SALESDOCS_CONNECTION"),
                                                      venue.ConnectionString());
    EXPECT_EQ(result.exitCode, 0) << result.err.toStdString();
    EXPECT_EQ(venue.Count("CKY_YingYeXiaoShou"), 1);

    // An option wins over the variable.
    VenueFile other;
    FillSmallVenue(other);
    const CommandResult explicitDb = RunCliWithVariable(DbArgs(other.path), QStringLiteral("SALESDOCS_CONNECTION"), venue.ConnectionString());
    EXPECT_EQ(explicitDb.exitCode, 0) << explicitDb.err.toStdString();
    EXPECT_EQ(other.Count("CKY_YingYeXiaoShou"), 1);

    const CommandResult none = RunCliWithVariable({QStringLiteral("--date"), QStringLiteral("2024-01-15")}, QStringLiteral("SALESDOCS_CONNECTION"), QString());
    EXPECT_EQ(none.exitCode, 1);
    EXPECT_TRUE(none.err.contains(QStringLiteral("SALESDOCS_CONNECTION"))) << none.err.toStdString();
}

TEST(CommandTest, UnusableConnectionFilesSayWhy)
{
    VenueFile venue;
    const QString empty = WriteConnectionFile(venue, QStringLiteral("empty.conn"), QFileDevice::ReadOwner | QFileDevice::WriteOwner, "");
    struct Case {
        QStringList args;
        QString errContains;
    } cases[] = {
        {{"--connection-file", venue.dir.filePath("missing.conn"), "--date", "2024-01-15"}, "无法读取连接字符串文件"},
        {{"--connection-file", empty, "--date", "2024-01-15"}, "第一行是空的"},
        {{"--connection-file", empty, "--db", venue.path, "--date", "2024-01-15"}, "只能给出一个"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.args.join(' ').toStdString());
        const CommandResult result = RunCli(c.args);
        EXPECT_EQ(result.exitCode, 1);
        EXPECT_TRUE(result.err.contains(c.errContains)) << result.err.toStdString();
    }
}

TEST(CommandTest, AMachineWithoutTheFreeTdsDriverIsToldWhichPackageToInstall)
{
    // unixODBC reads its driver list from ODBCSYSINI: here an empty folder.
    VenueFile venue;
    const CommandResult result = RunCliWithVariable(
        {QStringLiteral("--connection"), QStringLiteral("Provider=SQLOLEDB;Data Source=127.0.0.1,1;User ID=sa;Password=x"),
         QStringLiteral("--date"), QStringLiteral("2024-01-15")},
        QStringLiteral("ODBCSYSINI"), venue.dir.path());
    EXPECT_EQ(result.exitCode, 1);
    EXPECT_TRUE(result.err.contains(QStringLiteral("tdsodbc"))) << result.err.toStdString();
    EXPECT_TRUE(result.err.contains(QStringLiteral("(0x80004005)"))) << result.err.toStdString();
}

TEST(CommandTest, HelpPrintsTheUsage)
{
    const CommandResult result = RunCli({QStringLiteral("--help")});
    EXPECT_EQ(result.exitCode, 0);
    EXPECT_TRUE(result.out.contains(QStringLiteral("--date YYYY-MM-DD")));
    EXPECT_TRUE(result.out.contains(QStringLiteral("--connection-file")));
    EXPECT_TRUE(result.out.contains(QStringLiteral("SALESDOCS_CONNECTION")));
}

}
