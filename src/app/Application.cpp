#include "app/Application.h"

#include "app/ApplicationTitle.h"
#include "app/ExceptionDisplay.h"
#include "uSafeObjLog.h"

#include <QWidget>

TApplication::TApplication(int &argc, char **argv) : QApplication(argc, argv)
{
    setApplicationName(ApplicationTitleFromPath(QString::fromLocal8Bit(argv[0])));
    // The last window is never closed: the main window asks the loop to quit and stays on
    // screen until shutdown destroys it.
    setQuitOnLastWindowClosed(false);
}

bool TApplication::notify(QObject *receiver, QEvent *event)
{
    try {
        return QApplication::notify(receiver, event);
    } catch (const std::exception &error) {
        if (QWidget *grabber = QWidget::mouseGrabber())
            grabber->releaseMouse();
        ShowException(error);
    }
    return false;
}

int TApplication::Run()
{
    const int code = exec();
    AppState::SetTerminated(true);
    return code;
}
