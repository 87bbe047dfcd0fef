#include "data/OdbcProvider.h"

#include "data/OdbcStatement.h"
#include "data/ProviderErrors.h"
#include "data/ResultFetch.h"
#include "data/SqlIdentifiers.h"

#include <QSqlError>

namespace {

// How long LockResource waits for another writer, as a statement's default time-out does.
constexpr int ApplicationLockTimeoutMs = 30000;

std::unique_ptr<QSqlQuery> NewStatement(const QSqlDatabase &db)
{
    auto query = std::make_unique<QSqlQuery>(db);
    query->setForwardOnly(true);
    query->setNumericalPrecisionPolicy(QSql::LowPrecisionDouble);
    return query;
}

// A batch of several statements gives a row count before its result set; skip to the rows.
bool MoveToResultSet(QSqlQuery &query)
{
    while (!query.isSelect()) {
        if (!query.nextResult())
            return false;
    }
    return true;
}

} // namespace

TOdbcProvider::TOdbcProvider(const ProviderTarget &target)
    : m_connection(QStringLiteral("QODBC")), m_db(m_connection.Database())
{
    if (!OdbcDriverRegistered(target.odbcDriver))
        throw EOleException(QStringLiteral("The ODBC driver \"%1\" is not registered with unixODBC. Install the Debian "
                                           "package tdsodbc and register it (scripts/setup does both).")
                                .arg(target.odbcDriver),
                            ResultCode::Fail);
    m_db.setDatabaseName(target.odbcConnectString);
    m_db.setPassword(target.odbcLogin);
    // ODBC 3 states: FreeTDS reports a time-out as HYT00 only to an ODBC 3 environment.
    m_db.setConnectOptions(QStringLiteral("SQL_ATTR_LOGIN_TIMEOUT=%1;SQL_ATTR_ODBC_VERSION=SQL_OV_ODBC3").arg(target.loginTimeoutSeconds));
    if (!m_db.open())
        throw SqlServerError(m_db.lastError());
}

TOdbcProvider::~TOdbcProvider() = default;

void TOdbcProvider::RunPlain(const QString &sql)
{
    const auto query = NewStatement(m_db);
    if (!query->exec(sql))
        throw SqlServerError(query->lastError());
}

ResultSet TOdbcProvider::Execute(const QString &sql)
{
    const auto query = NewStatement(m_db);
    if (!query->exec(sql))
        throw SqlServerError(query->lastError());
    ResultSet result;
    if (!ReadAllRows(*query, result))
        throw SqlServerError(query->lastError());
    return result;
}

std::shared_ptr<const TableInfo> TOdbcProvider::DescribeTable(const QString &table)
{
    const QString key = table.toLower();
    if (const auto found = m_tables.constFind(key); found != m_tables.constEnd())
        return found.value();

    const auto query = NewStatement(m_db);
    query->prepare(QStringLiteral(
        "SELECT c.name, TYPE_NAME(c.system_type_id), c.is_identity FROM sys.columns c "
        "WHERE c.object_id = OBJECT_ID(?) ORDER BY c.column_id"));
    query->addBindValue(table);
    if (!query->exec())
        throw SqlServerError(query->lastError());
    auto info = std::make_shared<TableInfo>();
    info->name = table;
    while (query->next()) {
        ColumnInfo column;
        column.name = query->value(0).toString();
        column.declaredType = query->value(1).toString();
        column.kind = ClassifyDeclaredType(column.declaredType);
        if (query->value(2).toInt() != 0)
            info->identityColumn = column.name;
        info->columns.push_back(std::move(column));
    }
    if (query->lastError().isValid())
        throw SqlServerError(query->lastError());
    if (info->columns.empty())
        throw EOleException(QStringLiteral("Invalid object name '%1'.").arg(table), ResultCode::UnknownTable,
                            QStringLiteral("208"));
    m_tables.insert(key, info);
    return info;
}

QSqlQuery &TOdbcProvider::InsertStatement(const TableInfo &table, const QStringList &columns)
{
    const QString key = ColumnSetKey(table.name, columns);
    auto found = m_insertStatements.find(key);
    if (found != m_insertStatements.end())
        return *found->second;

    QString sql = QStringLiteral("SET NOCOUNT ON; ") + InsertStatementText(table.name, columns, QuoteIdentifierBracket);
    // bigint: an identity beyond the 32-bit range must not fail the cast after the row is stored.
    sql += QStringLiteral("; SELECT CAST(SCOPE_IDENTITY() AS bigint)");
    auto statement = NewStatement(m_db);
    if (!statement->prepare(sql))
        throw SqlServerError(statement->lastError());
    return *m_insertStatements.emplace(key, std::move(statement)).first->second;
}

QVariant TOdbcProvider::InsertRow(const TableInfo &table, const QStringList &columns, const QVector<QVariant> &values)
{
    QSqlQuery &statement = InsertStatement(table, columns);
    for (int i = 0; i < columns.size(); ++i)
        statement.bindValue(i, values.at(i));
    if (!statement.exec()) {
        const QSqlError error = statement.lastError();
        statement.finish();
        throw SqlServerError(error);
    }
    QVariant key;
    // SCOPE_IDENTITY() is NULL when the table generates no key; that must stay NULL, not become 0.
    if (MoveToResultSet(statement) && statement.next() && !table.identityColumn.isEmpty()
        && !statement.value(0).isNull())
        key = QVariant(statement.value(0).toLongLong());
    const QSqlError error = statement.lastError();
    statement.finish();
    if (error.isValid())
        throw SqlServerError(error);
    return key;
}

void TOdbcProvider::BeginTransaction(TransactionMode)
{
    // Both modes take locks as statements need them; writers meet at LockResource.
    RunPlain(QStringLiteral("BEGIN TRANSACTION"));
}

void TOdbcProvider::CommitTransaction()
{
    RunPlain(QStringLiteral("COMMIT TRANSACTION"));
}

void TOdbcProvider::RollbackTransaction()
{
    RunPlain(QStringLiteral("IF @@TRANCOUNT > 0 ROLLBACK TRANSACTION"));
}

void TOdbcProvider::LockResource(const QString &name)
{
    const auto query = NewStatement(m_db);
    query->prepare(QStringLiteral(
        "SET NOCOUNT ON; DECLARE @result int; "
        "EXEC @result = sp_getapplock @Resource = ?, @LockMode = 'Exclusive', @LockOwner = 'Transaction', "
        "@LockTimeout = %1; SELECT @result").arg(ApplicationLockTimeoutMs));
    query->addBindValue(name);
    if (!query->exec())
        throw SqlServerError(query->lastError());
    if (!MoveToResultSet(*query) || !query->next()) {
        if (query->lastError().isValid())
            throw SqlServerError(query->lastError());
        throw EOleException(QStringLiteral("sp_getapplock gave no result for the lock '%1'").arg(name), ResultCode::Fail);
    }
    const int result = query->value(0).toInt();
    if (result == -1)
        throw EOleException(QStringLiteral("Timed out waiting for the lock '%1'").arg(name), ResultCode::Timeout);
    if (result < 0)
        throw EOleException(QStringLiteral("The lock '%1' was refused (sp_getapplock returned %2)").arg(name).arg(result),
                            ResultCode::Fail);
}
