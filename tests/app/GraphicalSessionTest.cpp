// The window program started where there is no display to show it on, as a person at a terminal
// or a misconfigured autostart would start it: a message and exit code 1, never Qt's abort.
#include <QProcess>
#include <QProcessEnvironment>
#include <gtest/gtest.h>

namespace {

struct Start {
    int exitCode;
    QProcess::ExitStatus exitStatus;
    QString err;
};

Start StartWindowProgram(const QStringList &arguments, const QList<QPair<QString, QString>> &variables)
{
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    for (const char *name : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"})
        environment.remove(QLatin1String(name));
    for (const auto &[name, value] : variables)
        environment.insert(name, value);
    QProcess process;
    process.setProcessEnvironment(environment);
    process.start(QStringLiteral(SALESDOCS_BIN_DIR "/salesdocs"), arguments);
    EXPECT_TRUE(process.waitForFinished(60000));
    return {process.exitCode(), process.exitStatus(), QString::fromLocal8Bit(process.readAllStandardError())};
}

}

TEST(GraphicalSessionTest, WithoutADisplayItSaysItNeedsAGraphicalSessionAndExitsWithOne)
{
#ifdef Q_OS_WIN
    GTEST_SKIP() << "a Windows session always has its desktop; X11 and Wayland are the Linux ways to lack one";
#endif
    struct Case {
        const char *name;
        QList<QPair<QString, QString>> variables;
        bool withQtsWords;  // the platform plugin tried and gave its reason
    } cases[] = {
        {"nothing names a display", {}, false},
        {"a display that is not there", {{QStringLiteral("DISPLAY"), QStringLiteral(":987")}}, true},
        {"a platform that is not installed", {{QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("nosuchplatform")}}, true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const Start start = StartWindowProgram({}, c.variables);
        EXPECT_EQ(start.exitStatus, QProcess::NormalExit);
        EXPECT_EQ(start.exitCode, 1);
        EXPECT_TRUE(start.err.contains(QStringLiteral("窗口程序需要图形界面会话"))) << start.err.toStdString();
        EXPECT_TRUE(start.err.contains(QStringLiteral("salesdocs-cli"))) << start.err.toStdString();
        EXPECT_EQ(start.err.contains(QStringLiteral("(Qt: ")), c.withQtsWords) << start.err.toStdString();
    }
    // Help needs no display.
    const Start help = StartWindowProgram({QStringLiteral("--help")}, {});
    EXPECT_EQ(help.exitStatus, QProcess::NormalExit);
    EXPECT_EQ(help.exitCode, 0) << help.err.toStdString();
}
