/*
 * Installs a Qt message handler for the guard's lifetime. The handler turns a fatal message into
 * plain text on stderr and exit code 1, and passes every other message to the handler it replaced.
 */
#include "app/GraphicalSession.h"

#include <cstdio>
#include <cstdlib>

namespace {

QtMessageHandler g_previous = nullptr;

void ExitOnFatal(QtMsgType type, const QMessageLogContext &context, const QString &message)
{
    if (type != QtFatalMsg) {
        if (g_previous)
            g_previous(type, context, message);
        return;
    }
    std::fputs(NoGraphicalSessionText(message).toLocal8Bit().constData(), stderr);
    std::fflush(stderr);
    // Nothing of the program has started yet that would need to finish.
    std::_Exit(1);
}

}

QString NoGraphicalSessionText(const QString &platformMessage)
{
    QString text = QStringLiteral(
        "salesdocs: 窗口程序需要图形界面会话 (X11 或 Wayland)，这里没有可用的显示。\n"
        "请在桌面上启动它；不需要窗口时，用 salesdocs-cli 生成销售单 (salesdocs-cli --help)。\n");
    if (!platformMessage.trimmed().isEmpty())
        text += QStringLiteral("(Qt: %1)\n").arg(platformMessage.trimmed());
    return text;
}

bool GraphicalSessionExpected()
{
#ifdef Q_OS_WIN
    // A Windows program always starts on its session's desktop.
    return true;
#endif
    // Only a non-empty DISPLAY or WAYLAND_DISPLAY counts, but QT_QPA_PLATFORM counts as soon as it
    // is set, even empty.
    return qEnvironmentVariableIsSet("QT_QPA_PLATFORM") || !qEnvironmentVariableIsEmpty("DISPLAY")
        || !qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY");
}

TPlatformStartGuard::TPlatformStartGuard() : m_previous(qInstallMessageHandler(ExitOnFatal))
{
    // The free handler cannot reach the guard object, so it reaches the replaced handler through
    // this global.
    g_previous = m_previous;
}

TPlatformStartGuard::~TPlatformStartGuard()
{
    qInstallMessageHandler(m_previous);
    g_previous = nullptr;
}
