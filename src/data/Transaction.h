#pragma once
// A transaction on a connection: begun by the constructor, ended explicitly by Commit or Rollback,
// rolled back by the destructor when it was not ended. Queries of the same connection run inside it.
#include "data/Provider.h"

#include <QString>

class TADOConnection;

class TTransaction {
public:
    using Mode = TransactionMode;

    // Opens a closed connection first. Immediate takes the write lock at once: on SQLite it waits
    // up to the busy time-out for another writer, then fails with 0x80004005. Throws
    // EDatabaseError when the connection already has a transaction.
    TTransaction(TADOConnection &connection, Mode mode);
    ~TTransaction() noexcept;
    TTransaction(const TTransaction &) = delete;
    TTransaction &operator=(const TTransaction &) = delete;

    // Throws EDatabaseError when already ended or when the connection was closed meanwhile.
    void Commit();
    // Ends the transaction without its changes, for a caller that must release the write lock
    // before it reports. When the connection was closed meanwhile, closing has already rolled
    // back and nothing is left to do. Throws EDatabaseError when already ended and the backend's
    // error when it refuses, after closing the connection; the transaction counts as ended either
    // way. The destructor closes the connection in the same case.
    void Rollback();
    // An exclusive lock named `name` held until the transaction ends (SQL Server); nothing on
    // SQLite, where an immediate transaction already holds the write lock.
    void LockResource(const QString &name);

private:
    IProvider &ActiveProvider();
    // Rolls back; when the backend refuses, closes the connection and rethrows.
    void RollbackOrClose();

    TADOConnection &m_connection;
    quint64 m_generation;
    bool m_active = false;
};
