#pragma once
// Whole results for checks in tests, read through SQLite's C API on a connection of the test's
// own: not the program's statements, so that what the program wrote is looked at by other code.
// Values arrive in the types the program's reads give (integer qlonglong, real double, text
// QString, blob QByteArray, NULL a null QString variant), so that their texts are compared alike.
#include <QStringList>
#include <QVariant>
#include <QVector>
#include <sqlite3.h>
#include <stdexcept>
#include <vector>

namespace QueryRowsDetail {

inline QVariant Value(sqlite3_stmt *statement, int column)
{
    switch (sqlite3_column_type(statement, column)) {
    case SQLITE_INTEGER:
        return QVariant(qlonglong(sqlite3_column_int64(statement, column)));
    case SQLITE_FLOAT:
        return QVariant(sqlite3_column_double(statement, column));
    case SQLITE_NULL:
        return QVariant(QMetaType::fromType<QString>());
    case SQLITE_BLOB:
        return QVariant(QByteArray(static_cast<const char *>(sqlite3_column_blob(statement, column)),
                                   sqlite3_column_bytes(statement, column)));
    default:
        return QVariant(QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_column_text(statement, column)),
                                          sqlite3_column_bytes(statement, column)));
    }
}

} // namespace QueryRowsDetail

// Every row of the one statement in `sql`. Throws std::runtime_error with SQLite's message and
// the statement when SQLite refuses or fails it, or when the text holds a second statement.
inline std::vector<QVector<QVariant>> QueryValues(sqlite3 *db, const QString &sql, QStringList *columns = nullptr)
{
    const QByteArray text = sql.toUtf8();
    sqlite3_stmt *statement = nullptr;
    const char *tail = nullptr;
    const auto fail = [&] { return std::runtime_error(std::string(sqlite3_errmsg(db)) + " in: " + text.toStdString()); };
    if (sqlite3_prepare_v2(db, text.constData(), int(text.size()), &statement, &tail) != SQLITE_OK)
        throw fail();
    if (tail && !QByteArray(tail).trimmed().isEmpty()) {
        sqlite3_finalize(statement);
        throw std::runtime_error("more than one statement in: " + text.toStdString());
    }
    std::vector<QVector<QVariant>> rows;
    int resultCode = SQLITE_DONE;
    for (resultCode = sqlite3_step(statement); resultCode == SQLITE_ROW; resultCode = sqlite3_step(statement)) {
        QVector<QVariant> row;
        for (int i = 0; i < sqlite3_column_count(statement); ++i)
            row << QueryRowsDetail::Value(statement, i);
        rows.push_back(std::move(row));
    }
    if (columns) {
        for (int i = 0; i < sqlite3_column_count(statement); ++i)
            *columns << QString::fromUtf8(sqlite3_column_name(statement, i));
    }
    if (resultCode != SQLITE_DONE) {
        const std::runtime_error error = fail();
        sqlite3_finalize(statement);
        throw error;
    }
    sqlite3_finalize(statement);
    return rows;
}

// Every row of a query as its columns' texts joined by "|" (NULL as an empty text).
inline QStringList QueryRows(sqlite3 *db, const QString &sql)
{
    QStringList rows;
    for (const QVector<QVariant> &row : QueryValues(db, sql)) {
        QStringList values;
        for (const QVariant &value : row)
            values << value.toString();
        rows << values.join(QLatin1Char('|'));
    }
    return rows;
}
