/*
 * Wraps one prepared SQLite statement. The constructor prepares the UTF-16 text and refuses a
 * second statement or an empty one. Run and ReadAll bind the values through BindAll and Bind, then
 * step the statement. Fail resets the statement on any error result and throws the connection's
 * exception. BindsNull and BindText turn QVariants into SQLite's storage classes; ColumnValue and
 * ColumnName turn them back. Each path that ends a run without an error resets the statement, so
 * it can be bound and run again.
 */
#include "data/sqlite/SqliteStatement.h"

#include "base/Exception.h"
#include "data/sqlite/SqliteConnection.h"
#include "data/sqlite/SqliteErrors.h"

#include <QDateTime>
#include <QUuid>
#include <sqlite3.h>

namespace {

// NULL: a variant without a value, or a null text, byte array, UUID or an invalid date or time.
bool BindsNull(const QVariant &value)
{
    // A variant without a value counts first; the switch then looks inside the held value, so a
    // null QString or an invalid QTime held in a typed variant also binds NULL.
    if (value.isNull())
        return true;
    switch (value.metaType().id()) {
    case QMetaType::QString:
        return static_cast<const QString *>(value.constData())->isNull();
    case QMetaType::QByteArray:
        return static_cast<const QByteArray *>(value.constData())->isNull();
    case QMetaType::QDateTime:
        return !static_cast<const QDateTime *>(value.constData())->isValid();
    case QMetaType::QDate:
        return !static_cast<const QDate *>(value.constData())->isValid();
    case QMetaType::QTime:
        return !static_cast<const QTime *>(value.constData())->isValid();
    case QMetaType::QUuid:
        return static_cast<const QUuid *>(value.constData())->isNull();
    default:
        return false;
    }
}

// sqlite3_bind_text16 takes a length in bytes, so the character count is doubled. SQLITE_TRANSIENT
// makes SQLite copy the text, so a temporary QString such as a formatted time may go away after
// the call.
int BindText(sqlite3_stmt *statement, int index, const QString &text)
{
    // unicode(), not utf16(): the length is given, and utf16() would copy a literal's text to end it with a NUL.
    return sqlite3_bind_text16(statement, index, text.unicode(), int(text.size() * qsizetype(sizeof(QChar))), SQLITE_TRANSIENT);
}

// A column of the current row; NULL is a text-typed null variant, which reads as an empty text.
QVariant ColumnValue(sqlite3_stmt *statement, int column)
{
    switch (sqlite3_column_type(statement, column)) {
    case SQLITE_INTEGER:
        return QVariant(qlonglong(sqlite3_column_int64(statement, column)));
    case SQLITE_FLOAT:
        return QVariant(sqlite3_column_double(statement, column));
    case SQLITE_NULL:
        return QVariant(QMetaType::fromType<QString>());
    case SQLITE_BLOB: {
        const auto *bytes = static_cast<const char *>(sqlite3_column_blob(statement, column));
        return QVariant(QByteArray(bytes, sqlite3_column_bytes(statement, column)));
    }
    // SQLITE_TEXT lands here. The byte count of the UTF-16 form, taken after the text is fetched,
    // is halved to get characters: 10 bytes read as 5 QChars.
    default: {
        const auto *text = static_cast<const QChar *>(sqlite3_column_text16(statement, column));
        return QVariant(QString(text, sqlite3_column_bytes16(statement, column) / qsizetype(sizeof(QChar))));
    }
    }
}

QString ColumnName(sqlite3_stmt *statement, int column)
{
    // Callers find columns by their names without the quotes.
    return QString(static_cast<const QChar *>(sqlite3_column_name16(statement, column))).remove(QLatin1Char('"'));
}

} // namespace

TSqliteStatement::TSqliteStatement(const TSqliteConnection &connection, const QString &sql) : m_connection(connection)
{
    const void *tail = nullptr;
    // utf16() gives a NUL-terminated buffer, and the length passed counts that terminator: "SELECT
    // 1" is 9 characters, 18 bytes. tail points into that buffer just past the first statement.
    const int resultCode = sqlite3_prepare16_v2(m_connection.Handle(), sql.utf16(), int((sql.size() + 1) * qsizetype(sizeof(QChar))),
                                                &m_statement, &tail);
    // Fail resets only a statement that exists, so a failed prepare throws the connection's
    // message at once.
    if (resultCode != SQLITE_OK)
        Fail(resultCode);
    // Anything but blanks after the first statement refuses the text: "SELECT 1; SELECT 2" throws,
    // while "SELECT 1;  " passes. The statement is finalized here because a constructor that
    // throws never runs the destructor.
    if (tail && !QString(static_cast<const QChar *>(tail)).trimmed().isEmpty()) {
        sqlite3_finalize(m_statement);
        m_statement = nullptr;
        throw SqliteError(SQLITE_MISUSE, QStringLiteral("Unable to execute multiple statements at a time"));
    }
    // A text of blanks or comments only prepares to no statement at all.
    if (!m_statement)
        throw EOleException(QStringLiteral("No query"), ResultCode::Fail);
}

