// The headless command against a SQL Server reached through FreeTDS (the test endpoint serving a
// SQLite venue): a range of days goes on past a day whose connection was lost, each day on a
// connection of its own.
#include "support/CliProcess.h"
#include "support/TdsVenue.h"
#include "support/WorkedOutVenue.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>

namespace {

// The business date stamp of 2024-01-14, which that day's check for existing documents names.
const QString kStamp14 = QStringLiteral("1705208310");

TEST(CommandOverTheWire, ARangeGoesOnPastADayWhoseConnectionWasLost)
{
    TTdsVenueServer server;
    WorkedOutVenue::FillVenue(server.venue);
    server.endpoint.Drop(QStringLiteral("YYXS.CKYYXS_Date=") + kStamp14);
    const CommandResult result = RunCli({QStringLiteral("--connection"), server.ConnectionString(), QStringLiteral("--from"),
                                         QStringLiteral("2024-01-14"), QStringLiteral("--to"), QStringLiteral("2024-01-15"),
                                         QStringLiteral("--json")});
    EXPECT_EQ(result.exitCode, 1) << result.err.toStdString();
    QList<QJsonObject> days;
    for (const QString &line : result.out.split(QLatin1Char('\n'), Qt::SkipEmptyParts))
        days << QJsonDocument::fromJson(line.toUtf8()).object();
    ASSERT_EQ(days.size(), 2) << result.out.toStdString();
    EXPECT_EQ(days[0].value(QStringLiteral("outcome")).toString(), QStringLiteral("error"));
    EXPECT_EQ(days[0].value(QStringLiteral("result_code")).toString(), QStringLiteral("0x80004005"));
    EXPECT_EQ(days[1].value(QStringLiteral("outcome")).toString(), QStringLiteral("written"));
    EXPECT_EQ(server.venue.Rows(QString::fromUtf8(WorkedOutVenue::kDetailColumns)), WorkedOutVenue::kWorkedOutDetails);
    EXPECT_EQ(server.endpoint.Clients().size(), 2u);
}

struct CollationCase {
    const char *what;
    const char *collation;
    int codePage;
    bool noted;
};

const CollationCase collationCases[] = {
    {"a Western European database", "Latin1_General_CI_AS", 1252, true},
    {"a database of code page 936", "Chinese_PRC_CI_AS", 936, false},
};

TEST(CommandOverTheWire, ACheckThatFindsNoModeRowNamesACollationOfAnotherCodePage)
{
    for (const CollationCase &c : collationCases) {
        SCOPED_TRACE(c.what);
        TTdsVenueServer server; // no mode row: in a database of another code page the check finds none
        server.endpoint.Answer(QStringLiteral("DATABASEPROPERTYEX"),
                               Tds::Rows({Tds::NVarchar(QStringLiteral("collation"), 128), Tds::Int(QStringLiteral("code_page"))},
                                         {{Tds::Utf16(QString::fromLatin1(c.collation)), Tds::IntBytes(c.codePage)}}));
        QTemporaryDir directory;
        const CommandResult result = RunCli({QStringLiteral("--connection"), server.ConnectionString(), QStringLiteral("--date"),
                                             QStringLiteral("2024-01-15"), QStringLiteral("--json")},
                                            directory.path());
        EXPECT_EQ(result.exitCode, 2) << result.err.toStdString();
        // The operator's message is the one it always was.
        const QJsonObject day = QJsonDocument::fromJson(result.out.trimmed().toUtf8()).object();
        EXPECT_EQ(day.value(QStringLiteral("message")).toString(), QStringLiteral("没有设置仓库接口模式，不能生成营业销售单！"));
        const QString named = QStringLiteral("%1 使用代码页 %2").arg(QString::fromLatin1(c.collation)).arg(c.codePage);
        EXPECT_EQ(result.err.contains(named), c.noted) << result.err.toStdString();
        QFile log(directory.filePath(QStringLiteral("SQLError.log")));
        EXPECT_EQ(log.exists(), c.noted);
        if (c.noted && log.open(QIODevice::ReadOnly)) {
            const QString text = QString::fromLocal8Bit(log.readAll());
            EXPECT_TRUE(text.startsWith(QStringLiteral("Select * From ZY_SysPara Where SP_Name='仓库接口模式'"))) << text.toStdString();
            EXPECT_TRUE(text.contains(named)) << text.toStdString();
        }
    }
}

} // namespace
