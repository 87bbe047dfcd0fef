#pragma once
#include <QString>
#include <QStringList>
#include <optional>

// The window program's command line. Every option is optional; without any the program behaves
// as it always has.
struct TWindowOptions {
    // Offered first by the connect dialog in place of the built-in connection string.
    std::optional<QString> connectionOffer;
    bool showHelp = false;
};

// Reads the arguments (the program's name first, as QCoreApplication::arguments() gives them).
// Throws Exception with a message naming the fault for an unknown option or a missing value.
TWindowOptions ReadWindowOptions(const QStringList &arguments);

QString WindowOptionsHelp();
