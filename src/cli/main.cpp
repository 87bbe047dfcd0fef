// The headless command: the same generation run as the window, for schedulers and scripts.
#include "cli/CommandLine.h"
#include "cli/ConsoleRunHost.h"
#include "data/ADOConnection.h"
#include "base/Exception.h"
#include "data/MsgBox.h"
#include "datetime/FormatSettings.h"
#include "generate/BusinessDate.h"
#include "generate/GenerationRun.h"

#include <QCoreApplication>
#include <cstdio>

namespace {

// Messages of the data layer (the guarded open's report) go to standard error as they are.
class StderrPresenter : public IMessagePresenter {
public:
    int Show(const QString &text, const QString &, int) override
    {
        std::fprintf(stderr, "%s\n", text.toLocal8Bit().constData());
        return DialogResult::Ok;
    }
};

enum ExitCode { Written = 0, Failed = 1, Refused = 2 };

const char kOutletQueryNotOpened[] =
    "出品点查询无法打开，未写入任何数据。若为数据库的一般错误 (0x80004005)，"
    "该语句已写入当前目录的 SQLError.log";

}

int main(int argc, char **argv)
{
    EnsureFloatingPointMode();
    SetFormatSettings(ReadRegionalSettings());
    QCoreApplication app(argc, argv);
    StderrPresenter presenter;
    SetMessagePresenter(&presenter);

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
        case RunOutcome::NotOpened:
            // The guarded open reports nothing for the provider's failures; a script needs a line.
            std::fprintf(stderr, "%s\n", kOutletQueryNotOpened);
            return Failed;
        }
    } catch (const EOleException &error) {
        std::fprintf(stderr, "%s (0x%08X)\n", error.what(), error.ErrorCode());
    } catch (const std::exception &error) {
        std::fprintf(stderr, "%s\n", error.what());
    }
    return Failed;
}
