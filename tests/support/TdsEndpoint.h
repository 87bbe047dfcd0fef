#pragma once
// A scripted SQL Server endpoint on a loopback port, for the tests of the SQL Server path that need
// the real FreeTDS driver and Qt's ODBC driver on the other side but no server: it speaks enough
// of the TDS protocol (pre-login, login, a token stream per request, cancel) for FreeTDS to log
// in and run statements, and answers each request by the first rule whose text the request holds.
// It records what the driver sent at login, so that a test sees the password as it arrived.
#include <QByteArray>
#include <QString>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <cstdint>
#include <mutex>
#include <optional>
#include <stdexcept>
#include <thread>
#include <vector>

class TTdsEndpoint {
public:
    struct Login {
        QString user;
        QString password;
        QString database;
    };

    // A result column: a varchar in the Chinese_PRC_CI_AS collation (code page 936), an nvarchar,
    // or a bigint.
    struct Column {
        QString name;
        uint8_t type;
        uint16_t maxBytes;
    };
    static Column VarcharCp936(const QString &name, uint16_t length) { return {name, 0xA7, length}; }
    static Column NVarchar(const QString &name, uint16_t length) { return {name, 0xE7, uint16_t(length * 2)}; }
    static Column BigInt(const QString &name) { return {name, 0x26, 8}; }
    using Row = std::vector<std::optional<QByteArray>>; // a column's bytes as the server keeps them

    TTdsEndpoint()
    {
        m_listener = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t length = sizeof address;
        if (m_listener < 0 || ::bind(m_listener, reinterpret_cast<sockaddr *>(&address), length) != 0 || ::listen(m_listener, 4) != 0
            || ::getsockname(m_listener, reinterpret_cast<sockaddr *>(&address), &length) != 0)
            throw std::runtime_error("cannot listen on the loopback interface");
        m_port = ntohs(address.sin_port);
        m_thread = std::thread([this] { Serve(); });
    }

    ~TTdsEndpoint()
    {
        m_stopping = true;
        ::shutdown(m_listener, SHUT_RDWR);
        ::close(m_listener);
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            if (m_client >= 0)
                ::shutdown(m_client, SHUT_RDWR);
        }
        m_thread.join();
    }

    TTdsEndpoint(const TTdsEndpoint &) = delete;
    TTdsEndpoint &operator=(const TTdsEndpoint &) = delete;

    int Port() const { return m_port; }

    // A request holding `text` gets these tokens (Done() at least) as its answer.
    void Answer(const QString &text, const QByteArray &tokens) { AddRule(text, tokens, false); }
    // A request holding `text` gets no answer, until the client cancels it.
    void Ignore(const QString &text) { AddRule(text, {}, true); }

    std::optional<Login> LastLogin() const
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_login;
    }
    // How many requests held `text`.
    int Requests(const QString &text) const
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        int count = 0;
        for (const QByteArray &request : m_requests)
            count += request.contains(Utf16(text)) ? 1 : 0;
        return count;
    }

    static QByteArray Done(uint16_t status = 0, uint64_t rows = 0)
    {
        QByteArray token(1, char(0xFD));
        AppendLe(token, status, 2);
        AppendLe(token, 0, 2);
        AppendLe(token, rows, 8);
        return token;
    }
    static QByteArray DoneWithError() { return Done(0x0002); }

    // An error message (severity 11 and up) or, info = true, an informational one.
    static QByteArray Message(int number, int state, int severity, const QString &text, bool info = false)
    {
        QByteArray body;
        AppendLe(body, uint32_t(number), 4);
        body.append(char(state));
        body.append(char(severity));
        AppendLe(body, uint16_t(text.size()), 2);
        body.append(Utf16(text));
        body.append(BVarchar(QStringLiteral("endpoint")));
        body.append(BVarchar(QString()));
        AppendLe(body, 1, 4);
        QByteArray token(1, char(info ? 0xAB : 0xAA));
        AppendLe(token, uint16_t(body.size()), 2);
        return token + body;
    }

    static QByteArray Rows(const std::vector<Column> &columns, const std::vector<Row> &rows)
    {
        QByteArray tokens(1, char(0x81));
        AppendLe(tokens, uint16_t(columns.size()), 2);
        for (const Column &column : columns) {
            AppendLe(tokens, 0, 4); // user type
            AppendLe(tokens, 0x0001, 2); // nullable
            tokens.append(char(column.type));
            if (column.type == 0x26) {
                tokens.append(char(column.maxBytes));
            } else {
                AppendLe(tokens, column.maxBytes, 2);
                // Chinese_PRC_CI_AS: LCID 0x0804, case, kana and width ignored; sort id 0.
                tokens.append(QByteArray::fromHex("0408d00000"));
            }
            tokens.append(BVarchar(column.name));
        }
        for (const Row &row : rows) {
            tokens.append(char(0xD1));
            for (size_t i = 0; i < columns.size(); ++i) {
                const std::optional<QByteArray> &value = row.at(i);
                if (columns[i].type == 0x26) {
                    tokens.append(char(value ? value->size() : 0));
                } else {
                    AppendLe(tokens, value ? uint16_t(value->size()) : 0xFFFF, 2);
                }
                if (value)
                    tokens.append(*value);
            }
        }
        return tokens + Done(0x0010, rows.size());
    }

    static QByteArray BigIntBytes(int64_t value)
    {
        QByteArray bytes;
        AppendLe(bytes, uint64_t(value), 8);
        return bytes;
    }
    static QByteArray Utf16(const QString &text)
    {
        return QByteArray(reinterpret_cast<const char *>(text.utf16()), text.size() * 2);
    }

