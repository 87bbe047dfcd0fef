#include "app/Application.h"

#include "app/ApplicationTitle.h"
#include "app/ExceptionDisplay.h"
#include "base/Terminated.h"

#include <QWidget>
#include <stdexcept>

TApplication::TApplication(int &argc, char **argv) : QApplication(argc, argv)
{
    setApplicationName(ApplicationTitleFromPath(applicationFilePath()));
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
    } catch (...) {
        ShowException(std::runtime_error("unknown exception"));
    }
    return false;
}

int TApplication::Run()
{
    const int code = exec();
    AppState::SetTerminated(true);
    return code;
}
