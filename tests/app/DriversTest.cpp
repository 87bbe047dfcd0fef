// What the start-up checks ask of the machine, and a machine where only SQLite can connect: the
// window starts, works through SQLite, and names the package of the SQL Server driver when that is
// used. unixODBC reads its driver list from the folder ODBCSYSINI names, so that machine runs in a
// process of its own, given an empty folder.
#include "app/Mainfrm.h"
#include "app/ConnectionDialog.h"
#include "app/StartupChecks.h"
#include "base/Exception.h"
#include "support/RecordingPresenter.h"

#include <QApplication>
#include <QFile>
#include <QProcess>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTimer>
#include <gtest/gtest.h>

namespace {

const char *const kChildDir = "SALESDOCS_TEST_DRIVERS_DIR";

const QString kSqlServer = QStringLiteral("Provider=SQLOLEDB;User ID=sa;Password=x;Initial Catalog=zysys;Data Source=127.0.0.1,1");
const QString kSqlServerPackage = QStringLiteral("tdsodbc");

QString SqliteConnection(const QString &dir)
{
    return QStringLiteral("Provider=SQLite;Data Source=%1/venue.db").arg(dir);
}

// What the test button of the connection dialog shows for a connection string.
QString TestButtonText(TfrmMain &window, const QString &connectionString)
{
    TRecordingPresenter boxes;
    TConnectionDialog dialog(&window, connectionString);
    dialog.findChild<QPushButton *>(QStringLiteral("test"))->click();
    EXPECT_EQ(boxes.Messages().size(), 1u);
    return boxes.Messages().empty() ? QString() : boxes.Messages()[0].text;
}

TEST(StartupChecks, StartUnlessNeitherBackendCouldConnect)
{
    const struct {
        bool sqlite;
        bool sqlServer;
    } machines[] = {{true, true}, {true, false}, {false, true}, {false, false}};
    for (const auto &m : machines) {
        SCOPED_TRACE(testing::Message() << "sqlite " << m.sqlite << ", sql server " << m.sqlServer);
        if (m.sqlite || m.sqlServer) {
            EXPECT_NO_THROW(RequireDatabaseDrivers({m.sqlite, m.sqlServer}));
            continue;
        }
        try {
            RequireDatabaseDrivers({m.sqlite, m.sqlServer});
            ADD_FAILURE() << "started with no backend";
        } catch (const EOleException &error) {
            EXPECT_EQ(error.ErrorCode(), ResultCode::Fail);
            EXPECT_TRUE(error.Message().startsWith(QStringLiteral("Error creating object.  Please verify that "))) << error.what();
            EXPECT_TRUE(error.Message().endsWith(QStringLiteral(" has been properly installed"))) << error.what();
            for (const char *package : {"libsqlite3-0", "tdsodbc", "unixODBC"})
                EXPECT_TRUE(error.Message().contains(QLatin1String(package))) << error.what();
        }
    }
}

TEST(StartupChecks, ThisMachineHasBothBackendsAndTheDriverFailsOnlyToConnect)
{
    const BackendAvailability available = AvailableBackends();
    EXPECT_TRUE(available.sqlite);
    EXPECT_TRUE(available.sqlServer) << "scripts/setup registers FreeTDS with unixODBC";
    TfrmMain window;
    // Nothing listens at port 1: the driver is there, so the failure is the connect's own.
    const QString text = TestButtonText(window, kSqlServer);
    EXPECT_FALSE(text.contains(kSqlServerPackage)) << text.toStdString();
}

// The machine without the FreeTDS entry, in the process that the test below starts.
void CheckWithoutSqlServerDriver(const QString &dir)
{
    const BackendAvailability available = AvailableBackends();
    EXPECT_TRUE(available.sqlite);
    EXPECT_FALSE(available.sqlServer);
    EXPECT_NO_THROW(RequireDatabaseDrivers());

    QFile venue(dir + QStringLiteral("/venue.db")); // an empty file is an empty SQLite database
    ASSERT_TRUE(venue.open(QIODevice::WriteOnly));
    venue.close();

    TfrmMain window;
    window.show();
    // The test button: SQL Server names the package; SQLite is used.
    const QString sqlServerText = TestButtonText(window, kSqlServer);
    EXPECT_TRUE(sqlServerText.contains(kSqlServerPackage)) << sqlServerText.toStdString();
    EXPECT_EQ(TestButtonText(window, SqliteConnection(dir)), QStringLiteral("测试连接成功。"));

    // The connect button: the missing driver goes to the error display with the package, not to
    // the fixed message that hides every cause.
    TRecordingPresenter boxes;
    window.SetConnectionOffer(kSqlServer);
    QTimer::singleShot(0, [] { QApplication::activeModalWidget()->close(); });
    window.btnConnectClick();
    ASSERT_EQ(boxes.Messages().size(), 1u);
    EXPECT_TRUE(boxes.Messages()[0].text.contains(kSqlServerPackage)) << boxes.Messages()[0].text.toStdString();
    EXPECT_EQ(boxes.Messages()[0].style & 0xF0, MessageStyle::IconError);
    EXPECT_FALSE(window.acDavev().Connected());
    EXPECT_TRUE(window.btnCreate()->isEnabled());
}

// Runs in the process that DriversTest starts; skipped in an ordinary run.
TEST(DriversChild, WithoutTheSqlServerDriver)
{
    if (!qEnvironmentVariableIsSet(kChildDir))
        GTEST_SKIP() << "run by DriversTest in a process of its own";
    CheckWithoutSqlServerDriver(qEnvironmentVariable(kChildDir));
}

TEST(DriversTest, StartsWithoutTheSqlServerDriverAndNamesItsPackage)
{
#ifdef Q_OS_WIN
    GTEST_SKIP() << "the driver list is hidden through unixODBC's ODBCSYSINI, which Windows' driver manager does not read";
#endif
    QTemporaryDir dir; // holds no odbcinst.ini: unixODBC knows no driver
    ASSERT_TRUE(dir.isValid());
    QProcess child;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QString::fromLatin1(kChildDir), dir.path());
    env.insert(QStringLiteral("ODBCSYSINI"), dir.path());
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    child.setProcessEnvironment(env);
    child.setProcessChannelMode(QProcess::MergedChannels);
    child.start(QCoreApplication::applicationFilePath(), {QStringLiteral("--gtest_filter=DriversChild.*")});
    ASSERT_TRUE(child.waitForFinished(60000));
    const QString output = QString::fromUtf8(child.readAll());
    EXPECT_EQ(child.exitCode(), 0) << output.toStdString();
    EXPECT_TRUE(output.contains(QStringLiteral("[  PASSED  ] 1 test"))) << output.toStdString();
}

} // namespace
