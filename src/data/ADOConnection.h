#pragma once
// The connection to the venue database. Its connection string is of OLE DB form; the provider
// named there decides the backend (see ProviderTarget.h). Opened and closed explicitly or by the
// first query that needs it; closed when destroyed.
#include <QString>
#include <memory>

class IProvider;

class TADOConnection {
public:
    TADOConnection();
    explicit TADOConnection(const QString &connectionString);
    ~TADOConnection();
    TADOConnection(const TADOConnection &) = delete;
    TADOConnection &operator=(const TADOConnection &) = delete;

    // False also for a backend connection that the server or the network dropped.
    bool Connected() const;
    // true opens with the current connection string; false closes. Nothing when already so.
    void SetConnected(bool connected);
    // Nothing when open; a backend connection that was dropped is closed and opened anew (outside
    // a transaction). Throws EOleException for a connection that cannot be made, EDatabaseError
    // for an unreadable connection string.
    void Open();
    void Close();

    const QString &ConnectionString() const;
    // Throws EDatabaseError while the connection is open.
    void SetConnectionString(const QString &connectionString);

    // The open backend; throws EDatabaseError when the connection is closed.
    IProvider &Provider();

    // Counts every open and close, so that a transaction can tell whether the backend connection
    // it began on is still the one in use.
    quint64 Generation() const { return m_generation; }
    bool InTransaction() const { return m_inTransaction; }

private:
    friend class TTransaction;

    QString m_connectionString;
    std::unique_ptr<IProvider> m_provider;
    quint64 m_generation = 0;
    bool m_inTransaction = false;
};
