#include "data/Transaction.h"

#include "data/ADOConnection.h"
#include "base/Exception.h"

TTransaction::TTransaction(TADOConnection &connection, Mode mode) : m_connection(connection), m_generation(0)
{
    if (connection.InTransaction())
        throw EDatabaseError(QStringLiteral("连接上已有一个事务"));
    connection.Open();
    connection.Provider().BeginTransaction(mode);
    m_generation = connection.Generation();
    connection.m_inTransaction = true;
    m_active = true;
}

TTransaction::~TTransaction() noexcept
{
    if (!m_active || m_connection.Generation() != m_generation)
        return;
    try {
        RollbackOrClose();
    } catch (...) {
        // A destructor cannot report; the connection is closed, which ended the transaction.
    }
}

void TTransaction::RollbackOrClose()
{
    m_connection.m_inTransaction = false;
    try {
        m_connection.Provider().RollbackTransaction();
    } catch (...) {
        // The transaction may still be open on the server, holding its locks and the
        // application lock: closing the connection makes the server end it. The next use of the
        // connection opens a new one.
        m_connection.Close();
        throw;
    }
}

IProvider &TTransaction::ActiveProvider()
{
    if (!m_active)
        throw EDatabaseError(QStringLiteral("事务已经结束"));
    if (m_connection.Generation() != m_generation)
        throw EDatabaseError(QStringLiteral("事务所在的连接已关闭，其中的修改已回滚"));
    return m_connection.Provider();
}

void TTransaction::Commit()
{
    IProvider &provider = ActiveProvider();
    provider.CommitTransaction();
    m_active = false;
    m_connection.m_inTransaction = false;
}

void TTransaction::Rollback()
{
    if (!m_active)
        throw EDatabaseError(QStringLiteral("事务已经结束"));
    m_active = false;
    if (m_connection.Generation() != m_generation)
        return;
    RollbackOrClose();
}

void TTransaction::LockResource(const QString &name)
{
    ActiveProvider().LockResource(name);
}
