#pragma once
// The byte level of the TDS endpoint: little-endian numbers, UTF-16 texts, and messages cut into
// packets and read back from them. A message longer than one packet goes as several, each at most
// the size the client asked for at login, so a reply of any length arrives whole.
#include <QByteArray>
#include <QString>

#include <poll.h>
#include <sys/socket.h>

#include <cstdint>
#include <optional>

namespace Tds {

// Message (packet) types.
enum MessageType : uint8_t {
    BatchMessage = 0x01,
    RpcMessage = 0x03,
    ReplyMessage = 0x04,
    AttentionMessage = 0x06,
    TransactionMessage = 0x0E,
    LoginMessage = 0x10,
    PreLoginMessage = 0x12,
};

constexpr int HeaderBytes = 8;
constexpr int DefaultPacketBytes = 4096;

inline void AppendLe(QByteArray &bytes, uint64_t value, int size)
{
    for (int i = 0; i < size; ++i)
        bytes.append(char((value >> (8 * i)) & 0xFF));
}

inline uint64_t ReadLe(const QByteArray &bytes, qsizetype at, int size)
{
    uint64_t value = 0;
    for (int i = size - 1; i >= 0; --i)
        value = (value << 8) | uint8_t(bytes.at(at + i));
    return value;
}

inline QByteArray Utf16(const QString &text)
{
    return QByteArray(reinterpret_cast<const char *>(text.utf16()), text.size() * 2);
}

inline QString FromUtf16(const QByteArray &bytes)
{
    return QString::fromUtf16(reinterpret_cast<const char16_t *>(bytes.constData()), bytes.size() / 2);
}

// A text with a one-byte count of characters, and with a two-byte one.
inline QByteArray BVarchar(const QString &text)
{
    return QByteArray(1, char(text.size())) + Utf16(text);
}
inline QByteArray UsVarchar(const QString &text)
{
    QByteArray bytes;
    AppendLe(bytes, uint16_t(text.size()), 2);
    return bytes + Utf16(text);
}

// The message as packets of at most packetBytes each, the last marked as the end of the message.
inline QByteArray Packets(const QByteArray &payload, uint8_t type = ReplyMessage, int packetBytes = DefaultPacketBytes)
{
    const qsizetype room = packetBytes - HeaderBytes;
    QByteArray out;
    qsizetype at = 0;
    uint8_t packetId = 1;
    do {
        const qsizetype size = qMin(room, payload.size() - at);
        const bool last = at + size >= payload.size();
        out.append(char(type));
        out.append(char(last ? 0x01 : 0x00));
        out.append(char(((size + HeaderBytes) >> 8) & 0xFF)); // the length is big-endian
        out.append(char((size + HeaderBytes) & 0xFF));
        out.append(QByteArray::fromHex("0000")); // server process id
        out.append(char(packetId++));
        out.append(char(0));
        out.append(payload.mid(at, size));
        at += size;
    } while (at < payload.size());
    return out;
}

// Whole writes on a socket; false once the peer is gone.
inline bool SendAll(int fd, const char *data, qsizetype size)
{
    while (size > 0) {
        const ssize_t n = ::send(fd, data, size_t(size), MSG_NOSIGNAL);
        if (n <= 0)
            return false;
        data += n;
        size -= n;
    }
    return true;
}

inline bool ReadAll(int fd, char *buffer, size_t size)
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

// Whether the peer has sent something (or closed) within waitMs.
inline bool Readable(int fd, int waitMs)
{
    pollfd p{fd, POLLIN, 0};
    return ::poll(&p, 1, waitMs) > 0;
}

struct Message {
    uint8_t type = 0;
    QByteArray payload;
    qsizetype wireBytes = 0; // headers included
};

// One message, however many packets it spans; nothing at the end of the connection.
inline std::optional<Message> ReadMessage(int fd)
{
    Message message;
    for (;;) {
        char header[HeaderBytes];
        if (!ReadAll(fd, header, sizeof header))
            return std::nullopt;
        const int length = (uint8_t(header[2]) << 8) | uint8_t(header[3]);
        if (length < HeaderBytes)
            return std::nullopt;
        QByteArray body(length - HeaderBytes, '\0');
        if (!ReadAll(fd, body.data(), size_t(body.size())))
            return std::nullopt;
        message.type = uint8_t(header[0]);
        message.payload.append(body);
        message.wireBytes += length;
        if (header[1] & 0x01)
            return message;
    }
}

} // namespace Tds
