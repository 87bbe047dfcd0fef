#pragma once
// Real answers for the TDS endpoint: each client connection gets a session that runs what the
// SQL Server backend sends on a SQLite venue file, through the program's own SQLite backend and
// dialect, so that a whole generation can run through FreeTDS and write its documents.
//
// It reads the T-SQL the backend writes, not T-SQL at large: statements separated by ";",
// SET NOCOUNT, DECLARE with a value, IF ... ELSE with BEGIN ... END blocks, transactions,
// EXEC @r = sp_getapplock (always granted: SQLite's write lock already keeps writers apart),
// INSERT ... VALUES with one or more rows (through the backend's insert, so date columns and
// keys behave as they do there), SCOPE_IDENTITY(), @@TRANCOUNT, the sys.columns query, and any
// other statement with its parameters put in as literals. Column types are those of the SQL
// Server schema (db/sqlserver/venue.sql) where it has the table; an IF whose condition holds
// COLLATE is the backend's code page check, true when the variable's text has a character
// that code page 936 lacks. A failure is answered with the SQL Server message number of its
// result code.
#include "support/TdsEndpoint.h"

#include "base/Exception.h"
#include "data/ADOConnection.h"
#include "data/Provider.h"
#include "data/SqlScript.h"
#include "data/SqlTokenizer.h"
#include "support/VenueDb.h"

#include <QFile>
#include <QHash>

#include <iconv.h>

#include <algorithm>

