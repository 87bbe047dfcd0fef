#pragma once
// Venue databases for tests, looked at through a connection of the test's own (SQLite's C API,
// not the program's data layer), for seeding rows and checking what the program wrote. Errors
// throw std::runtime_error.
//  - TVenueLook: such a connection to a SQLite venue file (made when missing);
//  - TVenueDb: a fresh venue file in a temporary directory, made from db/sqlite/venue.sql (or
//    another schema), with a look of its own.
#include "data/SqlScript.h"
#include "support/QueryRows.h"

#include <QFile>
#include <QTemporaryDir>
#include <QVariant>
#include <sqlite3.h>
#include <stdexcept>

class TVenueLook {
public:
    explicit TVenueLook(const QString &file)
    {
        const int resultCode = sqlite3_open_v2(file.toUtf8().constData(), &m_db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
        if (resultCode != SQLITE_OK) {
            const std::string error = m_db ? sqlite3_errmsg(m_db) : sqlite3_errstr(resultCode);
            sqlite3_close_v2(m_db);
            throw std::runtime_error(error + ": " + file.toStdString());
        }
        sqlite3_busy_timeout(m_db, 5000);
    }

    ~TVenueLook() { sqlite3_close_v2(m_db); }

    TVenueLook(const TVenueLook &) = delete;
    TVenueLook &operator=(const TVenueLook &) = delete;

    sqlite3 *Handle() const { return m_db; }

    void Exec(const QString &sql) { QueryValues(m_db, sql); }

    // The first column of the first row; an invalid QVariant when there is no row.
    QVariant Scalar(const QString &sql)
    {
        const auto rows = QueryValues(m_db, sql);
        return rows.empty() ? QVariant() : rows.front().value(0);
    }

    // Every row of a query, each as its columns' texts joined by "|".
    QStringList Rows(const QString &sql) const { return QueryRows(m_db, sql); }
    int Count(const QString &table) const { return Rows(QStringLiteral("SELECT count(*) FROM ") + table).value(0).toInt(); }
    QString IntegrityCheck() const { return Rows(QStringLiteral("PRAGMA integrity_check")).join(QLatin1Char('\n')); }

private:
    sqlite3 *m_db = nullptr;
};

class TVenueDb {
public:
    explicit TVenueDb(const QString &schemaFile = QStringLiteral(SALESDOCS_SOURCE_DIR "/db/sqlite/venue.sql"))
        : m_path(FileIn(m_dir)), m_look(m_path)
    {
        QFile schema(schemaFile);
        if (!schema.open(QIODevice::ReadOnly))
            throw std::runtime_error("cannot read " + schemaFile.toStdString());
        for (const QString &statement : SplitSqlScript(QString::fromUtf8(schema.readAll())))
            Exec(statement);
    }

    TVenueDb(const TVenueDb &) = delete;
    TVenueDb &operator=(const TVenueDb &) = delete;

    const QString &Path() const { return m_path; }
    sqlite3 *Handle() const { return m_look.Handle(); }
    QString DirPath() const { return m_dir.path(); }
    QString ConnectionString(int busyTimeoutMs = 2000) const
    {
        return QStringLiteral("Provider=SQLite;Data Source=%1;Busy Timeout=%2").arg(m_path).arg(busyTimeoutMs);
    }

    void Exec(const QString &sql) { m_look.Exec(sql); }
    QVariant Scalar(const QString &sql) { return m_look.Scalar(sql); }
    QStringList Rows(const QString &sql) const { return m_look.Rows(sql); }
    int Count(const QString &table) const { return m_look.Count(table); }

private:
    static QString FileIn(const QTemporaryDir &dir)
    {
        if (!dir.isValid())
            throw std::runtime_error("cannot create a temporary directory");
        return dir.filePath(QStringLiteral("venue.db"));
    }

    QTemporaryDir m_dir;
    QString m_path;
    TVenueLook m_look;
};
