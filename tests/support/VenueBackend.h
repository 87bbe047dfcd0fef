#pragma once
// A fresh venue database on either backend, for tests that run one body against both:
//  - SQLite: a temporary file made from db/sqlite/venue.sql (always);
//  - SQL Server: a database of its own, made from db/sqlserver/venue.sql in the Chinese_PRC_CI_AS
//    collation on the server that SALESDOCS_TEST_SQLSERVER names (a connection string in the
//    program's OLE DB form whose login may create and drop databases), dropped again at the end.
// Without the variable the SQL Server cases skip, saying why.
//
// Seeding and checking go through a connection of their own, made by the program's data layer.
#include "base/Exception.h"
#include "data/ADOConnection.h"
#include "data/ConnectionString.h"
#include "data/Provider.h"
#include "data/SqlScript.h"
#include "support/VenueDb.h"

#include <QCoreApplication>
#include <QFile>
#include <QVariant>

#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <stdexcept>

enum class VenueBackend { Sqlite, SqlServer };

inline void PrintTo(VenueBackend backend, std::ostream *out)
{
    *out << (backend == VenueBackend::Sqlite ? "SQLite" : "SQL Server");
}

inline std::string BackendName(const testing::TestParamInfo<VenueBackend> &info)
{
    return info.param == VenueBackend::Sqlite ? "Sqlite" : "SqlServer";
}

class TBackendVenue {
public:
    virtual ~TBackendVenue() = default;
    virtual VenueBackend Kind() const = 0;
    virtual QString ConnectionString() const = 0;
    // Runs a statement in SQL Server's dialect (the program's own), as the program would.
    virtual ResultSet Exec(const QString &sql) = 0;
    // A date literal for a datetime column that both engines read as the same day.
    virtual QString Date(int year, int month, int day) const = 0;

    // Every row as its columns' texts joined by "|", NULL as "NULL".
    QStringList Rows(const QString &sql)
    {
        QStringList rows;
        for (const QVector<QVariant> &row : Exec(sql).rows) {
            QStringList fields;
            for (const QVariant &value : row)
                fields << (value.isNull() ? QStringLiteral("NULL") : value.toString());
            rows << fields.join(QLatin1Char('|'));
        }
        return rows;
    }
    QVariant Scalar(const QString &sql)
    {
        const ResultSet result = Exec(sql);
        return result.rows.empty() ? QVariant() : result.rows.front().value(0);
    }
    int Count(const QString &tableAndCondition) { return Scalar(QStringLiteral("SELECT count(*) FROM ") + tableAndCondition).toInt(); }
};

class TSqliteBackendVenue : public TBackendVenue {
public:
    TSqliteBackendVenue() : m_connection(m_file.ConnectionString(10000)) {}
    VenueBackend Kind() const override { return VenueBackend::Sqlite; }
    QString ConnectionString() const override { return m_file.ConnectionString(10000); }
    ResultSet Exec(const QString &sql) override
    {
        m_connection.Open();
        return m_connection.Provider().Execute(sql);
    }
    QString Date(int year, int month, int day) const override
    {
        return QStringLiteral("'%1-%2-%3 00:00:00.000'").arg(year, 4, 10, QLatin1Char('0')).arg(month, 2, 10, QLatin1Char('0')).arg(day, 2, 10, QLatin1Char('0'));
    }

private:
    TVenueDb m_file;
    TADOConnection m_connection;
};

class TSqlServerBackendVenue : public TBackendVenue {
public:
    // Throws std::runtime_error when the server refuses what the fixture needs.
    explicit TSqlServerBackendVenue(const QString &serverConnectionString)
        : m_admin(serverConnectionString),
          m_database(QStringLiteral("salesdocs_test_%1_%2").arg(QCoreApplication::applicationPid()).arg(++Serial()))
    {
        Run(m_admin, QStringLiteral("CREATE DATABASE [%1] COLLATE Chinese_PRC_CI_AS").arg(m_database));
        TConnectionString cs = TConnectionString::Parse(serverConnectionString);
        cs.Remove(QStringLiteral("Database"));
        cs.SetValue(QStringLiteral("Initial Catalog"), m_database);
        m_connectionString = cs.Compose();
        m_connection.SetConnectionString(m_connectionString);
        QFile schema(QStringLiteral(SALESDOCS_SOURCE_DIR "/db/sqlserver/venue.sql"));
        if (!schema.open(QIODevice::ReadOnly))
            throw std::runtime_error("cannot read db/sqlserver/venue.sql");
        for (const QString &statement : SplitSqlScript(QString::fromUtf8(schema.readAll())))
            Exec(statement);
    }

    ~TSqlServerBackendVenue() override
    {
        m_connection.Close();
        try {
            Run(m_admin, QStringLiteral("ALTER DATABASE [%1] SET SINGLE_USER WITH ROLLBACK IMMEDIATE").arg(m_database));
            Run(m_admin, QStringLiteral("DROP DATABASE [%1]").arg(m_database));
        } catch (const std::exception &error) {
            ADD_FAILURE() << "the test database " << m_database.toStdString() << " was not dropped: " << error.what();
        }
    }

    VenueBackend Kind() const override { return VenueBackend::SqlServer; }
    QString ConnectionString() const override { return m_connectionString; }
    ResultSet Exec(const QString &sql) override { return Run(m_connection, sql); }
    QString Date(int year, int month, int day) const override
    {
        // yyyymmdd: read as the same day under every language and date format of SQL Server.
        return QStringLiteral("'%1%2%3'").arg(year, 4, 10, QLatin1Char('0')).arg(month, 2, 10, QLatin1Char('0')).arg(day, 2, 10, QLatin1Char('0'));
    }

private:
    static std::atomic<int> &Serial()
    {
        static std::atomic<int> serial{0};
        return serial;
    }

    static ResultSet Run(TADOConnection &connection, const QString &sql)
    {
        try {
            connection.Open();
            return connection.Provider().Execute(sql);
        } catch (const Exception &error) {
            throw std::runtime_error((error.Message() + QStringLiteral(" in: ") + sql).toStdString());
        }
    }

    TADOConnection m_admin;
    QString m_database;
    QString m_connectionString;
    TADOConnection m_connection;
};

// The fixture: GetParam() names the backend; venue is ready in SetUp, or the test is skipped.
class BackendTest : public testing::TestWithParam<VenueBackend> {
protected:
    void SetUp() override
    {
        if (GetParam() == VenueBackend::Sqlite) {
            venue = std::make_unique<TSqliteBackendVenue>();
            return;
        }
        const QString server = qEnvironmentVariable("SALESDOCS_TEST_SQLSERVER");
        if (server.isEmpty())
            GTEST_SKIP() << "no SQL Server: SALESDOCS_TEST_SQLSERVER does not hold a connection string";
        try {
            venue = std::make_unique<TSqlServerBackendVenue>(server);
        } catch (const std::exception &error) {
            FAIL() << "the SQL Server of SALESDOCS_TEST_SQLSERVER cannot hold a test venue: " << error.what();
        }
    }

    std::unique_ptr<TBackendVenue> venue;
};