namespace TdsVenue {

// SQL Server type names by table and column, both in lower case.
using ServerTypes = QHash<QString, QHash<QString, QString>>;

inline QList<SqlToken> Code(const QString &sql)
{
    QList<SqlToken> code;
    for (const SqlToken &t : TokenizeSql(sql)) {
        if (!t.IsTrivia())
            code << t;
    }
    return code;
}

inline QString Unquoted(const SqlToken &t)
{
    return t.kind == SqlTokenKind::QuotedIdentifier ? t.text.mid(1, t.text.size() - 2) : t.text;
}

// The column types of every CREATE TABLE of a schema script.
inline ServerTypes ReadServerTypes(const QString &schemaFile)
{
    ServerTypes types;
    QFile file(schemaFile);
    if (!file.open(QIODevice::ReadOnly))
        return types;
    for (const QString &statement : SplitSqlScript(QString::fromUtf8(file.readAll()))) {
        const QList<SqlToken> t = Code(statement);
        if (t.size() < 4 || !t[0].Is(SqlTokenKind::Identifier, u"CREATE") || !t[1].Is(SqlTokenKind::Identifier, u"TABLE"))
            continue;
        QHash<QString, QString> &columns = types[Unquoted(t[2]).toLower()];
        int depth = 0;
        bool atColumn = true;
        for (qsizetype i = 3; i + 1 < t.size(); ++i) {
            if (t[i].text == QLatin1String("(")) {
                ++depth;
            } else if (t[i].text == QLatin1String(")")) {
                --depth;
            } else if (depth == 1 && t[i].text == QLatin1String(",")) {
                atColumn = true;
            } else if (depth == 1 && atColumn) {
                columns.insert(Unquoted(t[i]).toLower(), t[i + 1].text.toLower());
                atColumn = false;
            }
        }
    }
    return types;
}

// The SQL Server type a SQLite declared type stands for, where the schema does not say.
inline QString ServerTypeOf(const QString &declared)
{
    const QString type = declared.section(QLatin1Char('('), 0, 0).trimmed().toLower();
    if (type.contains(QLatin1String("int")))
        return QStringLiteral("int");
    if (type.contains(QLatin1String("char")) || type.contains(QLatin1String("text")) || type.contains(QLatin1String("clob")))
        return QStringLiteral("nvarchar");
    if (type.contains(QLatin1String("real")) || type.contains(QLatin1String("floa")) || type.contains(QLatin1String("doub")))
        return QStringLiteral("float");
    if (type.contains(QLatin1String("date")) || type.contains(QLatin1String("time")))
        return QStringLiteral("datetime");
    if (type.contains(QLatin1String("blob")) || type.contains(QLatin1String("binary")))
        return QStringLiteral("varbinary");
    return QStringLiteral("decimal");
}

inline bool FitsCodePage936(const QString &text)
{
    iconv_t convert = iconv_open("CP936", "UTF-8");
    if (convert == iconv_t(-1))
        return true;
    QByteArray in = text.toUtf8();
    QByteArray out(in.size() * 2 + 4, '\0');
    char *inPtr = in.data();
    char *outPtr = out.data();
    size_t inLeft = size_t(in.size());
    size_t outLeft = size_t(out.size());
    const bool fits = iconv(convert, &inPtr, &inLeft, &outPtr, &outLeft) != size_t(-1);
    iconv_close(convert);
    return fits;
}

// A value as a SQL literal that the SQLite dialect reads back as the same value.
inline QString Literal(const QVariant &value)
{
    if (value.isNull())
        return QStringLiteral("NULL");
    switch (value.metaType().id()) {
    case QMetaType::Bool:
        return value.toBool() ? QStringLiteral("1") : QStringLiteral("0");
    case QMetaType::Int:
    case QMetaType::LongLong:
    case QMetaType::UInt:
    case QMetaType::ULongLong:
        return QString::number(value.toLongLong());
    case QMetaType::Double:
        return QString::number(value.toDouble(), 'g', 17);
    case QMetaType::QDateTime:
        return QLatin1Char('\'') + value.toDateTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss.zzz")) + QLatin1Char('\'');
    case QMetaType::QByteArray:
        return QStringLiteral("X'%1'").arg(QString::fromLatin1(value.toByteArray().toHex()));
    default:
        return QLatin1Char('\'') + value.toString().replace(QLatin1Char('\''), QLatin1String("''")) + QLatin1Char('\'');
    }
}

// The column type a result column's values call for. SQLite types each value on its own, so a
// column of sums holds integers and reals: any real makes it a float column, any text a text one.
inline Tds::Column ColumnFor(const QString &name, const std::vector<QVector<QVariant>> &rows, int index)
{
    qsizetype longest = 0;
    bool real = false;
    std::optional<Tds::Column> other;
    for (const QVector<QVariant> &row : rows) {
        const QVariant &v = row.at(index);
        if (v.isNull())
            continue;
        switch (v.metaType().id()) {
        case QMetaType::Bool: other = Tds::Bit(name); break;
        case QMetaType::Int: case QMetaType::LongLong: case QMetaType::UInt: case QMetaType::ULongLong: other = other.value_or(Tds::BigInt(name)); break;
        case QMetaType::Double: real = true; break;
        case QMetaType::QDateTime: other = Tds::DateTime(name); break;
        case QMetaType::QByteArray: other = Tds::Binary(name, 8000); break;
        default: longest = qMax<qsizetype>(1, qMax(longest, v.toString().size()));
        }
    }
    if (longest > 0)
        return longest > 4000 ? Tds::NVarcharMax(name) : Tds::NVarchar(name, uint16_t(longest));
    if (real)
        return Tds::Float(name);
    return other.value_or(Tds::NVarchar(name, 1));
}

inline Tds::Reply RowsOf(const ResultSet &result)
{
    if (!result.returnsRows)
        return Tds::Ok(result.rowsAffected >= 0 ? std::optional<uint64_t>(uint64_t(result.rowsAffected)) : std::nullopt);
    std::vector<Tds::Column> columns;
    for (int i = 0; i < result.columns.size(); ++i)
        columns.push_back(ColumnFor(result.columns.at(i), result.rows, i));
    std::vector<Tds::Row> rows;
    for (const QVector<QVariant> &row : result.rows) {
        Tds::Row out;
        for (size_t i = 0; i < columns.size(); ++i)
            out.push_back(Tds::Bytes(columns[i], row.at(qsizetype(i))));
        rows.push_back(std::move(out));
    }
    return Tds::Rows(columns, rows);
}

// A failure as SQL Server reports one of its kind: a message number that stands for the code.
inline Tds::Reply FailureOf(const EOleException &error)
{
    switch (error.ErrorCode()) {
    case ResultCode::UnknownTable: return Tds::Failed(208, 16, error.Message());
    case ResultCode::Syntax: return Tds::Failed(102, 15, error.Message());
    case ResultCode::Conversion: return Tds::Failed(241, 16, error.Message());
    case ResultCode::Constraint: return Tds::Failed(2627, 14, error.Message(), true);
    case ResultCode::Timeout: return Tds::Failed(1222, 16, error.Message());
    default: return Tds::Failed(50000, 16, error.Message());
    }
}

} // namespace TdsVenue

