#pragma once
#include <QDate>
#include <QProcessEnvironment>
#include <QString>
#include <QStringList>

struct CommandLine {
    enum class Action { Run, Help, Version };
    Action action = Action::Run;
    QString connectionString;
    // The business days to run, in order; one day for --date.
    QDate from;
    QDate to;
    // --from/--to: each line of a day's messages starts with the day, and a table of the days ends.
    bool range = false;
    bool dryRun = false;
    // Compares the stored documents with what a run would write now; writes nothing.
    bool verify = false;
    bool json = false;
    // For standard error before the first run (a connection file that others can read).
    QStringList warnings;
};

// The environment variable that gives the connection string when no option does.
inline constexpr char kConnectionVariable[] = "SALESDOCS_CONNECTION";

// Reads the options and, for --connection-file, the file; touches no database. `today` is the
// local calendar day that "today" and "yesterday" are counted from. Throws Exception with a
// message for unknown, missing, conflicting or malformed options, impossible dates, a range that
// ends before it starts and a connection file that cannot be read.
CommandLine ParseCommandLine(const QStringList &arguments, const QDate &today,
                             const QProcessEnvironment &environment);

// A date option's day: YYYY-MM-DD, "today" or "yesterday". An invalid QDate when the text names
// no day.
QDate ResolveDay(const QString &text, const QDate &today);

QString UsageText();
QString VersionText();