TSqliteStatement::~TSqliteStatement()
{
    sqlite3_finalize(m_statement);
}

void TSqliteStatement::Fail(int resultCode)
{
    // The message first: a reset may replace it.
    const EOleException error = m_connection.Error(resultCode);
    // The reset returns the statement to its start, so the same object can run again after the
    // exception is caught.
    if (m_statement)
        sqlite3_reset(m_statement);
    throw error;
}

void TSqliteStatement::Bind(int index, const QVariant &value)
{
    int resultCode = SQLITE_OK;
    // Most values a run binds are 64-bit integers; they go straight through.
    if (value.metaType().id() == QMetaType::LongLong && !value.isNull()) {
        resultCode = sqlite3_bind_int64(m_statement, index, *static_cast<const qlonglong *>(value.constData()));
    } else if (BindsNull(value)) {
        resultCode = sqlite3_bind_null(m_statement, index);
    } else {
        switch (value.metaType().id()) {
        case QMetaType::QByteArray: {
            const auto *bytes = static_cast<const QByteArray *>(value.constData());
            resultCode = sqlite3_bind_blob(m_statement, index, bytes->constData(), int(bytes->size()), SQLITE_TRANSIENT);
            break;
        }
        // A bool binds as 0 or 1 through toInt.
        case QMetaType::Int:
        case QMetaType::Bool:
            resultCode = sqlite3_bind_int(m_statement, index, value.toInt());
            break;
        case QMetaType::Double:
            resultCode = sqlite3_bind_double(m_statement, index, value.toDouble());
            break;
        // A uint above INT_MAX would not fit sqlite3_bind_int, so it goes through the 64-bit bind.
        case QMetaType::UInt:
        case QMetaType::LongLong:
            resultCode = sqlite3_bind_int64(m_statement, index, value.toLongLong());
            break;
        case QMetaType::QDateTime:
            resultCode = BindText(m_statement, index, value.toDateTime().toString(Qt::ISODateWithMs));
            break;
        case QMetaType::QTime:
            // A QTime of 9:05:03.007 binds as "09:05:03.007".
            resultCode = BindText(m_statement, index, value.toTime().toString(QStringLiteral("hh:mm:ss.zzz")));
            break;
        case QMetaType::QString:
            resultCode = BindText(m_statement, index, *static_cast<const QString *>(value.constData()));
            break;
        // Any other type, such as a QUuid or a QDate, binds the text its toString() gives.
        default:
            resultCode = BindText(m_statement, index, value.toString());
            break;
        }
    }
    if (resultCode != SQLITE_OK)
        Fail(resultCode);
}

void TSqliteStatement::BindAll(const QVector<QVariant> &values)
{
    // A placeholder left without a value would run as NULL.
    if (values.size() != sqlite3_bind_parameter_count(m_statement))
        throw EOleException(QStringLiteral("Parameter count mismatch"), ResultCode::Syntax);
    // SQLite numbers placeholders from 1, so values[0] goes to index 1.
    for (int i = 0; i < values.size(); ++i)
        Bind(i + 1, values.at(i));
}

// Takes a single step. For a statement that gives rows, SQLITE_ROW is accepted and the remaining
// rows are left unread before the reset.
void TSqliteStatement::Run(const QVector<QVariant> &values)
{
    BindAll(values);
    const int resultCode = sqlite3_step(m_statement);
    if (resultCode != SQLITE_DONE && resultCode != SQLITE_ROW)
        Fail(resultCode);
    sqlite3_reset(m_statement);
}

ResultSet TSqliteStatement::ReadAll(const QVector<QVariant> &values)
{
    BindAll(values);
    ResultSet result;
    int resultCode = sqlite3_step(m_statement);
    // Counted after the first step, which prepares the statement again when the schema changed.
    const int columnCount = sqlite3_column_count(m_statement);
    result.returnsRows = columnCount > 0;
    // This is read after the first step, by which a statement that gives no rows has already
    // finished.
    result.rowsAffected = sqlite3_changes(m_connection.Handle());
    for (int i = 0; i < columnCount; ++i)
        result.columns << ColumnName(m_statement, i);
    // The loop starts from the first step's result, so a statement that gives no rows still fills
    // columns and rowsAffected.
    for (; resultCode == SQLITE_ROW; resultCode = sqlite3_step(m_statement)) {
        QVector<QVariant> row;
        row.reserve(columnCount);
        for (int i = 0; i < columnCount; ++i)
            row << ColumnValue(m_statement, i);
        result.rows.push_back(std::move(row));
    }
    // A step error partway through the rows throws, and the rows read so far are lost with the
    // ResultSet.
    if (resultCode != SQLITE_DONE)
        Fail(resultCode);
    sqlite3_reset(m_statement);
    return result;
}