class TTdsVenueSession : public TTdsSession {
public:
    TTdsVenueSession(const QString &venueFile, TdsVenue::ServerTypes serverTypes)
        : m_connection(QStringLiteral("Provider=SQLite;Data Source=%1;Busy Timeout=25000").arg(venueFile)), m_types(std::move(serverTypes))
    {
    }

    Tds::Reply Answer(const Tds::Request &request) override
    {
        const bool statement = request.kind == Tds::Request::Kind::Batch || request.procedure == QLatin1String("sp_executesql")
                               || request.procedure == QLatin1String("sp_prepexec") || request.procedure == QLatin1String("sp_execute");
        if (!statement)
            return Tds::Ok();
        m_variables.clear();
        for (const Tds::Parameter &p : request.arguments)
            m_variables.insert(p.name.toLower(), p.value);
        m_all = TokenizeSql(request.text);
        m_code.clear();
        for (qsizetype i = 0; i < m_all.size(); ++i) {
            if (!m_all[i].IsTrivia())
                m_code << i;
        }
        try {
            m_connection.Open();
            return Run(0, Size());
        } catch (const EOleException &error) {
            return TdsVenue::FailureOf(error);
        }
    }

private:
    qsizetype Size() const { return m_code.size(); }
    const SqlToken &At(qsizetype i) const { return m_all[m_code[i]]; }
    bool Is(qsizetype i, const char16_t *word) const { return i < Size() && At(i).Is(At(i).kind, word); }
    bool IsWord(qsizetype i, const char16_t *word) const { return i < Size() && At(i).Is(SqlTokenKind::Identifier, word); }
    IProvider &Provider() { return m_connection.Provider(); }

    Tds::Reply Run(qsizetype begin, qsizetype end)
    {
        Tds::Reply reply;
        for (qsizetype i = begin; i < end;)
            i = Is(i, u";") ? i + 1 : Statement(i, end, reply);
        return reply;
    }

    // Where the simple statement at i ends: a ";", an ELSE or END of the enclosing IF or block.
    qsizetype EndOf(qsizetype i, qsizetype end) const
    {
        int depth = 0;
        int cases = 0;
        for (qsizetype k = i + 1; k < end; ++k) {
            if (Is(k, u"("))
                ++depth;
            else if (Is(k, u")"))
                --depth;
            else if (IsWord(k, u"CASE"))
                ++cases;
            else if (IsWord(k, u"END") && cases > 0)
                --cases;
            else if (depth == 0 && (Is(k, u";") || IsWord(k, u"ELSE") || IsWord(k, u"END")))
                return k;
        }
        return end;
    }

    // Where the statement at i ends, a block or an IF with its branches included.
    qsizetype ExtentOf(qsizetype i, qsizetype end) const
    {
        if (IsWord(i, u"BEGIN") && !IsWord(i + 1, u"TRAN") && !IsWord(i + 1, u"TRANSACTION"))
            return MatchingEnd(i, end) + 1;
        if (!IsWord(i, u"IF"))
            return EndOf(i, end);
        const qsizetype then = ConditionEnd(i, end);
        qsizetype k = ExtentOf(then, end);
        if (IsWord(k, u"ELSE"))
            k = ExtentOf(k + 1, end);
        return k;
    }

