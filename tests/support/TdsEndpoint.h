#pragma once
// A SQL Server endpoint on a loopback port, for the tests of the SQL Server path that need the real
// FreeTDS driver on the other side but no server. It speaks enough of the TDS protocol (pre-login,
// login, batches, remote procedure calls, cancels) for FreeTDS to log in and run statements, and
// serves any number of clients at once, each on a thread of its own.
//
// A request is answered by the latest rule whose text the request's statement holds (for
// sp_execute, the statement prepared under its handle) or that names the procedure it calls,
// else by the client's session (see TTdsSession; TdsVenue.h runs the statements on a SQLite
// venue), else with an empty success.
// Replies are framed as a server frames them: prepared handles, return statuses, output
// parameters, packets of the size the client asked for. The endpoint can also behave as a server
// and a network misbehave: refuse a login, hold or dribble its replies, fall silent, drop
// connections. It counts what each client sent and received.
#include "support/TdsRequests.h"
#include "support/TdsTokens.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <QStringList>

#include <atomic>
#include <cstdio>
#include <chrono>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <stdexcept>
#include <thread>
#include <vector>

// Answers the requests of one client connection that no rule answers.
class TTdsSession {
public:
    virtual ~TTdsSession() = default;
    virtual Tds::Reply Answer(const Tds::Request &request) = 0;
};

class TTdsEndpoint {
public:
    using Login = Tds::Login;

    // How a reply travels: held for delayMs first (a network's latency; pre-login and login
    // replies too), then, with chunkBytes, sent that many bytes at a time with chunkGapMs between
    // (a slow link or a server that streams a long result). A cancel from the client makes the
    // rest go at once.
    struct Delivery {
        int delayMs = 0;
        int chunkBytes = 0;
        int chunkGapMs = 0;
    };

    // What one client connection did. Requests are the messages after the login: batches,
    // procedure calls, cancels; each is one round trip. Bytes are counted with packet headers.
    struct ClientStats {
        int client = 0; // 1, 2, ... in the order of connection
        std::optional<Login> login;
        std::optional<int> encryption; // the client's pre-login choice (see PreLoginEncryption)
        int requests = 0;
        qint64 bytesSent = 0;     // by the client, pre-login and login included
        qint64 bytesReceived = 0; // by the client
        std::vector<Tds::Request> log;
        bool open = true;

        int Cancels() const
        {
            int count = 0;
            for (const Tds::Request &r : log)
                count += r.kind == Tds::Request::Kind::Attention ? 1 : 0;
            return count;
        }
        int Calls(const QString &procedure) const
        {
            int count = 0;
            for (const Tds::Request &r : log)
                count += r.procedure == procedure ? 1 : 0;
            return count;
        }
    };

    TTdsEndpoint()
    {
        m_listener = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t length = sizeof address;
        if (m_listener < 0 || ::bind(m_listener, reinterpret_cast<sockaddr *>(&address), length) != 0 || ::listen(m_listener, 16) != 0
            || ::getsockname(m_listener, reinterpret_cast<sockaddr *>(&address), &length) != 0)
            throw std::runtime_error("cannot listen on the loopback interface");
        m_port = ntohs(address.sin_port);
        m_acceptor = std::thread([this] { Accept(); });
    }

    ~TTdsEndpoint()
    {
        m_stopping = true;
        ::shutdown(m_listener, SHUT_RDWR);
        m_acceptor.join();
        ::close(m_listener);
        DropClients();
        for (const auto &client : m_clients)
            client->thread.join();
    }

    TTdsEndpoint(const TTdsEndpoint &) = delete;
    TTdsEndpoint &operator=(const TTdsEndpoint &) = delete;

    int Port() const { return m_port; }

