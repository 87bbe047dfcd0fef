// The packaged systemd units as systemd reads them, and the service's command line run as the
// service runs it: a day that needs nothing leaves the service succeeded, a venue that needs a
// person and every error leave it failed.
#include "generate/GenerationFixture.h"

#include "support/CliProcess.h"

#include <QFile>
#include <QFileDevice>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>

namespace {

const QString kUnitDir = QStringLiteral(SALESDOCS_SOURCE_DIR "/packaging/systemd");

QString ReadText(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
}

// The values of a key in the [Service] section, in order.
QStringList ServiceValues(const QString &unit, const QString &key)
{
    QStringList values;
    bool inService = false;
    for (const QString &raw : unit.split(QLatin1Char('\n'))) {
        const QString line = raw.trimmed();
        if (line.startsWith(QLatin1Char('[')))
            inService = line == QLatin1String("[Service]");
        else if (inService && line.startsWith(key + QLatin1Char('=')))
            values << line.mid(key.size() + 1);
    }
    return values;
}

// How systemd ends a oneshot service whose command exited with `code`.
bool ServiceSucceeds(const QString &unit, int code)
{
    QList<int> success{0};
    for (const QString &value : ServiceValues(unit, QStringLiteral("SuccessExitStatus")))
        for (const QString &word : value.split(QLatin1Char(' '), Qt::SkipEmptyParts))
            success << word.toInt();
    return success.contains(code);
}

struct ServiceRun {
    CommandResult result;
    bool succeeded;
};

// The unit's ExecStart for instance venue1, with the program from the build and the connection
// file's folder /etc/salesdocs/ in a folder of the test's own.
ServiceRun RunAsTheService(const QString &connectionString)
{
    const QString unit = ReadText(kUnitDir + QStringLiteral("/salesdocs@.service"));
    const QStringList exec = ServiceValues(unit, QStringLiteral("ExecStart"));
    EXPECT_EQ(exec.size(), 1);
    QStringList words = exec.value(0).split(QLatin1Char(' '), Qt::SkipEmptyParts);
    EXPECT_EQ(words.value(0), QStringLiteral("salesdocs-cli"));

    QTemporaryDir etc;
    QTemporaryDir workingDirectory;
    QFile connection(etc.filePath(QStringLiteral("venue1.conn")));
    EXPECT_TRUE(connection.open(QIODevice::WriteOnly));
    connection.write(connectionString.toUtf8() + '\n');
    connection.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    connection.close();
    for (QString &word : words) {
        word.replace(QStringLiteral("%i"), QStringLiteral("venue1"));
        word.replace(QStringLiteral("/etc/salesdocs/"), etc.path() + QLatin1Char('/'));
    }
    ServiceRun run;
    run.result = RunCli(words.mid(1), workingDirectory.path());
    EXPECT_EQ(run.result.exitStatus, QProcess::NormalExit);
    run.succeeded = ServiceSucceeds(unit, run.result.exitCode);
    return run;
}

// The small venue, with its bills on yesterday, the day the service runs for.
void FillVenueForYesterday(VenueFile &v)
{
    const QString yesterday = QDate::currentDate().addDays(-1).toString(Qt::ISODate);
    v.Exec("INSERT INTO ZY_SysPara (SP_Name, SP_Value) VALUES ('仓库接口模式', '1')");
    v.Exec("INSERT INTO Sys_SysInfo (SI_CS_ID, SI_CS_Name) VALUES (3, '店')");
    v.Exec("INSERT INTO PrintFoodSet (PFS_No, PFS_CangKuID) VALUES ('01', 5)");
    v.Exec("INSERT INTO Food (FD_No, FD_Name, FD_WaveInterFaceMode, FD_WaveInterFaceCode) VALUES ('1', '啤酒', 0, 9)");
    v.Exec(QStringLiteral("INSERT INTO His_Master (MT_ID, MT_Date) VALUES ('M1', '%1 00:00:00.000')").arg(yesterday));
    v.Exec("INSERT INTO His_Folio (MT_ID, FD_No, F_OutPrintSetNo, F_Quantity, F_Flag) VALUES ('M1', '1', '01', 2, 'N')");
}

}

