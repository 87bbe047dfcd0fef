#pragma once
// What a TDS client sends, read as the endpoint needs it: the pre-login's encryption choice, the
// login's names, a batch's text, and a remote procedure call with its parameters decoded into
// values (the statement text and parameter list of sp_executesql, sp_prepare and sp_prepexec, the
// handle of sp_execute and sp_unprepare, then the statement's own values).
#include "support/TdsWire.h"

#include <QDateTime>
#include <QStringDecoder>
#include <QVariant>

#include <cstring>
#include <stdexcept>
#include <vector>

namespace Tds {

struct Login {
    QString user;
    QString password;
    QString database;
    QString application;
    int packetBytes = DefaultPacketBytes; // what the client asked for
};

// The client's ENCRYPTION pre-login option: 0 off (login only), 1 on, 2 not supported, 3 required.
inline std::optional<int> PreLoginEncryption(const QByteArray &payload)
{
    for (qsizetype at = 0; at + 5 <= payload.size() && uint8_t(payload[at]) != 0xFF; at += 5) {
        const int offset = (uint8_t(payload[at + 1]) << 8) | uint8_t(payload[at + 2]);
        if (payload[at] == 0x01 && offset < payload.size())
            return uint8_t(payload[offset]);
    }
    return std::nullopt;
}

inline Login ReadLogin(const QByteArray &body)
{
    const auto field = [&](int index) {
        const qsizetype offset = qsizetype(ReadLe(body, 36 + 4 * index, 2));
        const qsizetype chars = qsizetype(ReadLe(body, 38 + 4 * index, 2));
        return body.mid(offset, chars * 2);
    };
    // The password goes with each byte's halves swapped and XORed with 0xA5.
    QByteArray password = field(2);
    for (char &c : password) {
        const uint8_t x = uint8_t(c) ^ 0xA5;
        c = char(((x & 0x0F) << 4) | (x >> 4));
    }
    Login login{FromUtf16(field(1)), FromUtf16(password), FromUtf16(field(8)), FromUtf16(field(3))};
    const int asked = int(ReadLe(body, 8, 4));
    if (asked >= 512 && asked <= 32767)
        login.packetBytes = asked;
    return login;
}

struct Parameter {
    QString name;
    bool output = false;
    uint8_t type = 0;
    QByteArray typeInfo; // wire form, to send the parameter back as an output
    QByteArray wireValue;
    QVariant value;
};

struct Request {
    enum class Kind { Batch, Rpc, Attention, TransactionManager, Other };
    Kind kind = Kind::Other;
    QString procedure;   // sp_executesql, sp_prepare, sp_prepexec, sp_execute, sp_unprepare or the name sent
    QString text;        // the batch, or the statement of sp_executesql / sp_prepare / sp_prepexec
    QString definitions; // their parameter list, "@P1 nvarchar(4000),@P2 int"
    std::optional<int32_t> handle; // sent to sp_execute and sp_unprepare
    std::vector<Parameter> parameters; // every parameter of the call, in order
    std::vector<Parameter> arguments;  // the statement's own values
    size_t firstArgument = 0;          // where they start among the parameters
    qsizetype wireBytes = 0;
};

// Reads a request's fields in order; throws std::runtime_error past the end.
class RequestReader {
public:
    explicit RequestReader(const QByteArray &bytes, qsizetype at = 0) : m_bytes(bytes), m_at(at) {}
    bool AtEnd() const { return m_at >= m_bytes.size(); }
    qsizetype Position() const { return m_at; }
    uint64_t Number(int size)
    {
        Need(size);
        const uint64_t value = ReadLe(m_bytes, m_at, size);
        m_at += size;
        return value;
    }
    QByteArray Between(qsizetype from, qsizetype to) const { return m_bytes.mid(from, to - from); }
    QByteArray Take(qsizetype size)
    {
        Need(size);
        const QByteArray bytes = m_bytes.mid(m_at, size);
        m_at += size;
        return bytes;
    }

private:
    void Need(qsizetype size) const
    {
        if (size < 0 || m_at + size > m_bytes.size())
            throw std::runtime_error("a request ends before its fields do");
    }
    const QByteArray &m_bytes;
    qsizetype m_at;
};

// The type part of a parameter, and how its value is laid out.
struct TypeLayout {
    enum class Length { Fixed, Byte, UShort, Long, Chunks } length = Length::Fixed;
    int fixedBytes = 0;
    int scale = 0;
    bool collated = false;
};

inline TypeLayout ReadTypeInfo(RequestReader &in, uint8_t type)
{
    TypeLayout layout;
    switch (type) {
    case 0x1F: layout.fixedBytes = 0; break;                           // NULL
    case 0x30: case 0x32: layout.fixedBytes = 1; break;                 // tinyint, bit
    case 0x34: layout.fixedBytes = 2; break;                            // smallint
    case 0x38: case 0x3A: case 0x3B: case 0x7A: layout.fixedBytes = 4; break;
    case 0x7F: case 0x3C: case 0x3D: case 0x3E: layout.fixedBytes = 8; break;
    case 0x24: case 0x26: case 0x68: case 0x6D: case 0x6E: case 0x6F:   // guid, intn, bitn, floatn, moneyn, datetimen
        layout.length = TypeLayout::Length::Byte;
        in.Number(1);
        break;
    case 0x6A: case 0x6C:                                               // decimal, numeric
        layout.length = TypeLayout::Length::Byte;
        in.Number(2);
        layout.scale = int(in.Number(1));
        break;
    case 0x28:                                                          // date
        layout.length = TypeLayout::Length::Byte;
        break;
    case 0x29: case 0x2A: case 0x2B:                                    // time, datetime2, datetimeoffset
        layout.length = TypeLayout::Length::Byte;
        layout.scale = int(in.Number(1));
        break;
    case 0xA5: case 0xAD: case 0xA7: case 0xAF: case 0xE7: case 0xEF: { // (var)binary, (n)(var)char
        const uint64_t maxBytes = in.Number(2);
        layout.collated = type != 0xA5 && type != 0xAD;
        if (layout.collated)
            in.Number(5);
        layout.length = maxBytes == 0xFFFF ? TypeLayout::Length::Chunks : TypeLayout::Length::UShort;
        break;
    }
    case 0x22: case 0x23: case 0x63:                                    // image, text, ntext
        in.Number(4);
        layout.collated = type != 0x22;
        if (layout.collated)
            in.Number(5);
        layout.length = TypeLayout::Length::Long;
        break;
    default:
        throw std::runtime_error("a parameter of a type the endpoint does not read");
    }
    return layout;
}

// The value's bytes as sent; nothing for NULL.
inline std::optional<QByteArray> ReadValueBytes(RequestReader &in, const TypeLayout &layout)
{
    switch (layout.length) {
    case TypeLayout::Length::Fixed:
        return in.Take(layout.fixedBytes);
    case TypeLayout::Length::Byte: {
        const qsizetype size = qsizetype(in.Number(1));
        if (size == 0)
            return std::nullopt;
        return in.Take(size);
    }
    case TypeLayout::Length::UShort: {
        const uint64_t size = in.Number(2);
        if (size == 0xFFFF)
            return std::nullopt;
        return in.Take(qsizetype(size));
    }
    case TypeLayout::Length::Long: {
        const uint64_t size = in.Number(4);
        if (size == 0xFFFFFFFF)
            return std::nullopt;
        return in.Take(qsizetype(size));
    }
    case TypeLayout::Length::Chunks: {
        if (in.Number(8) == ~uint64_t(0))
            return std::nullopt;
        QByteArray value;
        for (uint64_t chunk = in.Number(4); chunk != 0; chunk = in.Number(4))
            value += in.Take(qsizetype(chunk));
        return value;
    }
    }
    return std::nullopt;
}

inline QDateTime FromDays(int64_t days, const QDate &epoch, qint64 msecs)
{
    return QDateTime(epoch.addDays(days), QTime::fromMSecsSinceStartOfDay(int(msecs)));
}

inline QVariant DecodeNumber(uint8_t type, const QByteArray &b, int scale)
{
    switch (type) {
    case 0x3B: case 0x3E: case 0x6D: { // floats
        if (b.size() == 4) {
            const uint32_t bits = uint32_t(ReadLe(b, 0, 4));
            float f;
            std::memcpy(&f, &bits, sizeof f);
            return double(f);
        }
        const uint64_t bits = ReadLe(b, 0, 8);
        double d;
        std::memcpy(&d, &bits, sizeof d);
        return d;
    }
    case 0x6A: case 0x6C: { // decimal: sign, then the magnitude
        double magnitude = 0;
        for (qsizetype i = b.size() - 1; i >= 1; --i)
            magnitude = magnitude * 256 + uint8_t(b[i]);
        for (int i = 0; i < scale; ++i)
            magnitude /= 10;
        return b[0] ? magnitude : -magnitude;
    }
    case 0x3C: case 0x7A: case 0x6E: { // money: ten-thousandths, the high half first
        const int64_t units = b.size() == 4 ? int64_t(int32_t(ReadLe(b, 0, 4)))
                                            : int64_t((ReadLe(b, 0, 4) << 32) | ReadLe(b, 4, 4));
        return double(units) / 10000;
    }
    default: { // integers and bits, signed except tinyint
        const uint64_t raw = ReadLe(b, 0, int(b.size()));
        if (type == 0x32 || type == 0x68)
            return raw != 0;
        if (b.size() == 1)
            return qlonglong(raw);
        const int shift = 64 - 8 * int(b.size());
        return qlonglong(int64_t(raw << shift) >> shift);
    }
    }
}

inline QVariant DecodeMoment(uint8_t type, const QByteArray &b, int scale)
{
    const QDate base1900(1900, 1, 1);
    const QDate base0001(1, 1, 1);
    switch (type) {
    case 0x3A: // smalldatetime: days, minutes
        return FromDays(int64_t(ReadLe(b, 0, 2)), base1900, qint64(ReadLe(b, 2, 2)) * 60000);
    case 0x28: // date
        return QDateTime(base0001.addDays(qint64(ReadLe(b, 0, 3))), QTime(0, 0));
    case 0x2A: { // datetime2: time in units of 10^-scale s, then the date
        const int timeBytes = int(b.size()) - 3;
        double units = double(ReadLe(b, 0, timeBytes));
        for (int i = 0; i < scale; ++i)
            units /= 10;
        return FromDays(int64_t(ReadLe(b, timeBytes, 3)), base0001, qint64(units * 1000 + 0.5));
    }
    default: // datetime: days (signed), three-hundredths of a second
        if (b.size() == 4)
            return FromDays(int64_t(ReadLe(b, 0, 2)), base1900, qint64(ReadLe(b, 2, 2)) * 60000);
        return FromDays(int64_t(int32_t(ReadLe(b, 0, 4))), base1900, (qint64(ReadLe(b, 4, 4)) * 1000 + 150) / 300);
    }
}

inline QVariant DecodeValue(uint8_t type, const std::optional<QByteArray> &bytes, int scale)
{
    if (!bytes)
        return QVariant();
    switch (type) {
    case 0xE7: case 0xEF: case 0x63:
        return FromUtf16(*bytes);
    case 0xA7: case 0xAF: case 0x23: {
        QStringDecoder gbk("GB18030");
        return gbk.isValid() ? QString(gbk(*bytes)) : QString::fromLatin1(*bytes);
    }
    case 0xA5: case 0xAD: case 0x22: case 0x24:
        return *bytes;
    case 0x3A: case 0x3D: case 0x6F: case 0x28: case 0x2A:
        return DecodeMoment(type, *bytes, scale);
    case 0x29: case 0x2B:
        return *bytes; // time and datetimeoffset: kept as sent
    default:
        return DecodeNumber(type, *bytes, scale);
    }
}

inline Parameter ReadParameter(RequestReader &in)
{
    Parameter p;
    p.name = FromUtf16(in.Take(qsizetype(in.Number(1)) * 2));
    p.output = (in.Number(1) & 0x01) != 0;
    const qsizetype typeStart = in.Position();
    p.type = uint8_t(in.Number(1));
    const TypeLayout layout = ReadTypeInfo(in, p.type);
    const qsizetype valueStart = in.Position();
    const std::optional<QByteArray> bytes = ReadValueBytes(in, layout);
    p.typeInfo = in.Between(typeStart, valueStart);
    p.wireValue = in.Between(valueStart, in.Position());
    p.value = DecodeValue(p.type, bytes, layout.scale);
    return p;
}

inline QString ProcedureName(uint16_t id)
{
    static const char *const names[] = {"",          "sp_cursor",        "sp_cursoropen",     "sp_cursorprepare", "sp_cursorexecute",
                                        "sp_cursorprepexec", "sp_cursorunprepare", "sp_cursorfetch", "sp_cursoroption", "sp_cursorclose",
                                        "sp_executesql", "sp_prepare",      "sp_execute",        "sp_prepexec",      "sp_prepexecrpc",
                                        "sp_unprepare"};
    return id < std::size(names) ? QString::fromLatin1(names[id]) : QStringLiteral("proc#%1").arg(id);
}

// The names a parameter list declares, in order: "@P1 int,@P2 decimal(18,2) output" gives @P1, @P2.
inline QStringList DeclaredNames(const QString &definitions)
{
    QStringList names;
    int depth = 0;
    bool atStart = true;
    for (qsizetype i = 0; i < definitions.size(); ++i) {
        const QChar c = definitions.at(i);
        if (c == u'(' || c == u')') {
            depth += c == u'(' ? 1 : -1;
        } else if (c == u',' && depth == 0) {
            atStart = true;
        } else if (c == u'@' && atStart) {
            qsizetype end = i + 1;
            while (end < definitions.size() && (definitions.at(end).isLetterOrNumber() || definitions.at(end) == u'_'))
                ++end;
            names << definitions.mid(i, end - i);
            atStart = false;
        }
    }
    return names;
}

// FreeTDS sends a statement's values without names: they take those its parameter list declares,
// or, in a call without one, "@1", "@2", ... by their place.
inline void NameArguments(Request &r)
{
    const QStringList declared = DeclaredNames(r.definitions);
    r.arguments.clear();
    for (size_t i = r.firstArgument; i < r.parameters.size(); ++i) {
        const qsizetype index = qsizetype(i - r.firstArgument);
        const QString positional = QStringLiteral("@%1").arg(index + 1);
        if (r.parameters[i].name.isEmpty() || r.parameters[i].name == positional)
            r.parameters[i].name = index < declared.size() ? declared.at(index) : positional;
        r.arguments.push_back(r.parameters[i]);
    }
}

// Where the statement, its parameter list and the handle sit among a system procedure's parameters.
inline void PlaceSystemParameters(Request &r)
{
    const auto text = [&](size_t i) { return i < r.parameters.size() ? r.parameters[i].value.toString() : QString(); };
    size_t first = 0;
    if (r.procedure == QLatin1String("sp_executesql")) {
        r.text = text(0);
        r.definitions = text(1);
        first = 2;
    } else if (r.procedure == QLatin1String("sp_prepexec") || r.procedure == QLatin1String("sp_prepare")) {
        r.definitions = text(1);
        r.text = text(2);
        first = r.procedure == QLatin1String("sp_prepare") ? r.parameters.size() : 3;
    } else if (r.procedure == QLatin1String("sp_execute") || r.procedure == QLatin1String("sp_unprepare")) {
        if (!r.parameters.empty() && !r.parameters[0].value.isNull())
            r.handle = int32_t(r.parameters[0].value.toLongLong());
        first = 1;
    }
    r.firstArgument = qMin(first, r.parameters.size());
    NameArguments(r);
}

// Skips the ALL_HEADERS block that TDS 7.2 and later put ahead of a batch and a call.
inline qsizetype AfterHeaders(const QByteArray &payload)
{
    if (payload.size() < 8)
        return 0;
    const qsizetype total = qsizetype(ReadLe(payload, 0, 4));
    const qsizetype first = qsizetype(ReadLe(payload, 4, 4));
    return total >= 8 && total <= payload.size() && first <= total - 4 ? total : 0;
}

inline Request ReadRequest(const Message &message)
{
    Request r;
    r.wireBytes = message.wireBytes;
    switch (message.type) {
    case BatchMessage:
        r.kind = Request::Kind::Batch;
        r.text = FromUtf16(message.payload.mid(AfterHeaders(message.payload)));
        return r;
    case AttentionMessage:
        r.kind = Request::Kind::Attention;
        return r;
    case TransactionMessage:
        r.kind = Request::Kind::TransactionManager;
        return r;
    case RpcMessage:
        break;
    default:
        return r;
    }
    r.kind = Request::Kind::Rpc;
    RequestReader in(message.payload, AfterHeaders(message.payload));
    const uint64_t nameLength = in.Number(2);
    r.procedure = nameLength == 0xFFFF ? ProcedureName(uint16_t(in.Number(2))) : FromUtf16(in.Take(qsizetype(nameLength) * 2));
    in.Number(2); // option flags
    // One call per message: a batch of calls (0xFF or 0x80 between them) is read up to its first.
    while (!in.AtEnd() && uint8_t(message.payload[in.Position()]) != 0xFF && uint8_t(message.payload[in.Position()]) != 0x80)
        r.parameters.push_back(ReadParameter(in));
    PlaceSystemParameters(r);
    return r;
}

} // namespace Tds
