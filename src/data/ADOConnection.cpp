#include "data/ADOConnection.h"

#include "base/Exception.h"
#include "data/Backends.h"
#include "data/Provider.h"

TADOConnection::TADOConnection() = default;

TADOConnection::TADOConnection(const QString &connectionString) : m_connectionString(connectionString) {}

TADOConnection::~TADOConnection()
{
    Close();
}

bool TADOConnection::Connected() const
{
    return m_provider != nullptr && !m_provider->Lost();
}

void TADOConnection::SetConnected(bool connected)
{
    if (connected)
        Open();
    else
        Close();
}

void TADOConnection::Open()
{
    // A backend connection that the server or the network dropped is opened anew with the same
    // string, but not under a transaction that began on it: that one fails until it ends.
    if (m_provider && m_provider->Lost() && !m_inTransaction)
        Close();
    if (m_provider)
        return;
    m_provider = OpenBackend(m_connectionString);
    ++m_generation;
}

void TADOConnection::Close()
{
    if (!m_provider)
        return;
    // Closing the backend connection ends an open transaction with a rollback.
    m_provider.reset();
    m_inTransaction = false;
    ++m_generation;
}

const QString &TADOConnection::ConnectionString() const
{
    return m_connectionString;
}

void TADOConnection::SetConnectionString(const QString &connectionString)
{
    if (m_provider)
        throw EDatabaseError(QStringLiteral("连接已打开，不能更改连接字符串"));
    m_connectionString = connectionString;
}

IProvider &TADOConnection::Provider()
{
    if (!m_provider)
        throw EDatabaseError(QStringLiteral("数据库连接已关闭"));
    return *m_provider;
}
