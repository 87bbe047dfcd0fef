#pragma once
// The one place that knows the backends: which one a connection string opens, and which of them
// could connect on this machine at all.
#include "data/Provider.h"

#include <QString>
#include <memory>

// Opens the backend that the connection string's provider names. Throws EDatabaseError for an
// unreadable string, EOleException for a provider that is unknown or cannot connect.
std::unique_ptr<IProvider> OpenBackend(const QString &connectionString);

// SQLite when the library the program runs with reads every statement the program sends it;
// SQL Server when the ODBC driver manager knows the FreeTDS driver.
struct BackendAvailability {
    bool sqlite = false;
    bool sqlServer = false;
};
BackendAvailability AvailableBackends();

// What to install when no backend could connect: the libraries and packages of both.
QString MissingBackendsText();
