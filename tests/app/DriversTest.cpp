// A machine with one of the two Qt SQL drivers: the window starts, works through the driver it
// has, and names the package of the missing ODBC driver when it is used; SQLite files open through
// SQLite's own library, with or without Qt's SQLite driver. Qt remembers the drivers it has
// loaded, so each case runs in a process of its own that sees only a copy of the plugin folder.
#include "app/Mainfrm.h"
#include "app/ConnectionDialog.h"
#include "app/StartupChecks.h"
#include "base/Exception.h"
#include "support/RecordingPresenter.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QLibraryInfo>
#include <QLineEdit>
#include <QProcess>
#include <QPushButton>
#include <QSqlDatabase>
#include <QTemporaryDir>
#include <QTimer>
#include <gtest/gtest.h>

namespace {

const char *const kPluginDir = "SALESDOCS_TEST_PLUGIN_DIR";
const char *const kOnlyDriver = "SALESDOCS_TEST_ONLY_DRIVER";

const QString kSqlite = QStringLiteral("QSQLITE");
const QString kOdbc = QStringLiteral("QODBC");

QString ConnectionFor(const QString &driver, const QString &dir)
{
    return driver == kSqlite ? QStringLiteral("Provider=SQLite;Data Source=%1/venue.db").arg(dir)
                             : QStringLiteral("Provider=SQLOLEDB;User ID=sa;Password=x;Initial Catalog=zysys;"
                                              "Data Source=127.0.0.1,1");
}

QString PackageOf(const QString &driver)
{
    return driver == kSqlite ? QStringLiteral("libqt6sql6-sqlite") : QStringLiteral("libqt6sql6-odbc");
}

// What the window does when it is started with only `present` of the two drivers.
void CheckWithOnly(const QString &present, const QString &dir)
{
    const QString missing = present == kSqlite ? kOdbc : kSqlite;
    ASSERT_EQ(QSqlDatabase::drivers(), QStringList{present});
    EXPECT_NO_THROW(RequireDatabaseDrivers());

    QFile venue(dir + QStringLiteral("/venue.db"));  // an empty file is an empty SQLite database
    ASSERT_TRUE(venue.open(QIODevice::WriteOnly));
    venue.close();

    TfrmMain window;
    window.show();

    // The test button: a missing ODBC driver is named with its package; the SQLite file opens
    // either way.
    for (const QString &driver : {kOdbc, kSqlite}) {
        SCOPED_TRACE(driver.toStdString());
        TRecordingPresenter boxes;
        TConnectionDialog dialog(&window, ConnectionFor(driver, dir));
        dialog.findChild<QPushButton *>(QStringLiteral("test"))->click();
        ASSERT_EQ(boxes.Messages().size(), 1u);
        const QString text = boxes.Messages()[0].text;
        EXPECT_EQ(text.contains(PackageOf(driver)), driver == kOdbc && driver == missing) << text.toStdString();
        if (driver == kSqlite) {
            EXPECT_EQ(text, QStringLiteral("测试连接成功。"));
        }
    }

    // The connect button: a missing ODBC driver goes to the error display with the package, not
    // to the fixed message that hides every cause; a SQLite file connects without Qt's driver.
    TRecordingPresenter boxes;
    window.SetConnectionOffer(ConnectionFor(missing, dir));
    QTimer::singleShot(0, [] { QApplication::activeModalWidget()->close(); });
    window.btnConnectClick();
    if (missing == kSqlite) {
        EXPECT_TRUE(boxes.Messages().empty());
        EXPECT_TRUE(window.acDavev().Connected());
        return;
    }
    ASSERT_EQ(boxes.Messages().size(), 1u);
    EXPECT_TRUE(boxes.Messages()[0].text.contains(PackageOf(missing))) << boxes.Messages()[0].text.toStdString();
    EXPECT_EQ(boxes.Messages()[0].style & 0xF0, MessageStyle::IconError);
    EXPECT_FALSE(window.acDavev().Connected());
    EXPECT_TRUE(window.btnCreate()->isEnabled());
}

// Runs in the process that DriversTest starts; skipped in an ordinary run.
TEST(DriversChild, WithOneDriverOnly)
{
    if (!qEnvironmentVariableIsSet(kPluginDir))
        GTEST_SKIP() << "run by DriversTest in a process of its own";
    const QString dir = qEnvironmentVariable(kPluginDir);
    QCoreApplication::setLibraryPaths({dir});
    const QString present = qEnvironmentVariable(kOnlyDriver);
    if (present.isEmpty()) {
        EXPECT_TRUE(QSqlDatabase::drivers().isEmpty());
        try {
            RequireDatabaseDrivers();
            ADD_FAILURE() << "started without any driver";
        } catch (const Exception &error) {
            EXPECT_TRUE(error.Message().contains(PackageOf(kSqlite))) << error.Message().toStdString();
            EXPECT_TRUE(error.Message().contains(PackageOf(kOdbc))) << error.Message().toStdString();
        }
        return;
    }
    CheckWithOnly(present, dir);
}

TEST(DriversTest, StartsWithEitherDriverAloneAndNamesTheMissingOnesPackage)
{
    const QString installed = QLibraryInfo::path(QLibraryInfo::PluginsPath) + QStringLiteral("/sqldrivers/");
    const struct {
        const char *driver;
        const char *file;
    } cases[] = {{"QSQLITE", "libqsqlite.so"}, {"QODBC", "libqsqlodbc.so"}, {"", nullptr}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.driver);
        QTemporaryDir dir;
        ASSERT_TRUE(dir.isValid());
        ASSERT_TRUE(QDir(dir.path()).mkpath(QStringLiteral("sqldrivers")));
        if (c.file) {
            const QString source = installed + QLatin1String(c.file);
            if (!QFile::exists(source))
                GTEST_SKIP() << "the driver is not installed here: " << source.toStdString();
            ASSERT_TRUE(QFile::link(source, dir.filePath(QStringLiteral("sqldrivers/")) + QLatin1String(c.file)));
        }
        QProcess child;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QString::fromLatin1(kPluginDir), dir.path());
        env.insert(QString::fromLatin1(kOnlyDriver), QString::fromLatin1(c.driver));
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        child.setProcessEnvironment(env);
        child.setProcessChannelMode(QProcess::MergedChannels);
        child.start(QCoreApplication::applicationFilePath(), {QStringLiteral("--gtest_filter=DriversChild.*")});
        ASSERT_TRUE(child.waitForFinished(60000));
        const QString output = QString::fromUtf8(child.readAll());
        EXPECT_EQ(child.exitCode(), 0) << output.toStdString();
        EXPECT_TRUE(output.contains(QStringLiteral("[  PASSED  ] 1 test"))) << output.toStdString();
    }
}

}
