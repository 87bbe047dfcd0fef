// The window program: start-up in a fixed order, the message loop, shutdown in reverse.
#include "Mainfrm.h"
#include "app/Application.h"
#include "app/ExceptionDisplay.h"
#include "app/MessageBoxPresenter.h"
#include "app/StartupChecks.h"
#include "datetime/FormatSettings.h"
#include "generate/BusinessDate.h"
#include "uSafeObjLog.h"

#include <QFileInfo>
#include <QFont>
#include <memory>

int main(int argc, char **argv)
{
    EnsureFloatingPointMode();
    SetFormatSettings(ReadRegionalSettings());

    TApplication app(argc, argv);
    TMessageBoxPresenter presenter;
    SetMessagePresenter(&presenter);
    const QString module = QFileInfo(QCoreApplication::applicationFilePath()).fileName();

    try {
        StartLogThread();
        RequireDatabaseDrivers();

        auto window = std::make_unique<TfrmMain>();
        window->ShowCentred();
        app.Run();

        window.reset();  // closes an open connection
        FinishLogThread();
    } catch (const std::exception &error) {
        ShowStartupFailure(error, module);
        FinishLogThread();
        return 1;
    }
    return 0;
}