private:
    struct Rule {
        QByteArray match;
        QByteArray tokens;
        bool silent;
    };

    void AddRule(const QString &text, const QByteArray &tokens, bool silent)
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_rules.push_back({Utf16(text), tokens, silent});
    }

    static void AppendLe(QByteArray &bytes, uint64_t value, int size)
    {
        for (int i = 0; i < size; ++i)
            bytes.append(char((value >> (8 * i)) & 0xFF));
    }
    static QByteArray BVarchar(const QString &text)
    {
        return QByteArray(1, char(text.size())) + Utf16(text);
    }
    static uint16_t Le16(const QByteArray &bytes, int at)
    {
        return uint16_t(uint8_t(bytes[at]) | (uint8_t(bytes[at + 1]) << 8));
    }

    static bool ReadAll(int fd, char *buffer, size_t size)
    {
        while (size > 0) {
            const ssize_t n = ::recv(fd, buffer, size, 0);
            if (n <= 0)
                return false;
            buffer += n;
            size -= size_t(n);
        }
        return true;
    }

    // One message, however many packets it spans; its type, or 0 at the end of the connection.
    static int ReadMessage(int fd, QByteArray *payload)
    {
        payload->clear();
        for (;;) {
            char header[8];
            if (!ReadAll(fd, header, sizeof header))
                return 0;
            const int length = (uint8_t(header[2]) << 8) | uint8_t(header[3]);
            QByteArray body(length - 8, '\0');
            if (!ReadAll(fd, body.data(), size_t(body.size())))
                return 0;
            payload->append(body);
            if (header[1] & 0x01)
                return uint8_t(header[0]);
        }
    }

    static void Send(int fd, const QByteArray &payload)
    {
        QByteArray packet;
        packet.append(char(0x04));
        packet.append(char(0x01));
        packet.append(char(((payload.size() + 8) >> 8) & 0xFF));
        packet.append(char((payload.size() + 8) & 0xFF));
        packet.append(QByteArray::fromHex("00000100"));
        packet.append(payload);
        ::send(fd, packet.constData(), size_t(packet.size()), MSG_NOSIGNAL);
    }

    static QByteArray PreLoginAnswer()
    {
        // VERSION and ENCRYPTION (not supported), then the terminator and the data.
        return QByteArray::fromHex("00000b0006" "01001100" "01" "ff" "0f0007d00000" "02");
    }

    static QByteArray LoginAnswer()
    {
        QByteArray body;
        body.append(char(1));
        body.append(QByteArray::fromHex("74000004"));
        body.append(BVarchar(QStringLiteral("Microsoft SQL Server")));
        body.append(QByteArray::fromHex("0f0007d0"));
        QByteArray ack(1, char(0xAD));
        AppendLe(ack, uint16_t(body.size()), 2);
        return ack + body + Done();
    }

    Login ReadLogin(const QByteArray &body)
    {
        const auto field = [&](int index) {
            const int offset = Le16(body, 36 + 4 * index);
            const int chars = Le16(body, 38 + 4 * index);
            return body.mid(offset, chars * 2);
        };
        QByteArray password = field(2);
        for (char &c : password) {
            const uint8_t x = uint8_t(c) ^ 0xA5;
            c = char(((x & 0x0F) << 4) | (x >> 4));
        }
        const auto text = [](const QByteArray &bytes) {
            return QString::fromUtf16(reinterpret_cast<const char16_t *>(bytes.constData()), bytes.size() / 2);
        };
        return {text(field(1)), text(password), text(field(8))};
    }

    void Serve()
    {
        while (!m_stopping) {
            const int client = ::accept(m_listener, nullptr, nullptr);
            if (client < 0)
                return;
            {
                std::lock_guard<std::mutex> lock(m_mutex);
                m_client = client;
            }
            ServeClient(client);
            {
                std::lock_guard<std::mutex> lock(m_mutex);
                m_client = -1;
            }
            ::close(client);
        }
    }

    void ServeClient(int fd)
    {
        QByteArray payload;
        for (;;) {
            const int type = ReadMessage(fd, &payload);
            switch (type) {
            case 0:
                return;
            case 0x12:
                Send(fd, PreLoginAnswer());
                break;
            case 0x10: {
                const Login login = ReadLogin(payload);
                {
                    std::lock_guard<std::mutex> lock(m_mutex);
                    m_login = login;
                }
                Send(fd, LoginAnswer());
                break;
            }
            case 0x06: // cancel: acknowledged with DONE_ATTN
                Send(fd, Done(0x0020));
                break;
            default: {
                std::optional<Rule> rule;
                {
                    std::lock_guard<std::mutex> lock(m_mutex);
                    m_requests.push_back(payload);
                    for (const Rule &candidate : m_rules) {
                        if (payload.contains(candidate.match)) {
                            rule = candidate;
                            break;
                        }
                    }
                }
                if (rule && rule->silent)
                    break;
                Send(fd, rule ? rule->tokens : Done());
                break;
            }
            }
        }
    }

    int m_listener = -1;
    int m_port = 0;
    int m_client = -1;
    std::atomic<bool> m_stopping{false};
    mutable std::mutex m_mutex;
    std::vector<Rule> m_rules;
    std::vector<QByteArray> m_requests;
    std::optional<Login> m_login;
    std::thread m_thread;
};