    // ---- answers ---------------------------------------------------------------------------------
    // A request holding `text` (or calling the procedure of that name) gets this reply.
    void Answer(const QString &text, const Tds::Reply &reply, std::optional<Delivery> delivery = std::nullopt)
    {
        AddRule({text, Action::Reply, reply, delivery});
    }
    // ... gets no answer until the client cancels it.
    void Ignore(const QString &text) { AddRule({text, Action::Ignore, {}, {}}); }
    // ... gets no answer at all, not even to the cancel: a peer that has stopped.
    void Mute(const QString &text) { AddRule({text, Action::Mute, {}, {}}); }
    // ... has its connection closed instead of an answer.
    void Drop(const QString &text) { AddRule({text, Action::Drop, {}, {}}); }
    // Each new connection gets a session of its own for what no rule answers.
    void SetSessions(std::function<std::unique_ptr<TTdsSession>()> factory)
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_sessions = std::move(factory);
    }

    // ---- the network and the server ----------------------------------------------------------
    void SetDelivery(const Delivery &delivery)
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_delivery = delivery;
    }
    // Every connection is closed when it sends its request number n + 1.
    void DropAfter(int requests) { m_dropAfter = requests; }
    // Closes every open client connection now.
    void DropClients()
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        for (const auto &client : m_clients) {
            if (client->fd >= 0)
                ::shutdown(client->fd, SHUT_RDWR);
        }
    }
    // Logins with another password are refused (18456).
    void RequirePassword(const QString &password)
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_password = password;
    }
    // Logins to another database are refused (4060, then 18456).
    void SetDatabases(const QStringList &databases)
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_databases = databases;
    }

    // ---- what happened -------------------------------------------------------------------------
    std::optional<Login> LastLogin() const
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_lastLogin;
    }
    // How many requests, of all clients, had a statement holding `text`.
    int Requests(const QString &text) const
    {
        int count = 0;
        for (const ClientStats &client : Clients()) {
            for (const Tds::Request &r : client.log)
                count += r.text.contains(text) ? 1 : 0;
        }
        return count;
    }
    std::vector<ClientStats> Clients() const
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        std::vector<ClientStats> stats;
        for (const auto &client : m_clients)
            stats.push_back(client->stats);
        return stats;
    }
    int OpenClients() const
    {
        int open = 0;
        for (const ClientStats &client : Clients())
            open += client.open ? 1 : 0;
        return open;
    }

