#pragma once
// Venue databases for tests, looked at through a connection of the test's own (not the program's
// data layer), for seeding rows and checking what the program wrote. Errors throw
// std::runtime_error.
//  - TVenueLook: such a connection to an existing SQLite venue file;
//  - TVenueDb: a fresh venue file in a temporary directory, made from db/sqlite/venue.sql (or
//    another schema), with a look of its own.
#include "data/SqlScript.h"
#include "support/QueryRows.h"

#include <QFile>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QVariant>
#include <atomic>
#include <stdexcept>

class TVenueLook {
public:
    explicit TVenueLook(const QString &file) : m_name(QStringLiteral("venue-look-%1").arg(++Serial()))
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), m_name);
        db.setDatabaseName(file);
        db.setConnectOptions(QStringLiteral("QSQLITE_BUSY_TIMEOUT=5000"));
        if (!db.open()) {
            const std::string error = db.lastError().text().toStdString();
            db = QSqlDatabase();
            QSqlDatabase::removeDatabase(m_name);
            throw std::runtime_error(error);
        }
    }

    ~TVenueLook()
    {
        {
            QSqlDatabase db = QSqlDatabase::database(m_name, false);
            db.close();
        }
        QSqlDatabase::removeDatabase(m_name);
    }

    TVenueLook(const TVenueLook &) = delete;
    TVenueLook &operator=(const TVenueLook &) = delete;

    QSqlDatabase Database() const { return QSqlDatabase::database(m_name, false); }

    void Exec(const QString &sql)
    {
        QSqlQuery query(Database());
        if (!query.exec(sql))
            throw std::runtime_error((query.lastError().text() + QStringLiteral(" in: ") + sql).toStdString());
    }

    // The first column of the first row; an invalid QVariant when there is no row.
    QVariant Scalar(const QString &sql)
    {
        QSqlQuery query(Database());
        if (!query.exec(sql))
            throw std::runtime_error((query.lastError().text() + QStringLiteral(" in: ") + sql).toStdString());
        return query.next() ? query.value(0) : QVariant();
    }

    // Every row of a query, each as its columns' texts joined by "|".
    QStringList Rows(const QString &sql) const { return QueryRows(Database(), sql); }
    int Count(const QString &table) const { return Rows(QStringLiteral("SELECT count(*) FROM ") + table).value(0).toInt(); }
    QString IntegrityCheck() const { return Rows(QStringLiteral("PRAGMA integrity_check")).join(QLatin1Char('\n')); }

private:
    static std::atomic<int> &Serial()
    {
        static std::atomic<int> serial{0};
        return serial;
    }

    QString m_name;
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
    QSqlDatabase Database() const { return m_look.Database(); }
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
