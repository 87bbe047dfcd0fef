#include "data/sqlserver/OdbcProvider.h"

#include "data/SqlIdentifiers.h"
#include "data/sqlserver/OdbcDrivers.h"

namespace {

// How long LockResource waits for another writer: less than the statement that asks may take.
constexpr int ApplicationLockTimeoutMs = 25000;

constexpr int InvalidObjectName = 208; // SQL Server's message number for an unknown table

// Types that keep text in the code page of their collation rather than in UTF-16.
bool HoldsCodePageText(const QString &type)
{
    return type.compare(QLatin1String("varchar"), Qt::CaseInsensitive) == 0 || type.compare(QLatin1String("char"), Qt::CaseInsensitive) == 0
           || type.compare(QLatin1String("text"), Qt::CaseInsensitive) == 0;
}

// A collation name as sys.columns gives it; it goes into the statement text, so nothing else may.
bool IsCollationName(const QString &name)
{
    if (name.isEmpty())
        return false;
    for (const QChar c : name) {
        if (!(c.isLetterOrNumber() && c.unicode() < 128) && c != u'_')
            return false;
    }
    return true;
}

// The target, once its driver is known to be there: without it the connect would fail with the
// driver manager's message, which names no package.
const SqlServerTarget &WithRegisteredDriver(const SqlServerTarget &target)
{
    RequireSqlServerDriver(target.driver);
    return target;
}

} // namespace

// Both begin texts are the same: locks are taken as statements need them, and writers meet at
// LockResource.
TOdbcProvider::TOdbcProvider(const SqlServerTarget &target)
    : TProviderBase({QStringLiteral("BEGIN TRANSACTION"), QStringLiteral("BEGIN TRANSACTION"), QStringLiteral("COMMIT TRANSACTION"),
                     QStringLiteral("IF @@TRANCOUNT > 0 ROLLBACK TRANSACTION")}),
      m_target(WithRegisteredDriver(target)),
      m_connection(m_target.connectString, m_target.loginTimeoutSeconds)
{
}

TOdbcProvider::~TOdbcProvider() = default;

std::unique_ptr<TOdbcStatement> TOdbcProvider::NewOdbcStatement()
{
    return std::make_unique<TOdbcStatement>(m_connection.Handle(), m_target.statementTimeoutSeconds);
}

ResultSet TOdbcProvider::RunStatement(const QString &sql)
{
    const auto statement = NewOdbcStatement();
    statement->ExecuteDirect(sql);
    return statement->ReadAll();
}

std::shared_ptr<TableInfo> TOdbcProvider::ReadTableInfo(const QString &table)
{
    const auto statement = NewOdbcStatement();
    statement->ExecuteDirect(QStringLiteral("SELECT c.name, TYPE_NAME(c.system_type_id), c.is_identity, c.collation_name "
                                            "FROM sys.columns c WHERE c.object_id = OBJECT_ID(?) ORDER BY c.column_id"),
                             {table});
    const ResultSet rows = statement->ReadAll();
    auto info = std::make_shared<TableInfo>();
    info->name = table;
    QHash<QString, QString> codePageColumns;
    for (const QVector<QVariant> &row : rows.rows) {
        ColumnInfo column;
        column.name = row.at(0).toString();
        column.declaredType = row.at(1).toString();
        column.kind = ClassifyDeclaredType(column.declaredType);
        // A table has at most one identity column.
        if (row.at(2).toInt() != 0)
            info->identityColumn = column.name;
        const QString collation = row.value(3).toString();
        if (HoldsCodePageText(column.declaredType) && IsCollationName(collation))
            codePageColumns.insert(column.name.toLower(), collation);
        info->columns.push_back(std::move(column));
    }
    if (info->columns.empty())
        throw EOleException(QStringLiteral("Invalid object name '%1'.").arg(table), ResultCode::UnknownTable,
                            InvalidObjectName, QStringLiteral("42S02"));
    m_codePageColumns.insert(table.toLower(), codePageColumns);
    return info;
}