    qsizetype MatchingEnd(qsizetype begin, qsizetype end) const
    {
        int blocks = 0;
        int cases = 0;
        for (qsizetype k = begin; k < end; ++k) {
            if (IsWord(k, u"CASE"))
                ++cases;
            else if (IsWord(k, u"BEGIN") && !IsWord(k + 1, u"TRAN") && !IsWord(k + 1, u"TRANSACTION"))
                ++blocks;
            else if (IsWord(k, u"END") && cases > 0)
                --cases;
            else if (IsWord(k, u"END") && --blocks == 0)
                return k;
        }
        return end;
    }

    // The first token of the statement an IF's condition is followed by.
    qsizetype ConditionEnd(qsizetype i, qsizetype end) const
    {
        static const char16_t *const starts[] = {u"SELECT", u"INSERT", u"BEGIN", u"ROLLBACK", u"COMMIT", u"SET",
                                                 u"EXEC", u"RETURN", u"UPDATE", u"DELETE", u"DECLARE", u"IF"};
        int depth = 0;
        for (qsizetype k = i + 1; k < end; ++k) {
            depth += Is(k, u"(") ? 1 : Is(k, u")") ? -1 : 0;
            for (const char16_t *word : starts) {
                if (depth == 0 && IsWord(k, word))
                    return k;
            }
        }
        return end;
    }

    qsizetype Statement(qsizetype i, qsizetype end, Tds::Reply &reply)
    {
        const qsizetype stop = EndOf(i, end);
        if (IsWord(i, u"IF"))
            return If(i, end, reply);
        if (IsWord(i, u"BEGIN") && (IsWord(i + 1, u"TRAN") || IsWord(i + 1, u"TRANSACTION"))) {
            Provider().BeginTransaction(TransactionMode::Immediate);
            m_inTransaction = true;
        } else if (IsWord(i, u"BEGIN")) {
            const qsizetype close = MatchingEnd(i, end);
            reply += Run(i + 1, close);
            return close + 1;
        } else if (IsWord(i, u"COMMIT")) {
            Provider().CommitTransaction();
            m_inTransaction = false;
        } else if (IsWord(i, u"ROLLBACK")) {
            Provider().RollbackTransaction();
            m_inTransaction = false;
        } else if (IsWord(i, u"DECLARE")) {
            Declare(i + 1, stop);
        } else if (IsWord(i, u"EXEC") || IsWord(i, u"EXECUTE")) {
            if (At(i + 1).text.startsWith(QLatin1Char('@')) && Is(i + 2, u"="))
                m_variables.insert(At(i + 1).text.toLower(), 0); // sp_getapplock: granted
        } else if (IsWord(i, u"INSERT")) {
            reply += Insert(i, stop);
        } else if (!IsWord(i, u"SET")) { // SET NOCOUNT and the like change nothing here
            reply += Select(i, stop);
        }
        return stop;
    }

    qsizetype If(qsizetype i, qsizetype end, Tds::Reply &reply)
    {
        const qsizetype then = ConditionEnd(i, end);
        const qsizetype thenEnd = ExtentOf(then, end);
        const bool hasElse = IsWord(thenEnd, u"ELSE");
        const qsizetype ifEnd = hasElse ? ExtentOf(thenEnd + 1, end) : thenEnd;
        if (Condition(i + 1, then))
            Statement(then, thenEnd, reply);
        else if (hasElse)
            Statement(thenEnd + 1, ifEnd, reply);
        return ifEnd;
    }

