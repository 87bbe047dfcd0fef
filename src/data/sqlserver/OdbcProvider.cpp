#include "data/sqlserver/OdbcProvider.h"

#include "data/SqlIdentifiers.h"
#include "data/SqlTokenizer.h"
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

// The table of "SELECT TOP 0 * FROM table": a statement that asks for a table's columns and no
// row, which the table's description answers without a round trip (sys.columns lists the columns
// in the order of *). Nothing for any other statement.
std::optional<QString> EmptySelectTable(const QString &sql)
{
    QList<SqlToken> code;
    for (const SqlToken &token : TokenizeSql(sql)) {
        if (!token.IsTrivia())
            code << token;
    }
    if (!code.isEmpty() && code.back().Is(SqlTokenKind::Operator, u";"))
        code.removeLast();
    const bool shape = code.size() == 6 && code[0].Is(SqlTokenKind::Identifier, u"SELECT") && code[1].Is(SqlTokenKind::Identifier, u"TOP")
                       && code[2].Is(SqlTokenKind::Number, u"0") && code[3].Is(SqlTokenKind::Operator, u"*")
                       && code[4].Is(SqlTokenKind::Identifier, u"FROM")
                       && (code[5].kind == SqlTokenKind::Identifier || code[5].kind == SqlTokenKind::QuotedIdentifier);
    if (!shape || !code[5].terminated)
        return std::nullopt;
    const QString &name = code[5].text;
    if (code[5].kind != SqlTokenKind::QuotedIdentifier)
        return name;
    // A quoted name with its closing mark doubled inside goes the long way.
    const QString inner = name.mid(1, name.size() - 2);
    return inner.contains(name.back()) ? std::nullopt : std::optional<QString>(inner);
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
      m_connection(m_target.connectString, m_target.loginTimeoutSeconds),
      m_inserts([this] { return NewOdbcStatement(); })
{
}

TOdbcProvider::~TOdbcProvider() = default;

std::unique_ptr<TOdbcStatement> TOdbcProvider::NewOdbcStatement()
{
    return std::make_unique<TOdbcStatement>(m_connection.Handle(), m_target.statementTimeoutSeconds, &m_watchdog, &m_lost);
}

ResultSet TOdbcProvider::RunStatement(const QString &sql)
{
    if (const std::optional<QString> table = EmptySelectTable(sql)) {
        ResultSet empty;
        empty.returnsRows = true;
        for (const ColumnInfo &column : DescribeTable(*table)->columns)
            empty.columns << column.name;
        return empty;
    }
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
    m_inserts.SetCodePageColumns(table, codePageColumns);
    return info;
}

QVariant TOdbcProvider::RunInsert(const TableInfo &table, const QStringList &columns, const QVector<QVariant> &values)
{
    return m_inserts.Insert(table, columns, values);
}

PostedRow TOdbcProvider::PostRow(const TableInfo &table, const QStringList &columns, const QVector<QVariant> &values)
{
    // Outside a transaction nothing would send a gathered row before the connection closes.
    if (!InTransaction())
        return TProviderBase::PostRow(table, columns, values);
    return PostedRow{QVariant(), m_inserts.Post(table, columns, values)};
}

QVariant TOdbcProvider::PostedRowKey(quint64 ticket)
{
    return m_inserts.Key(ticket);
}

void TOdbcProvider::SendPostedRows()
{
    m_inserts.Flush();
}

void TOdbcProvider::DropPostedRows()
{
    m_inserts.Drop();
}

std::optional<TextCollation> TOdbcProvider::DatabaseCollation()
{
    SendPostedRows();
    const ResultSet result = RunStatement(QStringLiteral(
        "SELECT CONVERT(nvarchar(128), DATABASEPROPERTYEX(DB_NAME(), 'Collation')), "
        "CONVERT(int, COLLATIONPROPERTY(CONVERT(nvarchar(128), DATABASEPROPERTYEX(DB_NAME(), 'Collation')), 'CodePage'))"));
    if (result.rows.empty() || result.rows.front().size() < 2 || result.rows.front().at(0).isNull())
        return std::nullopt;
    return TextCollation{result.rows.front().at(0).toString(), result.rows.front().at(1).toInt()};
}

bool TOdbcProvider::Lost() const
{
    return m_lost || m_connection.Dead();
}

void TOdbcProvider::LockResource(const QString &name)
{
    SendPostedRows();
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