TEST(ServiceUnitTest, SystemdAcceptsTheUnitsWithoutAWarning)
{
    const QString analyze = QStandardPaths::findExecutable(QStringLiteral("systemd-analyze"));
    if (analyze.isEmpty())
        GTEST_SKIP() << "systemd-analyze is not installed";
    // systemd-analyze reads the units offline under --root and looks the bare program name up in
    // that root's search path, so the root holds the program and the system's units.
    QTemporaryDir root;
    ASSERT_TRUE(QDir().mkpath(root.filePath(QStringLiteral("usr/bin"))));
    ASSERT_TRUE(QDir().mkpath(root.filePath(QStringLiteral("usr/lib/systemd"))));
    ASSERT_TRUE(QDir().mkpath(root.filePath(QStringLiteral("etc/systemd/system"))));
    ASSERT_TRUE(QFile::copy(CliPath(), root.filePath(QStringLiteral("usr/bin/salesdocs-cli"))));
    ASSERT_EQ(QProcess::execute(QStringLiteral("cp"), {QStringLiteral("-a"), QStringLiteral("/usr/lib/systemd/system"),
                                                      root.filePath(QStringLiteral("usr/lib/systemd/"))}),
              0);
    for (const char *unit : {"salesdocs@.service", "salesdocs@.timer"}) {
        const QString target = root.filePath(QStringLiteral("usr/lib/systemd/system/") + QLatin1String(unit));
        QFile::remove(target);
        ASSERT_TRUE(QFile::copy(kUnitDir + QLatin1Char('/') + QLatin1String(unit), target));
    }
    QProcess verify;
    verify.setProcessChannelMode(QProcess::MergedChannels);
    verify.start(analyze, {QStringLiteral("verify"), QStringLiteral("--root=") + root.path(),
                           QStringLiteral("salesdocs@venue1.service"), QStringLiteral("salesdocs@venue1.timer")});
    ASSERT_TRUE(verify.waitForFinished(60000));
    EXPECT_EQ(verify.exitCode(), 0);
    EXPECT_EQ(QString::fromUtf8(verify.readAll()).toStdString(), "");
}

TEST(ServiceUnitTest, ADayThatNeedsNothingLeavesTheServiceSucceededAndOneThatNeedsAPersonFailed)
{
    struct Case {
        const char *name;
        const char *change;   // to the venue, whose yesterday has bills
        bool writtenBefore;   // yesterday's documents already there (from the window, say)
        const char *outcome;
        bool succeeded;
    } cases[] = {
        {"written", "", false, "written", true},
        {"documents already there", "", true, "skipped", true},
        {"no bills", "DELETE FROM His_Master", false, "skipped", true},
        {"mode not cloud warehouse", "UPDATE ZY_SysPara SET SP_Value = '0'", false, "refused", false},
        {"no linked outlet", "UPDATE PrintFoodSet SET PFS_CangKuID = 0", false, "refused", false},
        {"an error", "DELETE FROM Sys_SysInfo", false, "error", false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        VenueFile venue;
        FillVenueForYesterday(venue);
        if (*c.change)
            venue.Exec(c.change);
        if (c.writtenBefore) {
            ASSERT_EQ(RunCli({"--db", venue.path, "--date", "yesterday"}).exitCode, 0);
        }
        const ServiceRun run = RunAsTheService(venue.ConnectionString());
        EXPECT_EQ(run.succeeded, c.succeeded) << "exit code " << run.result.exitCode;
        // Standard output, the journal's JSON line, says why.
        const QJsonObject day = QJsonDocument::fromJson(run.result.out.toUtf8()).object();
        EXPECT_EQ(day.value("outcome").toString(), QLatin1String(c.outcome)) << run.result.out.toStdString();
        EXPECT_EQ(day.value("date").toString(), QDate::currentDate().addDays(-1).toString(Qt::ISODate));
    }
}
