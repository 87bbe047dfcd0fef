// The headless command: the same generation run as the window, for schedulers and scripts.
#include "cli/CommandLine.h"
#include "cli/DayRun.h"
#include "base/Exception.h"
#include "datetime/Clock.h"
#include "generate/ProcessStart.h"

#include <QCoreApplication>
#include <cstdio>
#include <vector>

namespace {

void Print(std::FILE *stream, const QString &text)
{
    // Converted to the local encoding so the Chinese messages show correctly; flushed at once so
    // that stdout and stderr lines sharing a terminal or a file keep their order.
    std::fputs(text.toLocal8Bit().constData(), stream);
    std::fflush(stream);
}

QDate LocalToday()
{
    const DateTimeFields today = DecodeDateTime(Today());
    return QDate(today.year, today.month, today.day);
}

}

int main(int argc, char **argv)
{
    PrepareProcess();
    QCoreApplication app(argc, argv);

    CommandLine options;
    try {
        options = ParseCommandLine(app.arguments(), LocalToday(), QProcessEnvironment::systemEnvironment());
    } catch (const Exception &error) {
        Print(stderr, error.Message() + QStringLiteral("\n用 --help 查看全部选项和示例。\n"));
        return 1;
    }
    switch (options.action) {
    case CommandLine::Action::Help: Print(stdout, UsageText()); return 0;
    case CommandLine::Action::Version: Print(stdout, VersionText()); return 0;
    case CommandLine::Action::Run: break;
    }
    for (const QString &warning : options.warnings)
        Print(stderr, warning + QLatin1Char('\n'));

    // Verify wins when both verify and dry run are asked for; with neither, the run generates.
    const DayMode mode = options.verify ? DayMode::Verify : options.dryRun ? DayMode::DryRun : DayMode::Generate;
    const DaySettings settings{options.connectionString, mode, options.json, options.range};
    std::vector<DayResult> results;
    // The range is inclusive; a start after the end runs no day.
    for (QDate day = options.from; day <= options.to; day = day.addDays(1)) {
        results.push_back(RunDay(day, settings));
        if (options.json) {
            // Each day's JSON line is written as soon as that day ends, so a reader of stdout sees
            // progress; the closing table then goes to stderr so stdout holds only JSON lines.
            std::fputs((DayJson(results.back(), mode) + '\n').constData(), stdout);
            std::fflush(stdout);
        }
    }
    // The summary table is printed only for a range of days.
    if (options.range)
        Print(options.json ? stderr : stdout, QLatin1Char('\n') + ResultTable(results, mode));
    return ExitCode(results);
}
