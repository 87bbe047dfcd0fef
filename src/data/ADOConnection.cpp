#include "data/ADOConnection.h"

#include "data/ConnectionString.h"
#include "base/Exception.h"
#include "data/sqlserver/OdbcProvider.h"
#include "data/ProviderTarget.h"
#include "data/sqlite/SqliteProvider.h"

namespace {

std::unique_ptr<IProvider> OpenProvider(const QString &connectionString)
{
    const ProviderTarget target = ResolveProvider(TConnectionString::Parse(connectionString));
    switch (target.kind) {
    case ProviderTarget::Kind::Sqlite:
        return std::make_unique<TSqliteProvider>(target);
    case ProviderTarget::Kind::SqlServer:
        return std::make_unique<TOdbcProvider>(target);
    }
    throw EOleException(QStringLiteral("未知的数据提供程序"), ResultCode::Fail);
}

} // namespace

TADOConnection::TADOConnection() = default;

TADOConnection::TADOConnection(const QString &connectionString) : m_connectionString(connectionString) {}

TADOConnection::~TADOConnection()
{
    Close();
}

bool TADOConnection::Connected() const
{
    return m_provider != nullptr;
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
    if (m_provider)
        return;
    m_provider = OpenProvider(m_connectionString);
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
