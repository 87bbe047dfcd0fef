#pragma once
// A venue database on a real SQLite file, and a run host that records what a run shows.
#include "data/ADOConnection.h"
#include "datetime/FormatSettings.h"
#include "generate/BusinessDate.h"
#include "generate/GenerationRun.h"

#include "support/QueryRows.h"
#include "support/VenueDb.h"

#include <QDir>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QStringList>
#include <QUuid>
#include <gtest/gtest.h>

class RecordingRunHost : public IRunHost {
public:
    explicit RecordingRunHost(TDateTime businessDate) : date(businessDate) {}
    TDateTime BusinessDate() const override { return date; }
    void ShowMessage(const QString &text) override { messages << text; }
    void SetStatusText(const QString &text) override { statusTexts << text; }

    TDateTime date;
    QStringList messages;
    QStringList statusTexts;
};

// A venue database on a real SQLite file, with reads of whole result tables for the checks.
class VenueFile : public TVenueDb {
public:
    VenueFile() : path(Path()), dir(DirPath()), m_name(QUuid::createUuid().toString())
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), m_name);
        db.setDatabaseName(path);
        db.setConnectOptions(QStringLiteral("QSQLITE_BUSY_TIMEOUT=5000"));
        db.open();
    }
    ~VenueFile()
    {
        QSqlDatabase::database(m_name, false).close();
        QSqlDatabase::removeDatabase(m_name);
    }

    void Exec(const QString &sql)
    {
        try {
            TVenueDb::Exec(sql);
        } catch (const std::exception &error) {
            ADD_FAILURE() << error.what();
        }
    }

    // Every row of a query, each as its columns' texts joined by "|".
    QStringList Rows(const QString &sql) { return QueryRows(QSqlDatabase::database(m_name), sql); }

    int Count(const QString &table) { return Rows(QStringLiteral("SELECT count(*) FROM ") + table).value(0).toInt(); }

    QString ConnectionString() const { return TVenueDb::ConnectionString(10000); }

    const QString path;
    const QDir dir;

private:
    QString m_name;
};

class GenerationTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        saved = *FormatSettings();
        SetFormatSettings(RegionalSettingsForLocale(QStringLiteral("zh_CN")));
        connection.SetConnectionString(venue.ConnectionString());
    }
    void TearDown() override
    {
        connection.SetConnected(false);
        SetFormatSettings(saved);
    }

    RunOutcome Run(RecordingRunHost &host) { return RunGeneration(connection, host); }

    VenueFile venue;
    TADOConnection connection;
    TFormatSettings saved;
};
