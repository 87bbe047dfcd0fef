#pragma once
// The headless command as a child process, the way a scheduler runs it.
#include <QElapsedTimer>
#include <QProcess>
#include <QStringList>

struct CommandResult {
    int exitCode = -1;
    QProcess::ExitStatus exitStatus = QProcess::CrashExit;
    QString out;
    QString err;
    qint64 elapsedMs = 0;
};

inline QString CliPath() { return QStringLiteral(SALESDOCS_BIN_DIR "/salesdocs-cli"); }

// Runs the headless command. `prefix` lets a caller run it through another command,
// such as setpriv to drop root.
inline CommandResult RunCli(const QStringList &arguments, const QString &workingDir = QString(),
                            const QStringList &prefix = {})
{
    QProcess process;
    if (!workingDir.isEmpty())
        process.setWorkingDirectory(workingDir);
    QElapsedTimer timer;
    timer.start();
    if (prefix.isEmpty())
        process.start(CliPath(), arguments);
    else
        process.start(prefix.first(), prefix.mid(1) + QStringList{CliPath()} + arguments);
    process.waitForFinished(120000);
    CommandResult result;
    result.elapsedMs = timer.elapsed();
    result.exitCode = process.exitCode();
    result.exitStatus = process.exitStatus();
    result.out = QString::fromUtf8(process.readAllStandardOutput());
    result.err = QString::fromUtf8(process.readAllStandardError());
    return result;
}

inline QStringList DbArgs(const QString &file, const QString &date = QStringLiteral("2024-01-15"))
{
    return {QStringLiteral("--db"), file, QStringLiteral("--date"), date};
}
