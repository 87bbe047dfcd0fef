#pragma once
// A fresh venue database for tests: a SQLite file in a temporary directory, made from
// db/sqlite/venue.sql, with a connection of its own (not the program's data layer) for seeding
// rows and checking what the program wrote. Errors throw std::runtime_error.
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

class TVenueDb {
public:
    explicit TVenueDb(const QString &schemaFile = QStringLiteral(SALESDOCS_SOURCE_DIR "/db/sqlite/venue.sql"))
        : m_name(QStringLiteral("venue-db-%1").arg(++Serial()))
    {
        if (!m_dir.isValid())
            throw std::runtime_error("cannot create a temporary directory");
        m_path = m_dir.filePath(QStringLiteral("venue.db"));
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), m_name);
        db.setDatabaseName(m_path);
        db.setConnectOptions(QStringLiteral("QSQLITE_BUSY_TIMEOUT=5000"));
        if (!db.open())
            throw std::runtime_error(db.lastError().text().toStdString());
        QFile schema(schemaFile);
        if (!schema.open(QIODevice::ReadOnly))
            throw std::runtime_error("cannot read " + schemaFile.toStdString());
        for (const QString &statement : SplitSqlScript(QString::fromUtf8(schema.readAll())))
            Exec(statement);
    }

    ~TVenueDb()
    {
        {
            QSqlDatabase db = QSqlDatabase::database(m_name, false);
            db.close();
        }
        QSqlDatabase::removeDatabase(m_name);
    }

    TVenueDb(const TVenueDb &) = delete;
    TVenueDb &operator=(const TVenueDb &) = delete;

    const QString &Path() const { return m_path; }
    QSqlDatabase Database() const { return QSqlDatabase::database(m_name, false); }
    QString DirPath() const { return m_dir.path(); }
    QString ConnectionString(int busyTimeoutMs = 2000) const
    {
        return QStringLiteral("Provider=SQLite;Data Source=%1;Busy Timeout=%2").arg(m_path).arg(busyTimeoutMs);
    }

    void Exec(const QString &sql)
    {
        QSqlQuery query(QSqlDatabase::database(m_name, false));
        if (!query.exec(sql))
            throw std::runtime_error((query.lastError().text() + QStringLiteral(" in: ") + sql).toStdString());
    }

    // The first column of the first row; an invalid QVariant when there is no row.
    QVariant Scalar(const QString &sql)
    {
        QSqlQuery query(QSqlDatabase::database(m_name, false));
        if (!query.exec(sql))
            throw std::runtime_error((query.lastError().text() + QStringLiteral(" in: ") + sql).toStdString());
        return query.next() ? query.value(0) : QVariant();
    }

    // Every row of a query, each as its columns' texts joined by "|".
    QStringList Rows(const QString &sql) const { return QueryRows(QSqlDatabase::database(m_name, false), sql); }
    int Count(const QString &table) const { return Rows(QStringLiteral("SELECT count(*) FROM ") + table).value(0).toInt(); }

private:
    static std::atomic<int> &Serial()
    {
        static std::atomic<int> serial{0};
        return serial;
    }

    QTemporaryDir m_dir;
    QString m_name;
    QString m_path;
};
