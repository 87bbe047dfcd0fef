#include "app/Application.h"

#include "app/ApplicationTitle.h"
#include "app/ExceptionDisplay.h"
#include "base/Terminated.h"

#include <QIcon>
#include <QWidget>
#include <stdexcept>

// Outside any namespace, as Q_INIT_RESOURCE asks: the icon lives in the window library, which is
// static, so nothing would pull its resources in otherwise.
static void RegisterIconResources()
{
    Q_INIT_RESOURCE(salesdocs);
}

QIcon ProgramIcon()
{
    RegisterIconResources();
    QIcon icon;
    for (const char *size : {"16", "32", "48"})
        icon.addFile(QStringLiteral(":/icons/salesdocs-%1.png").arg(QLatin1String(size)));
    icon.addFile(QStringLiteral(":/icons/salesdocs.png"));
    return icon;
}

TApplication::TApplication(int &argc, char **argv) : QApplication(argc, argv)
{
    setApplicationName(ApplicationTitleFromPath(applicationFilePath()));
    // The last window is never closed: the main window asks the loop to quit and stays on
    // screen until shutdown destroys it.
    setQuitOnLastWindowClosed(false);
    // Every window of the program, and its taskbar entry, shows the program's icon.
    setWindowIcon(ProgramIcon());
}

bool TApplication::notify(QObject *receiver, QEvent *event)
{
    try {
        return QApplication::notify(receiver, event);
    } catch (const std::exception &error) {
        if (QWidget *grabber = QWidget::mouseGrabber())
            grabber->releaseMouse();
        ShowException(error);
    } catch (...) {
        ShowException(std::runtime_error("未知的异常"));
    }
    return false;
}

int TApplication::Run()
{
    const int code = exec();
    AppState::SetTerminated(true);
    return code;
}
