#include "data/OdbcProvider.h"

#include "data/OdbcStatement.h"
#include "data/ProviderErrors.h"
#include "data/SqlIdentifiers.h"

namespace {

// How long LockResource waits for another writer, as a statement's default time-out does.
constexpr int ApplicationLockTimeoutMs = 30000;

constexpr int InvalidObjectName = 208; // SQL Server's message number for an unknown table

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
    // Both begin texts are the same: locks are taken as statements need them, and writers meet at
    // LockResource.
    : TQtSqlProvider(QStringLiteral("QODBC"),
                     {QStringLiteral("BEGIN TRANSACTION"), QStringLiteral("BEGIN TRANSACTION"),
                      QStringLiteral("COMMIT TRANSACTION"), QStringLiteral("IF @@TRANCOUNT > 0 ROLLBACK TRANSACTION")})
{
    if (!OdbcDriverRegistered(target.odbcDriver))
        throw EOleException(QStringLiteral("The ODBC driver \"%1\" is not registered with unixODBC. Install the Debian "
                                           "package tdsodbc and register it (scripts/setup does both).")
                                .arg(target.odbcDriver),
                            ResultCode::Fail);
    QSqlDatabase &db = Database();
    db.setDatabaseName(target.odbcConnectString);
    db.setPassword(target.odbcLogin);
    // ODBC 3 states: FreeTDS reports a time-out as HYT00 only to an ODBC 3 environment.
    db.setConnectOptions(QStringLiteral("SQL_ATTR_LOGIN_TIMEOUT=%1;SQL_ATTR_ODBC_VERSION=SQL_OV_ODBC3").arg(target.loginTimeoutSeconds));
    if (!db.open())
        throw Error(db.lastError());
}

TOdbcProvider::~TOdbcProvider() = default;

EOleException TOdbcProvider::Error(const QSqlError &error) const
{
    return SqlServerError(error);
}

std::shared_ptr<TableInfo> TOdbcProvider::ReadTableInfo(const QString &table)
{
    std::vector<size_t> identityColumns;
    auto info = ReadColumns(QStringLiteral("SELECT c.name, TYPE_NAME(c.system_type_id), c.is_identity FROM sys.columns c "
                                           "WHERE c.object_id = OBJECT_ID(?) ORDER BY c.column_id"),
                            table, identityColumns);
    if (info->columns.empty())
        throw EOleException(QStringLiteral("Invalid object name '%1'.").arg(table), ResultCode::UnknownTable,
                            InvalidObjectName);
    // A table has at most one identity column.
    if (!identityColumns.empty())
        info->identityColumn = info->columns.at(identityColumns.back()).name;
    return info;
}

QString TOdbcProvider::InsertSql(const QString &table, const QStringList &columns) const
{
    // bigint: an identity beyond the 32-bit range must not fail the cast after the row is stored.
    return QStringLiteral("SET NOCOUNT ON; ") + InsertStatementText(table, columns, QuoteIdentifierBracket)
           + QStringLiteral("; SELECT CAST(SCOPE_IDENTITY() AS bigint)");
}

QVariant TOdbcProvider::InsertedKey(QSqlQuery &statement, const TableInfo &table)
{
    // SCOPE_IDENTITY() is NULL when the table generates no key; that must stay NULL, not become 0.
    if (MoveToResultSet(statement) && statement.next() && !table.identityColumn.isEmpty()
        && !statement.value(0).isNull())
        return QVariant(statement.value(0).toLongLong());
    return QVariant();
}

void TOdbcProvider::LockResource(const QString &name)
{
    const auto query = NewStatement();
    query->prepare(QStringLiteral(
        "SET NOCOUNT ON; DECLARE @result int; "
        "EXEC @result = sp_getapplock @Resource = ?, @LockMode = 'Exclusive', @LockOwner = 'Transaction', "
        "@LockTimeout = %1; SELECT @result").arg(ApplicationLockTimeoutMs));
    query->addBindValue(name);
    if (!query->exec())
        throw Error(query->lastError());
    if (!MoveToResultSet(*query) || !query->next()) {
        if (query->lastError().isValid())
            throw Error(query->lastError());
        throw EOleException(QStringLiteral("sp_getapplock gave no result for the lock '%1'").arg(name), ResultCode::Fail);
    }
    const int result = query->value(0).toInt();
    if (result == -1)
        throw EOleException(QStringLiteral("Timed out waiting for the lock '%1'").arg(name), ResultCode::Timeout);
    if (result < 0)
        throw EOleException(QStringLiteral("The lock '%1' was refused (sp_getapplock returned %2)").arg(name).arg(result),
                            ResultCode::Fail);
}
