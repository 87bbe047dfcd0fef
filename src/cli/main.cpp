// The headless command: the same generation run as the window, for schedulers and scripts.
#include "cli/CommandLine.h"
#include "cli/ConsoleRunHost.h"
#include "data/ADOConnection.h"
#include "base/Exception.h"
#include "generate/GenerationRun.h"
#include "generate/ProcessStart.h"

#include <QCoreApplication>
#include <cstdio>

namespace {

enum ExitCode { Written = 0, Failed = 1, Refused = 2 };

}

int main(int argc, char **argv)
{
    PrepareProcess();
    QCoreApplication app(argc, argv);

    CommandLine options;
    try {
        options = ParseCommandLine(app.arguments());
    } catch (const Exception &error) {
        std::fprintf(stderr, "%s\n\n%s", error.what(), UsageText().toLocal8Bit().constData());
        return Failed;
    }
    if (options.help) {
        std::fputs(UsageText().toLocal8Bit().constData(), stdout);
        return Written;
    }

    TConsoleRunHost host(options.businessDate);
    try {
        TADOConnection connection;
        connection.SetConnectionString(options.connectionString);
        switch (RunGeneration(connection, host)) {
        case RunOutcome::Written: return Written;
        case RunOutcome::Refused: return Refused;
        case RunOutcome::NotOpened: return Failed;
        }
    } catch (const EOleException &error) {
        std::fprintf(stderr, "%s (0x%08X)\n", error.what(), error.ErrorCode());
    } catch (const std::exception &error) {
        std::fprintf(stderr, "%s\n", error.what());
    }
    return Failed;
}
