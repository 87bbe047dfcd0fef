#pragma once
// What the TDS endpoint answers with: result columns and rows, messages, output parameters and
// return statuses, gathered in a reply that is framed as a server frames it. A reply to a batch
// ends each statement with DONE; a reply to a remote procedure call ends each statement with
// DONEINPROC and the call with its return status, its output parameters and DONEPROC, after the
// prepared handle for sp_prepare and sp_prepexec.
#include "support/TdsWire.h"

#include <QDateTime>
#include <QVariant>

#include <cstring>
#include <optional>
#include <vector>

namespace Tds {

// DONE status bits.
enum DoneStatus : uint16_t { DoneMore = 0x0001, DoneError = 0x0002, DoneCount = 0x0010, DoneAttention = 0x0020 };

// Data types of result columns and parameters.
enum DataType : uint8_t {
    IntN = 0x26,
    BitN = 0x68,
    FloatN = 0x6D,
    DateTimeN = 0x6F,
    VarBinary = 0xA5,
    VarChar = 0xA7,
    NVarChar = 0xE7,
};
constexpr uint16_t MaxLength = 0xFFFF; // (n)varchar(max): the value goes in chunks

// Chinese_PRC_CI_AS: LCID 0x0804, case, kana and width ignored; sort id 0 (code page 936).
inline QByteArray ChinesePrcCiAs()
{
    return QByteArray::fromHex("0408d00000");
}

// A result column or a parameter's type.
struct Column {
    QString name;
    uint8_t type;
    uint16_t maxBytes;
};
inline Column VarcharCp936(const QString &name, uint16_t length) { return {name, VarChar, length}; }
inline Column NVarchar(const QString &name, uint16_t length) { return {name, NVarChar, uint16_t(length * 2)}; }
inline Column NVarcharMax(const QString &name) { return {name, NVarChar, MaxLength}; }
inline Column BigInt(const QString &name) { return {name, IntN, 8}; }
inline Column Int(const QString &name) { return {name, IntN, 4}; }
inline Column Float(const QString &name) { return {name, FloatN, 8}; }
inline Column Bit(const QString &name) { return {name, BitN, 1}; }
inline Column DateTime(const QString &name) { return {name, DateTimeN, 8}; }
inline Column Binary(const QString &name, uint16_t length) { return {name, VarBinary, length}; }

using Row = std::vector<std::optional<QByteArray>>; // a column's bytes as the server keeps them

inline QByteArray BigIntBytes(int64_t value)
{
    QByteArray bytes;
    AppendLe(bytes, uint64_t(value), 8);
    return bytes;
}
inline QByteArray IntBytes(int32_t value)
{
    QByteArray bytes;
    AppendLe(bytes, uint32_t(value), 4);
    return bytes;
}
inline QByteArray FloatBytes(double value)
{
    uint64_t bits = 0;
    std::memcpy(&bits, &value, sizeof bits);
    QByteArray bytes;
    AppendLe(bytes, bits, 8);
    return bytes;
}
// datetime: days since 1900-01-01, then three-hundredths of a second since midnight.
inline QByteArray DateTimeBytes(const QDateTime &moment)
{
    QByteArray bytes;
    AppendLe(bytes, uint32_t(int32_t(QDate(1900, 1, 1).daysTo(moment.date()))), 4);
    AppendLe(bytes, uint32_t((qint64(moment.time().msecsSinceStartOfDay()) * 300 + 500) / 1000), 4);
    return bytes;
}

// A value in the column's own form; a null QVariant is NULL.
inline std::optional<QByteArray> Bytes(const Column &column, const QVariant &value)
{
    if (value.isNull())
        return std::nullopt;
    switch (column.type) {
    case IntN:
        return column.maxBytes == 8 ? BigIntBytes(value.toLongLong()) : IntBytes(value.toInt());
    case FloatN:
        return FloatBytes(value.toDouble());
    case BitN:
        return QByteArray(1, value.toBool() ? 1 : 0);
    case DateTimeN:
        return DateTimeBytes(value.toDateTime());
    case VarBinary:
        return value.toByteArray();
    default:
        return Utf16(value.toString());
    }
}

inline QByteArray TypeInfo(const Column &column)
{
    QByteArray info(1, char(column.type));
    switch (column.type) {
    case IntN:
    case FloatN:
    case BitN:
    case DateTimeN:
        info.append(char(column.maxBytes));
        break;
    case VarBinary:
        AppendLe(info, column.maxBytes, 2);
        break;
    default:
        AppendLe(info, column.maxBytes, 2);
        info.append(ChinesePrcCiAs());
        break;
    }
    return info;
}

inline QByteArray ValueBytes(const Column &column, const std::optional<QByteArray> &value)
{
    QByteArray out;
    switch (column.type) {
    case IntN:
    case FloatN:
    case BitN:
    case DateTimeN:
        out.append(char(value ? value->size() : 0));
        break;
    default:
        if (column.maxBytes == MaxLength) {
            if (!value) {
                AppendLe(out, ~uint64_t(0), 8);
                return out;
            }
            // The whole length, chunks of at most 8000 bytes, and an empty chunk at the end.
            AppendLe(out, uint64_t(value->size()), 8);
            for (qsizetype at = 0; at < value->size(); at += 8000) {
                const QByteArray chunk = value->mid(at, 8000);
                AppendLe(out, uint32_t(chunk.size()), 4);
                out.append(chunk);
            }
            AppendLe(out, 0, 4);
            return out;
        }
        AppendLe(out, value ? uint16_t(value->size()) : 0xFFFF, 2);
        break;
    }
    if (value)
        out.append(*value);
    return out;
}

inline QByteArray ColumnsToken(const std::vector<Column> &columns)
{
    QByteArray token(1, char(0x81));
    AppendLe(token, uint16_t(columns.size()), 2);
    for (const Column &column : columns) {
        AppendLe(token, 0, 4);      // user type
        AppendLe(token, 0x0001, 2); // nullable
        token.append(TypeInfo(column));
        token.append(BVarchar(column.name));
    }
    return token;
}

inline QByteArray RowToken(const std::vector<Column> &columns, const Row &row)
{
    QByteArray token(1, char(0xD1));
    for (size_t i = 0; i < columns.size(); ++i)
        token.append(ValueBytes(columns[i], row.at(i)));
    return token;
}

inline QByteArray DoneToken(uint8_t kind, uint16_t status, uint64_t rows)
{
    QByteArray token(1, char(kind));
    AppendLe(token, status, 2);
    AppendLe(token, 0, 2); // current command
    AppendLe(token, rows, 8);
    return token;
}
inline QByteArray Done(uint16_t status = 0, uint64_t rows = 0) { return DoneToken(0xFD, status, rows); }
inline QByteArray DoneProc(uint16_t status = 0) { return DoneToken(0xFE, status, 0); }
inline QByteArray DoneInProc(uint16_t status = 0, uint64_t rows = 0) { return DoneToken(0xFF, status, rows); }

// An error message (severity 11 and up) or, info = true, an informational one.
inline QByteArray MessageToken(int number, int state, int severity, const QString &text, bool info = false)
{
    QByteArray body;
    AppendLe(body, uint32_t(number), 4);
    body.append(char(state));
    body.append(char(severity));
    body.append(UsVarchar(text));
    body.append(BVarchar(QStringLiteral("endpoint")));
    body.append(BVarchar(QString()));
    AppendLe(body, 1, 4); // line
    QByteArray token(1, char(info ? 0xAB : 0xAA));
    AppendLe(token, uint16_t(body.size()), 2);
    return token + body;
}

inline QByteArray ReturnStatusToken(int32_t status)
{
    QByteArray token(1, char(0x79));
    AppendLe(token, uint32_t(status), 4);
    return token;
}

// typeInfo and value in their wire form (TypeInfo, ValueBytes).
inline QByteArray ReturnValueToken(uint16_t ordinal, const QString &name, const QByteArray &typeInfo, const QByteArray &value)
{
    QByteArray token(1, char(0xAC));
    AppendLe(token, ordinal, 2);
    token.append(BVarchar(name));
    token.append(char(0x01)); // an output parameter
    AppendLe(token, 0, 4);    // user type
    AppendLe(token, 0x0001, 2);
    return token + typeInfo + value;
}

inline QByteArray EnvChangeToken(uint8_t type, const QString &newValue, const QString &oldValue)
{
    const QByteArray body = QByteArray(1, char(type)) + BVarchar(newValue) + BVarchar(oldValue);
    QByteArray token(1, char(0xE3));
    AppendLe(token, uint16_t(body.size()), 2);
    return token + body;
}

inline QByteArray LoginAckToken()
{
    QByteArray body;
    body.append(char(1));                            // SQL interface
    body.append(QByteArray::fromHex("74000004"));    // TDS 7.4
    body.append(BVarchar(QStringLiteral("Microsoft SQL Server")));
    body.append(QByteArray::fromHex("0f0007d0"));    // 15.0.2000
    QByteArray token(1, char(0xAD));
    AppendLe(token, uint16_t(body.size()), 2);
    return token + body;
}

// What the endpoint answers one request with: each statement's tokens and the status and row count
// its DONE carries; for a procedure call, the return status and the output parameters.
struct Reply {
    struct Statement {
        QByteArray tokens;
        uint16_t status = 0;
        uint64_t rows = 0;
    };
    struct Output {
        QString name;        // the parameter's: "@P2", or "@2" for the second of a call's unnamed ones
        QByteArray typeInfo; // wire form
        QByteArray value;    // wire form
        uint16_t ordinal = 0; // its place among the call's parameters, set by the endpoint
    };
    std::vector<Statement> statements;
    std::optional<int32_t> returnStatus;
    std::vector<Output> outputs;

