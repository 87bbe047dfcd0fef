// salesdocs-tdsendpoint: the tests' SQL Server endpoint as a program of its own, serving a SQLite
// venue file on a loopback port, for the wire benchmark (scripts/bench sqlserver-wire). It prints
// "port N" once it listens, serves until SIGTERM or SIGINT, then writes what each client sent and
// received, one line each, to the --stats file (or standard output).
//
//   salesdocs-tdsendpoint --venue FILE [--schema FILE] [--delay-ms N] [--stats FILE]
//
// --delay-ms holds every reply that long before it goes: a network's latency, paid once per
// round trip. --schema: the SQL Server schema whose column types the endpoint reports
// (db/sqlserver/venue.sql by default).
#include "support/TdsEndpoint.h"
#include "support/TdsVenue.h"

#include <QCoreApplication>
#include <QFile>
#include <QTextStream>

#include <csignal>
#include <cstdio>

namespace {

struct Options {
    QString venue;
    QString schema = QStringLiteral(SALESDOCS_SOURCE_DIR "/db/sqlserver/venue.sql");
    QString stats;
    int delayMs = 0;
};

Options ParseOptions(const QStringList &arguments)
{
    Options options;
    for (qsizetype i = 1; i + 1 < arguments.size(); i += 2) {
        const QString &name = arguments.at(i);
        const QString &value = arguments.at(i + 1);
        if (name == QLatin1String("--venue"))
            options.venue = value;
        else if (name == QLatin1String("--schema"))
            options.schema = value;
        else if (name == QLatin1String("--stats"))
            options.stats = value;
        else if (name == QLatin1String("--delay-ms"))
            options.delayMs = value.toInt();
        else
            throw std::runtime_error("unknown option " + name.toStdString());
    }
    if (options.venue.isEmpty() || !QFile::exists(options.venue))
        throw std::runtime_error("--venue must name an existing venue file");
    return options;
}

// One line per client: its number, requests (round trips after the login), bytes each way, and
// how many of its requests were batches, each kind of procedure call and cancels.
QString StatsLine(const TTdsEndpoint::ClientStats &client)
{
    QMap<QString, int> kinds;
    for (const Tds::Request &r : client.log) {
        const QString kind = r.kind == Tds::Request::Kind::Batch       ? QStringLiteral("batch")
                             : r.kind == Tds::Request::Kind::Attention ? QStringLiteral("cancel")
                                                                       : r.procedure;
        ++kinds[kind];
    }
    QStringList parts{QStringLiteral("client=%1").arg(client.client), QStringLiteral("requests=%1").arg(client.requests),
                      QStringLiteral("sent=%1").arg(client.bytesSent), QStringLiteral("received=%1").arg(client.bytesReceived)};
    for (auto kind = kinds.cbegin(); kind != kinds.cend(); ++kind)
        parts << QStringLiteral("%1=%2").arg(kind.key()).arg(kind.value());
    return parts.join(QLatin1Char(' '));
}

} // namespace

int main(int argc, char **argv)
{
    // The signals are taken by sigwait below, on this thread; every thread started later keeps
    // them blocked.
    sigset_t stop;
    sigemptyset(&stop);
    sigaddset(&stop, SIGTERM);
    sigaddset(&stop, SIGINT);
    pthread_sigmask(SIG_BLOCK, &stop, nullptr);
    QCoreApplication app(argc, argv);
    try {
        const Options options = ParseOptions(app.arguments());
        const TdsVenue::ServerTypes types = TdsVenue::ReadServerTypes(options.schema);
        TTdsEndpoint endpoint;
        endpoint.SetDelivery({options.delayMs, 0, 0});
        endpoint.SetSessions([&] { return std::make_unique<TTdsVenueSession>(options.venue, types); });
        std::printf("port %d\n", endpoint.Port());
        std::fflush(stdout);
        int signal = 0;
        sigwait(&stop, &signal);
        QFile out;
        if (options.stats.isEmpty() ? !out.open(stdout, QIODevice::WriteOnly) : (out.setFileName(options.stats), !out.open(QIODevice::WriteOnly)))
            throw std::runtime_error("cannot write the statistics");
        QTextStream stream(&out);
        for (const TTdsEndpoint::ClientStats &client : endpoint.Clients())
            stream << StatsLine(client) << '\n';
    } catch (const std::exception &error) {
        std::fprintf(stderr, "salesdocs-tdsendpoint: %s\n", error.what());
        return 1;
    }
    return 0;
}
