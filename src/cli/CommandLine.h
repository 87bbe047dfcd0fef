#pragma once
#include "datetime/DateTime.h"

#include <QString>
#include <QStringList>

struct CommandLine {
    bool help = false;
    QString connectionString;
    TDateTime businessDate = 0;  // the given day with the picker's stored time of day
};

// Throws Exception with a message for missing or malformed arguments.
CommandLine ParseCommandLine(const QStringList &arguments);
QString UsageText();