    Reply &operator+=(const Reply &other)
    {
        statements.insert(statements.end(), other.statements.begin(), other.statements.end());
        outputs.insert(outputs.end(), other.outputs.begin(), other.outputs.end());
        if (other.returnStatus)
            returnStatus = other.returnStatus;
        return *this;
    }
    friend Reply operator+(Reply a, const Reply &b) { return a += b; }
    bool Failed() const
    {
        for (const Statement &s : statements) {
            if (s.status & DoneError)
                return true;
        }
        return false;
    }
};

inline Reply Statement(const QByteArray &tokens, uint16_t status = 0, uint64_t rows = 0)
{
    return Reply{{{tokens, status, rows}}, std::nullopt, {}};
}
// A statement that succeeded; rows: the count it reports, if any.
inline Reply Ok(std::optional<uint64_t> rows = std::nullopt)
{
    return Statement({}, rows ? uint16_t(DoneCount) : uint16_t(0), rows.value_or(0));
}
inline Reply Rows(const std::vector<Column> &columns, const std::vector<Row> &rows)
{
    QByteArray tokens = ColumnsToken(columns);
    for (const Row &row : rows)
        tokens.append(RowToken(columns, row));
    return Statement(tokens, DoneCount, rows.size());
}
// A failed statement: the error, and after it the server's "The statement has been terminated."
// where the server sends one.
inline Reply Failed(int number, int severity, const QString &text, bool terminated = false, int state = 1)
{
    QByteArray tokens = MessageToken(number, state, severity, text);
    if (terminated)
        tokens += MessageToken(3621, 0, 0, QStringLiteral("The statement has been terminated."), true);
    return Statement(tokens, DoneError);
}
inline Reply Info(int number, const QString &text)
{
    return Statement(MessageToken(number, 1, 0, text, true));
}
inline Reply ReturnStatus(int32_t status)
{
    Reply reply;
    reply.returnStatus = status;
    return reply;
}
inline Reply Output(const QString &name, const Column &column, const std::optional<QByteArray> &value)
{
    Reply reply;
    reply.outputs.push_back({name, TypeInfo(column), ValueBytes(column, value)});
    return reply;
}

// The reply to a batch: one DONE per statement, all but the last marked "more".
inline QByteArray FrameBatch(const Reply &reply)
{
    if (reply.statements.empty())
        return Done();
    QByteArray tokens;
    for (size_t i = 0; i < reply.statements.size(); ++i) {
        const Reply::Statement &s = reply.statements[i];
        const bool last = i + 1 == reply.statements.size();
        tokens += s.tokens + Done(uint16_t(s.status | (last ? 0 : DoneMore)), s.rows);
    }
    return tokens;
}

// The reply to a procedure call. handle: the prepared handle that sp_prepare and sp_prepexec
// give back as their first parameter, ahead of any result. The outputs go after the return
// status, in the order of the call's parameters.
inline QByteArray FrameRpc(const Reply &reply, std::optional<int32_t> handle = std::nullopt)
{
    QByteArray tokens;
    if (handle)
        tokens += ReturnValueToken(0, QString(), TypeInfo(Int(QString())), ValueBytes(Int(QString()), IntBytes(*handle)));
    for (const Reply::Statement &s : reply.statements)
        tokens += s.tokens + DoneInProc(uint16_t(s.status | DoneMore), s.rows);
    tokens += ReturnStatusToken(reply.returnStatus.value_or(0));
    for (const Reply::Output &output : reply.outputs)
        tokens += ReturnValueToken(output.ordinal, output.name, output.typeInfo, output.value);
    return tokens + DoneProc(reply.Failed() ? DoneError : 0);
}

} // namespace Tds