    // @@TRANCOUNT > 0, or the backend's code page check: whether any text it checks has a
    // character that code page 936 lacks.
    bool Condition(qsizetype begin, qsizetype end) const
    {
        bool collated = false;
        bool unfit = false;
        for (qsizetype k = begin; k < end; ++k) {
            if (At(k).text.compare(QLatin1String("@@TRANCOUNT"), Qt::CaseInsensitive) == 0)
                return m_inTransaction;
            collated = collated || IsWord(k, u"COLLATE");
            if (At(k).text.startsWith(QLatin1Char('@'))) {
                const QVariant value = m_variables.value(At(k).text.toLower());
                unfit = unfit || (!value.isNull() && !TdsVenue::FitsCodePage936(value.toString()));
            }
        }
        return collated && unfit;
    }

    QVariant Value(qsizetype i) const
    {
        const SqlToken &t = At(i);
        if (t.kind == SqlTokenKind::Text)
            return SqlTextValue(t);
        if (t.kind == SqlTokenKind::Number)
            return t.text.contains(QLatin1Char('.')) ? QVariant(t.text.toDouble()) : QVariant(t.text.toLongLong());
        if (t.text.startsWith(QLatin1Char('@')))
            return m_variables.value(t.text.toLower());
        return QVariant(); // NULL
    }

    // DECLARE @a type = value, @b type = value
    void Declare(qsizetype begin, qsizetype end)
    {
        QString name;
        int depth = 0;
        for (qsizetype k = begin; k < end; ++k) {
            depth += Is(k, u"(") ? 1 : Is(k, u")") ? -1 : 0;
            if (depth == 0 && name.isEmpty() && At(k).text.startsWith(QLatin1Char('@')))
                name = At(k).text.toLower();
            else if (depth == 0 && Is(k, u"=") && !name.isEmpty())
                m_variables.insert(name, Value(k + 1));
            else if (depth == 0 && Is(k, u","))
                name.clear();
        }
    }

    // INSERT INTO table (columns) VALUES (row), (row) ... or DEFAULT VALUES.
    Tds::Reply Insert(qsizetype i, qsizetype end)
    {
        qsizetype k = IsWord(i + 1, u"INTO") ? i + 2 : i + 1;
        QString table = Unquoted(k);
        for (; Is(k + 1, u"."); k += 2)
            table = Unquoted(k + 2);
        const auto info = Provider().DescribeTable(table);
        QStringList columns;
        if (Is(++k, u"(")) {
            for (++k; k < end && !Is(k, u")"); ++k) {
                if (!Is(k, u","))
                    columns << Unquoted(k);
            }
            ++k;
        }
        if (IsWord(k, u"DEFAULT")) {
            Remember(Provider().InsertRow(*info, {}, {}));
            return Tds::Ok(1);
        }
        uint64_t rows = 0;
        for (k += IsWord(k, u"VALUES") ? 1 : 0; k < end && Is(k, u"("); ++rows) {
            QVector<QVariant> values;
            for (++k; k < end && !Is(k, u")"); ++k) {
                if (Is(k, u"-") && At(k + 1).kind == SqlTokenKind::Number)
                    values << -Value(++k).toDouble();
                else if (!Is(k, u","))
                    values << Value(k);
            }
            Remember(Provider().InsertRow(*info, columns, values));
            k += Is(k + 1, u",") ? 2 : 1;
        }
        return Tds::Ok(rows);
    }

    QString Unquoted(qsizetype i) const { return TdsVenue::Unquoted(At(i)); }

    void Remember(const QVariant &key)
    {
        if (!key.isNull())
            m_identity = key.toLongLong();
    }

    Tds::Reply Select(qsizetype i, qsizetype end)
    {
        for (qsizetype k = i; k + 2 < end; ++k) {
            if (IsWord(k, u"sys") && Is(k + 1, u".") && IsWord(k + 2, u"columns"))
                return Columns(k, end);
        }
        return TdsVenue::RowsOf(Provider().Execute(Substituted(i, end)));
    }

