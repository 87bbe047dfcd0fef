#pragma once
// The one error hierarchy of the program. Every error that the program raises derives from
// Exception; the window shows any of them through the default exception display, and the
// headless command prints them.
#include <QString>
#include <cstdint>
#include <exception>

class Exception : public std::exception {
public:
    explicit Exception(QString message) : m_message(std::move(message)), m_utf8(m_message.toUtf8()) {}
    const QString &Message() const noexcept { return m_message; }
    const char *what() const noexcept override { return m_utf8.constData(); }

private:
    QString m_message;
    QByteArray m_utf8;
};

// The silent exception: it unwinds a handler and is never shown.
class EAbort : public Exception {
public:
    explicit EAbort(QString message = QStringLiteral("操作已中止")) : Exception(std::move(message)) {}
};

// A failure reported by the database provider. It carries the provider's result code (an
// HRESULT) so that callers can tell the generic failure 0x80004005 apart, and the backend's own
// diagnostics as separate fields, each empty when the backend gave none.
class EOleException : public Exception {
public:
    EOleException(QString message, uint32_t errorCode, int nativeError = 0, QString sqlState = {})
        : Exception(std::move(message)), m_errorCode(errorCode), m_nativeError(nativeError),
          m_sqlState(std::move(sqlState)) {}
    uint32_t ErrorCode() const noexcept { return m_errorCode; }
    // The backend's error number: a SQL Server message number (a FreeTDS client message number for
    // a failure on the client side) or a SQLite result code, extended where SQLite gave one; 0 when
    // there is none.
    int NativeError() const noexcept { return m_nativeError; }
    // The five-character SQLSTATE of an ODBC diagnostic; empty when the backend gave none (SQLite
    // never does).
    const QString &SqlState() const noexcept { return m_sqlState; }

private:
    uint32_t m_errorCode;
    int m_nativeError;
    QString m_sqlState;
};

// A driver that a provider needs is not installed. The rest of the program works without it; only
// a connection through that driver fails, with a message naming the package to install.
class EDriverMissing : public EOleException {
public:
    EDriverMissing(QString message, QString driver)
        : EOleException(std::move(message), 0x80004005u /* ResultCode::Fail */), m_driver(std::move(driver)) {}
    const QString &Driver() const noexcept { return m_driver; }

private:
    QString m_driver;
};

// An error of the data-set components themselves: no such column, empty statement, bad value.
class EDatabaseError : public Exception {
public:
    using Exception::Exception;
};

// A value that cannot be converted to the type asked for.
class EConvertError : public Exception {
public:
    using Exception::Exception;
};

namespace ResultCode {
constexpr uint32_t Fail = 0x80004005u;             // no connection, lost, I/O, busy, locked, disk full, corrupt
constexpr uint32_t Syntax = 0x80040E14u;           // syntax error, unknown column, other statement errors
constexpr uint32_t UnknownTable = 0x80040E37u;
constexpr uint32_t Conversion = 0x80040E07u;       // value that cannot be converted, text that is no date
constexpr uint32_t Constraint = 0x80040E2Fu;
constexpr uint32_t Timeout = 0x80040E31u;
}
