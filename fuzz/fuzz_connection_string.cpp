// The connection string comes from the operator's dialog and the command line. Whatever it holds,
// reading it either succeeds or throws the data layer's error, and a string that was read once
// reads back to the same pairs after it is written again. Resolving the provider of a string that
// was read gives a target or the provider error, never anything else.
#include "data/ConnectionString.h"
#include "base/Exception.h"
#include "data/ProviderTarget.h"

#include <cstdint>
#include <cstdlib>
#include <cstdio>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QString text = QString::fromUtf8(reinterpret_cast<const char *>(data), qsizetype(size));
    TConnectionString parsed;
    try {
        parsed = TConnectionString::Parse(text);
    } catch (const EDatabaseError &) {
        return 0;
    }
    const QString composed = parsed.Compose();
    TConnectionString again;
    try {
        again = TConnectionString::Parse(composed);
    } catch (const Exception &error) {
        std::fprintf(stderr, "written string does not read back: %s\n", error.what());
        std::abort();
    }
    if (again.Pairs() != parsed.Pairs()) {
        std::fprintf(stderr, "pairs changed on the way back: %s\n", composed.toUtf8().constData());
        std::abort();
    }
    for (const auto &pair : parsed.Pairs()) {
        if (parsed.Value(pair.first) != pair.second)
            std::abort();
    }
    try {
        const ProviderTarget target = ResolveProvider(parsed);
        if (target.busyTimeoutMs < 0 || target.loginTimeoutSeconds < 0)
            std::abort();
        // Qt's ODBC driver would read the string as a file DSN.
        if (target.odbcConnectString.contains(QLatin1String(".dsn"), Qt::CaseInsensitive))
            std::abort();
    } catch (const EOleException &error) {
        if (error.ErrorCode() != ResultCode::Fail)
            std::abort();
    }
    return 0;
}