TOdbcProvider::InsertPlan TOdbcProvider::PlanInsert(const QString &table, const QStringList &columns) const
{
    const QHash<QString, QString> codePageColumns = m_codePageColumns.value(table.toLower());
    InsertPlan plan;
    QStringList declarations;
    QStringList checks;
    QStringList valueTexts;
    for (int i = 0; i < columns.size(); ++i) {
        const QString collation = codePageColumns.value(columns.at(i).toLower());
        if (collation.isEmpty())
            continue;
        const QString variable = QStringLiteral("@t%1").arg(i);
        declarations << variable + QStringLiteral(" nvarchar(max) = ?");
        plan.parameterOrder.push_back(i);
        // The text as the column would keep it, read back: where the column's code page has no
        // character for one, SQL Server puts '?' in its place, silently.
        checks << QStringLiteral("IF %1 IS NOT NULL AND CAST(CAST(%1 COLLATE %2 AS varchar(max)) AS nvarchar(max)) "
                                 "COLLATE Latin1_General_BIN2 <> %1 COLLATE Latin1_General_BIN2 SELECT CAST(NULL AS bigint), N'%3'")
                      .arg(variable, collation, QString(columns.at(i)).replace(QLatin1Char('\''), QLatin1String("''")));
    }
    QStringList quoted;
    for (int i = 0; i < columns.size(); ++i) {
        quoted << QuoteIdentifierBracket(columns.at(i));
        if (codePageColumns.contains(columns.at(i).toLower())) {
            valueTexts << QStringLiteral("@t%1").arg(i);
        } else {
            valueTexts << QStringLiteral("?");
            plan.parameterOrder.push_back(i);
        }
    }
    const QString insert = columns.isEmpty()
                               ? InsertStatementText(table, columns, QuoteIdentifierBracket)
                               : QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
                                     .arg(QuoteIdentifierBracket(table), quoted.join(QLatin1Char(',')), valueTexts.join(QLatin1Char(',')));
    // bigint: an identity beyond the 32-bit range must not fail the cast after the row is stored.
    const QString stored = insert + QStringLiteral("; SELECT CAST(SCOPE_IDENTITY() AS bigint), CAST(NULL AS nvarchar(128))");
    if (checks.isEmpty()) {
        plan.sql = QStringLiteral("SET NOCOUNT ON; ") + stored;
        return plan;
    }
    plan.sql = QStringLiteral("SET NOCOUNT ON; DECLARE ") + declarations.join(QStringLiteral(", ")) + QStringLiteral("; ")
               + checks.join(QStringLiteral(" ELSE ")) + QStringLiteral(" ELSE BEGIN ") + stored + QStringLiteral(" END");
    return plan;
}

QVariant TOdbcProvider::RunInsert(const TableInfo &table, const QStringList &columns, const QVector<QVariant> &values)
{
    PreparedInsert &insert = m_inserts.Find(table.name, columns, [&] {
        PreparedInsert prepared{NewOdbcStatement(), PlanInsert(table.name, columns)};
        prepared.statement->Prepare(prepared.plan.sql);
        return prepared;
    });
    TOdbcStatement &statement = *insert.statement;
    QVector<QVariant> bound;
    bound.reserve(values.size());
    for (const int i : insert.plan.parameterOrder)
        bound << values.at(i);
    try {
        statement.Execute(bound);
        QVariant generated;
        if (statement.MoveToResultSet() && statement.Fetch()) {
            const QVariant refusedColumn = statement.Value(1);
            if (!refusedColumn.isNull()) {
                throw EOleException(QStringLiteral("列“%1”的文本含有该列代码页无法保存的字符，这一行没有写入。")
                                        .arg(refusedColumn.toString()),
                                    ResultCode::Conversion, 0, QStringLiteral("22018"));
            }
            // SCOPE_IDENTITY() is NULL when the table generates no key; that must stay NULL, not become 0.
            const QVariant value = statement.Value(0);
            if (!table.identityColumn.isEmpty() && !value.isNull())
                generated = QVariant(value.toLongLong());
        }
        statement.CloseResults();
        return generated;
    } catch (...) {
        // The failed batch may still hold results, and with them the connection's one result
        // stream: the statement goes, its handle freed with whatever it held, and the next insert
        // prepares a fresh one.
        m_inserts.DropLast();
        throw;
    }
}

void TOdbcProvider::LockResource(const QString &name)
{
    const auto statement = NewOdbcStatement();
    statement->ExecuteDirect(QStringLiteral(
                                 "SET NOCOUNT ON; DECLARE @result int; "
                                 "EXEC @result = sp_getapplock @Resource = ?, @LockMode = 'Exclusive', @LockOwner = 'Transaction', "
                                 "@LockTimeout = %1; SELECT @result")
                                 .arg(ApplicationLockTimeoutMs),
                             {name});
    const ResultSet answer = statement->ReadAll();
    if (answer.rows.empty() || answer.rows.front().isEmpty())
        throw EOleException(QStringLiteral("sp_getapplock 没有给出锁“%1”的结果").arg(name), ResultCode::Fail);
    const int result = answer.rows.front().front().toInt();
    if (result == -1)
        throw EOleException(QStringLiteral("等待锁“%1”超时").arg(name), ResultCode::Timeout);
    if (result < 0)
        throw EOleException(QStringLiteral("锁“%1”被拒绝(sp_getapplock 返回 %2)").arg(name).arg(result),
                            ResultCode::Fail);
}