private:
    enum class Action { Reply, Ignore, Mute, Drop };
    struct Rule {
        QString text;
        Action action;
        Tds::Reply reply;
        std::optional<Delivery> delivery;
    };
    struct Prepared {
        QString text;
        QString definitions;
    };
    struct Client {
        int fd = -1;
        std::thread thread;
        ClientStats stats;
        // Used by the client's own thread only.
        std::unique_ptr<TTdsSession> session;
        std::map<int32_t, Prepared> prepared;
        int packetBytes = Tds::DefaultPacketBytes;
    };

    void AddRule(Rule rule)
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_rules.push_back(std::move(rule));
    }

    void Accept()
    {
        while (!m_stopping) {
            const int fd = ::accept(m_listener, nullptr, nullptr);
            if (fd < 0)
                return;
            std::lock_guard<std::mutex> lock(m_mutex);
            auto client = std::make_unique<Client>();
            client->fd = fd;
            client->stats.client = int(m_clients.size()) + 1;
            Client *raw = client.get();
            client->thread = std::thread([this, raw] { Serve(*raw); });
            m_clients.push_back(std::move(client));
        }
    }

    // The session lives on the client's thread, as the database connections it may hold require.
    void Serve(Client &client)
    {
        std::function<std::unique_ptr<TTdsSession>()> sessions;
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            sessions = m_sessions;
        }
        if (sessions)
            client.session = sessions();
        ServeUntilClosed(client);
        client.session.reset();
        std::lock_guard<std::mutex> lock(m_mutex);
        ::close(client.fd);
        client.fd = -1;
        client.stats.open = false;
    }

    template <typename Change>
    void Update(Client &client, Change change)
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        change(client.stats);
    }

    void ServeUntilClosed(Client &client)
    {
        for (;;) {
            const std::optional<Tds::Message> message = Tds::ReadMessage(client.fd);
            if (!message)
                return;
            Update(client, [&](ClientStats &s) { s.bytesSent += message->wireBytes; });
            if (message->type == Tds::PreLoginMessage) {
                Update(client, [&](ClientStats &s) { s.encryption = Tds::PreLoginEncryption(message->payload); });
                Send(client, PreLoginAnswer(), CurrentDelivery());
            } else if (message->type == Tds::LoginMessage) {
                if (!LogIn(client, Tds::ReadLogin(message->payload)))
                    return;
            } else if (!Handle(client, Tds::ReadRequest(*message))) {
                return;
            }
        }
    }

    // False when the login is refused; the connection is then closed, as a server closes it.
    bool LogIn(Client &client, const Login &login)
    {
        QByteArray tokens;
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            m_lastLogin = login;
            client.stats.login = login;
            const QString failed = QStringLiteral("Login failed for user '%1'.").arg(login.user);
            if (!m_databases.isEmpty() && !m_databases.contains(login.database, Qt::CaseInsensitive)) {
                tokens = Tds::MessageToken(4060, 1, 11,
                                           QStringLiteral("Cannot open database \"%1\" requested by the login. The login failed.").arg(login.database))
                         + Tds::MessageToken(18456, 1, 14, failed);
            } else if (m_password && *m_password != login.password) {
                tokens = Tds::MessageToken(18456, 1, 14, failed);
            }
        }
        if (!tokens.isEmpty()) {
            Send(client, tokens + Tds::Done(Tds::DoneError), CurrentDelivery());
            return false;
        }
        client.packetBytes = login.packetBytes;
        const QByteArray reply = Tds::LoginAckToken() + Tds::EnvChangeToken(1, login.database, QStringLiteral("master"))
                                 + Tds::EnvChangeToken(4, QString::number(login.packetBytes), QString::number(Tds::DefaultPacketBytes))
                                 + Tds::Done();
        Send(client, reply, CurrentDelivery());
        return true;
    }

    // False when the connection is to be closed.
    bool Handle(Client &client, Tds::Request request)
    {
        // sp_execute runs the statement prepared under its handle.
        if (request.handle && request.procedure == QLatin1String("sp_execute")) {
            const auto found = client.prepared.find(*request.handle);
            if (found != client.prepared.end()) {
                request.text = found->second.text;
                request.definitions = found->second.definitions;
                Tds::NameArguments(request);
            }
        }
        int count = 0;
        Update(client, [&](ClientStats &s) {
            s.log.push_back(request);
            count = ++s.requests;
        });
        if (m_trace)
            Trace(client, request);
        if (m_dropAfter > 0 && count > m_dropAfter)
            return false;
        if (request.kind == Tds::Request::Kind::Attention) {
            Send(client, Tds::Done(Tds::DoneAttention), CurrentDelivery());
            return true;
        }
        const std::optional<Rule> rule = FindRule(request);
        const Action action = rule ? rule->action : Action::Reply;
        if (action == Action::Drop)
            return false;
        if (action == Action::Mute) {
            while (Tds::ReadMessage(client.fd)) {
            }
            return false;
        }
        if (action == Action::Ignore)
            return true;
        const Tds::Reply reply = rule ? rule->reply : client.session ? client.session->Answer(request) : Tds::Ok();
        Send(client, Frame(client, request, reply), rule && rule->delivery ? *rule->delivery : CurrentDelivery());
        return true;
    }

    std::optional<Rule> FindRule(const Tds::Request &request) const
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        for (auto rule = m_rules.rbegin(); rule != m_rules.rend(); ++rule) {
            if ((!request.text.isEmpty() && request.text.contains(rule->text)) || request.procedure == rule->text)
                return *rule;
        }
        return std::nullopt;
    }

    QByteArray Frame(Client &client, const Tds::Request &request, const Tds::Reply &reply)
    {
        if (request.kind != Tds::Request::Kind::Rpc)
            return Tds::FrameBatch(reply);
        std::optional<int32_t> handle;
        if (request.procedure == QLatin1String("sp_prepexec") || request.procedure == QLatin1String("sp_prepare")) {
            handle = ++m_lastHandle;
            client.prepared[*handle] = {request.text, request.definitions};
        } else if (request.procedure == QLatin1String("sp_unprepare") && request.handle) {
            client.prepared.erase(*request.handle);
        } else if (request.procedure == QLatin1String("sp_execute") && request.text.isEmpty()) {
            return Tds::FrameRpc(Tds::Failed(8179, 16, QStringLiteral("Could not find prepared statement with handle %1.")
                                                           .arg(request.handle.value_or(0))));
        }
        Tds::Reply framed = reply;
        framed.outputs = Outputs(request, reply);
        return Tds::FrameRpc(framed, handle);
    }

    // A server sends back every output parameter of a call, in the call's order: those the reply
    // does not set keep the value they were sent with.
    static std::vector<Tds::Reply::Output> Outputs(const Tds::Request &request, const Tds::Reply &reply)
    {
        std::vector<Tds::Reply::Output> outputs;
        std::vector<bool> used(reply.outputs.size(), false);
        for (size_t i = request.firstArgument; i < request.parameters.size(); ++i) {
            const Tds::Parameter &p = request.parameters[i];
            if (!p.output)
                continue;
            Tds::Reply::Output output{p.name, p.typeInfo, p.wireValue, uint16_t(i)};
            for (size_t k = 0; k < reply.outputs.size(); ++k) {
                if (!used[k] && reply.outputs[k].name.compare(p.name, Qt::CaseInsensitive) == 0) {
                    output = reply.outputs[k];
                    output.ordinal = uint16_t(i);
                    used[k] = true;
                }
            }
            outputs.push_back(output);
        }
        return outputs;
    }

    static QString Kind(const Tds::Request &request)
    {
        switch (request.kind) {
        case Tds::Request::Kind::Batch: return QStringLiteral("batch");
        case Tds::Request::Kind::Attention: return QStringLiteral("cancel");
        case Tds::Request::Kind::TransactionManager: return QStringLiteral("transaction");
        default: return request.procedure;
        }
    }

    // SALESDOCS_TDS_TRACE=1: each request on standard error, as it arrives.
    static void Trace(const Client &client, const Tds::Request &request)
    {
        QStringList values;
        for (const Tds::Parameter &p : request.arguments)
            values << p.name + QLatin1Char('=') + p.value.toString().left(40) + (p.output ? QStringLiteral(" out") : QString());
        fprintf(stderr, "tds #%d %s%s %s [%s]\n", client.stats.client, qPrintable(Kind(request)),
                request.handle ? qPrintable(QStringLiteral("(%1)").arg(*request.handle)) : "", qPrintable(request.text.left(300)),
                qPrintable(values.join(QStringLiteral(", "))));
    }

    Delivery CurrentDelivery() const
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_delivery;
    }

    void Send(Client &client, const QByteArray &payload, const Delivery &delivery)
    {
        const QByteArray bytes = Tds::Packets(payload, Tds::ReplyMessage, client.packetBytes);
        Update(client, [&](ClientStats &s) { s.bytesReceived += bytes.size(); });
        if (delivery.delayMs > 0)
            std::this_thread::sleep_for(std::chrono::milliseconds(delivery.delayMs));
        qsizetype sent = 0;
        if (delivery.chunkBytes > 0) {
            while (sent < bytes.size()) {
                const qsizetype size = qMin<qsizetype>(delivery.chunkBytes, bytes.size() - sent);
                if (!Tds::SendAll(client.fd, bytes.constData() + sent, size))
                    return;
                sent += size;
                if (sent < bytes.size() && Tds::Readable(client.fd, delivery.chunkGapMs))
                    break; // a cancel (or the end of the connection): the rest goes at once
            }
        }
        Tds::SendAll(client.fd, bytes.constData() + sent, bytes.size() - sent);
    }

    static QByteArray PreLoginAnswer()
    {
        // VERSION and ENCRYPTION (not supported), then the terminator and the data.
        return QByteArray::fromHex("00000b0006" "01001100" "01" "ff" "0f0007d00000" "02");
    }

    int m_listener = -1;
    int m_port = 0;
    std::atomic<bool> m_stopping{false};
    std::atomic<int> m_dropAfter{0};
    std::atomic<int32_t> m_lastHandle{0};
    const bool m_trace = qEnvironmentVariableIntValue("SALESDOCS_TDS_TRACE") != 0;
    mutable std::mutex m_mutex;
    std::vector<Rule> m_rules;
    std::function<std::unique_ptr<TTdsSession>()> m_sessions;
    Delivery m_delivery;
    std::optional<QString> m_password;
    QStringList m_databases;
    std::optional<Login> m_lastLogin;
    std::vector<std::unique_ptr<Client>> m_clients;
    std::thread m_acceptor;
};
