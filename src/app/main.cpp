// The window program: start-up in a fixed order, the message loop, shutdown in reverse.
#include "Mainfrm.h"
#include "app/Application.h"
#include "app/ExceptionDisplay.h"
#include "app/MessageBoxPresenter.h"
#include "app/StartupChecks.h"
#include "generate/ProcessStart.h"
#include "uSafeObjLog.h"

#include <QFileInfo>
#include <memory>
#include <optional>

int main(int argc, char **argv)
{
    PrepareProcess();

    TApplication app(argc, argv);
    TMessageBoxPresenter presenter;
    const TMessagePresenterScope presenterInstalled(presenter);
    const QString module = QFileInfo(QCoreApplication::applicationFilePath()).fileName();

    // Outside the protected block, so that a start-up failure is shown while the writer still
    // runs and the writer finishes last, as the units finish in the reverse order of their start.
    std::optional<TLogThreadScope> logWriter;
    try {
        logWriter.emplace();
        RequireDatabaseDrivers();

        auto window = std::make_unique<TfrmMain>();
        window->ShowCentred();
        app.Run();
        // Leaving the block destroys the window, which closes an open connection, before the
        // log writer finishes.
    } catch (const std::exception &error) {
        ShowStartupFailure(error, module);
        return 1;
    }
    return 0;
}
