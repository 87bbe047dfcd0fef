#pragma once
// A venue database on a real SQLite file, and a run host that records what a run shows.
#include "data/ADOConnection.h"
#include "datetime/FormatSettings.h"
#include "generate/BusinessDate.h"
#include "generate/GenerationRun.h"

#include "support/VenueDb.h"

#include <QDir>
#include <QStringList>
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

// A venue database on a real SQLite file; a statement that fails fails the test.
class VenueFile : public TVenueDb {
public:
    VenueFile() : path(Path()), dir(DirPath()) {}

    void Exec(const QString &sql)
    {
        try {
            TVenueDb::Exec(sql);
        } catch (const std::exception &error) {
            ADD_FAILURE() << error.what();
        }
    }

    QString ConnectionString() const { return TVenueDb::ConnectionString(10000); }

    const QString path;
    const QDir dir;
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
