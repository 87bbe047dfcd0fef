#pragma once
// A statement prepared on the sqlite3 handle of the connection that Qt's SQLite driver opened.
// Qt's statements give every value of every row a round trip through their bound-value list and
// their row cache; a generation run posts a row for every item of every outlet, and that
// bookkeeping cost more than SQLite's own insert. Here values go in and come out as Qt's driver
// converts them (the same types, NULLs and column names), and a failure carries SQLite's result
// code and message, as the driver's errors did.
#include "data/Provider.h"

#include <QString>
#include <QVariant>
#include <QVector>

struct sqlite3;
struct sqlite3_stmt;

class TSqliteStatement {
public:
    // Prepares the one statement in `sql`. Throws EOleException when SQLite refuses it, and, as
    // Qt's driver did, when the text holds a second statement.
    TSqliteStatement(sqlite3 *db, const QString &sql);
    ~TSqliteStatement();
    TSqliteStatement(const TSqliteStatement &) = delete;
    TSqliteStatement &operator=(const TSqliteStatement &) = delete;

    // Binds the values to the placeholders in their order (a null QVariant, a null text or a
    // null byte array binds NULL) and runs the statement to its end. Throws EOleException; the
    // statement is reset either way and can run again.
    void Run(const QVector<QVariant> &values);
    // Runs the statement and reads every row it gives.
    ResultSet ReadAll();

private:
    void Bind(int index, const QVariant &value);
    [[noreturn]] void Fail(int resultCode);

    sqlite3 *m_db;
    sqlite3_stmt *m_statement = nullptr;
};
