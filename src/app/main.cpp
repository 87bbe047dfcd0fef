// The window program: start-up in a fixed order, the message loop, shutdown in reverse.
#include "app/Mainfrm.h"
#include "app/Application.h"
#include "app/ExceptionDisplay.h"
#include "app/GraphicalSession.h"
#include "app/MessageBoxPresenter.h"
#include "app/StartupChecks.h"
#include "app/WindowOptions.h"
#include "base/Exception.h"
#include "generate/ProcessStart.h"
#include "log/uSafeObjLog.h"

#include <QByteArray>
#include <QFileInfo>
#include <cstdio>
#include <memory>
#include <optional>

namespace {

// Help is asked for at a terminal, perhaps without any display: answered before the window
// system is reached.
bool AsksForHelp(int argc, char **argv)
{
    for (int i = 1; i < argc; ++i) {
        const QByteArray argument(argv[i]);
        if (argument == "--help" || argument == "-h" || argument == "--help-all" || argument == "-?")
            return true;
    }
    return false;
}

}

int main(int argc, char **argv)
{
    if (AsksForHelp(argc, argv)) {
        const QCoreApplication helpOnly(argc, argv);
        std::fputs(qPrintable(WindowOptionsHelp()), stdout);
        return 0;
    }
    if (!GraphicalSessionExpected()) {
        std::fputs(NoGraphicalSessionText().toLocal8Bit().constData(), stderr);
        return 1;
    }
    PrepareProcess();

    std::optional<TPlatformStartGuard> platformStart(std::in_place);
    TApplication app(argc, argv);
    platformStart.reset();
    TMessageBoxPresenter presenter;
    const TMessagePresenterScope presenterInstalled(presenter);
    const QString module = QFileInfo(QCoreApplication::applicationFilePath()).fileName();

    // A command line is typed by someone at a terminal, so its faults are answered there.
    TWindowOptions options;
    try {
        options = ReadWindowOptions(QCoreApplication::arguments());
    } catch (const Exception &error) {
        std::fprintf(stderr, "%s: %s\n\n%s", qPrintable(module), error.what(), qPrintable(WindowOptionsHelp()));
        return 1;
    }
    if (options.showHelp) {  // a form of asking that the scan above does not know
        std::fputs(qPrintable(WindowOptionsHelp()), stdout);
        return 0;
    }

    // Outside the protected block, so that a start-up failure is shown while the writer still
    // runs and the writer finishes last, as the units finish in the reverse order of their start.
    std::optional<TLogThreadScope> logWriter;
    try {
        logWriter.emplace();
        RequireDatabaseDrivers();

        auto window = std::make_unique<TfrmMain>();
        if (options.connectionOffer)
            window->SetConnectionOffer(*options.connectionOffer);
        presenter.SetOwner(window.get());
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