    // The statement's text with its variables, SCOPE_IDENTITY() and @@TRANCOUNT as literals.
    QString Substituted(qsizetype i, qsizetype end) const
    {
        QString sql;
        const qsizetype last = end > 0 ? m_code[end - 1] : 0;
        for (qsizetype a = m_code[i]; a <= last; ++a) {
            const SqlToken &t = m_all[a];
            if (t.text.compare(QLatin1String("@@TRANCOUNT"), Qt::CaseInsensitive) == 0) {
                sql += m_inTransaction ? QStringLiteral("1") : QStringLiteral("0");
            } else if (t.text.startsWith(QLatin1Char('@')) && m_variables.contains(t.text.toLower())) {
                sql += TdsVenue::Literal(m_variables.value(t.text.toLower()));
            } else if (t.kind == SqlTokenKind::Text && t.text.startsWith(QLatin1Char('N'), Qt::CaseInsensitive)) {
                sql += t.text.mid(1); // SQLite has no N'...'
            } else if (t.Is(SqlTokenKind::Identifier, u"SCOPE_IDENTITY")) {
                sql += m_identity ? QString::number(*m_identity) : QStringLiteral("NULL");
                while (a < last && m_all[a].text != QLatin1String(")"))
                    ++a;
            } else {
                sql += t.text;
            }
        }
        return sql;
    }

    // The backend's sys.columns query for OBJECT_ID(table): name, type, identity, collation.
    Tds::Reply Columns(qsizetype from, qsizetype end)
    {
        QString table;
        for (qsizetype k = from; k + 2 < end && table.isEmpty(); ++k) {
            if (IsWord(k, u"OBJECT_ID"))
                table = Value(k + 2).toString();
        }
        const auto info = Provider().DescribeTable(table);
        const QHash<QString, QString> declared = m_types.value(table.toLower());
        std::vector<Tds::Row> rows;
        for (const ColumnInfo &c : info->columns) {
            const QString type = declared.value(c.name.toLower(), TdsVenue::ServerTypeOf(c.declaredType));
            const bool text = type.contains(QLatin1String("char")) || type.contains(QLatin1String("text"));
            rows.push_back({Tds::Utf16(c.name), Tds::Utf16(type), Tds::IntBytes(c.name == info->identityColumn ? 1 : 0),
                            text ? std::optional<QByteArray>(Tds::Utf16(QStringLiteral("Chinese_PRC_CI_AS"))) : std::nullopt});
        }
        return Tds::Rows({Tds::NVarchar(QStringLiteral("name"), 128), Tds::NVarchar(QStringLiteral("type"), 128),
                          Tds::Int(QStringLiteral("is_identity")), Tds::NVarchar(QStringLiteral("collation_name"), 128)},
                         rows);
    }

    TADOConnection m_connection;
    TdsVenue::ServerTypes m_types;
    QList<SqlToken> m_all;
    QList<qsizetype> m_code; // the places of the tokens that are not whitespace or comments
    QHash<QString, QVariant> m_variables;
    std::optional<qint64> m_identity;
    bool m_inTransaction = false;
};

// A SQL Server that FreeTDS reaches on the loopback: the endpoint answering every connection from
// a fresh SQLite venue (db/sqlite/venue.sql, the column types of db/sqlserver/venue.sql).
class TTdsVenueServer {
public:
    TTdsVenueServer()
        : m_types(TdsVenue::ReadServerTypes(QStringLiteral(SALESDOCS_SOURCE_DIR "/db/sqlserver/venue.sql")))
    {
        endpoint.SetSessions([this] { return std::make_unique<TTdsVenueSession>(venue.Path(), m_types); });
    }

    // The program's connection string for it.
    QString ConnectionString(int connectTimeoutSeconds = 5) const
    {
        return QStringLiteral("Provider=SQLOLEDB.1;Data Source=127.0.0.1,%1;User ID=sa;Password=secret;Initial Catalog=venue;"
                              "Connect Timeout=%2")
            .arg(endpoint.Port())
            .arg(connectTimeoutSeconds);
    }

    TVenueDb venue;

private:
    const TdsVenue::ServerTypes m_types;

public:
    // Declared last: its connections end before the venue goes.
    TTdsEndpoint endpoint;
};
