#pragma once
// A statement prepared on a SQLite connection. Values go in and come out in the types that the
// rest of the program reads (see ReadAll and Run), and a failure carries SQLite's result code and
// message; an error about the database file names the file.
#include "data/Provider.h"

#include <QString>
#include <QVariant>
#include <QVector>

class TSqliteConnection;
struct sqlite3_stmt;

class TSqliteStatement {
public:
    // Prepares the one statement in `sql`. Throws EOleException when SQLite refuses it, and when
    // the text holds a second statement. The connection must outlive the statement.
    TSqliteStatement(const TSqliteConnection &connection, const QString &sql);
    ~TSqliteStatement();
    TSqliteStatement(const TSqliteStatement &) = delete;
    TSqliteStatement &operator=(const TSqliteStatement &) = delete;

    // Binds the values to the placeholders in their order and runs the statement to its end.
    // A null QVariant, a null text, byte array or UUID and an invalid date or time bind NULL; a
    // QByteArray binds a blob; int, bool, uint and qlonglong bind integers; double a real; a
    // QDateTime binds its ISO text with milliseconds, a QTime "hh:mm:ss.zzz", anything else its
    // text. Throws EOleException, also when the number of values is not the number of
    // placeholders; the statement is reset either way and can run again.
    void Run(const QVector<QVariant> &values);
    // Binds the values as Run does, runs the statement and reads every row it gives: an integer
    // as qlonglong, a real as double, a text as QString, a blob as QByteArray and NULL as a null
    // QString variant. Column names lose their double quotes.
    ResultSet ReadAll(const QVector<QVariant> &values = {});

private:
    void Bind(int index, const QVariant &value);
    void BindAll(const QVector<QVariant> &values);
    [[noreturn]] void Fail(int resultCode);

    const TSqliteConnection &m_connection;
    sqlite3_stmt *m_statement = nullptr;
};
